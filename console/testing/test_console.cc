/*
 * Runs the console without a terminal: output is counted, keys and lines come from a script, and
 * tones and pauses are only recorded. StartTestConsole installs the three back-end parts and
 * zeroes the counters they share; the Script functions then fill the input queues, and the Screen
 * functions read cells and cursor straight from the console's screen model. Start comes before
 * scripting, because a new start installs a fresh input object with empty queues.
 */
#include "console/testing/test_console.h"

#include <array>
#include <deque>
#include <memory>

#include "console/backend.h"
#include "console/console.h"

namespace console {
namespace {

struct TestCounters {
  std::array<int64_t, 256> characters{};
  int tones = 0;
  int64_t paused_ms = 0;
};

TestCounters& Counters() {
  static TestCounters counters;
  return counters;
}

class CountingRenderer : public Renderer {
 public:
  void BeforePut(const Screen&, int, int, uint8_t ch) override { ++Counters().characters[ch]; }
};

class ScriptedInput : public KeyInput {
 public:
  bool LineMode() const override { return line_mode; }
  // Keys are taken from the front; an empty queue reports the end of input at every further call
  // instead of waiting.
  int ReadKey() override {
    if (keys.empty()) return kEndOfInput;
    const int key = keys.front();
    keys.pop_front();
    return key;
  }
  std::optional<std::string> ReadLine() override {
    if (lines.empty()) return std::nullopt;
    std::string line = std::move(lines.front());
    lines.pop_front();
    return line;
  }

  bool line_mode = false;
  std::deque<int> keys;
  std::deque<std::string> lines;
};

class CountingSound : public SoundAndTime {
 public:
  void Tone(int) override { ++Counters().tones; }
  void Pause(int milliseconds) override { Counters().paused_ms += milliseconds; }
};

// Not owning: the object belongs to the installed back end, and each StartTestConsole points this
// at the new one.
ScriptedInput* scripted_input = nullptr;

ScriptedInput& Input() {
  if (scripted_input == nullptr) StartTestConsole();
  return *scripted_input;
}

}  // namespace

void StartTestConsole() {
  Counters() = TestCounters{};
  auto input = std::make_unique<ScriptedInput>();
  // The address must be taken before std::move below empties `input`.
  scripted_input = input.get();
  InstallBackend(Backend{std::make_unique<CountingRenderer>(), std::move(input),
                         std::make_unique<CountingSound>()});
}

void ScriptKeys(const std::vector<int>& keys) {
  ScriptedInput& input = Input();
  input.line_mode = false;
  input.keys.assign(keys.begin(), keys.end());
  input.lines.clear();
}

void ScriptKeyText(const std::string& text) {
  std::vector<int> keys;
  // Going through uint8_t keeps bytes from 128 up positive where char is signed: 0xC4 becomes 196,
  // not -60.
  for (char ch : text) keys.push_back(static_cast<uint8_t>(ch));
  ScriptKeys(keys);
}

void ScriptLines(const std::vector<std::string>& lines) {
  ScriptedInput& input = Input();
  // The last script call decides the mode, and the other queue is emptied so that no stale input
  // remains.
  input.line_mode = true;
  input.lines.assign(lines.begin(), lines.end());
  input.keys.clear();
}

std::string ScreenRowText(int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text.push_back(static_cast<char>(CellAt(ConsoleScreen(), column, row).ch));
  }
  return text;
}

std::string ScreenRowTrimmed(int row) {
  std::string text = ScreenRowText(row);
  // In a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

uint8_t ScreenChar(int column, int row) { return CellAt(ConsoleScreen(), column, row).ch; }
uint8_t ScreenAttribute(int column, int row) {
  return CellAt(ConsoleScreen(), column, row).attribute;
}
int ScreenCursorColumn() { return ConsoleScreen().cursor_column; }
int ScreenCursorRow() { return ConsoleScreen().cursor_row; }
bool CursorVisible() { return ConsoleScreen().cursor_visible; }

int64_t CharactersWritten(uint8_t ch) { return Counters().characters[ch]; }
int ToneCount() { return Counters().tones; }
int64_t PausedMilliseconds() { return Counters().paused_ms; }

}  // namespace console
