// How often a window repaints: no more often than a screen can show, but the last detail of
// each step (each heading) is always shown before the next step's.
#pragma once

#include <chrono>
#include <string>

namespace mi {

class PaintThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  explicit PaintThrottle(Clock::duration interval = std::chrono::milliseconds(16)) : interval_(interval) {}

  struct Frame {
    std::string heading, detail;
  };

  // Asked to repaint `frame` at `now`. Returns what to paint, in order: nothing (too soon; it
  // is kept for later), the frame, or first the kept frame of the step that ended and then
  // this one.
  int Request(const Frame& frame, Clock::time_point now, Frame out[2]);

  // The frame kept back, if any, to be painted before the window shows anything else.
  bool TakePending(Frame* out);

 private:
  Clock::duration interval_;
  Clock::time_point last_{};
  bool painted_ = false;
  bool pending_ = false;
  Frame kept_;
  std::string shown_heading_;
};

}  // namespace mi
