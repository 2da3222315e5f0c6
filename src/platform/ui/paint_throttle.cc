/*
 * Limits repaints to one per interval, keeping only the newest frame that came too soon. A new
 * heading is painted at once.
 */
#include "platform/ui/paint_throttle.h"

namespace mi {

int PaintThrottle::Request(const Frame& frame, Clock::time_point now, Frame out[2]) {
  int count = 0;
  const bool new_step = frame.heading != shown_heading_;
  if (new_step && pending_ && kept_.heading == shown_heading_) {
    // Goes out first, so `out` needs room for two frames.
    out[count++] = kept_;  // the step that ended shows its last detail
  }
  if (!painted_ || new_step || now - last_ >= interval_) {
    out[count++] = frame;
    pending_ = false;
    painted_ = true;
    last_ = now;
    shown_heading_ = frame.heading;
  } else {
    kept_ = frame;
    pending_ = true;
  }
  return count;
}

// Leaves last_ alone: the interval still counts from the last frame Request let through.
bool PaintThrottle::TakePending(Frame* out) {
  if (!pending_) return false;
  *out = kept_;
  pending_ = false;
  shown_heading_ = kept_.heading;
  return true;
}

}  // namespace mi
