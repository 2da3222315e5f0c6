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
namespace {

// The folders whose volumes the changes touch, once each.
std::vector<std::string> TouchedFolders(const Journal& journal) {
  std::set<std::string> folders;
  for (auto& folder : journal.renames.FoldersRenamedInto()) folders.insert(std::move(folder));
  for (const auto& copy : journal.copies) folders.insert(SplitLast(copy.to).folder);
  return {folders.begin(), folders.end()};
}

}  // namespace

Transaction::Transaction(FileSystem& fs, Registry& registry, std::string user_folder)
    : fs_(fs), registry_(registry), store_(fs, std::move(user_folder)) {}

Status Transaction::CheckReachable(const Journal& journal, const std::string& journal_path,
                                   const std::string& courses_folder) {
  const std::set<std::string> created(journal.folders.begin(), journal.folders.end());
  std::set<std::string> folders;
  for (uint32_t k = 0; k < journal.renames.folders().size(); ++k) folders.insert(journal.renames.FolderPath(k));
  for (const auto& copy : journal.copies) folders.insert(SplitLast(copy.to).folder);
  for (const auto& folder : folders) {
    if (created.count(folder)) continue;
    MI_ASSIGN_OR_RETURN(const bool there, FolderExists(fs_, folder));
    if (there) continue;
    // Within a course folder that is there, a folder that is not was taken away (or never was):
    // no start to come would find it, and the journal is set aside rather than holding up every
    // one of them. A course folder that is not there may be on a drive that is away.
    if (!courses_folder.empty()) {
      const std::vector<std::string> courses = PathComponents(courses_folder), parts = PathComponents(folder);
      if (parts.size() > courses.size() + 1) {
        MI_ASSIGN_OR_RETURN(const bool course_there, FolderExists(fs_, JoinPath(courses_folder, parts[courses.size()])));
        if (course_there) {
          return store_.SetAside(journal_path,
                                 "it names the folder \"" + fs_.DisplayPath(folder) + "\", which is not there",
                                 courses_folder, false);
        }
      }
    }
    return Unreachable(folder);
  }
  return Status::Ok();
}

Result<std::optional<HeldFolderInfo>> Transaction::HoldJournalFolder(const std::string& files_folder) {
  auto held = fs_.HoldFolder(files_folder);
  if (held.ok()) return std::optional<HeldFolderInfo>(std::move(held.value()));
  if (held.error().kind == ErrorKind::kNotFound) return std::optional<HeldFolderInfo>();
  if (held.error().kind == ErrorKind::kInvalidInput) {
    JournalFolderRefused refused;
    refused.why = JournalFolderRefused::Why::kNotAFolder;
    refused.folder = fs_.DisplayPath(files_folder);
    refused.courses = fs_.DisplayPath(CoursesFolderOf(files_folder));
    refused.what = held.error().reason;
    return Carrying(MakeError(ErrorKind::kInvalidInput, "keep the journal in", refused.folder, refused.what),
                    std::move(refused));
  }
  return held.error();
}

Status Transaction::AsItsWriter(const std::string& files_folder, const std::string& courses_folder, bool* switched) {
  *switched = false;
  MI_ASSIGN_OR_RETURN(const auto held, HoldJournalFolder(files_folder));
  if (!held || held->owner == fs_.ActingAs()) return Status::Ok();
  // Only its writer may have written it, so only as its writer is it followed: an administrator
  // does no more with it than that user could.
  if (fs_.ActAs(held->owner).ok()) {
    *switched = true;
    return Status::Ok();
  }
  return OthersJournal(*held, files_folder, courses_folder);
}

Status Transaction::Followable(const std::string& courses_folder) {
  if (courses_folder.empty()) return Status::Ok();
  bool switched = false;
  Status followable = AsItsWriter(FilesJournalFolder(courses_folder), courses_folder, &switched);
  if (switched) fs_.ActAsSelf();
  return followable;
}

