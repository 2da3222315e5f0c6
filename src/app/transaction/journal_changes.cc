#include "app/transaction/journal_changes.h"

namespace mi {
namespace {

// A path between quotation marks, as the messages name one.
std::string Quoted(const std::string& shown) {
  std::string quoted;
  quoted.reserve(shown.size() + 2);
  quoted += '"';
  quoted += shown;
  quoted += '"';
  return quoted;
}

}  // namespace

std::optional<std::string> ChangeSeen(FileSystem& fs, const Journal& journal) {
  // What cannot be looked at says nothing either way: the journal is then taken as it reads.
  for (const auto& folder : journal.folders) {
    auto kind = fs.Stat(folder);
    if (kind.ok() && kind.value() == EntryKind::kFolder) {
      return "the folder \"" + fs.DisplayPath(folder) + "\" that it creates is there";
    }
  }
  const RenameList& renames = journal.renames;
  std::string from, to;
  for (size_t i = 0; i < renames.size(); ++i) {
    renames.FromInto(i, &from);
    renames.ToInto(i, &to);
    auto at_from = fs.Stat(from);
    if (!at_from.ok() || at_from.value() != EntryKind::kNone) continue;
    auto at_to = fs.Stat(to);
    if (at_to.ok() && at_to.value() == EntryKind::kFile) {
      return Quoted(fs.DisplayPath(from)) + " is renamed to " + Quoted(fs.DisplayPath(to));
    }
  }
  for (const auto& copy : journal.copies) {
    auto id = fs.FileId(copy.to);
    if (id.ok() && !id.value().empty() && id.value() != copy.keep_id) {
      return Quoted(fs.DisplayPath(copy.to)) + " holds another file than before";
    }
  }
  return std::nullopt;
}

}  // namespace mi
