// The operations over many files at once that working a plan out asks for: a look at every
// entry of a folder without a copy of its names, the first file that matches a wildcard, and
// files copied, moved and renamed in batches. The staged view of the courses answers them from
// its index in memory, a lot at once; FileByFile carries them out one file at a time on any
// file system's primitives, as the staged view also does where a batch cannot go at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_system_wrapper.h"

namespace mi {

// An entry as VisitEntries shows it; its name lives only as long as the call it is given to.
struct EntryView {
  std::string_view name;
  EntryKind kind = EntryKind::kFile;
  bool hidden = false;
};

using Moves = std::vector<std::pair<std::string, std::string>>;

class BatchFileSystem : public FileSystem {
 public:
  // The names of the ordinary, non-hidden files directly in `folder`, in no particular order.
  virtual Result<std::vector<std::string>> ListFiles(const std::string& folder) = 0;

  // Calls `visit` with each entry ListEntries would list; a missing folder fails with
  // kNotFound.
  virtual Status VisitEntries(const std::string& folder, const std::function<void(const EntryView&)>& visit) = 0;

  // The first name, in listing order, of an ordinary, non-hidden file directly in `folder`
  // that matches the wildcard `pattern`; empty when none does or the folder does not exist.
  virtual Result<std::string> FindFirst(const std::string& folder, const std::string& pattern) = 0;

  // Copies each file `from_folder\names[i]` to `to_folder\names[i]`, in order, as CopyOneFile
  // would one after the other; stops at the first failure.
  virtual Status CopyFiles(const std::string& from_folder, const std::vector<std::string>& names,
                           const std::string& to_folder) = 0;

  // Copies each file `from_folder\moves[i].first` to `to_folder\moves[i].second` and deletes
  // the original, in order, as CopyOneFile and DeleteFile would one after the other; stops at
  // the first failure.
  virtual Status MoveFiles(const std::string& from_folder, const std::string& to_folder, const Moves& moves) = 0;

  // Gives files of `folder` new names by way of `via`, an empty folder made for the purpose:
  // MoveFiles(folder, via, moves); then each moved file comes back into `folder` under its new
  // name, in listing order, as MoveFiles would; then DeleteFolder(via). Stops at the first
  // failure.
  virtual Status RenameThrough(const std::string& folder, const std::string& via, const Moves& moves) = 0;
};

// Each batch one file at a time, on the primitives of `fs`.
Result<std::vector<std::string>> ListFilesOneByOne(FileSystem& fs, const std::string& folder);
Result<std::string> FindFirstOneByOne(FileSystem& fs, const std::string& folder, const std::string& pattern);
Status CopyFilesOneByOne(FileSystem& fs, const std::string& from_folder, const std::vector<std::string>& names,
                         const std::string& to_folder);
Status MoveFilesOneByOne(FileSystem& fs, const std::string& from_folder, const std::string& to_folder,
                         const Moves& moves);
// RenameThrough as its contract spells it out, by way of the MoveFiles of `fs`.
Status RenameThroughMoves(BatchFileSystem& fs, const std::string& folder, const std::string& via, const Moves& moves);

// A file system with its batches carried out one file at a time: the package folder and the
// courses where nothing is staged (a listing), and the tests of the planner's steps.
class FileByFile : public FileSystemWrapperOf<BatchFileSystem> {
 public:
  using FileSystemWrapperOf::FileSystemWrapperOf;
  Result<std::vector<std::string>> ListFiles(const std::string& folder) override {
    return ListFilesOneByOne(*this, folder);
  }
  Status VisitEntries(const std::string& folder, const std::function<void(const EntryView&)>& visit) override;
  Result<std::string> FindFirst(const std::string& folder, const std::string& pattern) override {
    return FindFirstOneByOne(*this, folder, pattern);
  }
  Status CopyFiles(const std::string& from_folder, const std::vector<std::string>& names,
                   const std::string& to_folder) override {
    return CopyFilesOneByOne(*this, from_folder, names, to_folder);
  }
  Status MoveFiles(const std::string& from_folder, const std::string& to_folder, const Moves& moves) override {
    return MoveFilesOneByOne(*this, from_folder, to_folder, moves);
  }
  Status RenameThrough(const std::string& folder, const std::string& via, const Moves& moves) override {
    return RenameThroughMoves(*this, folder, via, moves);
  }
};

}  // namespace mi
