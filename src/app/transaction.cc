/*
 * Carries out an install plan so that it either completes or can be put back, even after the
 * process has died halfway. Execute has Prepare write a plan file with what undoing needs, then
 * has Apply make the folders, renames, copies and registry writes in that order; deleting the plan
 * file is what commits the run. If a step fails, Undo goes through the same Journal backwards.
 * After a crash, Interrupted finds the plan file and Recover rebuilds the Journal from it for the
 * same Undo; this has to happen before the next Execute.
 */
#include "app/transaction.h"

#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {

// Apply reads these lists forwards and Undo reads them backwards, so the order within each one
// matters.
struct Transaction::Journal {
  using Move = FileTransfer;
  struct Put {
    std::string from, to;
    std::string keep_id;  // the file at `to` before the run, which is not ours to delete
    std::string backup;   // where a copy of that file was kept, when the copy replaces it
  };
  struct Value {
    std::string key, name, capture, text;
  };
  std::vector<std::string> folders;
  std::vector<Move> renames;
  std::vector<Put> copies;
  std::vector<Value> registry;
};

namespace {

constexpr char kMagic[] = "module-installer journal 1";

// Keeps tabs and line breaks free to act as separators in the plan. A tab (0x09) becomes %09 and
// '%' (0x25) becomes %25, so a path that really holds "%09" is written as %2509 and comes back
// unchanged.
std::string Escape(std::string_view text) {
  if (text.find_first_of("%\t\n\r") == std::string_view::npos) return std::string(text);
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits at the tabs first and unescapes afterwards, so an escaped tab stays inside its field.
// Empty fields count: a copy line that ends in two tabs still has five fields, with `keep_id` and
// `backup` empty. Even an empty line gives one field, so f[0] exists for Recover.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t pos = 0;
  for (;;) {
    const size_t tab = line.find('\t', pos);
    fields.push_back(Unescape(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos)));
    if (tab == std::string::npos) break;
    pos = tab + 1;
  }
  return fields;
}

// Appends one journal line of tab-separated, escaped fields.
template <typename... Fields>
void AppendLine(std::string& out, const Fields&... fields) {
  bool first = true;
  ((out += first ? "" : "\t", out += Escape(fields), first = false), ...);
  out += '\n';
}

// Creates a folder and whatever is missing above it.
Status EnsureFolder(FileSystem& fs, const std::string& path) {
  MI_ASSIGN_OR_RETURN(const EntryKind kind, fs.Stat(path));
  if (kind == EntryKind::kFolder) return Status::Ok();
  const SplitPath split = SplitLast(path);
  if (!split.folder.empty() && !split.name.empty()) MI_RETURN_IF_ERROR(EnsureFolder(fs, split.folder));
  return fs.CreateFolder(path);
}

// The folders whose volumes the changes touch, once each.
template <typename Journal>
std::vector<std::string> TouchedFolders(const Journal& journal) {
  std::set<std::string> folders;
  for (const auto& rename : journal.renames) folders.insert(SplitLast(rename.to).folder);
  for (const auto& copy : journal.copies) folders.insert(SplitLast(copy.to).folder);
  return {folders.begin(), folders.end()};
}

}  // namespace

