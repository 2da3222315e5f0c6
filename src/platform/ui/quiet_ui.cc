/*
 * Drops messages without a stream; otherwise writes each as one flushed line, its control
 * characters escaped.
 */
#include "platform/ui/quiet_ui.h"

#include "platform/text.h"

namespace mi {

void QuietUi::ShowMessage(const std::string& text) {
  if (messages_ == nullptr) return;
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  *messages_ << ShownText(line, false) << '\n';
  messages_->flush();
}

}  // namespace mi
