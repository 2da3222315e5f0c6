/*
 * Keeps a tree of folders and files in memory and answers file operations from it, matching names
 * without regard to letter case but keeping the spelling they were created with. A path is walked
 * down from one root, either to the entry itself or to the folder that holds it, and the operation
 * then checks that entry before it touches the tree. An operation that changes the tree adds a
 * line to a shared list of changes, while the helpers with which a test sets the scene leave that
 * list alone. New entries made by operations belong to the user being acted for at that moment. A
 * snapshot gives the contents as a flat map that can be compared before and after.
 */
#include "doubles/memory_file_system.h"

#include "platform/names.h"

namespace mi {

// One entry, a file or a folder as `folder` tells: `data` has meaning for a file, `children` for a
// folder. A folder owns its children, so a plain Node pointer holds until its entry is erased or
// replaced.
struct MemoryFileSystem::Node {
  bool folder = true;
  bool read_only = false;
  bool hidden = false;
  // Stays 0 for a folder. A file gets a fresh number when it is written or copied over, and keeps
  // it when appended to or renamed.
  long id = 0;
  // The owner of entries set up by AddFolder and AddFile; operations that create an entry put the
  // acting user here instead.
  Owner owner{"me", "me"};
  std::string data;
  std::map<std::string, std::unique_ptr<Node>> children;  // keyed by the name as created

  // Exact spelling first, then the same name in another letter case.
  Node* Child(const std::string& name) const {
    auto it = children.find(name);
    if (it != children.end()) return it->second.get();
    // Callers look here before they add a name, so a folder does not come to hold two names that
    // differ in case alone.
    for (const auto& [key, node] : children) {
      if (EqualsNoCase(key, name)) return node.get();
    }
    return nullptr;
  }
  // The key to store or erase under: with "Readme.txt" held, "README.TXT" gives "Readme.txt". A
  // name not held comes back as it is and becomes the new key.
  std::string ChildKey(const std::string& name) const {
    if (children.count(name)) return name;
    for (const auto& entry : children) {
      if (EqualsNoCase(entry.first, name)) return entry.first;
    }
    return name;
  }
  bool HoldsReadOnly() const {
    // A folder's own flag is not looked at, just those of the files at any depth below it; an
    // empty folder gives false.
    if (!folder) return read_only;
    for (const auto& entry : children) {
      if (entry.second->HoldsReadOnly()) return true;
    }
    return false;
  }
};

namespace {

// The components of a path below the root that every path here starts from.
std::vector<std::string> Components(const std::string& path) {
  auto parts = PathComponents(path);
  // An empty first component would otherwise be looked up as a child with an empty name and not be
  // found.
  if (!parts.empty() && parts[0].empty()) parts.erase(parts.begin());
  return parts;
}

bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

}  // namespace

MemoryFileSystem::MemoryFileSystem() : root_(std::make_unique<Node>()) {}
// Defined here, where Node is complete, because destroying the root's unique_ptr needs the whole
// type.
MemoryFileSystem::~MemoryFileSystem() = default;

// Gives nullptr when a component is missing or a file stands in the middle of the path. A path
// without components gives the root.
MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) const {
  Node* node = root_.get();
  for (const auto& part : Components(path)) {
    if (!node->folder) return nullptr;
    node = node->Child(part);
    if (node == nullptr) return nullptr;
  }
  return node;
}

// Walks to the folder that should hold the last component and hands that component back in `name`,
// without looking whether it exists; callers do that with Child. `operation` serves the error text
// alone.
Result<MemoryFileSystem::Node*> MemoryFileSystem::Parent(const std::string& path, const char* operation,
                                                         std::string* name) {
  auto parts = Components(path);
  if (parts.empty()) return MakeError(ErrorKind::kInvalidInput, operation, path, "the path is empty");
  *name = parts.back();
  parts.pop_back();
  Node* node = root_.get();
  for (const auto& part : parts) {
    // A file further up ends the walk as kNotFound, while one directly above the last name is
    // kNotAFolder: with a file "a", "a/b/c" gives the first and "a/b" the second.
    node = node->folder ? node->Child(part) : nullptr;
    if (node == nullptr) return MakeError(ErrorKind::kNotFound, operation, path, "the folder does not exist");
  }
  if (!node->folder) return MakeError(ErrorKind::kNotAFolder, operation, path, "a file stands where a folder should");
  return node;
}

