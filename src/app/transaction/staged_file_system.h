// A file system that works out what a run would do without doing it. Reads come from the real
// file system, each folder listed once and then kept in an index in step with the staged
// changes, so that a search is a look-up; changes are held in memory together with where each
// file's content comes from. At the end, NetEffect() says what has to happen on disk: folders
// to create, files to rename, files to copy, and existing files that copies replace.
//
// What a plan does not do, the view refuses by its contract, each with kInvalidInput:
// WriteFile, AppendFile, Rename, RemoveEmptyFolder, FileId, Attributes, RestoreAttributes,
// HoldFolder, CreatePrivateFolder and ActAs, and IsReadOnly of a file it put in place itself. It
// deletes only folders it made (kAccessDenied for one that was there before), and copies over a
// file only in the folders AllowReplacingIn names (kAlreadyExists elsewhere). Two things it
// leaves to the disk: a read-only file's deletion or replacement is staged as any other, and
// refused when the changes are carried out; and a folder it has listed stays as it listed it,
// so that a file another program adds to it afterwards is not seen.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/transaction/plan.h"
#include "platform/batch_file_system.h"

namespace mi {

class StagedFileSystem : public BatchFileSystem {
 public:
  explicit StagedFileSystem(FileSystem& base);
  ~StagedFileSystem() override;

  Result<EntryKind> Stat(const std::string& path) override;
  Result<std::vector<DirEntry>> ListEntries(const std::string& folder) override;
  Result<std::vector<std::string>> ListFiles(const std::string& folder) override;
  Status VisitEntries(const std::string& folder, const std::function<void(const EntryView&)>& visit) override;
  Result<std::string> FindFirst(const std::string& folder, const std::string& pattern) override;
  Result<std::string> ReadFileAtMost(const std::string& path, uint64_t max_size) override;
  Status WriteFile(const std::string& path, const std::string& data) override;
  Status AppendFile(const std::string& path, const std::string& data) override;
  Status CopyOneFile(const std::string& source, const std::string& destination) override;
  Status CopyFiles(const std::string& from_folder, const std::vector<std::string>& names,
                   const std::string& to_folder) override;
  Status MoveFiles(const std::string& from_folder, const std::string& to_folder, const Moves& moves) override;
  Status RenameThrough(const std::string& folder, const std::string& via, const Moves& moves) override;
  Status CreateFolder(const std::string& path) override;
  Status DeleteFile(const std::string& path) override;
  Status DeleteFolder(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status RemoveEmptyFolder(const std::string& path) override;
  // Nothing staged is written anywhere, so nothing is to be made durable: Ok.
  Status Flush(const std::string& path) override;
  Result<std::string> FileId(const std::string& path) override;
  // Neither is asked of a plan: refused, as FileId is.
  Result<std::string> Attributes(const std::string& path) override;
  Status RestoreAttributes(const std::string& path, const std::string& attributes) override;
  std::string DisplayPath(const std::string& path) const override { return base_.DisplayPath(path); }
  // A folder on disk as the file system beneath resolves it; below it, the folders this view
  // made, spelt as it made them.
  std::string ResolvedPath(const std::string& path) override;
  // A file that stands where it stood on disk is as read-only as the file there is; none, false.
  // A file this view put in place is refused: whether it will be read-only on disk is settled
  // only when the changes are carried out (a copy is not, a file renamed there keeps its mark).
  Result<bool> IsReadOnly(const std::string& path) override;
  // The folder on disk that the changes go to: the folder itself, or, for a folder this view
  // made, the nearest folder on disk above it, in which it will be made.
  Status CheckCanChange(const std::string& folder) override;
  // The changes staged here are carried out through the file system beneath: it is confined.
  void ConfineBelow(const std::string& folder) override { base_.ConfineBelow(folder); }
  // The staged view reads what it has not staged from the files beneath: they are confined.
  void ConfineReadsBelow(const std::string& folder) override { base_.ConfineReadsBelow(folder); }
  // A plan neither holds folders nor makes private ones, nor changes whom it acts as: these are
  // refused, so that nothing takes a staged folder for one held on disk.
  Result<HeldFolderInfo> HoldFolder(const std::string& path) override;
  Status CreatePrivateFolder(const std::string& path) override;
  Owner ActingAs() override { return base_.ActingAs(); }
  Status ActAs(const Owner& owner) override;
  void ActAsSelf() override {}
  // The file on disk whose content the staged one holds, where there is one.
  Status CheckNotHeld(const std::string& path) override;

  // Copies into this folder may replace files already there; anywhere else, replacing a file
  // is refused, since the file would be lost.
  void AllowReplacingIn(const std::string& folder);

  // Files deleted from this folder (replaced or removed modules' pages) are removed on disk;
  // anywhere else, deleting a file that was there before is refused, since it would be lost.
  void AllowRemovingIn(const std::string& folder);

  // The real path of the file whose original content the file at `path` now holds; empty
  // when there is no file there.
  std::string SourceOf(const std::string& path);

  // The path as the real file system spells it, as SourceOf gives paths.
  std::string RealPath(const std::string& path);

  // What the staged changes, taken together, do to the real file system.
  Result<NetEffect> GetNetEffect() const;

 private:
  struct Node;
  // Calls `visit` with `node` and every node below it, parents first, each folder's in listing order.
  template <typename Visit>
  static void ForEachNode(const Node* node, const Visit& visit);
  Result<Node*> Lookup(const std::string& path);
  Result<Node*> Walk(const std::string& path);
  Status Load(Node* folder);
  Node* ChildOf(Node* folder, const std::string& name) const;
  Node* AddChild(Node* folder, const std::string& name);
  // The folder at `path`, loaded; null when there is no folder there.
  Result<Node*> LoadedFolder(const std::string& path);
  // The same, null too where it cannot be read: for the operations that then go one file at a
  // time, which meet the error themselves.
  Node* FolderOrNull(const std::string& path);
  // Copies `copies` or moves `moves` (the other null) between two folders in one pass over
  // both; see CopyFiles and MoveFiles.
  Status Transfer(const std::string& from_folder, const std::string& to_folder, const std::vector<std::string>* copies,
                  const std::vector<std::pair<std::string, std::string>>* moves);
  Error Refuse(ErrorKind kind, const char* operation, const std::string& path, const std::string& why) const;

  FileSystem& base_;
  std::unique_ptr<Node> root_;
  int created_ = 0;
  std::unordered_map<std::string, Node*> folders_;  // folder paths as asked -> their nodes
};

}  // namespace mi