Error Transaction::OthersJournal(const HeldFolderInfo& held, const std::string& files_folder,
                                 const std::string& courses_folder) {
  // Read to be named, never followed. A journal folder private to its writer cannot be read:
  // it is a run of theirs all the same.
  auto listed = fs_.ListEntries(files_folder);
  auto journal = store_.Peek(JournalStore::FilesJournalPath(files_folder), courses_folder);
  const bool unreadable = (!listed.ok() && listed.error().kind == ErrorKind::kAccessDenied) ||
                          (!journal.ok() && journal.error().kind == ErrorKind::kAccessDenied);
  JournalFolderRefused refused;
  refused.folder = fs_.DisplayPath(files_folder);
  refused.courses = fs_.DisplayPath(courses_folder);
  refused.user = held.owner.name;
  if (unreadable || (journal.ok() && journal.value() && !journal.value()->id.empty())) {
    refused.why = JournalFolderRefused::Why::kOthersRun;
    // When it began, as its journal says, or else as its folder does, which the run made first.
    refused.began = unreadable ? held.made : RunStartTime(journal.value()->id);
    return Carrying(MakeError(ErrorKind::kAccessDenied, "put back the stopped installation in", refused.courses,
                              "it is " + refused.user + "'s"),
                    std::move(refused));
  }
  refused.why = JournalFolderRefused::Why::kOthersFolder;
  return Carrying(MakeError(ErrorKind::kAccessDenied, "keep the journal in", refused.folder,
                            "the folder is " + refused.user + "'s"),
                  std::move(refused));
}

Error Transaction::Unreachable(const std::string& folder) const {
  FolderOutOfReach away;
  away.folder = fs_.DisplayPath(folder);
  return Carrying(
      MakeError(ErrorKind::kNotFound, "put back the changes in", away.folder, "the folder cannot be reached"),
      std::move(away));
}

Result<std::optional<std::string>> Transaction::OwnPending() {
  MI_ASSIGN_OR_RETURN(auto own, store_.Read(store_.UserJournalPath(), ""));
  if (!own) return std::optional<std::string>();
  return std::optional<std::string>(own->legacy ? std::string() : CoursesFolderOf(own->files_at));
}

Result<std::optional<PutBack>> Transaction::Pending(const std::string& courses_folder) {
  PutBack pending;
  bool found = false;
  auto note = [&](const Journal& journal, const std::string& files_folder) {
    found = true;
    NotePutBack(journal, files_folder, &pending);
  };
  MI_ASSIGN_OR_RETURN(const auto own, store_.Peek(store_.UserJournalPath(), ""));
  std::string own_files;
  if (own && (own->legacy || own->id.empty())) note(*own, "");
  if (own && !own->legacy && !own->id.empty()) {
    // Pending while its files' journal is there, or while its registry values wait to be put
    // back after another user put its files back.
    const std::string courses = CoursesFolderOf(own->files_at);
    own_files = JournalStore::FilesJournalPath(own->files_at);
    MI_ASSIGN_OR_RETURN(const bool reachable, FolderExists(fs_, courses));
    MI_ASSIGN_OR_RETURN(const auto files, reachable ? store_.Peek(own_files, courses) : std::optional<Journal>());
    MI_ASSIGN_OR_RETURN(const bool undone, reachable ? FileExists(fs_, UndoneMark(courses, own->id)) : false);
    if (!reachable || (files && files->id == own->id) || undone) {
      note(*own, own->files_at);
      if (files && files->id == own->id) NotePutBack(*files, own->files_at, &pending);
    }
  }
  if (!courses_folder.empty()) {
    const std::string folder = FilesJournalFolder(courses_folder);
    const std::string path = JournalStore::FilesJournalPath(folder);
    if (!EqualsNoCase(path, own_files)) {
      // Another user's, private to them, cannot be read: a stopped run all the same.
      auto held = fs_.HoldFolder(folder);
      const bool private_to_another =
          held.ok() && !(held.value().owner == fs_.ActingAs()) && !fs_.ListEntries(folder).ok();
      auto files = private_to_another ? Result<std::optional<Journal>>(std::optional<Journal>(Journal{}))
                                      : store_.Peek(path, courses_folder);
      if (!files.ok() && files.error().kind == ErrorKind::kAccessDenied) {
        note(Journal{}, folder);
      } else {
        MI_RETURN_IF_ERROR(files.status());
        if (files.value()) note(*files.value(), folder);
      }
    }
  }
  if (!found) return std::optional<PutBack>();
  return std::optional<PutBack>(std::move(pending));
}

