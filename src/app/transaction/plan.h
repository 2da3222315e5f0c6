// What a run will change, as worked out on the staged view of the courses before anything
// changes: the input of the transaction that carries it out.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace mi {

struct FileTransfer {
  std::string from, to;  // paths on the real file system
};

// Files renamed, in order. A path is kept as its folder, spelt once for every rename in it, and
// its name: a renumbering renames tens of thousands of files in one folder.
class RenameList {
 public:
  struct Entry {
    uint32_t from_folder, to_folder;  // places in folders()
    std::string from_name, to_name;
  };

  RenameList() = default;
  RenameList(std::initializer_list<FileTransfer> renames);

  // A rename of the file at `from` to `to`, whole paths.
  void Add(std::string_view from, std::string_view to);
  // A rename between folders given by Folder().
  void Add(uint32_t from_folder, std::string from_name, uint32_t to_folder, std::string to_name);
  // The place of `folder` in folders(), added when it is new. A folder is given as it begins
  // the paths in it: with its separator at the end.
  uint32_t Folder(std::string_view folder);

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(size_t count) { entries_.reserve(count); }
  const Entry& operator[](size_t i) const { return entries_[i]; }
  const std::vector<std::string>& folders() const { return folders_; }
  // A folder of folders() as the folder of a path in it: without the separator at its end.
  std::string FolderPath(uint32_t folder) const;
  // The folders, as FolderPath gives them, that renames take files out of or into.
  std::vector<std::string> FoldersRenamedFrom() const { return FoldersUsed(false); }
  std::vector<std::string> FoldersRenamedInto() const { return FoldersUsed(true); }

  // The whole paths of rename `i`; the Into forms spell them into `out`, whose room is used
  // again.
  std::string From(size_t i) const;
  std::string To(size_t i) const;
  void FromInto(size_t i, std::string* out) const;
  void ToInto(size_t i, std::string* out) const;

  // The entries in `order`, a list of their places.
  void Reorder(const std::vector<size_t>& order);

 private:
  std::vector<std::string> FoldersUsed(bool into) const;

  std::vector<std::string> folders_;
  std::vector<Entry> entries_;
};

// The renames in an order in which each finds its new name free: a rename into a name that
// another rename frees comes after it. Fails on a cycle.
Result<RenameList> OrderRenames(RenameList renames);

// What the staged changes, taken together, do to the real file system.
struct NetEffect {
  std::vector<std::string> folders_to_create;  // parents first
  RenameList renames;                          // each moves an existing file to a free name
  std::vector<FileTransfer> copies;           // after the renames; `from` is where the content is then
  std::vector<std::string> replaced;          // existing files that copies overwrite
  std::vector<std::string> removed;           // existing files that go, before the renames
  bool empty() const { return folders_to_create.empty() && renames.empty() && copies.empty() && removed.empty(); }
};

struct RegistryWrite {
  std::string key, name, text;
};

struct InstallPlan {
  std::string package_folder;  // where the package came from, to say so should it be put back
  NetEffect files;
  std::vector<RegistryWrite> registry;
  bool empty() const { return files.empty() && registry.empty(); }
};

}  // namespace mi
