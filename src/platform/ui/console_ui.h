// The progress display and messages without a window: each repaint writes the heading, when it
// changed since the last repaint, as a line of its own, and the detail, when it changed and is
// not empty, indented by two spaces. Messages go to the error stream, one per line.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "platform/user_interface.h"

namespace mi {

class ConsoleUi : public UserInterface {
 public:
  ConsoleUi(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  ~ConsoleUi() override { out_.flush(); }

  void SetHeading(const std::string& text) override { heading_ = text; }
  void SetDetail(const std::string& text) override { detail_ = text; }
  void Repaint() override;
  void ShowMessage(const std::string& text) override;

 private:
  std::ostream& out_;
  std::ostream& err_;
  std::string heading_, detail_;
  std::string shown_heading_, shown_detail_;
  std::string line_;  // what one repaint writes
  bool painted_ = false;
  // Lines reach the terminal at least this often, not one write per line.
  std::chrono::steady_clock::time_point flushed_{};
};

}  // namespace mi
