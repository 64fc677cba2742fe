// Which display a program's console gets, and the texts that say why the screen is not shown.
// The screen needs a terminal at least 80 columns wide and as high as the program needs (the
// screen's rows it uses); a smaller terminal, or one that declares itself dumb, gets the plain
// log.
#ifndef CONSOLE_DISPLAY_H_
#define CONSOLE_DISPLAY_H_

#include <string>
#include <string_view>

namespace console {

// A terminal's size in character cells; 0 where the terminal tells none.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

enum class Display {
  kScreen,            // the screen in colour on the terminal
  kPlainLog,          // the plain log: no terminal, or TERM=dumb
  kPlainLogTooSmall,  // the plain log on a terminal too small for the screen
};

// Whether a terminal of `size` shows the screen; a size the terminal does not tell is taken to
// be large enough.
bool ScreenFits(TerminalSize size, int rows_needed);

// `term` is the TERM variable's value (empty when unset).
Display ChooseDisplay(bool output_is_terminal, std::string_view term, TerminalSize size,
                      int rows_needed);

// The standard-error line for kPlainLogTooSmall, with its line end:
// "PROGRAM: the terminal is 60 x 20: writing the plain log instead; colours need at least 80 x 24".
std::string TooSmallNote(std::string_view program, TerminalSize size, int rows_needed);

// The one line a terminal shows while it is too small for the screen.
std::string TooSmallNotice(int rows_needed);

}  // namespace console

#endif  // CONSOLE_DISPLAY_H_
