// Displays for a run that must not wait for a person: one that shows nothing (nobody is at the
// screen), and one that keeps the window's messages out of boxes once a stop was asked for.
#pragma once

#include <ostream>
#include <string>

#include "platform/stop.h"
#include "platform/user_interface.h"

namespace mi {

// Shows no progress and waits for no one; messages go to `messages` where given.
class QuietUi : public UserInterface {
 public:
  explicit QuietUi(std::ostream* messages) : messages_(messages) {}
  void SetHeading(const std::string&) override {}
  void SetDetail(const std::string&) override {}
  void Repaint() override {}
  void ShowMessage(const std::string& text) override;

 private:
  std::ostream* messages_;
};

// Shows everything on `shown` (a window), but for messages once a stop was asked for, which
// go to `instead` (the console): whoever stopped the run (Ctrl-C in a terminal, a session that
// ends, a kill) may not be there to close a message box.
class StopAwareUi : public UserInterface {
 public:
  StopAwareUi(UserInterface& shown, UserInterface& instead, const StopRequest& stop)
      : shown_(shown), instead_(instead), stop_(stop) {}
  void SetHeading(const std::string& text) override { shown_.SetHeading(text); }
  void SetDetail(const std::string& text) override { shown_.SetDetail(text); }
  void Repaint() override { shown_.Repaint(); }
  bool ShowsNextDetail() const override { return shown_.ShowsNextDetail(); }
  void ShowMessage(const std::string& text) override {
    (stop_.requested() ? instead_ : shown_).ShowMessage(text);
  }
  void ShowError(const std::string& text) override { (stop_.requested() ? instead_ : shown_).ShowError(text); }

 private:
  UserInterface& shown_;
  UserInterface& instead_;
  const StopRequest& stop_;
};

}  // namespace mi
