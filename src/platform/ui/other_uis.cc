/*
 * QuietUi writes messages alone, and only where it has a stream; LoggingUi passes each call on to
 * both the display and the log.
 */
#include "platform/ui/other_uis.h"

namespace mi {

void QuietUi::ShowMessage(const std::string& text) {
  if (messages_ == nullptr) return;
  std::string line = text;
  for (char& c : line) {
    // Line breaks become spaces so that one message stays one line.
    if (c == '\n' || c == '\r') c = ' ';
  }
  *messages_ << line << '\n';
  messages_->flush();
}

void LoggingUi::SetHeading(const std::string& text) {
  shown_.SetHeading(text);
  log_.SetHeading(text);
}

void LoggingUi::SetDetail(const std::string& text) {
  shown_.SetDetail(text);
  log_.SetDetail(text);
}

void LoggingUi::Repaint() {
  shown_.Repaint();
  log_.Repaint();
}

void LoggingUi::ShowMessage(const std::string& text) {
  log_.ShowMessage(text);  // written down before the person is asked to close it
  shown_.ShowMessage(text);
}

}  // namespace mi
