#include "platform/ui/logging_ui.h"

namespace mi {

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

void LoggingUi::ShowError(const std::string& text) {
  log_.ShowMessage(text);
  shown_.ShowError(text);
}

}  // namespace mi