Result<EntryKind> MemoryFileSystem::Stat(const std::string& path) {
  Node* node = Find(path);
  // A missing entry is an answer here, not an error.
  if (node == nullptr) return EntryKind::kNone;
  return node->folder ? EntryKind::kFolder : EntryKind::kFile;
}

Result<std::vector<DirEntry>> MemoryFileSystem::ListEntries(const std::string& folder) {
  Node* node = Find(folder);
  if (node == nullptr) return MakeError(ErrorKind::kNotFound, "read the folder", folder, "the folder does not exist");
  if (!node->folder) return MakeError(ErrorKind::kNotAFolder, "read the folder", folder, "it is a file");
  std::vector<DirEntry> entries;
  // The map keeps its keys sorted, so the order of entries is the same on each run.
  for (const auto& [name, child] : node->children) {
    entries.push_back({name, child->folder ? EntryKind::kFolder : EntryKind::kFile, child->hidden || IsHiddenName(name)});
  }
  return entries;
}

Result<std::string> MemoryFileSystem::ReadFileAtMost(const std::string& path, uint64_t max_size) {
  Node* node = Find(path);
  if (node == nullptr) return MakeError(ErrorKind::kNotFound, "read the file", path, "the file does not exist");
  if (node->folder) return MakeError(ErrorKind::kIsAFolder, "read the file", path, "it is a folder");
  // A file of exactly `max_size` bytes is still read.
  if (node->data.size() > max_size) return TooLarge(path, max_size);
  return node->data;
}

Status MemoryFileSystem::WriteFile(const std::string& path, const std::string& data) {
  std::string name;
  auto parent = Parent(path, "write the file", &name);
  if (!parent.ok()) return parent.error();
  Node* existing = parent.value()->Child(name);
  if (existing && existing->folder) return MakeError(ErrorKind::kIsAFolder, "write the file", path, "it is a folder");
  if (existing && existing->read_only) return MakeError(ErrorKind::kReadOnly, "write the file", path, "the file is read-only");
  // Going through ChildKey makes a write in another letter case replace the file already there,
  // which keeps its spelling, owner and hidden flag.
  auto& slot = parent.value()->children[parent.value()->ChildKey(name)];
  if (!slot) {
    slot = std::make_unique<Node>();
    slot->owner = acting_;
  }
  slot->folder = false;
  // A new number on an overwrite too, so FileId tells a rewritten file from the one before, even
  // with equal contents.
  slot->id = ++next_id_;
  slot->data = data;
  changes_.push_back("write " + path);
  return Status::Ok();
}

Status MemoryFileSystem::CopyOneFile(const std::string& source, const std::string& destination) {
  Node* from = Find(source);
  if (from == nullptr) return MakeError(ErrorKind::kNotFound, "copy the file", source, "the file does not exist");
  if (from->folder) return MakeError(ErrorKind::kIsAFolder, "copy the file", source, "it is a folder");
  std::string name;
  auto parent = Parent(destination, "copy to", &name);
  if (!parent.ok()) return parent.error();
  Node* existing = parent.value()->Child(name);
  if (existing && existing->folder) return MakeError(ErrorKind::kIsAFolder, "copy to", destination, "a folder has that name");
  if (existing && existing->read_only) return MakeError(ErrorKind::kReadOnly, "copy to", destination, "the file is read-only");
  // A file copied onto itself, under another letter case perhaps, keeps its id and records no
  // change.
  if (existing == from) return Status::Ok();
  // Contents are all that is copied: the source's owner, read-only and hidden flags stay behind.
  std::string data = from->data;
  auto& slot = parent.value()->children[parent.value()->ChildKey(name)];
  if (!slot) {
    slot = std::make_unique<Node>();
    slot->owner = acting_;
  }
  slot->folder = false;
  slot->id = ++next_id_;
  slot->data = std::move(data);
  changes_.push_back("copy " + source + " -> " + destination);
  return Status::Ok();
}

