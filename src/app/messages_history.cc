// The history's lines: one for each run that changed something, or meant to, tab-separated.
#include "app/messages.h"

#include "pages/module_pages.h"
#include "platform/text.h"

namespace mi::msg {

// --- The history ---

namespace {
// A column of the history: a tab or a line break in what a package or a course names would start
// a column or a line of its own.
std::string Col(const std::string& text) { return ShownText(text, false); }
}  // namespace

std::string HistoryInstalled(const std::string& package_shown, const RecordReport& report) {
  return Col(package_shown) + "\t" + Col(report.course) + "\tmodule " + std::to_string(report.module_number) + "\tpages " +
         PageSpan(report.last_page + 1, report.new_pages) + "\tTotalMods " + Col(report.total_after) +
         (report.replaced_pages > 0 ? "\treplaced its " + PagesWord(report.last_page + 1, report.replaced_pages)
                                    : std::string());
}

std::string HistoryRegistered(const std::string& package_shown, const RecordReport& report) {
  return Col(package_shown) + "\t" + Col(report.course) + "\tmodule " + std::to_string(report.module_number) + "\tpages " +
         PageSpan(report.last_page + 1, report.new_pages) + "\tTotalMods " + Col(report.total_after) +
         "\tregistered for this user: the course held the module already";
}

std::string HistoryRemoved(const std::string& package_shown, const RecordReport& report) {
  return Col(package_shown) + "\t" + Col(report.course) + "\tremoved module " + std::to_string(report.module_number) +
         "\tpages " + PageSpan(report.last_page + 1, report.replaced_pages) + "\tTotalMods " + Col(report.total_after);
}

namespace {

// A line for an event that installed no record: the columns of an installed record's line kept,
// each "-", and what happened in the column of a note, so that every line splits the same way.
std::string HistoryEvent(const std::string& package_shown, const std::string& what) {
  return Col(package_shown) + "\t-\t-\t-\t-\t" + what;
}

}  // namespace

std::string HistoryStopped(const std::string& package_shown) {
  return HistoryEvent(package_shown, "stopped: every change was put back");
}

std::string HistoryStoppedNotPutBack(const std::string& package_shown) {
  return HistoryEvent(package_shown, "stopped: the changes made so far could not all be put back yet");
}

std::string HistoryFailed(const std::string& package_shown, const Error& why) {
  return HistoryEvent(package_shown, "nothing installed: every change was put back (" + Col(InWords(why).Message()) + ")");
}

std::string HistoryPutBack(const std::string& package_shown, const std::string& run_package_shown,
                           const std::string& courses) {
  return HistoryEvent(package_shown, "put back an interrupted installation" +
                                         (run_package_shown.empty() ? "" : " of " + Col(run_package_shown)) +
                                         (courses.empty() ? "" : " into " + Col(courses)));
}

std::string HistoryJournalSetAside(const std::string& package_shown, const Error& why) {
  return HistoryEvent(package_shown, "nothing installed: the journal of an interrupted installation was set aside (" +
                                         Col(InWords(why).Message()) + ")");
}

std::string HistoryNotWritten(const Error& why) {
  return "Warning: the installation's line could not be added to the history: " + InWords(why).Message();
}

}  // namespace mi::msg