Status Transaction::RecoverOwn(const std::function<void()>& announce, PutBack* put_back) {
  MI_ASSIGN_OR_RETURN(auto own, store_.Read(store_.UserJournalPath(), ""));
  if (!own) return Status::Ok();
  if (own->legacy) {
    // One journal of everything, kept by an earlier version in the user's folder.
    MI_RETURN_IF_ERROR(CheckReachable(*own, store_.UserJournalPath(), ""));
    announce();
    MI_RETURN_IF_ERROR(Undo(*own, own->folders.size()));
    NotePutBack(*own, "", put_back);
    return store_.RemoveUserJournal();
  }
  const std::string files_folder = own->files_at;
  const std::string courses = CoursesFolderOf(files_folder);
  MI_ASSIGN_OR_RETURN(const bool reachable, FolderExists(fs_, courses));
  if (!reachable) return Unreachable(courses);
  // The files' journal is this run's only while it is this user's own: one another user put at
  // its name is not followed (and is said when the folder's stopped runs are looked at).
  auto holder = fs_.HoldFolder(files_folder);
  if (!holder.ok() && holder.error().kind != ErrorKind::kNotFound) return holder.status();
  const bool ours = holder.ok() && holder.value().owner == fs_.ActingAs();
  MI_ASSIGN_OR_RETURN(auto files, ours ? store_.Read(JournalStore::FilesJournalPath(files_folder), courses)
                                       : Result<std::optional<Journal>>(std::optional<Journal>()));
  if (files && files->id == own->id) {
    MI_RETURN_IF_ERROR(CheckReachable(*files, JournalStore::FilesJournalPath(files_folder), courses));
    announce();
    // The registry first: once the files' journal is gone, this user's journal alone would say
    // that the run was complete.
    MI_RETURN_IF_ERROR(UndoRegistry(*own));
    MI_RETURN_IF_ERROR(UndoFiles(*files, files->folders.size(), JournalStore::FilesJournalPath(files_folder)));
    NotePutBack(*files, files_folder, put_back);
    MI_RETURN_IF_ERROR(store_.RemoveFilesJournal(files_folder));
    return store_.RemoveUserJournal();
  }
  const std::string mark = UndoneMark(courses, own->id);
  MI_ASSIGN_OR_RETURN(const bool undone_by_another, FileExists(fs_, mark));
  if (undone_by_another) {
    announce();
    MI_RETURN_IF_ERROR(UndoRegistry(*own));
    MI_RETURN_IF_ERROR(fs_.DeleteFile(mark));
  }
  // Without its files' journal or that mark, the run was complete: the journal goes when it is.
  return store_.RemoveUserJournal();
}

Status Transaction::RecoverFolder(const std::string& courses_folder, const std::function<void()>& announce,
                                  PutBack* put_back) {
  const std::string files_folder = FilesJournalFolder(courses_folder);
  bool as_writer = false;
  MI_RETURN_IF_ERROR(AsItsWriter(files_folder, courses_folder, &as_writer));
  Status recovered = RecoverFolderAsWriter(courses_folder, announce, put_back);
  if (as_writer) fs_.ActAsSelf();
  return recovered;
}

Status Transaction::RecoverFolderAsWriter(const std::string& courses_folder, const std::function<void()>& announce,
                                          PutBack* put_back) {
  const std::string files_folder = FilesJournalFolder(courses_folder);
  MI_ASSIGN_OR_RETURN(auto files, store_.Read(JournalStore::FilesJournalPath(files_folder), courses_folder));
  if (!files) return store_.RemoveFilesJournal(files_folder);  // copies kept by a run that changed nothing, if any
  MI_RETURN_IF_ERROR(CheckReachable(*files, JournalStore::FilesJournalPath(files_folder), courses_folder));
  announce();
  MI_RETURN_IF_ERROR(UndoFiles(*files, files->folders.size(), JournalStore::FilesJournalPath(files_folder)));
  NotePutBack(*files, files_folder, put_back);
  // Its user's registry values are that user's to put back, at their next start.
  if (!files->id.empty()) MI_RETURN_IF_ERROR(fs_.WriteFile(UndoneMark(courses_folder, files->id), files->id + "\n"));
  return store_.RemoveFilesJournal(files_folder);
}

