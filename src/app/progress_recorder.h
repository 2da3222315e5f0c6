// What the run shows while it works a plan out, kept to be shown again while the changes are
// made.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "platform/user_interface.h"

namespace mi {

// Keeps what the labels showed at each repaint, to be shown again while the changes are made.
// Up to kKept frames are kept whole, which holds every frame of one module on the largest
// course. Beyond that (many modules on a large course make millions of frames, of moves that
// the net changes fold together), every other frame is let go and then only every second,
// fourth, ... one is kept, which is more than a window can show; a frame whose heading differs
// from the one before it is kept too, so each step still shows. A module list of tens of
// thousands of small records makes more steps than that: then the firsts of steps are let go
// on the stride as well, and one line says so. Never more than kKept frames are kept, whatever
// the number painted.
class ProgressRecorder : public UserInterface {
 public:
  void SetHeading(const std::string& text) override {
    auto it = std::find(headings_.begin(), headings_.end(), text);
    heading_ = static_cast<uint16_t>(it - headings_.begin());
    if (it == headings_.end()) headings_.push_back(text);
  }
  void SetDetail(const std::string& text) override { detail_ = text; }
  void Repaint() override {
    const size_t index = count_++;
    if (!Keeps(index)) return;
    Keep(index, heading_, detail_);
    if (frames_.size() >= kKept) Thin();
  }
  bool ShowsNextDetail() const override { return Keeps(count_); }
  void ShowMessage(const std::string&) override {}

  // How many frames there were, kept or not.
  size_t size() const { return count_; }
  // Gives back the room kept for frames to come, once no more will come.
  void Compact() {
    frames_.shrink_to_fit();
    details_.shrink_to_fit();
  }
  // Shows, in order, the kept frames before frame `end` not shown yet. Where frames of a step
  // were let go, a line after its first says so, once, so that a log is not read as a list of
  // every file.
  void ReplayUntil(size_t end, UserInterface& ui) {
    for (; replayed_ < frames_.size() && frames_[replayed_].index < end; ++replayed_) {
      const Frame& frame = frames_[replayed_];
      if (replayed_ == 0 && steps_sampled_) {
        ui.SetHeading(headings_[frame.heading]);
        ui.SetDetail(msg::SampledSteps(stride_));
        ui.Repaint();
      } else if (replayed_ > 0 && !steps_sampled_) {
        const Frame& before = frames_[replayed_ - 1];
        const bool second_of_step = replayed_ < 2 || frames_[replayed_ - 2].heading != frame.heading;
        if (before.heading == frame.heading && second_of_step && frame.index > before.index + 1) {
          ui.SetDetail(msg::SampledLines(stride_));
          ui.Repaint();
        }
      }
      ui.SetHeading(headings_[frame.heading]);
      replaying_.assign(Detail(frame));  // one buffer for the tens of thousands of these
      ui.SetDetail(replaying_);
      ui.Repaint();
    }
  }

  // How many frames are kept now (never more than kKept).
  size_t kept() const { return frames_.size(); }
  static constexpr size_t kKept = 1 << 16;

 private:
  // Sixteen bytes: a large course's renumbering keeps tens of thousands of them.
  struct Frame {
    uint64_t index : 48;   // among all frames (a run paints far fewer than 2^48)
    uint64_t heading : 16;
    uint32_t detail_start, detail_end;  // in details_
  };
  static_assert(sizeof(Frame) == 16);
  // The detail of `frame`, in the block of text `details` it was kept in.
  static std::string_view DetailIn(const std::string& details, const Frame& frame) {
    return std::string_view(details).substr(frame.detail_start, frame.detail_end - frame.detail_start);
  }
  std::string_view Detail(const Frame& frame) const { return DetailIn(details_, frame); }
  void Keep(size_t index, uint16_t heading, std::string_view detail) {
    Frame frame{};
    frame.index = index;
    frame.heading = heading;
    if (!frames_.empty() && detail == Detail(frames_.back())) {
      frame.detail_start = frames_.back().detail_start;  // the same detail again: kept once
      frame.detail_end = frames_.back().detail_end;
    } else {
      frame.detail_start = static_cast<uint32_t>(details_.size());
      details_ += detail;
      frame.detail_end = static_cast<uint32_t>(details_.size());
    }
    frames_.push_back(frame);
  }
  // Whether frame `index`, painted now, is kept: each first of a step (until steps are
  // sampled too), and those on the stride.
  bool Keeps(size_t index) const {
    return frames_.empty() || (!steps_sampled_ && frames_.back().heading != heading_) || index % stride_ == 0;
  }
  // Keeps about half the frames: those on the doubled stride, and each first of a step. Where
  // the firsts of steps alone would still fill more than half the room, they go on the stride
  // too, from then on: each thinning then halves what is kept, so that the room is never full
  // after one, and the stride grows only with the number of frames painted (far from its
  // limit).
  void Thin() {
    if (stride_ <= SIZE_MAX / 2) stride_ *= 2;
    if (!steps_sampled_) {
      size_t firsts = 0;
      for (size_t i = 0; i < frames_.size(); ++i) {
        if (i == 0 || frames_[i].heading != frames_[i - 1].heading) ++firsts;
      }
      steps_sampled_ = firsts > kKept / 2;
    }
    std::vector<Frame> frames;
    std::string details;
    frames.swap(frames_);
    details.swap(details_);
    uint16_t previous_heading = UINT16_MAX;
    for (const Frame& frame : frames) {
      const bool new_step = frame.heading != previous_heading;
      previous_heading = frame.heading;
      const bool first_kept = frames_.empty();
      if ((steps_sampled_ || !new_step) && !first_kept && frame.index % stride_ != 0) continue;
      Keep(frame.index, frame.heading, DetailIn(details, frame));
    }
  }

  std::vector<std::string> headings_{""};
  std::vector<Frame> frames_;
  std::string details_;
  size_t count_ = 0;     // frames painted
  size_t stride_ = 1;    // every stride_-th frame is kept
  size_t replayed_ = 0;  // kept frames shown again
  bool steps_sampled_ = false;  // the firsts of steps are let go on the stride too
  uint16_t heading_ = 0;
  std::string detail_;
  std::string replaying_;  // the detail of the frame shown again
};

}  // namespace mi
