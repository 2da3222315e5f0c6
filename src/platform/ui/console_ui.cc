#include "platform/ui/console_ui.h"

#include "platform/text.h"

namespace mi {

void ConsoleUi::Repaint() {
  // Each line goes to the stream whole, in one write: a renumbering shows tens of thousands.
  line_.clear();
  // A name in a line is shown as text: a control character in it neither moves the cursor nor
  // starts a line of its own.
  auto add = [&](const std::string& text) { line_ += HasControl(text) ? ShownText(text, false) : text; };
  if (!painted_ || heading_ != shown_heading_) {
    add(heading_);
    line_ += '\n';
  }
  if (detail_ != shown_detail_ && !detail_.empty()) {
    line_ += "  ";
    add(detail_);
    line_ += '\n';
  }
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
  err_ << ShownText(line, false) << '\n';
  err_.flush();
}

}  // namespace mi
