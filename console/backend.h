// The host services behind the console: where the screen model is shown, where keys come from,
// and how tones and pauses happen. Each back end (terminal, log, test) supplies one of each.
#ifndef CONSOLE_BACKEND_H_
#define CONSOLE_BACKEND_H_

#include <memory>
#include <optional>
#include <string>

#include "console/screen.h"

namespace console {

// Why the display is to be shown again.
enum class RedrawCause {
  kDisplayLost,  // the program was resumed, or the window was resized
  kAsked,        // the operator pressed Ctrl-L
};

// Shows the screen model. It observes every change of the model.
class Renderer : public ScreenObserver {
 public:
  // The program pauses, or a key of a line being typed was taken: show everything now.
  virtual void Flush(const Screen& screen);
  // Input is about to be awaited (a key, or the first key of a line). Shows everything now.
  virtual void BeforeInput(const Screen& screen);
  // What the display shows is lost (the program was resumed, the window was resized, the
  // operator asked with Ctrl-L): show the whole screen again.
  virtual void Redraw(const Screen& screen, RedrawCause cause);
  // The program ends: show everything still pending and give the display back. May be called
  // more than once.
  virtual void Finish(const Screen& screen);
  // A tone starts (a terminal rings its bell).
  virtual void Bell();
  // A box is about to be drawn over whatever the screen shows.
  virtual void BeforeOverlay(const Screen& screen);
};

// Keyboard input: a key at a time (a terminal in raw mode, or scripted keys), or a line at a
// time (standard input that is no terminal, or scripted lines).
class KeyInput {
 public:
  virtual ~KeyInput() = default;
  virtual bool LineMode() const = 0;
  // A character 0..255, kNoCharacter, kEndOfInput, or kRedrawRequest when the screen must be
  // drawn again before the wait goes on. Only in key mode.
  virtual int ReadKey() = 0;
  // The next line without its line end; nothing at the end of input. Only in line mode.
  virtual std::optional<std::string> ReadLine() = 0;
  // Gives the input device back (terminal modes). May be called more than once.
  virtual void Restore();
};

// Tones and waiting.
class SoundAndTime {
 public:
  virtual ~SoundAndTime() = default;
  virtual void Tone(int hertz);
  virtual void Silence();
  virtual void Pause(int milliseconds);
};

// A result of KeyInput::ReadKey that is no key: the display lost its content while a key was
// awaited.
inline constexpr int kRedrawRequest = -3;

struct Backend {
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<KeyInput> keys;
  std::unique_ptr<SoundAndTime> sound;
};

// Replaces the running back end (after finishing it) and starts a fresh screen: blanks in light
// grey on black, full-screen window, cursor (1, 1), cursor visible.
void InstallBackend(Backend backend);

// The model of the running console, for back ends and the failure rule.
const Screen& ConsoleScreen();

// Tells the renderer that a box is about to be drawn over the screen (DrawFramedBox).
void AnnounceOverlay();

}  // namespace console

#endif  // CONSOLE_BACKEND_H_
