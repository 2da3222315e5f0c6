/*
 * Prints progress as plain lines, comparing each heading and detail with those last shown so that
 * repeated repaints add nothing.
 */
#include "platform/console_ui.h"

namespace mi {

void ConsoleUi::Repaint() {
  if (!painted_ || heading_ != shown_heading_) out_ << heading_ << '\n';
  // An emptied detail prints nothing but is remembered, so the same text shows again later.
  if (detail_ != shown_detail_ && !detail_.empty()) out_ << "  " << detail_ << '\n';
  shown_heading_ = heading_;
  shown_detail_ = detail_;
  painted_ = true;
  out_.flush();
}

void ConsoleUi::ShowMessage(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  err_ << line << '\n';
  err_.flush();
}

}  // namespace mi
