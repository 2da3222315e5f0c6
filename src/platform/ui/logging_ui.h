// A display that also writes what it shows to the run's log file.
#pragma once

#include <ostream>
#include <string>

#include "platform/ui/console_ui.h"
#include "platform/user_interface.h"

namespace mi {

// Shows everything on `shown`, and writes it to `log` as the console shows it: each heading
// that changed on a line of its own, each detail indented by two spaces, each message.
class LoggingUi : public UserInterface {
 public:
  LoggingUi(UserInterface& shown, std::ostream& log) : shown_(shown), log_(log, log) {}
  void SetHeading(const std::string& text) override;
  void SetDetail(const std::string& text) override;
  void Repaint() override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;

 private:
  UserInterface& shown_;
  ConsoleUi log_;
};

}  // namespace mi