Status MemoryFileSystem::CreateFolder(const std::string& path) {
  std::string name;
  auto parent = Parent(path, "create the folder", &name);
  if (!parent.ok()) return parent.error();
  // A file of that name refuses as a folder does. Parents are not created: Parent has failed
  // already if one is missing.
  if (parent.value()->Child(name)) return MakeError(ErrorKind::kAlreadyExists, "create the folder", path, "it exists already");
  parent.value()->children[name] = std::make_unique<Node>();
  parent.value()->children[name]->owner = acting_;
  changes_.push_back("mkdir " + path);
  return Status::Ok();
}

Result<HeldFolderInfo> MemoryFileSystem::HoldFolder(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) return MakeError(ErrorKind::kNotFound, "open the folder", path, "it does not exist");
  if (!node->folder) return MakeError(ErrorKind::kInvalidInput, "open the folder", path, "it is not a folder");
  // Reports the owner and keeps nothing open, so later operations are not affected.
  return HeldFolderInfo{node->owner, std::nullopt};
}

Status MemoryFileSystem::CheckNotHeld(const std::string& path) {
  for (const auto& held : held_open_) {
    // Compared as text with the whole path, not looked up in the tree, so the file need not exist.
    if (EqualsNoCase(held, path)) return MakeError(ErrorKind::kInUse, "rename the file", path, "another program has it open");
  }
  return Status::Ok();
}

// The tree holds no access rights, so this differs in nothing from CreateFolder and is recorded as
// "mkdir" too.
Status MemoryFileSystem::CreatePrivateFolder(const std::string& path) { return CreateFolder(path); }

Status MemoryFileSystem::ActAs(const Owner& owner) {
  // Going back to `self_` is allowed without the right to act as others. A refusal leaves the
  // acting user as it was.
  if (!may_act_as_others_ && !(owner == self_)) {
    return MakeError(ErrorKind::kAccessDenied, "act as the user", owner.name, "only an administrator may");
  }
  acting_ = owner;
  return Status::Ok();
}

void MemoryFileSystem::SetOwner(const std::string& path, const Owner& owner) {
  // A path that does not exist is passed over in silence.
  if (Node* node = Find(path)) node->owner = owner;
}

std::optional<Owner> MemoryFileSystem::OwnerOf(const std::string& path) const {
  const Node* node = Find(path);
  if (node == nullptr) return std::nullopt;
  return node->owner;
}

Status MemoryFileSystem::DeleteFile(const std::string& path) {
  std::string name;
  auto parent = Parent(path, "delete the file", &name);
  if (!parent.ok()) return parent.error();
  Node* node = parent.value()->Child(name);
  if (node == nullptr || node->folder) return MakeError(ErrorKind::kNotFound, "delete the file", path, "the file does not exist");
  if (node->read_only) return MakeError(ErrorKind::kReadOnly, "delete the file", path, "the file is read-only");
  // Erasing by `name` itself would remove nothing when the caller's letter case differs from the
  // stored key.
  parent.value()->children.erase(parent.value()->ChildKey(name));
  changes_.push_back("delete " + path);
  return Status::Ok();
}

Status MemoryFileSystem::DeleteFolder(const std::string& path) {
  std::string name;
  auto parent = Parent(path, "delete the folder", &name);
  if (!parent.ok()) return parent.error();
  Node* node = parent.value()->Child(name);
  if (node == nullptr || !node->folder) return MakeError(ErrorKind::kNotFound, "delete the folder", path, "the folder does not exist");
  // Looked at before anything is erased, so a refusal leaves the folder whole; erasing its entry
  // then frees all beneath it.
  if (node->HoldsReadOnly()) return MakeError(ErrorKind::kReadOnly, "delete the folder", path, "it holds a read-only file");
  parent.value()->children.erase(parent.value()->ChildKey(name));
  changes_.push_back("rmdir " + path);
  return Status::Ok();
}

