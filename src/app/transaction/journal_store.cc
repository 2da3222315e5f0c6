#include "app/transaction/journal_store.h"

#include <utility>
#include <vector>

#include "app/transaction/findings.h"
#include "app/transaction/journal_bounds.h"
#include "app/transaction/journal_changes.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {
namespace {

constexpr char kUserJournalName[] = "plan";
constexpr char kFilesJournalName[] = "journal";
// The files' journal is written in parts of this size: one part up to about 1,800 pages moved.
constexpr size_t kJournalPartSize = 512 << 10;
// Larger than any journal a run writes (about 300 bytes for each page moved or copied): one
// that is larger was not written by the installer, and is not read whole at every start.
constexpr uint64_t kMaxJournalSize = uint64_t{256} << 20;

}  // namespace

std::string FilesJournalFolder(const std::string& courses_folder) { return JoinPath(courses_folder, ".velquin-journal"); }

std::string UndoneMark(const std::string& courses_folder, const std::string& run_id) {
  return JoinPath(courses_folder, ".velquin-undone-" + run_id);
}

std::string CoursesFolderOf(const std::string& files_folder) { return SplitLast(files_folder).folder; }

JournalStore::JournalStore(FileSystem& fs, std::string user_folder) : fs_(fs), user_folder_(std::move(user_folder)) {}

std::string JournalStore::UserJournalPath() const { return JoinPath(user_folder_, kUserJournalName); }
std::string JournalStore::FilesJournalPath(const std::string& files_folder) {
  return JoinPath(files_folder, kFilesJournalName);
}

Result<std::optional<Journal>> JournalStore::Read(const std::string& path, const std::string& courses_folder) {
  MI_ASSIGN_OR_RETURN(const bool exists, FileExists(fs_, path));
  if (!exists) return std::optional<Journal>();
  auto text = fs_.ReadFileAtMost(path, kMaxJournalSize);
  if (!text.ok()) {
    // A link, a pipe or a file larger than any journal stands at the journal's name: no run of
    // the installer wrote it.
    if (!NotAJournal(text.error())) return text.error();
    return SetAside(path, text.error().reason, courses_folder, false);
  }
  DecodedJournal decoded = DecodeJournal(text.value());
  if (decoded.state == DecodedJournal::State::kIncomplete) {
    // Never completely written, so nothing was changed after it was begun; unless what it holds
    // was changed all the same: then it was damaged after its run began, and is kept as it is,
    // holding the courses until a person looks at them.
    if (auto seen = ChangeSeen(fs_, decoded.journal)) {
      JournalNotFollowed cut;
      cut.why = JournalNotFollowed::Why::kCutShortWithChanges;
      cut.journal = fs_.DisplayPath(path);
      cut.problem = *seen;
      cut.courses =
          fs_.DisplayPath(courses_folder.empty() ? CoursesFolderOf(decoded.journal.files_at) : courses_folder);
      return Carrying(MakeError(ErrorKind::kBusy, "follow the journal", cut.journal,
                                "it is cut short, yet what it lists was changed (" + cut.problem + ")"),
                      std::move(cut));
    }
    MI_RETURN_IF_ERROR(fs_.DeleteFile(path));
    return std::optional<Journal>();
  }
  // Damaged: what it says cannot be trusted to put anything back. It is set aside, so that the
  // person is told once and later starts go on.
  if (decoded.state == DecodedJournal::State::kDamaged) return SetAside(path, decoded.problem, courses_folder, false);
  if (!courses_folder.empty()) {
    // Beside the courses, where others may write: followed only within its bounds.
    if (auto outside = JournalOutOfBounds(decoded.journal, courses_folder, SplitLast(path).folder)) {
      return SetAside(path, *outside, courses_folder, true);
    }
  }
  return std::optional<Journal>(std::move(decoded.journal));
}

bool JournalStore::NotAJournal(const Error& error) {
  return error.kind == ErrorKind::kTooLarge || error.kind == ErrorKind::kInvalidInput;
}