void Transaction::NotePutBack(const Journal& journal, const std::string& files_folder, PutBack* put_back) {
  if (!journal.package.empty()) put_back->package_folder = journal.package;
  if (!journal.id.empty()) put_back->run_id = journal.id;
  // A course is the folder, directly in the folder of the courses, that a changed file lies
  // below. A journal of an earlier version does not say where the courses are: its courses are
  // the folders that hold the changed files' Content folders.
  const std::string courses =
      journal.legacy ? std::string() : CoursesFolderOf(journal.files_at.empty() ? files_folder : journal.files_at);
  const std::string below = courses.empty() || courses.back() == '\\' ? courses : courses + "\\";
  auto note = [&](const std::string& path) {
    if (!courses.empty() && path.size() > below.size() && EqualsNoCase(path.substr(0, below.size()), below)) {
      const std::string inside = path.substr(below.size());
      const size_t end = inside.find('\\');
      if (end != std::string::npos) put_back->courses.insert(inside.substr(0, end));
      return;
    }
    const size_t content = path.rfind("\\Content\\");
    if (content != std::string::npos) put_back->courses.insert(SplitLast(path.substr(0, content)).name);
  };
  // Every rename out of a folder names the same course (a page removed goes into the journal's
  // folder, so it is named by where it came from).
  std::vector<bool> noted(journal.renames.folders().size(), false);
  for (size_t i = 0; i < journal.renames.size(); ++i) {
    if (noted[journal.renames[i].from_folder]) continue;
    noted[journal.renames[i].from_folder] = true;
    note(journal.renames.From(i));
  }
  for (const auto& copy : journal.copies) note(copy.to);
}

Status Transaction::Execute(InstallPlan plan, const std::string& courses_folder,
                            const std::function<void(size_t, size_t)>& progress, bool* changed, bool* undone) {
  *undone = true;
  *changed = false;
  if (plan.empty()) return Status::Ok();
  const std::string files_folder = FilesJournalFolder(courses_folder);
  // Neither journal may be overwritten: each is undone before a run is planned.
  for (const std::string& path : {store_.UserJournalPath(), JournalStore::FilesJournalPath(files_folder)}) {
    MI_ASSIGN_OR_RETURN(const bool pending, FileExists(fs_, path));
    if (pending) {
      return MakeError(ErrorKind::kBusy, "start the installation", fs_.DisplayPath(path),
                       "an interrupted installation has not been undone yet");
    }
  }
  if (stop_ != nullptr && stop_->requested()) return StoppedError();
  Journal journal;
  Status prepared = Prepare(std::move(plan), files_folder, &journal);
  if (!prepared.ok()) {
    // Nothing was changed yet.
    (void)store_.RemoveFilesJournal(files_folder);
    (void)store_.RemoveUserJournal();
    return prepared;
  }
  *changed = true;
  return Apply(journal, progress, undone);
}

Status Transaction::Prepare(InstallPlan plan, const std::string& files_folder, Journal* out) {
  Journal& journal = *out;
  journal.id = NewRunId();
  journal.files_at = files_folder;
  journal.package = plan.package_folder;
  journal.folders = std::move(plan.files.folders_to_create);
  MI_ASSIGN_OR_RETURN(journal.renames, OrderedRenames(plan.files, files_folder));
  MI_RETURN_IF_ERROR(CheckFoldersMissing(journal.folders));
  MI_RETURN_IF_ERROR(CheckCopyNamesFit(plan.files.copies));
  MI_RETURN_IF_ERROR(KeepReplacedFiles(plan.files, files_folder, &journal));
  MI_RETURN_IF_ERROR(CaptureRegistry(plan.registry, &journal));
  return store_.Write(journal);
}

Result<RenameList> Transaction::OrderedRenames(NetEffect& files, const std::string& files_folder) {
  // A file that goes is renamed into the journal's folder, whence undoing brings it back and
  // which goes with the journal once the run is complete; its name is free before any rename
  // into it.
  for (size_t i = 0; i < files.removed.size(); ++i) {
    files.renames.Add(files.removed[i], JoinPath(files_folder, "removed-" + std::to_string(i)));
  }
  return OrderRenames(std::move(files.renames));
}

Status Transaction::CheckFoldersMissing(const std::vector<std::string>& folders) {
  // What the plan takes for missing must be missing: a folder that is there under another
  // spelling would otherwise be taken away on undo.
  for (const auto& folder : folders) {
    MI_ASSIGN_OR_RETURN(const EntryKind kind, fs_.Stat(folder));
    if (kind != EntryKind::kNone) {
      return MakeError(ErrorKind::kAlreadyExists, "create the folder", fs_.DisplayPath(folder), "it exists already");
    }
  }
  return Status::Ok();
}

