// The test back end: the screen model itself, inspectable, with scripted input and no real
// waiting. Tests call StartTestConsole() first; it replaces whatever back end was running.
#ifndef CONSOLE_TEST_CONSOLE_H_
#define CONSOLE_TEST_CONSOLE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace console {

// A fresh 80 x 25 screen of blanks in light grey on black, full-screen window, cursor (1, 1),
// no input scripted, all counters zero.
void StartTestConsole();

// Keyboard input, key by key, as on a terminal: each value is a character 0..255 or
// kNoCharacter. After the last one the input is at its end.
void ScriptKeys(const std::vector<int>& keys);
// Convenience: every byte of `text` as one key.
void ScriptKeyText(const std::string& text);
// Line input, as from a pipe: each element is one line without its line end. After the last
// one the input is at its end.
void ScriptLines(const std::vector<std::string>& lines);

// Screen row (1..25) as its 80 code page 437 bytes.
std::string ScreenRowText(int row);
// The same with trailing blanks removed.
std::string ScreenRowTrimmed(int row);
uint8_t ScreenChar(int column, int row);
// Attribute byte of a cell: background x 16 + foreground.
uint8_t ScreenAttribute(int column, int row);
// Cursor in screen coordinates.
int ScreenCursorColumn();
int ScreenCursorRow();
bool CursorVisible();

// Counters of what went to the console since StartTestConsole.
int64_t CharactersWritten(uint8_t ch);  // how often this byte was written as output
int ToneCount();
int64_t PausedMilliseconds();

}  // namespace console

#endif  // CONSOLE_TEST_CONSOLE_H_
