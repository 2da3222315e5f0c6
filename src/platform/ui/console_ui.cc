#include "platform/ui/console_ui.h"

namespace mi {

void ConsoleUi::Repaint() {
  // Each line goes to the stream whole, in one write: a renumbering shows tens of thousands.
  line_.clear();
  if (!painted_ || heading_ != shown_heading_) (line_ += heading_) += '\n';
  if (detail_ != shown_detail_ && !detail_.empty()) ((line_ += "  ") += detail_) += '\n';
  if (!line_.empty()) out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  shown_heading_ = heading_;
  shown_detail_ = detail_;
  painted_ = true;
  const auto now = std::chrono::steady_clock::now();
  if (now - flushed_ >= std::chrono::milliseconds(30)) {
    out_.flush();
    flushed_ = now;
  }
}

void ConsoleUi::ShowMessage(const std::string& text) {
  out_.flush();
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  err_ << line << '\n';
  err_.flush();
}

}  // namespace mi