Status MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  std::string from_name, to_name;
  auto from_parent = Parent(from, "rename the file", &from_name);
  if (!from_parent.ok()) return from_parent.error();
  auto to_parent = Parent(to, "rename the file", &to_name);
  if (!to_parent.ok()) return to_parent.error();
  Node* node = from_parent.value()->Child(from_name);
  if (node == nullptr || node->folder) return MakeError(ErrorKind::kNotFound, "rename the file", from, "the file does not exist");
  // A name in another letter case counts as taken too, so a rename does not replace a file.
  if (to_parent.value()->Child(to_name)) return MakeError(ErrorKind::kAlreadyExists, "rename the file", from, to + " exists already");
  // The node itself moves, with its id, owner and flags. Until the erase below, the old key holds
  // a null pointer, so nothing may look into that child in between.
  auto owned = std::move(from_parent.value()->children[from_parent.value()->ChildKey(from_name)]);
  from_parent.value()->children.erase(from_parent.value()->ChildKey(from_name));
  to_parent.value()->children[to_name] = std::move(owned);
  changes_.push_back("rename " + from + " -> " + to);
  return Status::Ok();
}

Status MemoryFileSystem::RemoveEmptyFolder(const std::string& path) {
  std::string name;
  auto parent = Parent(path, "remove the folder", &name);
  if (!parent.ok()) return parent.error();
  Node* node = parent.value()->Child(name);
  if (node == nullptr || !node->folder) return MakeError(ErrorKind::kNotFound, "remove the folder", path, "the folder does not exist");
  // Unlike DeleteFolder, this refuses a folder with anything in it, though both are recorded as
  // "rmdir".
  if (!node->children.empty()) return MakeError(ErrorKind::kNotEmpty, "remove the folder", path, "the folder is not empty");
  parent.value()->children.erase(parent.value()->ChildKey(name));
  changes_.push_back("rmdir " + path);
  return Status::Ok();
}

Result<std::string> MemoryFileSystem::FileId(const std::string& path) {
  Node* node = Find(path);
  // Missing files and folders give an empty id, not an error.
  if (node == nullptr || node->folder) return std::string();
  return std::to_string(node->id);
}

Result<std::string> MemoryFileSystem::Attributes(const std::string& path) {
  Node* node = Find(path);
  if (node == nullptr || node->folder) return std::string();
  // For a read-only file owned by "me" this reads "ro=1;owner=me", the form RestoreAttributes
  // takes apart.
  return std::string("ro=") + (node->read_only ? "1" : "0") + ";owner=" + node->owner.id;
}

Status MemoryFileSystem::RestoreAttributes(const std::string& path, const std::string& attributes) {
  Node* node = Find(path);
  if (node == nullptr || node->folder) return MakeError(ErrorKind::kNotFound, "change the file", path, "the file does not exist");
  const size_t owner_at = attributes.find(";owner=");
  // The flag has to be one digit at position 3, with ";owner=" right after it at 4; anything else
  // is refused before the file changes.
  if (attributes.rfind("ro=", 0) != 0 || owner_at != 4 || (attributes[3] != '0' && attributes[3] != '1')) {
    return MakeError(ErrorKind::kInvalidInput, "change the file", path, "its kept mode cannot be read");
  }
  node->read_only = attributes[3] == '1';
  // The id starts at 4 + 7 = 11, so "ro=1;owner=me" gives "me".
  const std::string owner = attributes.substr(owner_at + 7);
  // Without the right to act as others the owner stays, and the call still succeeds with the flag
  // restored. The kept text has no display name, so the id serves as both.
  if (may_act_as_others_ && owner != node->owner.id) node->owner = {owner, owner};
  changes_.push_back("attributes " + path);
  return Status::Ok();
}

Status MemoryFileSystem::AppendFile(const std::string& path, const std::string& data) {
  Node* node = Find(path);
  // A file created this way is recorded as "write", not "append".
  if (node == nullptr) return WriteFile(path, data);
  if (node->folder) return MakeError(ErrorKind::kIsAFolder, "write to the file", path, "it is a folder");
  if (node->read_only) return MakeError(ErrorKind::kReadOnly, "write to the file", path, "the file is read-only");
  node->data += data;
  changes_.push_back("append " + path);
  return Status::Ok();
}

