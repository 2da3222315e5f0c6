// A user interface that records what it was asked to show.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/user_interface.h"

namespace mi::testing {

class RecordingUi : public UserInterface {
 public:
  void SetHeading(const std::string& text) override { heading_ = text; }
  void SetDetail(const std::string& text) override { detail_ = text; }
  void Repaint() override { repaints.emplace_back(heading_, detail_); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowError(const std::string& text) override {
    messages.push_back(text);
    errors.push_back(text);
  }

  std::vector<std::pair<std::string, std::string>> repaints;  // heading and detail at each repaint
  std::vector<std::string> messages;  // every message, errors too
  std::vector<std::string> errors;    // those shown as a refusal or a failure

 private:
  std::string heading_, detail_;
};

}  // namespace mi::testing
