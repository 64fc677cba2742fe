/*
 * Joins the screen model to a back end: output calls change the model, which the renderer
 * observes, and input calls have the renderer show it before they wait. A single state, created at
 * first use, holds both. Input by keys and input by whole lines end in the same edited line, from
 * which the text, character and number readers take their results. A column marker borrows the
 * observer's count of quiet puts and must settle it before other code relies on it.
 */
#include "console/console.h"

#include <string>
#include <utility>

#include "console/backend.h"
#include "console/before_failure.h"
#include "console/column_marker.h"
#include "console/fatal.h"
#include "console/text_number.h"

namespace console {

void Renderer::Flush(const Screen&) {}
// A renderer that overrides only Flush still shows the screen before input, because this falls
// back to it.
void Renderer::BeforeInput(const Screen& screen) { Flush(screen); }
void Renderer::Redraw(const Screen&, RedrawCause) {}
void Renderer::Finish(const Screen&) {}
void Renderer::Bell() {}
void Renderer::BeforeOverlay(const Screen&) {}
void KeyInput::Restore() {}
void SoundAndTime::Tone(int) {}
void SoundAndTime::Silence() {}
void SoundAndTime::Pause(int) {}

namespace {

inline constexpr size_t kMaxInputLength = 126;
inline constexpr size_t kMaxNumberRun = 32;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kDelete = 127;
inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kCarriageReturn = 13;
inline constexpr uint8_t kLineFeed = 10;
inline constexpr uint8_t kLineKill = 21;   // Ctrl-U
inline constexpr uint8_t kEndOfText = 4;   // Ctrl-D
inline constexpr uint8_t kRedrawKey = 12;  // Ctrl-L
inline constexpr uint8_t kFirstPrintable = 32;

// Until a program starts a console, output goes into the model only and input is at its end.
class ClosedInput : public KeyInput {
 public:
  // Line mode sends every reader to ReadLine, which reports the end at once, so nothing waits for
  // input.
  bool LineMode() const override { return true; }
  int ReadKey() override { return kEndOfInput; }
  std::optional<std::string> ReadLine() override { return std::nullopt; }
};

struct ConsoleState {
  Screen screen;
  Backend backend;
  bool input_ended = false;  // an input call met the end of input
  // The base classes' empty methods serve until InstallBackend is called, so earlier calls find
  // valid objects.
  ConsoleState() {
    backend.renderer = std::make_unique<Renderer>();
    backend.keys = std::make_unique<ClosedInput>();
    backend.sound = std::make_unique<SoundAndTime>();
    screen.observer = backend.renderer.get();
  }
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

Screen& Model() { return State().screen; }

struct EditedLine {
  std::string text;
  bool end_of_input = false;
};

// Rubs out the character echoed just before the cursor.
void EraseEchoedChar() {
  Screen& screen = Model();
  int column = screen.cursor_column;
  int row = screen.cursor_row;
  if (column > screen.window.left) {
    --column;
  } else if (row > screen.window.top) {
    // At the window's left edge the echoed character is looked for at the right edge of the row
    // above, where a wrapped line left it. In the top left corner nothing is erased.
    column = screen.window.right;
    --row;
  } else {
    return;
  }
  PutCharAt(screen, column, row, kBlank);
  screen.cursor_column = column;
  screen.cursor_row = row;
}

EditedLine ReadLineFromLines() {
  std::optional<std::string> line = State().backend.keys->ReadLine();
  if (!line) {
    LineEnd();
    return {"", true};
  }
  // The same limit as for typed keys, applied before the echo so that the screen shows just what
  // is returned.
  if (line->size() > kMaxInputLength) line->resize(kMaxInputLength);
  Write(*line);
  LineEnd();
  return {*line, false};
}

// The next key from key input, after drawing the screen again as often as that is asked for.
// `before_wait` shows the screen before each wait.
template <typename ShowScreen>
int NextKey(ShowScreen before_wait) {
  ConsoleState& state = State();
  for (;;) {
    // Runs again after each redraw, so the wait begins with the screen shown even when the display
    // was lost.
    before_wait();
    const int key = state.backend.keys->ReadKey();
    if (key != kRedrawRequest && key != kRedrawKey) return key;
    state.backend.renderer->Redraw(
        state.screen, key == kRedrawKey ? RedrawCause::kAsked : RedrawCause::kDisplayLost);
  }
}

EditedLine ReadLineFromKeys() {
  EditedLine line;
  Renderer& renderer = *State().backend.renderer;
  // Each key's echo is on the display before the next key is awaited.
  auto show_echo = [&renderer] { renderer.Flush(Model()); };
  for (;;) {
    const int key = NextKey(show_echo);
    if (key == kEndOfInput) {
      line.end_of_input = true;
      break;
    }
    // Must come before the cast to eight bits, which could turn this result into a real key.
    if (key == kNoCharacter) continue;
    const auto ch = static_cast<uint8_t>(key);
    if (ch == kCarriageReturn || ch == kLineFeed) break;
    // Ctrl-D ends the input only on an empty line. After some text it falls through all the
    // branches below and is ignored.
    if (ch == kEndOfText && line.text.empty()) {
      line.end_of_input = true;
      break;
    }
    if (ch == kBackspace || ch == kDelete) {
      if (!line.text.empty()) {
        line.text.pop_back();
        EraseEchoedChar();
      }
    } else if (ch == kEscape || ch == kLineKill) {
      // Goes one character at a time because each one removed from the text must also be rubbed
      // out on the screen.
      while (!line.text.empty()) {
        line.text.pop_back();
        EraseEchoedChar();
      }
    } else if (ch >= kFirstPrintable && line.text.size() < kMaxInputLength) {
      // Other control keys are not part of an answer.
      line.text.push_back(static_cast<char>(ch));
      // Only stored characters are echoed, so each later rub-out matches one character of the
      // text.
      WriteChar(ch);
    }
  }
  LineEnd();
  return line;
}

// One line as the operator finished it, echoed and followed by a line end.
EditedLine ReadEditedLine() {
  ConsoleState& state = State();
  state.backend.renderer->BeforeInput(state.screen);
  EditedLine line = state.backend.keys->LineMode() ? ReadLineFromLines() : ReadLineFromKeys();
  // Stays set until another back end is installed; a later line that is read does not clear it.
  if (line.end_of_input) state.input_ended = true;
  return line;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

void InstallBackend(Backend backend) {
  ConsoleState& state = State();
  // The old renderer and keys finish while they and the old screen still exist. The observer is
  // set last, since assigning a fresh screen overwrites it.
  if (state.backend.renderer) state.backend.renderer->Finish(state.screen);
  if (state.backend.keys) state.backend.keys->Restore();
  state.backend = std::move(backend);
  state.input_ended = false;
  state.screen = Screen{};
  state.screen.observer = state.backend.renderer.get();
}

const Screen& ConsoleScreen() { return Model(); }

void AnnounceOverlay() { State().backend.renderer->BeforeOverlay(Model()); }

void FinishConsole() {
  ConsoleState& state = State();
  state.backend.renderer->Finish(state.screen);
  state.backend.keys->Restore();
}

void SetForeground(int color) { SetForeground(Model(), color); }
void SetBackground(int color) { SetBackground(Model(), color); }
int Foreground() { return Model().foreground; }
int Background() { return Model().background; }

void SetWindow(int x1, int y1, int x2, int y2) { SetWindow(Model(), Window{x1, y1, x2, y2}); }
void ClearWindow() { ClearWindow(Model()); }

void MoveCursor(int column, int row) { MoveCursor(Model(), column, row); }
int CursorRow() { return CursorRowInWindow(Model()); }
int CursorColumn() { return CursorColumnInWindow(Model()); }

void Write(std::string_view text) {
  Screen& screen = Model();
  for (char ch : text) PutChar(screen, static_cast<uint8_t>(ch));
}

void WriteChar(uint8_t ch) { PutChar(Model(), ch); }

void WriteCharInColumn(int column, uint8_t ch) {
  Screen& screen = Model();
  MoveCursor(screen, column, CursorRowInWindow(screen));
  PutChar(screen, ch);
}

ColumnMarker::ColumnMarker(int column) : screen_(Model()), column_(column) {
  AddBeforeFailure(this, [this] { Settle(); });
}

ColumnMarker::~ColumnMarker() {
  Settle();
  // The registered action holds a pointer to this marker and must not outlive it.
  RemoveBeforeFailure(this);
}

void ColumnMarker::Settle() {
  // Returns what is left of the borrowed count: 100 borrowed and 30 marks made gives back 70. A
  // count used up is also written back, as 0; holding_ tells that case from having borrowed
  // nothing, when the observer's own count must stay.
  if (holding_ && screen_.observer != nullptr) screen_.observer->quiet_puts = quiet_left_;
  holding_ = false;
  quiet_left_ = 0;
}

void ColumnMarker::WriteAndLearn(uint8_t ch) {
  // The observer needs its true count before the move and the put below, which go through the
  // model.
  Settle();
  Screen& screen = screen_;
  MoveCursor(screen, column_, CursorRowInWindow(screen));
  const int column = screen.cursor_column;
  const int row = screen.cursor_row;
  PutChar(screen, ch);
  const ScreenObserver* observer = screen.observer;
  // Borrowing needs a mark that moved the cursor just one column on in the same row, without a
  // wrap, in a row the observer treats as quiet and with puts left.
  if (screen.cursor_column == column + 1 && screen.cursor_row == row && observer != nullptr &&
      observer->quiet_row == row && observer->quiet_puts > 0) {
    holding_ = true;
    quiet_left_ = observer->quiet_puts;
    // Rows and columns count from 1, the cells from 0: row 2, column 5 is index kScreenColumns +
    // 4.
    quiet_char_ = &screen.cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))].ch;
  }
}

void WriteNumber(int64_t value, int width) {
  std::string text = std::to_string(value);
  // The sign test keeps a negative width from becoming a huge unsigned one. At width 5, -42 gets
  // two blanks in front; a longer number is written whole.
  if (width > 0 && text.size() < static_cast<size_t>(width)) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  Write(text);
}

void LineEnd() { LineEnd(Model()); }

void WriteLine(std::string_view text) {
  Write(text);
  LineEnd();
}

int WaitKey() {
  ConsoleState& state = State();
  KeyInput& keys = *state.backend.keys;
  int key = kEndOfInput;
  if (!keys.LineMode()) {
    key = NextKey([&state] { state.backend.renderer->BeforeInput(state.screen); });
    // Ctrl-D counts as the end of input here, as it does on an empty edited line.
    if (key == kEndOfText) key = kEndOfInput;
  } else {
    state.backend.renderer->BeforeInput(state.screen);
    if (std::optional<std::string> line = keys.ReadLine()) {
      // One line answers for one key: its first character counts and the rest is dropped, and an
      // empty line stands for Enter.
      key = line->empty() ? kCarriageReturn : static_cast<uint8_t>((*line)[0]);
    }
  }
  if (key == kEndOfInput) state.input_ended = true;
  return key;
}

bool InputEnded() { return State().input_ended; }

std::string ReadLineInput(int capacity) {
  // An empty line and the end of input both give empty text; InputEnded tells them apart.
  std::string text = ReadEditedLine().text;
  if (capacity < 0) capacity = 0;
  if (text.size() > static_cast<size_t>(capacity)) text.resize(static_cast<size_t>(capacity));
  return text;
}

uint8_t ReadCharInput() {
  const std::string text = ReadEditedLine().text;
  return text.empty() ? kCarriageReturn : static_cast<uint8_t>(text[0]);
}

int32_t ReadNumberInput() {
  for (;;) {
    const EditedLine line = ReadEditedLine();
    size_t start = 0;
    while (start < line.text.size() && IsBlank(line.text[start])) ++start;
    if (start == line.text.size()) {
      // A blank line is asked for again, but at the end of input that would loop forever, so the
      // run fails instead.
      if (line.end_of_input) FailRun(kErrorInvalidNumber, "read number from console");
      continue;
    }
    size_t end = start;
    // Only the first run of non-blanks is converted, at most 32 characters of it: "12 abc" gives
    // 12.
    while (end < line.text.size() && end - start < kMaxNumberRun && !IsBlank(line.text[end])) {
      ++end;
    }
    const NumberResult number =
        TextToNumber(std::string_view(line.text).substr(start, end - start));
    if (!number.ok) FailRun(kErrorInvalidNumber, "read number from console");
    return number.value;
  }
}

void Tone(int hertz) {
  ConsoleState& state = State();
  state.backend.renderer->Bell();
  state.backend.sound->Tone(hertz);
}

void Pause(int milliseconds) {
  ConsoleState& state = State();
  // Shows pending output first, so that it is visible during the pause.
  state.backend.renderer->Flush(state.screen);
  state.backend.sound->Pause(milliseconds);
}

void Silence() { State().backend.sound->Silence(); }

void SetCursorShape(CursorShape shape) { Model().cursor_visible = shape == CursorShape::kStandard; }

}  // namespace console
