// When the terminal back end draws: at most about every 30 ms while output streams, so that a
// million progress marks cost a few kilobytes; but a line end after a quiet spell is drawn at
// once, a few lines of a burst included, so that a message written just before a long silent
// stretch of work (the scan of a big user file) is on the screen while the work goes on.
#ifndef CONSOLE_FLUSH_PACER_H_
#define CONSOLE_FLUSH_PACER_H_

#include <algorithm>
#include <cstdint>

namespace console {

class FlushPacer {
 public:
  static constexpr int64_t kIntervalMs = 30;
  static constexpr int64_t kBurstLines = 8;

  // Whether to draw now, at `now_ms`, for a line end or for other output.
  bool Due(int64_t now_ms, bool line_end) {
    if (now_ms - last_flush_ms_ >= kIntervalMs) return true;
    if (!line_end) return false;
    Refill(now_ms);
    if (tokens_ == 0) return false;
    --tokens_;
    return true;
  }

  void Flushed(int64_t now_ms) {
    Refill(now_ms);
    last_flush_ms_ = now_ms;
  }

 private:
  // One line end may be drawn out of turn for every interval that passed, up to a burst.
  void Refill(int64_t now_ms) {
    int64_t earned = (now_ms - last_refill_ms_) / kIntervalMs;
    if (earned <= 0) return;
    tokens_ = std::min(kBurstLines, tokens_ + earned);
    last_refill_ms_ += earned * kIntervalMs;
  }

  int64_t last_flush_ms_ = 0;
  int64_t last_refill_ms_ = 0;
  int64_t tokens_ = kBurstLines;
};

}  // namespace console

#endif  // CONSOLE_FLUSH_PACER_H_
