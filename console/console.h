// The console service: an 80 x 25 PC text screen with colours, windows, cursor control, line
// input and a tone. Every program output goes through these calls into the screen model
// (screen.h); a back end chosen at start-up shows the model on a terminal, writes it as a plain
// log, or keeps it for tests to inspect (console/testing/test_console.h).
//
// Coordinates are 1-based. Window coordinates are screen coordinates; cursor positions are
// relative to the active window's top-left corner.
#ifndef CONSOLE_CONSOLE_H_
#define CONSOLE_CONSOLE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The screen rows talviren uses (rows 1 to 24: the 25th stays empty), and so the least height
// of a terminal that shows its screen.
inline constexpr int kRowsNeeded = 24;

// Picks the back end for a real run: a terminal when standard output is one at least 80
// columns wide and `rows_needed` rows high (a lower terminal shows a window of the screen that
// keeps the cursor's row in view), otherwise the plain log, with a line on standard error when
// the terminal is too small; TERM=dumb gets the plain log too. Keys from the terminal in raw
// mode when standard input is one, otherwise a line at a time. The window is the full screen;
// colours light grey on black. Registers the restoring of the terminal's modes for normal
// exit, the failure rule's exit and SIGINT/SIGTERM/SIGHUP.
//
// A terminal that becomes too small while the program runs shows one line saying so instead of
// the screen, and the whole screen again once it is large enough.
void StartConsole(int rows_needed = kRowsNeeded);

// Whether standard input (keys) and standard output (the screen) are a terminal. Both can be
// asked before the console starts; a dialogue that needs an operator asks both.
bool InputIsTerminal();
bool OutputIsTerminal();

// Shows everything still pending (terminal: the changed cells and the cursor; log: every row
// not yet logged) and restores the terminal's modes. Safe to call more than once.
void FinishConsole();

// Colours of all following output and of areas cleared later, in PC attribute numbering.
// Only the low 4 bits of the foreground and the low 3 bits of the background are kept.
void SetForeground(int color);
void SetBackground(int color);
int Foreground();
int Background();

// Active window in screen coordinates. The cursor goes to the window's (1, 1).
void SetWindow(int x1, int y1, int x2, int y2);
// Blanks the window in the current background; cursor to (1, 1).
void ClearWindow();

// Cursor relative to the window; positions outside the window are clamped into it.
void MoveCursor(int column, int row);
int CursorRow();
int CursorColumn();

// Output at the cursor in the current colours. Text bytes are code page 437. A character
// written in the window's last column moves the cursor to column 1 of the next row at once,
// scrolling the window up at its bottom row. Bytes 13 and 10 inside text are written as
// characters, not as line ends: use LineEnd.
void Write(std::string_view text);
void WriteChar(uint8_t ch);
// MoveCursor(column, CursorRow()), then WriteChar(ch): a progress mark in a fixed column of the
// cursor's row, made to be written millions of times at the cost of a store into the screen.
void WriteCharInColumn(int column, uint8_t ch);
// An integer right-aligned in a field of `width` columns (no padding when it is wider).
void WriteNumber(int64_t value, int width = 0);
// CR (to column 1), then LF (next row; at the window's bottom row the window scrolls up).
void LineEnd();
// Write(text), then LineEnd().
void WriteLine(std::string_view text = {});

// Special results of WaitKey.
inline constexpr int kNoCharacter = -1;  // a key that delivers no character (cursor, function keys)
inline constexpr int kEndOfInput = -2;   // standard input is closed or at its end

// Every wait for input first shows the screen as it stands. Keys from a terminal are code page
// 437 (characters typed on a UTF-8 terminal are decoded; one with no such form is "?"), and
// Ctrl-L while a key is awaited draws the whole screen again and is no key (in the plain log on
// the operator's terminal: writes the question and the answer so far again). Ctrl-D is the end
// of input to a key wait and to an empty answer.

// Waits for one key and returns its character (0..255), with no echo; kNoCharacter for keys
// that deliver none; kEndOfInput at the end of input. With line input (standard input not a
// terminal) it takes a whole line and returns its first character, CR (13) for an empty line.
int WaitKey();

// An echoed line that the operator edits (Backspace and Delete remove the last character, Esc
// and Ctrl-U all of them, Enter ends; other control keys are not taken), each key's echo shown
// before the next key is awaited. At most 126 characters are taken; the result is cut to
// `capacity`, without the line end. The end of input gives the line typed so far (empty when
// nothing).
std::string ReadLineInput(int capacity);
// Reads a line as above and returns its first character, CR (13) for an empty line and at the
// end of input.
uint8_t ReadCharInput();
// Skips blanks and line ends, takes the next run of at most 32 non-blank characters, converts
// it by the text-to-number rule and discards the rest of the line. A run that is no number, and
// the end of input, end the program with error 106 under the failure rule.
int32_t ReadNumberInput();

// Whether an input call (WaitKey, ReadLineInput, ReadCharInput, ReadNumberInput) has met the
// end of input since the console started: a dialogue stops asking once it has.
bool InputEnded();

// Sound and time. On a terminal a tone rings the bell and a pause waits; in the log and test
// back ends nothing sounds and nothing waits.
void Tone(int hertz);
void Pause(int milliseconds);
void Silence();

enum class CursorShape { kOff, kStandard };
void SetCursorShape(CursorShape shape);

}  // namespace console

#endif  // CONSOLE_CONSOLE_H_
