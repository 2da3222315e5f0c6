// What the user sees: the progress window's two labels with an explicit repaint, and modal
// messages.
#pragma once

#include <string>

namespace mi {

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Replace the heading (the current activity) or the detail (the file just handled); either
  // becomes visible at the next Repaint.
  virtual void SetHeading(const std::string& text) = 0;
  virtual void SetDetail(const std::string& text) = 0;

  // Shows both labels as they are now, before returning.
  virtual void Repaint() = 0;

  // Whether the next Repaint shows the detail. A display that shows or keeps only some of many
  // repaints says no for the others, so that a detail nobody would see is not worked out: a
  // renumbering repaints once for each of tens of thousands of files.
  virtual bool ShowsNextDetail() const { return true; }

  // A modal message with an OK button; returns when the user has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
  // The same for a refusal or a failure, which a display may mark as one (Windows: the error
  // icon); shown as any message where it does not.
  virtual void ShowError(const std::string& text) { ShowMessage(text); }
};

}  // namespace mi