Status Transaction::CheckCopyNamesFit(const std::vector<FileTransfer>& copies) {
  // Every copy may be written under a temporary name first, which must be one the file system
  // takes. Of the copies into one folder, those with the longest names say it for all: the
  // longest in bytes (as Linux counts) and in UTF-16 units (as Windows does).
  struct Longest {
    const FileTransfer* bytes = nullptr;
    const FileTransfer* units = nullptr;
    size_t most_units = 0;
  };
  std::unordered_map<std::string, Longest> longest;
  for (const auto& copy : copies) {
    Longest& kept = longest[SplitLast(copy.to).folder];
    if (kept.bytes == nullptr || copy.to.size() > kept.bytes->to.size()) kept.bytes = &copy;
    const size_t units = Utf8ToUtf16Le(copy.to).size() / 2;
    if (kept.units == nullptr || units > kept.most_units) {
      kept.units = &copy;
      kept.most_units = units;
    }
  }
  for (const auto& copy : copies) {
    const Longest& kept = longest[SplitLast(copy.to).folder];
    if (kept.bytes != &copy && kept.units != &copy) continue;
    auto partial = fs_.Stat(PartialCopyPath(copy.to));
    if (!partial.ok()) {
      const Error& error = partial.error();
      return MakeError(error.kind, "copy to", fs_.DisplayPath(copy.to),
                       error.kind == ErrorKind::kNameTooLong ? "its path is too long for the file system"
                                                             : error.reason);
    }
  }
  return Status::Ok();
}

Status Transaction::KeepReplacedFiles(NetEffect& files, const std::string& files_folder, Journal* journal) {
  // Copies of files that the run replaces live beside the courses, with the files' journal.
  // Made anew, private to this user, and held while it is used: what another user left at its
  // name is theirs, neither followed nor removed.
  MI_ASSIGN_OR_RETURN(const auto leftover, HoldJournalFolder(files_folder));
  if (leftover && !(leftover->owner == fs_.ActingAs())) {
    return OthersJournal(*leftover, files_folder, CoursesFolderOf(files_folder));
  }
  if (leftover) MI_RETURN_IF_ERROR(fs_.DeleteFolder(files_folder));
  MI_RETURN_IF_ERROR(fs_.CreatePrivateFolder(files_folder));
  const std::set<std::string> replaced(files.replaced.begin(), files.replaced.end());
  for (auto& copy : files.copies) {
    if (stop_ != nullptr && stop_->requested()) return StoppedError();
    MI_ASSIGN_OR_RETURN(std::string keep, fs_.FileId(copy.to));
    std::string backup, attributes;
    if (replaced.count(copy.to)) {
      backup = JoinPath(files_folder, "backup-" + std::to_string(journal->copies.size()));
      // The file put back from the copy kept takes the mode and owner it has now.
      MI_ASSIGN_OR_RETURN(attributes, fs_.Attributes(copy.to));
      MI_RETURN_IF_ERROR(fs_.CopyOneFile(copy.to, backup));
    }
    journal->copies.push_back({std::move(copy.from), std::move(copy.to), std::move(keep), std::move(backup),
                               std::move(attributes), std::string()});
  }
  return Status::Ok();
}

Status Transaction::CaptureRegistry(const std::vector<RegistryWrite>& writes, Journal* journal) {
  for (const auto& write : writes) {
    MI_ASSIGN_OR_RETURN(std::string capture, registry_.Capture(write.key, write.name));
    journal->registry.push_back({write.key, write.name, std::move(capture), write.text});
  }
  return Status::Ok();
}

Status Transaction::Record(const Journal& journal, const std::string& record) {
  return fs_.AppendFile(JournalStore::FilesJournalPath(journal.files_at), record);
}

