// Putting back what a run changed: its registry values, then its files, from its journal. Each
// step looks at what is on disk, so that putting back can itself be stopped and begun again.
#include "app/transaction/transaction.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "app/transaction/findings.h"
#include "app/transaction/journal.h"
#include "app/transaction/journal_store.h"
#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/text.h"

namespace mi {

Status Transaction::Undo(const Journal& journal, size_t folders_made) {
  Status registry = UndoRegistry(journal);
  Status files = UndoFiles(journal, folders_made,
                           journal.legacy ? std::string() : JournalStore::FilesJournalPath(journal.files_at));
  return registry.ok() ? files : registry;
}

Status Transaction::UndoRegistry(const Journal& journal) {
  Status first = Status::Ok();
  for (auto it = journal.registry.rbegin(); it != journal.registry.rend(); ++it) {
    Status restored = registry_.Restore(it->key, it->name, it->capture);
    if (!restored.ok() && first.ok()) first = restored;
  }
  return first;
}

Status Transaction::UndoFiles(const Journal& journal, size_t folders_made, const std::string& records) {
  // Every step is tried, whatever failed before it: each looks at what is on disk, and what
  // one cannot put back does not stop the others.
  Status first = Status::Ok();
  auto attempt = [&](Status status) {
    if (!status.ok() && first.ok()) first = status;
    return status.ok();
  };
  // What is left as it is because someone changed it since the run: named, and the undoing fails
  // (so that its journal stays) once every other step was tried.
  ChangesLeft left;
  std::set<std::string> touched;
  for (auto it = journal.copies.rbegin(); it != journal.copies.rend(); ++it) {
    touched.insert(SplitLast(it->to).folder);
    // A name too long to exist holds nothing to remove.
    auto partial = fs_.FileId(PartialCopyPath(it->to));
    const bool no_partial = !partial.ok() && partial.error().kind == ErrorKind::kNameTooLong;
    if (!no_partial && attempt(partial.status()) && !partial.value().empty()) {
      attempt(fs_.DeleteFile(PartialCopyPath(it->to)));
    }
    auto id = fs_.FileId(it->to);
    if (!attempt(id.status())) continue;
    if (!id.value().empty() && id.value() != it->keep_id) {
      auto whose = WhoseFile(*it, id.value());
      if (!attempt(whose.status())) continue;
      if (whose.value() == FileAtCopy::kPutBack) {
        // Put back by an undoing that was stopped before it was done: only its mode to give again.
        if (!it->attributes.empty()) attempt(fs_.RestoreAttributes(it->to, it->attributes));
        continue;
      }
      if (whose.value() == FileAtCopy::kSomeoneElses) {
        left.left.push_back({fs_.DisplayPath(it->to), std::string()});
        continue;
      }
      if (!attempt(fs_.DeleteFile(it->to))) continue;
      if (undo_progress_) undo_progress_("Removed " + SplitLast(it->to).name);
    }
    if (it->backup.empty()) continue;
    auto now = fs_.FileId(it->to);
    if (!attempt(now.status()) || !now.value().empty()) continue;
    if (attempt(fs_.CopyOneFile(it->backup, it->to)) && !it->attributes.empty()) {
      attempt(fs_.RestoreAttributes(it->to, it->attributes));
    }
  }
  const RenameList& renames = journal.renames;
  for (auto& folder : renames.FoldersRenamedFrom()) touched.insert(std::move(folder));
  // The renames known to be made and not put back yet. Each one put back is recorded before the
  // next: putting back an earlier one may fill the new name of this one again (the page that
  // made room for it), which a later start would otherwise take for someone else's file.
  std::vector<bool> undone = journal.renames_undone;
  undone.resize(renames.size(), false);
  auto still_made = [&](size_t i) { return i < journal.renames_made && !undone[i]; };
  std::string from, to;
  for (size_t i = renames.size(); i-- > 0;) {
    // Renames are undone last to first: one that was made has left its old name free (a later
    // one that took it is undone already), one that was not made still finds its file there.
    renames.FromInto(i, &from);
    renames.ToInto(i, &to);
    auto at_from = fs_.Stat(from);
    if (!attempt(at_from.status())) continue;
    if (at_from.value() != EntryKind::kNone) {
      // Of the renames known to be made, one whose file is still at its new name while its old
      // name is taken cannot be put back: someone put another file there since. It is left and
      // said, never passed over as put back. (One not known to be made may never have been.)
      if (!still_made(i)) continue;
      auto at_to = fs_.Stat(to);
      if (!attempt(at_to.status()) || at_to.value() != EntryKind::kFile) continue;
      auto to_id = fs_.FileId(to);
      auto from_id = fs_.FileId(from);
      if (!attempt(to_id.status()) || !attempt(from_id.status()) || to_id.value() == from_id.value()) continue;
      left.left.push_back({fs_.DisplayPath(to), fs_.DisplayPath(from)});
      continue;
    }
    auto at_to = fs_.Stat(to);
    if (!attempt(at_to.status()) || at_to.value() != EntryKind::kFile || !attempt(fs_.Rename(to, from))) continue;
    if (undo_progress_) undo_progress_(renames[i].to_name + " To " + renames[i].from_name);
    if (still_made(i)) {
      undone[i] = true;
      if (!records.empty()) attempt(fs_.AppendFile(records, RenameUndoneRecord(journal, i)));
    }
  }
  // Only folders this run created go, and only when nothing else is in them.
  for (size_t i = std::min(folders_made, journal.folders.size()); i-- > 0;) {
    const std::string& folder = journal.folders[i];
    auto exists = FolderExists(fs_, folder);
    if (!attempt(exists.status()) || !exists.value()) continue;
    Status removed = fs_.RemoveEmptyFolder(folder);
    if (removed.ok() || removed.error().kind == ErrorKind::kNotEmpty) continue;  // not empty: not ours alone
    attempt(removed);
  }
  // A folder that held the run's changes and is not there now was not emptied by the undo: its
  // drive or share went away, and what looked absent in it may only be out of reach. Nothing is
  // said to be put back then, and the journal stays for the next start.
  const std::set<std::string> created(journal.folders.begin(), journal.folders.end());
  for (const auto& folder : touched) {
    auto exists = FolderExists(fs_, folder);
    if (!attempt(exists.status())) continue;
    if (exists.value()) {
      attempt(fs_.Flush(folder));
    } else if (!created.count(folder)) {
      FolderOutOfReach away;
      away.folder = fs_.DisplayPath(folder);
      away.undoing = true;
      attempt(Carrying(MakeError(ErrorKind::kNotFound, "put back the changes in", away.folder,
                                 "the folder cannot be reached"),
                       std::move(away)));
    }
  }
  if (!left.left.empty()) {
    attempt(Carrying(MakeError(ErrorKind::kAlreadyExists, "put back every change", "",
                               "someone changed " + std::to_string(left.left.size()) + " of its files since"),
                     std::move(left)));
  }
  return first;
}

Result<Transaction::FileAtCopy> Transaction::WhoseFile(const Journal::Put& copy, const std::string& id) {
  if (!copy.made_id.empty() && id == copy.made_id) return FileAtCopy::kTheRuns;
  // Neither the file that was there nor the one the copy made: the file kept, put back by an
  // undoing stopped before it was done, holds what the kept copy holds...
  auto same_as = [&](const std::string& other) -> Result<bool> {
    auto there = fs_.ReadFile(copy.to);
    if (!there.ok()) return there.error();
    auto kept = fs_.ReadFile(other);
    return kept.ok() && kept.value() == there.value();
  };
  if (!copy.backup.empty()) {
    MI_ASSIGN_OR_RETURN(const bool put_back, same_as(copy.backup));
    if (put_back) return FileAtCopy::kPutBack;
  }
  // ...and a copy made just before a stop that came before its record holds what its source
  // holds. Anything else is someone else's.
  if (copy.made_id.empty()) {
    MI_ASSIGN_OR_RETURN(const bool copied, same_as(copy.from));
    if (copied) return FileAtCopy::kTheRuns;
  }
  return FileAtCopy::kSomeoneElses;
}

}  // namespace mi
