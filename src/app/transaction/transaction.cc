#include "app/transaction/transaction.h"

#include <set>
#include <string_view>
#include <unordered_map>

#include "app/transaction/journal.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {
namespace {

// The folders whose volumes the changes touch, once each.
std::vector<std::string> TouchedFolders(const Journal& journal) {
  std::set<std::string> folders;
  for (const auto& rename : journal.renames) folders.insert(SplitLast(rename.to).folder);
  for (const auto& copy : journal.copies) folders.insert(SplitLast(copy.to).folder);
  return {folders.begin(), folders.end()};
}

}  // namespace

Result<std::vector<FileTransfer>> OrderRenames(std::vector<FileTransfer> renames) {
  std::unordered_map<std::string_view, size_t> by_source;
  by_source.reserve(renames.size());
  for (size_t i = 0; i < renames.size(); ++i) by_source.emplace(renames[i].from, i);
  std::vector<int> state(renames.size(), 0);  // 0 waiting, 1 waiting for the one it follows, 2 placed
  std::vector<size_t> order;
  order.reserve(renames.size());
  // From the last to the first, as a gap is opened: each page then moves into a name that
  // is free already.
  for (size_t start = renames.size(); start-- > 0;) {
    std::vector<size_t> stack{start};
    while (!stack.empty()) {
      const size_t top = stack.back();
      if (state[top] == 2) {
        stack.pop_back();
        continue;
      }
      auto blocker = by_source.find(renames[top].to);
      if (state[top] == 0) {
        state[top] = 1;
        if (blocker != by_source.end() && blocker->second != top) {
          if (state[blocker->second] == 1) {
            return MakeError(ErrorKind::kInvalidInput, "renumber the file", renames[top].from,
                             "its new name is taken by a file that has to move in turn");
          }
          if (state[blocker->second] == 0) {
            stack.push_back(blocker->second);
            continue;
          }
        }
      }
      state[top] = 2;
      order.push_back(top);
      stack.pop_back();
    }
  }
  by_source.clear();
  std::vector<FileTransfer> ordered;
  ordered.reserve(renames.size());
  for (size_t i : order) ordered.push_back(std::move(renames[i]));
  return ordered;
}

Transaction::Transaction(FileSystem& fs, Registry& registry, std::string journal_folder)
    : fs_(fs), registry_(registry), folder_(std::move(journal_folder)) {}

std::string Transaction::JournalPath() const { return JoinPath(folder_, "plan"); }

Result<bool> Transaction::Interrupted() { return FileExists(fs_, JournalPath()); }

Status Transaction::RemoveJournal() {
  MI_ASSIGN_OR_RETURN(const bool plan, FileExists(fs_, JournalPath()));
  if (plan) MI_RETURN_IF_ERROR(fs_.DeleteFile(JournalPath()));  // from here on, nothing is undone
  MI_ASSIGN_OR_RETURN(const bool folder, FolderExists(fs_, folder_));
  if (folder) MI_RETURN_IF_ERROR(fs_.DeleteFolder(folder_));
  return Status::Ok();
}

Status Transaction::Recover() {
  MI_ASSIGN_OR_RETURN(const std::string text, fs_.ReadFile(JournalPath()));
  MI_ASSIGN_OR_RETURN(const Journal journal, DecodeJournal(text, fs_.DisplayPath(JournalPath())));
  MI_RETURN_IF_ERROR(Undo(journal));
  return RemoveJournal();
}

Status Transaction::Undo(const Journal& journal) {
  // Every step is tried, whatever failed before it: each looks at what is on disk, and what
  // one cannot put back does not stop the others.
  Status first = Status::Ok();
  auto attempt = [&](Status status) {
    if (!status.ok() && first.ok()) first = status;
    return status.ok();
  };
  for (auto it = journal.registry.rbegin(); it != journal.registry.rend(); ++it) {
    attempt(registry_.Restore(it->key, it->name, it->capture));
  }
  std::set<std::string> touched;
  for (auto it = journal.copies.rbegin(); it != journal.copies.rend(); ++it) {
    touched.insert(SplitLast(it->to).folder);
    auto partial = fs_.FileId(PartialCopyPath(it->to));
    if (attempt(partial.status()) && !partial.value().empty()) attempt(fs_.DeleteFile(PartialCopyPath(it->to)));
    auto id = fs_.FileId(it->to);
    if (!attempt(id.status())) continue;
    if (!id.value().empty() && id.value() != it->keep_id && !attempt(fs_.DeleteFile(it->to))) continue;
    if (it->backup.empty()) continue;
    auto now = fs_.FileId(it->to);
    if (attempt(now.status()) && now.value().empty()) attempt(fs_.CopyOneFile(it->backup, it->to));
  }
  for (auto it = journal.renames.rbegin(); it != journal.renames.rend(); ++it) {
    touched.insert(SplitLast(it->from).folder);
    // Renames are undone last to first: one that was made has left its old name free (a later
    // one that took it is undone already), one that was not made still finds its file there.
    auto at_from = fs_.Stat(it->from);
    if (!attempt(at_from.status()) || at_from.value() != EntryKind::kNone) continue;
    auto at_to = fs_.Stat(it->to);
    if (attempt(at_to.status()) && at_to.value() == EntryKind::kFile) attempt(fs_.Rename(it->to, it->from));
  }
  for (auto it = journal.folders.rbegin(); it != journal.folders.rend(); ++it) {
    auto exists = FolderExists(fs_, *it);
    if (!attempt(exists.status()) || !exists.value()) continue;
    Status removed = fs_.RemoveEmptyFolder(*it);
    if (removed.ok() || removed.error().kind == ErrorKind::kNotEmpty) continue;  // not empty: not ours alone
    attempt(removed);
  }
  for (const auto& folder : touched) {
    auto exists = FolderExists(fs_, folder);
    if (attempt(exists.status()) && exists.value()) attempt(fs_.Flush(folder));
  }
  return first;
}