Status Transaction::Apply(Journal& journal, const std::function<void(size_t, size_t)>& progress, bool* undone) {
  const size_t total = journal.folders.size() + journal.renames.size() + journal.copies.size() + journal.registry.size();
  size_t done = 0;
  auto step = [&](Status status) {
    if (status.ok()) progress(++done, total);
    return status;
  };
  Status status = Status::Ok();
  // Whether the run goes no further: a change failed, or a stop was asked for, which is taken
  // before the next change (each change is whole) and puts back what was changed, below.
  auto stopped = [&] {
    if (status.ok() && stop_ != nullptr && stop_->requested()) status = StoppedError();
    return !status.ok();
  };
  // The registry first: the flush its file takes then has little else to take along, where
  // after the renames it would take them all.
  for (size_t i = 0; !stopped() && i < journal.registry.size(); ++i) {
    const auto& value = journal.registry[i];
    status = step(registry_.WriteString(value.key, value.name, value.text));
  }
  size_t folders_made = 0;
  for (; !stopped() && folders_made < journal.folders.size(); ++folders_made) {
    status = step(fs_.CreateFolder(journal.folders[folders_made]));
    if (!status.ok()) break;
  }
  if (status.ok() && copy_ahead_ != nullptr && !journal.copies.empty()) {
    // The copies may be written ahead, out of sight, while the pages are renamed to make room
    // for them: then each only has to be put in place.
    std::vector<std::pair<std::string, std::string>> ahead;
    ahead.reserve(journal.copies.size());
    for (const auto& copy : journal.copies) ahead.emplace_back(copy.from, copy.to);
    copy_ahead_->WriteAhead(ahead);
  }
  std::string from, to;  // spelt into the same room for each of tens of thousands
  // How far the renames went is recorded every so many of them and once they are all made, so
  // that undoing after a stop knows which of them to look for, and a file that took the old name
  // of one since is told from one never renamed.
  constexpr size_t kRenamesPerRecord = 256;
  for (size_t i = 0; !stopped() && i < journal.renames.size(); ++i) {
    journal.renames.FromInto(i, &from);
    journal.renames.ToInto(i, &to);
    status = step(fs_.Rename(from, to));
    if (!status.ok()) break;
    journal.renames_made = i + 1;
    if (journal.renames_made % kRenamesPerRecord == 0 || journal.renames_made == journal.renames.size()) {
      status = Record(journal, RenamesMadeRecord(journal, journal.renames_made));
    }
  }
  // Each copy's file is recorded once it is made: undoing removes that file and no other that
  // someone put at its name since.
  for (size_t i = 0; !stopped() && i < journal.copies.size(); ++i) {
    Journal::Put& copy = journal.copies[i];
    status = fs_.CopyOneFile(copy.from, copy.to);
    if (status.ok()) {
      auto made = fs_.FileId(copy.to);
      status = made.status();
      if (made.ok()) copy.made_id = made.value();
      if (status.ok()) status = Record(journal, CopyMadeRecord(journal, i, copy.made_id));
    }
    status = step(status);
  }
  // Nothing written ahead outlasts this point: what was not taken gives its room on disk back
  // before anything is undone.
  if (copy_ahead_ != nullptr) copy_ahead_->DropWrittenAhead();
  // The changes reach the disk before the journal that could undo them goes.
  for (const auto& folder : TouchedFolders(journal)) {
    if (status.ok()) status = fs_.Flush(folder);
  }
  // Removing the files' journal is the moment the installation is complete; a stop asked for
  // until then puts everything back.
  if (!stopped()) status = fs_.DeleteFile(JournalStore::FilesJournalPath(journal.files_at));
  if (status.ok()) {
    // Success is said only once it lasts: the journal's removal reaches the disk, so that a
    // machine that stops now does not put back an installation it was told is complete. A
    // flush that fails cannot take the removal back (the changes are made, and the system
    // writes it out in its own time), so it is told, never passed over.
    if (Status flushed = fs_.Flush(journal.files_at); !flushed.ok() && not_durable_) not_durable_(flushed.error());
    // What stays of these is removed next time.
    (void)fs_.DeleteFolder(journal.files_at);
    (void)store_.RemoveUserJournal();
    return Status::Ok();
  }

  if (undo_start_) undo_start_();
  Status reverted = Undo(journal, folders_made);
  if (reverted.ok()) reverted = store_.RemoveFilesJournal(journal.files_at);
  if (reverted.ok()) reverted = store_.RemoveUserJournal();
  Error error = status.error();
  if (!reverted.ok()) {
    *undone = false;
    NotPutBack not_put_back;
    not_put_back.stopped = error.kind == ErrorKind::kStopped;
    not_put_back.undo = reverted.error();
    error = Carrying(std::move(error), std::move(not_put_back));
  }
  return error;
}

}  // namespace mi