Status MemoryFileSystem::Flush(const std::string&) {
  return Status::Ok();
}

// Creates each missing folder along the path, reusing one that matches in another letter case.
void MemoryFileSystem::AddFolder(const std::string& path) {
  Node* node = root_.get();
  for (const auto& part : Components(path)) {
    Node* child = node->Child(part);
    if (child == nullptr) {
      auto& slot = node->children[part];
      slot = std::make_unique<Node>();
      child = slot.get();
    }
    node = child;
  }
}

void MemoryFileSystem::AddFile(const std::string& path, const std::string& data) {
  const SplitPath split = SplitLast(path);
  AddFolder(split.folder);
  Node* parent = Find(split.folder);
  auto& slot = parent->children[parent->ChildKey(split.name)];
  // A fresh node even where a file stood, so its earlier flags and owner are gone, unlike after
  // WriteFile.
  slot = std::make_unique<Node>();
  slot->folder = false;
  slot->id = ++next_id_;
  slot->data = data;
}

std::string MemoryFileSystem::ResolvedPath(const std::string& path) {
  const Node* folder = Find(path);
  // A file or a missing path comes back as it was given.
  if (folder == nullptr || !folder->folder) return path;
  // Each component between separators respelt as its folder holds it, from the root down.
  std::string out;
  const Node* node = root_.get();
  size_t at = 0;
  for (;;) {
    size_t end = path.find_first_of("\\/", at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    // Doubled, leading and trailing separators leave empty parts, which are not looked up; the
    // separators themselves are copied as written. With "C:" and "Shell" held, "c:/shell\" gives
    // "C:/Shell\".
    if (!part.empty()) {
      const Node* child = node->Child(part);
      if (child == nullptr) return path;  // a network share's root, one name of two components
      // Child gives the node and not its key, so the stored spelling is found by comparing
      // pointers.
      for (const auto& [name, entry] : node->children) {
        if (entry.get() == child) out += name;
      }
      node = child;
    }
    if (end == path.size()) break;
    out += path[end];
    at = end + 1;
  }
  return out;
}

Result<bool> MemoryFileSystem::IsReadOnly(const std::string& path) {
  const Node* node = Find(path);
  // False for a folder even when its flag is set; CheckCanChange is what answers for folders.
  return node != nullptr && !node->folder && node->read_only;
}

Status MemoryFileSystem::CheckCanChange(const std::string& folder) {
  const Node* node = Find(folder);
  // A missing folder, or a file at that path, gives Ok.
  if (node != nullptr && node->folder && node->read_only) {
    return MakeError(ErrorKind::kAccessDenied, "change the folder", folder, "Permission denied");
  }
  return Status::Ok();
}

void MemoryFileSystem::SetReadOnly(const std::string& path, bool read_only) {
  if (Node* node = Find(path)) node->read_only = read_only;
}

void MemoryFileSystem::SetHidden(const std::string& path, bool hidden) {
  if (Node* node = Find(path)) node->hidden = hidden;
}

// Keys are relative to `folder`, and a missing one gives an empty map. Ids, owners and flags are
// left out, so equal snapshots speak for names and contents alone.
std::map<std::string, std::string> MemoryFileSystem::Snapshot(const std::string& folder) const {
  std::map<std::string, std::string> out;
  const Node* start = Find(folder);
  if (start == nullptr) return out;
  struct Walker {
    std::map<std::string, std::string>& out;
    void Walk(const Node& node, const std::string& prefix) {
      for (const auto& [name, child] : node.children) {
        if (child->folder) {
          // The closing backslash keeps an empty folder apart from an empty file, as both have an
          // empty value.
          out[prefix + name + "\\"] = "";
          Walk(*child, prefix + name + "\\");
        } else {
          out[prefix + name] = child->data;
        }
      }
    }
  } walker{out};
  walker.Walk(*start, "");
  return out;
}

}  // namespace mi