// Orders the renames so that each target name is vacated before it is needed: a depth-first walk
// places the rename that frees a name before the one that takes it. Given 3 to 4 and 4 to 5, the
// result is 4 to 5, then 3 to 4. A ring such as a to b and b to a has no such order and gives an
// error.
Result<std::vector<FileTransfer>> OrderRenames(std::vector<FileTransfer> renames) {
  // The keys are views into the strings of `renames`, which must not be moved or changed while the
  // map is in use.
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
      // The first visit marks the rename as waiting and pushes its blocker on top; by the second
      // visit the blocker is placed and this block is skipped. A rename onto its own name does not
      // block itself.
      if (state[top] == 0) {
        state[top] = 1;
        if (blocker != by_source.end() && blocker->second != top) {
          // A blocker that is itself waiting further down the stack means the chain has come round
          // in a ring.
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

std::string Transaction::PlanPath() const { return JoinPath(folder_, "plan"); }

Result<bool> Transaction::Interrupted() { return FileExists(fs_, PlanPath()); }

// The plan goes before the folder: if the run dies between the two, what is left is a folder
// without a plan, which Interrupted does not report and Prepare clears away.
Status Transaction::RemoveJournal() {
  MI_ASSIGN_OR_RETURN(const bool plan, FileExists(fs_, PlanPath()));
  if (plan) MI_RETURN_IF_ERROR(fs_.DeleteFile(PlanPath()));  // from here on, nothing is undone
  MI_ASSIGN_OR_RETURN(const bool folder, FolderExists(fs_, folder_));
  if (folder) MI_RETURN_IF_ERROR(fs_.DeleteFolder(folder_));
  return Status::Ok();
}

Status Transaction::Recover() {
  MI_ASSIGN_OR_RETURN(const std::string text, fs_.ReadFile(PlanPath()));
  Journal journal;
  bool complete = false;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      if (line != kMagic) break;
      first = false;
      continue;
    }
    const auto f = Fields(line);
    if (f[0] == "folder" && f.size() == 2) {
      journal.folders.push_back(f[1]);
    } else if (f[0] == "rename" && f.size() == 3) {
      journal.renames.push_back({f[1], f[2]});
    } else if (f[0] == "copy" && f.size() == 5) {
      journal.copies.push_back({f[1], f[2], f[3], f[4]});
    } else if (f[0] == "registry" && f.size() == 5) {
      journal.registry.push_back({f[1], f[2], f[3], f[4]});
    } else if (f[0] == "end") {
      complete = true;
    }
  }
  if (!complete) {
    return MakeError(ErrorKind::kInvalidInput, "read the journal of the interrupted installation",
                     fs_.DisplayPath(PlanPath()), "it is damaged; nothing was changed");
  }
  // If Undo fails, the plan stays on disk and the recovery can be tried again; files and folders
  // that are already back are then passed over.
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
  // Apply's order is reversed throughout: registry, copies, renames, folders. Copies have to go
  // before renames, because a copy may stand on a name that a renamed file needs back.
  for (auto it = journal.registry.rbegin(); it != journal.registry.rend(); ++it) {
    attempt(registry_.Restore(it->key, it->name, it->capture));
  }
  std::set<std::string> touched;
  for (auto it = journal.copies.rbegin(); it != journal.copies.rend(); ++it) {
    touched.insert(SplitLast(it->to).folder);
    // A copy cut off midway may have left its partial file, whatever stands at the final name.
    auto partial = fs_.FileId(PartialCopyPath(it->to));
    if (attempt(partial.status()) && !partial.value().empty()) attempt(fs_.DeleteFile(PartialCopyPath(it->to)));
    auto id = fs_.FileId(it->to);
    if (!attempt(id.status())) continue;
    // The id decides whose file this is. With keep_id "7", a file with id "7" was there before the
    // run and stays, while one with id "9" is taken for the copy and deleted. With an empty
    // keep_id, whatever file stands there goes.
    if (!id.value().empty() && id.value() != it->keep_id && !attempt(fs_.DeleteFile(it->to))) continue;
    if (it->backup.empty()) continue;
    // Asked again because the delete may just have freed the name; the backup is put in only where
    // no file stands.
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
    if (removed.ok() || removed.error().kind == ErrorKind::kAlreadyExists) continue;  // not empty: not ours alone
    attempt(removed);
  }
  // Flushed before the callers remove the plan, so the restored state is on disk before the means
  // to restore it goes.
  for (const auto& folder : touched) {
    auto exists = FolderExists(fs_, folder);
    if (attempt(exists.status()) && exists.value()) attempt(fs_.Flush(folder));
  }
  return first;
}

// On failure, `undone` stays true if nothing was changed or everything was put back; Apply clears
// it when Undo or the removal of the journal fails.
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
    return MakeError(ErrorKind::kBusy, "start the installation", fs_.DisplayPath(PlanPath()),
                     "an interrupted installation has not been undone yet");
  }
  MI_ASSIGN_OR_RETURN(const bool leftover, FolderExists(fs_, folder_));
  if (leftover) MI_RETURN_IF_ERROR(fs_.DeleteFolder(folder_));
  MI_RETURN_IF_ERROR(EnsureFolder(fs_, folder_));

  journal.folders = std::move(plan.files.folders_to_create);
  const std::set<std::string> replaced(plan.files.replaced.begin(), plan.files.replaced.end());
  for (auto& copy : plan.files.copies) {
    // The id is taken before the renames are made. If page 5 moves to 6 and a new page 5 is copied
    // in, this is the old page's id: Undo then deletes the new file, but leaves the old one alone
    // if its rename was never reached.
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

  std::string text = std::string(kMagic) + "\n";
  for (const auto& folder : journal.folders) AppendLine(text, "folder", folder);
  for (const auto& move : journal.renames) AppendLine(text, "rename", move.from, move.to);
  for (const auto& put : journal.copies) AppendLine(text, "copy", put.from, put.to, put.keep_id, put.backup);
  for (const auto& value : journal.registry) AppendLine(text, "registry", value.key, value.name, value.capture, value.text);
  text += "end\n";
  MI_RETURN_IF_ERROR(fs_.WriteFile(PlanPath(), text));
  // Apply starts only after this succeeds: the plan has to be on disk before the first change it
  // describes.
  return fs_.Flush(PlanPath());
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
  // Removing the plan is the moment the installation is complete.
  if (status.ok()) status = fs_.DeleteFile(PlanPath());
  if (status.ok()) {
    (void)fs_.DeleteFolder(folder_);  // copies kept for undoing; what stays is removed next time
    return Status::Ok();
  }

  // Reached also when a flush or the delete of the plan failed, since the journal in memory still
  // covers the changes. The plan is removed only after a full undo; after an incomplete one it
  // stays for Recover.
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
