// Where a run's two journals are kept, and how they are read, written and removed: the files'
// journal in a hidden folder beside the courses (with copies of the files the run replaces or
// removes), the registry's journal in the user's own state folder. A journal cut short was
// never completely written, so nothing was changed after it was begun: it is removed. A damaged
// one is set aside and reported. Nothing here changes a course.
#pragma once

#include <optional>
#include <string>

#include "app/transaction/journal.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace mi {

// Beside the courses, in the folder that holds them: the hidden folder of a run's files'
// journal, and the mark a run's journal leaves when someone other than the user who started
// it has put its files back.
std::string FilesJournalFolder(const std::string& courses_folder);
std::string UndoneMark(const std::string& courses_folder, const std::string& run_id);
// The folder that holds the courses whose files' journal is kept in `files_folder`.
std::string CoursesFolderOf(const std::string& files_folder);

class JournalStore {
 public:
  // `user_folder` holds this user's registry journal.
  JournalStore(FileSystem& fs, std::string user_folder);

  const std::string& user_folder() const { return user_folder_; }
  std::string UserJournalPath() const;
  static std::string FilesJournalPath(const std::string& files_folder);

  // The journal at `path`; none where there is none, or where it was cut short (which is
  // removed). A damaged one is set aside and the error says so, naming the courses in
  // `courses_folder` (empty: the user's own journal, naming the courses it changed). A files'
  // journal beside those courses that names anything outside them, that is of the older kind
  // without a checksum, or that is no ordinary file, is set aside the same way and said.
  Result<std::optional<Journal>> Read(const std::string& path, const std::string& courses_folder);

  // The journal at `path` as it stands, changing nothing: none where there is none or it was
  // never completely written; a damaged one, or one beside the courses in `courses_folder` that
  // names what lies outside them, as an empty journal.
  Result<std::optional<Journal>> Peek(const std::string& path, const std::string& courses_folder);

  // Writes the user's journal (the run's id, package and registry values), then the files'
  // journal in `journal.files_at` (everything but the registry values), each flushed to disk.
  // Until the files' journal is whole it reads as cut short.
  Status Write(Journal& journal);

  // Removes a journal (the file first: from then on nothing is undone), then its folder.
  Status Remove(const std::string& journal_path, const std::string& folder);
  Status RemoveUserJournal() { return Remove(UserJournalPath(), user_folder_); }
  Status RemoveFilesJournal(const std::string& files_folder) {
    return Remove(FilesJournalPath(files_folder), files_folder);
  }

  // Renames the journal at `path` to its ".damaged" name, and returns the error that carries why
  // (`problem`) and where it was kept, as a JournalNotFollowed (findings.h): nothing it names was
  // put back.
  Error SetAside(const std::string& path, const std::string& problem, const std::string& courses_folder,
                 bool untrusted);

 private:
  // Whether a read's error says that no run wrote the file: a link, a pipe or a device, or a
  // file larger than any journal.
  static bool NotAJournal(const Error& error);
  FileSystem& fs_;
  const std::string user_folder_;
};

}  // namespace mi