Status Transaction::Execute(InstallPlan plan, const std::function<void(size_t, size_t)>& progress, bool* undone) {
  *undone = true;
  if (plan.empty()) return Status::Ok();
  Journal journal;
  Status prepared = Prepare(std::move(plan), &journal);
  if (!prepared.ok()) {
    (void)RemoveJournal();  // nothing was changed yet
    return prepared;
  }
  return Apply(journal, progress, undone);
}

Status Transaction::Prepare(InstallPlan plan, Journal* out) {
  Journal& journal = *out;
  MI_ASSIGN_OR_RETURN(journal.renames, OrderRenames(std::move(plan.files.renames)));

  // A journal folder without a plan is left over from a run that stopped before its journal
  // was complete: nothing of it was changed yet.
  MI_ASSIGN_OR_RETURN(const bool pending, Interrupted());
  if (pending) {
    return MakeError(ErrorKind::kBusy, "start the installation", fs_.DisplayPath(JournalPath()),
                     "an interrupted installation has not been undone yet");
  }
  MI_ASSIGN_OR_RETURN(const bool leftover, FolderExists(fs_, folder_));
  if (leftover) MI_RETURN_IF_ERROR(fs_.DeleteFolder(folder_));
  MI_RETURN_IF_ERROR(CreateMissingFolders(fs_, folder_));

  journal.folders = std::move(plan.files.folders_to_create);
  const std::set<std::string> replaced(plan.files.replaced.begin(), plan.files.replaced.end());
  for (auto& copy : plan.files.copies) {
    MI_ASSIGN_OR_RETURN(std::string keep, fs_.FileId(copy.to));
    std::string backup;
    if (replaced.count(copy.to)) {
      backup = JoinPath(folder_, "backup-" + std::to_string(journal.copies.size()));
      MI_RETURN_IF_ERROR(fs_.CopyOneFile(copy.to, backup));
    }
    journal.copies.push_back({std::move(copy.from), std::move(copy.to), std::move(keep), std::move(backup)});
  }
  for (const auto& write : plan.registry) {
    MI_ASSIGN_OR_RETURN(std::string capture, registry_.Capture(write.key, write.name));
    journal.registry.push_back({write.key, write.name, std::move(capture), write.text});
  }

  MI_RETURN_IF_ERROR(fs_.WriteFile(JournalPath(), EncodeJournal(journal)));
  return fs_.Flush(JournalPath());
}

Status Transaction::Apply(const Journal& journal, const std::function<void(size_t, size_t)>& progress,
                          bool* undone) {
  const size_t total = journal.folders.size() + journal.renames.size() + journal.copies.size() + journal.registry.size();
  size_t done = 0;
  auto step = [&](Status status) {
    if (status.ok()) progress(++done, total);
    return status;
  };
  Status status = Status::Ok();
  for (size_t i = 0; status.ok() && i < journal.folders.size(); ++i) status = step(fs_.CreateFolder(journal.folders[i]));
  for (size_t i = 0; status.ok() && i < journal.renames.size(); ++i) {
    status = step(fs_.Rename(journal.renames[i].from, journal.renames[i].to));
  }
  for (size_t i = 0; status.ok() && i < journal.copies.size(); ++i) {
    status = step(fs_.CopyOneFile(journal.copies[i].from, journal.copies[i].to));
  }
  for (size_t i = 0; status.ok() && i < journal.registry.size(); ++i) {
    const auto& value = journal.registry[i];
    status = step(registry_.WriteString(value.key, value.name, value.text));
  }
  // The changes reach the disk before the journal that could undo them goes.
  for (const auto& folder : TouchedFolders(journal)) {
    if (status.ok()) status = fs_.Flush(folder);
  }
  // Removing the journal is the moment the installation is complete.
  if (status.ok()) status = fs_.DeleteFile(JournalPath());
  if (status.ok()) {
    (void)fs_.DeleteFolder(folder_);  // copies kept for undoing; what stays is removed next time
    return Status::Ok();
  }

  Status reverted = Undo(journal);
  if (reverted.ok()) reverted = RemoveJournal();
  Error error = status.error();
  if (!reverted.ok()) {
    *undone = false;
    error.reason += ". The changes made so far could not all be put back yet (" + reverted.error().Message() +
                    "); they will be put back when the installer is next started";
  }
  return error;
}

}  // namespace mi
