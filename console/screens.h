// The fixed screens that several parts of the system share.
#ifndef CONSOLE_SCREENS_H_
#define CONSOLE_SCREENS_H_

#include <string_view>

namespace console {

// The colour of the "!! " reports that a run shows and goes on from (yellow on the working
// window's black).
inline constexpr int kErrorColor = 14;

// One warning tone: 1000 Hz for 200 ms, then 100 ms of silence.
void Beep();

// A single-line frame with the given corners in screen coordinates, drawn in the given
// colours; its inside becomes the active window, cleared in the background.
void DrawFramedBox(int x1, int y1, int x2, int y2, int foreground, int background);

// The rows the colour chart takes.
inline constexpr int kColorChartRows = 13;

// The 128 colour numbers, each in its own colours, in the active window (80 columns wide).
// Does not wait for a key.
void ShowColorChart();

// The box shown when the main program has done its work: rows top to top + 15, columns 10 to
// 70. Waits for a key when `wait_for_key` is set. Leaves the window (1, 1)-(80, 24) with the
// cursor at (1, top + 16).
void ShowClosingBox(std::string_view title, bool wait_for_key, int top);

}  // namespace console

#endif  // CONSOLE_SCREENS_H_