Error JournalStore::SetAside(const std::string& path, const std::string& problem, const std::string& courses_folder,
                             bool untrusted) {
  std::string kept = path + ".damaged";
  Status set_aside = [&]() -> Status {
    MI_ASSIGN_OR_RETURN(const EntryKind old, fs_.Stat(kept));
    if (old == EntryKind::kFile) MI_RETURN_IF_ERROR(fs_.DeleteFile(kept));
    return fs_.Rename(path, kept);
  }();
  if (!set_aside.ok() && !courses_folder.empty()) {
    // A journal folder made by someone else may not let this user rename what is in it: the
    // folder itself goes aside, under a name of its own, so that later starts go on.
    const std::string folder = SplitLast(path).folder;
    kept = folder + "-damaged-" + NewRunId();
    if (fs_.Rename(folder, kept).ok()) set_aside = Status::Ok();
  }
  if (!set_aside.ok()) return set_aside.error();
  JournalNotFollowed not_followed;
  not_followed.why = untrusted ? JournalNotFollowed::Why::kUntrusted : JournalNotFollowed::Why::kDamaged;
  not_followed.journal = fs_.DisplayPath(path);
  not_followed.problem = problem;
  not_followed.courses = courses_folder.empty() ? "" : fs_.DisplayPath(courses_folder);
  not_followed.kept = fs_.DisplayPath(kept);
  return Carrying(MakeError(ErrorKind::kSetAside, "follow the journal", not_followed.journal, problem),
                  std::move(not_followed));
}

Result<std::optional<Journal>> JournalStore::Peek(const std::string& path, const std::string& courses_folder) {
  MI_ASSIGN_OR_RETURN(const bool exists, FileExists(fs_, path));
  if (!exists) return std::optional<Journal>();
  auto text = fs_.ReadFileAtMost(path, kMaxJournalSize);
  if (!text.ok()) {
    if (NotAJournal(text.error())) return std::optional<Journal>(Journal{});
    return text.error();
  }
  DecodedJournal decoded = DecodeJournal(text.value());
  switch (decoded.state) {
    case DecodedJournal::State::kComplete:
      if (!courses_folder.empty() &&
          JournalOutOfBounds(decoded.journal, courses_folder, SplitLast(path).folder)) {
        return std::optional<Journal>(Journal{});
      }
      return std::optional<Journal>(std::move(decoded.journal));
    case DecodedJournal::State::kIncomplete:
      // One whose changes are seen all the same is held as a damaged one is.
      if (ChangeSeen(fs_, decoded.journal)) return std::optional<Journal>(Journal{});
      return std::optional<Journal>();
    case DecodedJournal::State::kDamaged:
      break;
  }
  return std::optional<Journal>(Journal{});
}

Status JournalStore::Write(Journal& journal) {
  // The user's journal first: the files' journal, once whole, is what says changes may have
  // been made.
  const std::string files_at = journal.files_at;
  Journal user;
  user.id = journal.id;
  user.files_at = journal.files_at;
  user.package = journal.package;
  user.registry = journal.registry;
  MI_RETURN_IF_ERROR(CreateMissingFolders(fs_, user_folder_));
  MI_RETURN_IF_ERROR(fs_.WriteFile(UserJournalPath(), EncodeJournal(user)));
  MI_RETURN_IF_ERROR(fs_.Flush(UserJournalPath()));
  // The files' journal is the same without the user's part, which is set aside while it is
  // written rather than copied with tens of thousands of paths.
  std::vector<Journal::Value> registry = std::move(journal.registry);
  journal.files_at.clear();
  journal.registry.clear();
  // Written a part at a time: on a large course it is megabytes, which would otherwise be held
  // whole, on top of the plan, at the highest point of the run's memory. Until its last line is
  // written it reads as cut short, which says that nothing was changed yet.
  bool first_part = true;
  Status written = EncodeJournalInParts(journal, kJournalPartSize, [&](const std::string& part) {
    Status status = first_part ? fs_.WriteFile(FilesJournalPath(files_at), part) : fs_.AppendFile(FilesJournalPath(files_at), part);
    first_part = false;
    return status;
  });
  journal.files_at = files_at;
  journal.registry = std::move(registry);
  MI_RETURN_IF_ERROR(written);
  return fs_.Flush(FilesJournalPath(files_at));
}

Status JournalStore::Remove(const std::string& journal_path, const std::string& folder) {
  MI_ASSIGN_OR_RETURN(const bool file_there, FileExists(fs_, journal_path));
  if (file_there) MI_RETURN_IF_ERROR(fs_.DeleteFile(journal_path));  // from here on, nothing is undone
  MI_ASSIGN_OR_RETURN(const bool folder_there, FolderExists(fs_, folder));
  if (folder_there) MI_RETURN_IF_ERROR(fs_.DeleteFolder(folder));
  return Status::Ok();
}

}  // namespace mi
