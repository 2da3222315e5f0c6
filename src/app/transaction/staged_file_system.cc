// The staged view's look-ups, reads and changes one at a time; its batches are in
// staged_batches.cc, its net effect in staged_net_effect.cc.
#include "app/transaction/staged_file_system.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/transaction/staged_node.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {
namespace {

// Puts a folder's entries in listing order. Most names differ within their first eight
// characters, which are compared as one number in upper case; only names that share those
// are compared in full.
void SortInListingOrder(std::vector<DirEntry*>& listed) {
  // ListsBefore decides the whole order; the numeric keys below are only a quicker way to the same
  // answer, so they must agree with it.
  auto before = [](const DirEntry* a, const DirEntry* b) { return ListsBefore(a->name, b->name); };
  struct Keyed {
    uint64_t key;
    DirEntry* entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(listed.size());
  for (DirEntry* entry : listed) {
    // The first character ends up in the highest byte, so comparing two keys as numbers compares
    // the names from left to right. "ab.txt" gives 41 42 2E 54 58 54 00 00 in hex: six folded
    // characters, then two zeros for the missing ones.
    uint64_t key = 0;
    const std::string& name = entry->name;
    for (size_t i = 0; i < 8; ++i) {
      const auto c = static_cast<unsigned char>(i < name.size() ? name[i] : 0);
      // Letters beyond ASCII order by their upper case, which a byte does not give.
      if (c >= 0x80) return std::sort(listed.begin(), listed.end(), before);
      key = key << 8 | static_cast<unsigned char>(FoldCase(static_cast<char>(c)));
    }
    keyed.push_back({key, entry});
  }
  // A shorter name comes before a longer one that starts with it, as its zeros say.
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    // Equal keys mean the first eight characters agree but for letter case, as in "Chapter01" and
    // "chapter02"; the full comparison then settles it.
    return a.key != b.key ? a.key < b.key : before(a.entry, b.entry);
  });
  for (size_t i = 0; i < keyed.size(); ++i) listed[i] = keyed[i].entry;
}

}  // namespace

// The root node stands above every drive or top folder and is no folder on disk. It counts as
// loaded, so Load does not ask the real file system to list it; Walk adds its children as paths
// name them.
StagedFileSystem::StagedFileSystem(FileSystem& base) : base_(base), root_(std::make_unique<Node>()) {
  root_->kind = EntryKind::kFolder;
  root_->loaded = true;
}

// Defined here rather than in the header because destroying root_ needs the full definition of
// Node, which the header only declares.
StagedFileSystem::~StagedFileSystem() = default;

Error StagedFileSystem::Refuse(ErrorKind kind, const char* operation, const std::string& path,
                               const std::string& why) const {
  return MakeError(kind, operation, base_.DisplayPath(path), why);
}

// The node found may have kind kNone: a name that was looked up and is not there, or a file that
// was deleted. Callers must test the kind, not just the pointer.
StagedFileSystem::Node* StagedFileSystem::ChildOf(Node* folder, const std::string& name) const {
  // One search finds the name as spelt, or else its first other spelling beside it.
  auto& children = folder->children();
  auto it = SpeltAs(children, name, children.lower_bound(name));
  return it == children.end() ? nullptr : it->second.get();
}

// Call it only after ChildOf found nothing. The new node has kind kNone, so it shows in no listing
// and the folder's cached listing stays right without a call to Changed().
StagedFileSystem::Node* StagedFileSystem::AddChild(Node* folder, const std::string& name) {
  auto& children = folder->children();
  return folder->AddChild(name, children.lower_bound(name))->second.get();
}

// Reads a folder once; every look-up into a folder loads it first, so its children are
// exactly what the real file system has, plus what was staged since.
Status StagedFileSystem::Load(Node* folder) {
  if (folder->loaded) return Status::Ok();
  folder->loaded = true;
  auto entries = base_.ListEntries(folder->Path());
  if (!entries.ok()) {
    // Walk takes a top folder to exist without asking the disk, so one that turns out to be
    // missing simply counts as empty.
    if (entries.error().kind == ErrorKind::kNotFound) return Status::Ok();
    return entries.error();
  }
  // In listing order, each goes at the end: no search for its place. (The entries stay where
  // they are; what is put in order is where they are.)
  std::vector<DirEntry*> listed;
  listed.reserve(entries.value().size());
  for (auto& entry : entries.value()) listed.push_back(&entry);
  SortInListingOrder(listed);
  for (DirEntry* entry : listed) {
    // The name is moved out only now, since sorting still had to read it. The end() hint is just
    // for speed: the map puts a name in its right place even if the hint is wrong.
    Node* node = folder->AddChild(std::move(entry->name), folder->children().end())->second.get();
    // Staged changes alter kind and leave base_kind alone; the difference between the two is what
    // GetNetEffect works from.
    node->kind = node->base_kind = entry->kind;
    node->hidden = entry->hidden;
    // A file whose origin is its own node still stands where it stood on disk. IsReadOnly and
    // GetNetEffect both test for exactly this.
    if (entry->kind == EntryKind::kFile) node->origin = node;
  }
  return Status::Ok();
}

// Gives null only when something above the last name is not a folder. A last name that does not
// exist still gets a node, of kind kNone, which CopyOneFile or CreateFolder can then fill in.
Result<StagedFileSystem::Node*> StagedFileSystem::Lookup(const std::string& path) {
  // The folder part is looked up once and then remembered: a run asks about the same few
  // folders again and again.
  const size_t cut = path.find_last_of("\\/");
  // A path that ends in a separator has no last name to split off, so it goes to Walk whole.
  if (cut != std::string::npos && cut + 1 < path.size()) {
    const std::string folder_path = path.substr(0, cut);
    Node* folder = nullptr;
    auto cached = folders_.find(folder_path);
    if (cached != folders_.end()) {
      folder = cached->second;
    } else {
      MI_ASSIGN_OR_RETURN(folder, Walk(folder_path));
      // Only nodes that are folders now are remembered. The map holds plain pointers into the
      // tree, so whatever frees nodes or turns a folder into nothing must clear it, as
      // DeleteFolder does.
      if (folder != nullptr && folder->kind == EntryKind::kFolder && folder != root_.get()) folders_[folder_path] = folder;
    }
    // Below the root node names are taken to be folders, a rule that only Walk applies; below
    // something that is no folder, Walk gives the null that callers expect.
    if (folder == nullptr || folder->kind != EntryKind::kFolder || folder == root_.get()) return Walk(path);
    MI_RETURN_IF_ERROR(Load(folder));
    const std::string leaf = path.substr(cut + 1);
    Node* child = ChildOf(folder, leaf);
    return child != nullptr ? child : AddChild(folder, leaf);
  }
  return Walk(path);
}

// Loads each folder it passes through but not the one it ends at: a folder returned from here may
// still be unread, which is why LoadedFolder exists.
Result<StagedFileSystem::Node*> StagedFileSystem::Walk(const std::string& path) {
  Node* node = root_.get();
  const auto parts = PathComponents(path);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (node->kind != EntryKind::kFolder) return static_cast<Node*>(nullptr);
    Node* child = nullptr;
    if (node == root_.get()) {
      // A root ("" for "/", "C:") or the first folder of a relative path: taken to exist.
      child = ChildOf(node, part);
      if (child == nullptr) {
        child = AddChild(node, part);
        // With base_kind set too, the entry counts as being on disk: it is not listed among the
        // folders to create, and climbs to the nearest real folder stop at it.
        child->kind = child->base_kind = EntryKind::kFolder;
      }
    } else {
      MI_RETURN_IF_ERROR(Load(node));
      child = ChildOf(node, part);
      if (child == nullptr) child = AddChild(node, part);  // nothing of that name
    }
    node = child;
  }
  return node;
}

Result<EntryKind> StagedFileSystem::Stat(const std::string& path) {
  MI_ASSIGN_OR_RETURN(Node* node, Lookup(path));
  return node ? node->kind : EntryKind::kNone;
}

Result<std::vector<DirEntry>> StagedFileSystem::ListEntries(const std::string& folder) {
  MI_ASSIGN_OR_RETURN(Node* node, LoadedFolder(folder));
  if (node == nullptr) return Refuse(ErrorKind::kNotFound, "read the folder", folder, "the folder does not exist");
  // children() makes the contents when there are none, as for a folder just created. It has to
  // come before the next line, which goes through the contents pointer.
  auto& children = node->children();
  auto& listing = node->contents->listing;
  if (!listing) {
    listing = std::make_unique<std::vector<DirEntry>>();
    for (const auto& [name, child] : children) {
      // Nodes of kind kNone are names asked about in vain or files deleted, so they are left out.
      // Hidden entries are kept, with their mark, whereas ListFiles drops them.
      if (child->kind != EntryKind::kNone) listing->push_back({std::string(name), child->kind, child->hidden});
    }
  }
  return *listing;
}

// `visit` runs while the children are being walked, so it must not delete files from this folder:
// DeleteFile may erase the very entry the loop stands on.
Status StagedFileSystem::VisitEntries(const std::string& folder, const std::function<void(const EntryView&)>& visit) {
  MI_ASSIGN_OR_RETURN(Node* node, LoadedFolder(folder));
  if (node == nullptr) return Refuse(ErrorKind::kNotFound, "read the folder", folder, "the folder does not exist");
  for (const auto& [name, child] : node->children()) {
    if (child->kind != EntryKind::kNone) visit(EntryView{name, child->kind, child->hidden});
  }
  return Status::Ok();
}

Result<std::vector<std::string>> StagedFileSystem::ListFiles(const std::string& folder) {
  MI_ASSIGN_OR_RETURN(Node* node, LoadedFolder(folder));
  if (node == nullptr) return Refuse(ErrorKind::kNotFound, "read the folder", folder, "the folder does not exist");
  std::vector<std::string> names;
  for (const auto& [name, child] : node->children()) {
    if (child->kind == EntryKind::kFile && !child->hidden) names.emplace_back(name);
  }
  return names;
}

// A missing folder and a folder without a match both give an empty name; only a failure to read is
// an error.
Result<std::string> StagedFileSystem::FindFirst(const std::string& folder, const std::string& pattern) {
  MI_ASSIGN_OR_RETURN(Node* node, LoadedFolder(folder));
  if (node == nullptr) return std::string();
  // Names that share the pattern's literal beginning lie together in listing order. A pattern
  // that ends in ".*" matches a name without a dot too ("b.*" finds "b"): that dot is no part
  // of the beginning the name must share.
  std::string literal = pattern.substr(0, pattern.find_first_of("*?"));
  if (pattern.ends_with(".*") && literal.size() + 1 == pattern.size()) literal.pop_back();
  const std::string prefix = FoldedName(literal);
  // For "ab*" among "aa", "AB1", "abz" and "ac", the search starts at "AB1" and ends at "ac". A
  // pattern that starts with a wildcard has an empty beginning, so every name is tried.
  for (auto it = node->children().lower_bound(prefix); it != node->children().end(); ++it) {
    const std::string_view name = it->first;
    if (name.size() < prefix.size() || !EqualsNoCase(name.substr(0, prefix.size()), prefix)) break;
    if (it->second->kind == EntryKind::kFile && !it->second->hidden && MatchesWildcard(pattern, name)) {
      return std::string(name);
    }
  }
  return std::string();
}

Result<std::string> StagedFileSystem::ReadFileAtMost(const std::string& path, uint64_t max_size) {
  MI_ASSIGN_OR_RETURN(Node* node, Lookup(path));
  if (node == nullptr || node->kind != EntryKind::kFile) {
    return Refuse(ErrorKind::kNotFound, "read the file", path, "the file does not exist");
  }
  // Nothing has moved on disk yet, so the content is read where the original stands: after a.txt
  // is staged as b.txt, reading b.txt reads a.txt.
  return base_.ReadFileAtMost(node->origin->Path(), max_size);
}

Status StagedFileSystem::CopyOneFile(const std::string& source, const std::string& destination) {
  MI_ASSIGN_OR_RETURN(Node* from, Lookup(source));
  if (from == nullptr || from->kind != EntryKind::kFile) {
    return Refuse(ErrorKind::kNotFound, "copy the file", source, "the file does not exist");
  }
  MI_ASSIGN_OR_RETURN(Node* to, Lookup(destination));
  // The root node has no parent, and a name directly below it is a drive or top folder, so neither
  // can receive a file.
  Node* folder = to == nullptr ? nullptr : to->parent;
  if (folder == nullptr || folder->kind != EntryKind::kFolder || folder == root_.get()) {
    return Refuse(ErrorKind::kNotFound, "copy to", destination, "the folder does not exist");
  }
  // Both paths may lead to one node, for instance when they differ only in letter case. This test
  // comes before the one for replacing, which would otherwise refuse a copy that changes nothing.
  if (to == from) return Status::Ok();
  if (to->kind == EntryKind::kFolder) return Refuse(ErrorKind::kIsAFolder, "copy to", destination, "a folder has that name");
  if (to->kind == EntryKind::kFile && !folder->replace_ok) {
    return Refuse(ErrorKind::kAlreadyExists, "copy to", destination,
                  "a file of that name is already there, and it would be lost");
  }
  folder->Changed();
  to->kind = EntryKind::kFile;
  to->hidden = false;
  // The origin is handed on, not the source node: with a copied to b and b to c, c names a, and it
  // still does after b is deleted and its node erased.
  to->origin = from->origin;
  return Status::Ok();
}

Result<StagedFileSystem::Node*> StagedFileSystem::LoadedFolder(const std::string& path) {
  MI_ASSIGN_OR_RETURN(Node* node, Lookup(path));
  if (node == nullptr || node->kind != EntryKind::kFolder) return static_cast<Node*>(nullptr);
  MI_RETURN_IF_ERROR(Load(node));
  return node;
}

StagedFileSystem::Node* StagedFileSystem::FolderOrNull(const std::string& path) {
  auto folder = LoadedFolder(path);
  return folder.ok() ? folder.value() : nullptr;
}

Status StagedFileSystem::CreateFolder(const std::string& path) {
  // Without its trailing separators the path splits into parent and last name. At least one
  // character stays, so a lone separator is not emptied.
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  const SplitPath split = SplitLast(trimmed);
  MI_ASSIGN_OR_RETURN(Node* parent, Lookup(split.folder));
  if (parent == nullptr || parent->kind != EntryKind::kFolder) {
    return Refuse(ErrorKind::kNotFound, "create the folder", path, "the folder above it does not exist");
  }
  MI_ASSIGN_OR_RETURN(Node* node, Lookup(trimmed));
  // No test for null is needed: Lookup gives null only when something above the last name is no
  // folder, and the parent was just checked.
  if (node->kind == EntryKind::kFile) {
    return Refuse(ErrorKind::kAlreadyExists, "create the folder", path,
                  "a file of that name is where the folder belongs: move or rename that file");
  }
  if (node->kind != EntryKind::kNone) return Refuse(ErrorKind::kAlreadyExists, "create the folder", path, "it exists already");
  node->parent->Changed();
  node->Changed();
  node->kind = EntryKind::kFolder;
  // Nothing of this folder is on disk, so it must not be listed there; Load returns at once for
  // it.
  node->loaded = true;
  // The count only rises, even across deletions, so a folder always has a higher number than the
  // one it was made in. Sorting by it lets GetNetEffect list parents before their children.
  node->created = created_++;
  node->contents.reset();
  folders_.clear();
  return Status::Ok();
}

Status StagedFileSystem::DeleteFile(const std::string& path) {
  MI_ASSIGN_OR_RETURN(Node* node, Lookup(path));
  if (node == nullptr || node->kind != EntryKind::kFile) {
    return Refuse(ErrorKind::kNotFound, "delete the file", path, "the file does not exist");
  }
  node->parent->Changed();
  // A file from disk keeps its node, with base_kind still kFile. GetNetEffect learns from it that
  // the file is gone, and copies may still point to it as their origin. Copying a.txt to b.txt and
  // then deleting a.txt thus comes out as one rename. Whether the content may be lost is not asked
  // here: GetNetEffect refuses if it ends up nowhere and the folder lacks remove_ok.
  node->kind = EntryKind::kNone;
  node->origin = nullptr;
  // A file that only this view made leaves nothing to undo: it goes, so that a folder whose
  // pages are moved again and again does not fill with names once used.
  if (node->base_kind == EntryKind::kNone) node->parent->children().erase(node->name);
  return Status::Ok();
}

Status StagedFileSystem::DeleteFolder(const std::string& path) {
  MI_ASSIGN_OR_RETURN(Node* node, Lookup(path));
  if (node == nullptr || node->kind != EntryKind::kFolder) {
    return Refuse(ErrorKind::kNotFound, "delete the folder", path, "the folder does not exist");
  }
  // Only CreateFolder gives a number from 0 up. The root node has -1 as well, so it is turned away
  // here, before its missing parent is used below.
  if (node->created < 0) return Refuse(ErrorKind::kAccessDenied, "delete the folder", path, "it was there before");
  std::function<void(Node*)> remove = [&](Node* n) {
    // Looks at the contents directly, since children() would make an empty set for every file.
    if (n->contents) {
      for (auto& entry : n->contents->children) remove(entry.second.get());
    }
    n->Changed();
    n->kind = EntryKind::kNone;
    n->origin = nullptr;
  };
  node->parent->Changed();
  remove(node);
  node->created = -1;
  // Everything in a folder this view made was made by it too.
  if (node->base_kind == EntryKind::kNone) node->contents.reset();
  // The remembered pointers may lead to this folder or to nodes below it that have just been
  // freed.
  folders_.clear();
  return Status::Ok();
}

// A node records which original its content comes from and has no room for new data, so there is
// nothing to stage a write in.
Status StagedFileSystem::WriteFile(const std::string& path, const std::string&) {
  return Refuse(ErrorKind::kInvalidInput, "write the file", path, "not while an installation is worked out");
}
// CopyOneFile followed by DeleteFile stages the same change, and GetNetEffect finds the rename in
// it.
Status StagedFileSystem::Rename(const std::string& from, const std::string&) {
  return Refuse(ErrorKind::kInvalidInput, "rename the file", from, "not while an installation is worked out");
}
Status StagedFileSystem::RemoveEmptyFolder(const std::string& path) {
  return Refuse(ErrorKind::kInvalidInput, "remove the folder", path, "not while an installation is worked out");
}
Status StagedFileSystem::AppendFile(const std::string& path, const std::string&) {
  return Refuse(ErrorKind::kInvalidInput, "write to the file", path, "not while an installation is worked out");
}
Status StagedFileSystem::Flush(const std::string&) { return Status::Ok(); }
Result<std::string> StagedFileSystem::FileId(const std::string& path) {
  return Refuse(ErrorKind::kInvalidInput, "look at", path, "not while an installation is worked out");
}
Result<std::string> StagedFileSystem::Attributes(const std::string& path) {
  return Refuse(ErrorKind::kInvalidInput, "look at", path, "not while an installation is worked out");
}
Status StagedFileSystem::RestoreAttributes(const std::string& path, const std::string&) {
  return Refuse(ErrorKind::kInvalidInput, "change the file", path, "not while an installation is worked out");
}

// Must come before the copies it is meant for, since CopyOneFile tests the flag at once. If the
// look-up fails, nothing is set and replacing stays refused. The folder need not exist yet: the
// flag sits on its node, and CreateFolder leaves it there.
void StagedFileSystem::AllowReplacingIn(const std::string& folder) {
  auto node = Lookup(folder);
  if (node.ok() && node.value() != nullptr) node.value()->replace_ok = true;
}

// DeleteFile does not look at this flag; GetNetEffect does, so it also counts for files deleted
// earlier.
void StagedFileSystem::AllowRemovingIn(const std::string& folder) {
  auto node = Lookup(folder);
  if (node.ok() && node.value() != nullptr) node.value()->remove_ok = true;
}

// A look-up that fails gives an empty path too, just as if no file were there.
std::string StagedFileSystem::SourceOf(const std::string& path) {
  auto node = Lookup(path);
  if (!node.ok() || node.value() == nullptr || node.value()->kind != EntryKind::kFile) return "";
  return node.value()->origin->Path();
}

// A name that exists nowhere is spelt as it was first asked for, because that look-up made its
// node. Without a node, the path comes back as given.
std::string StagedFileSystem::RealPath(const std::string& path) {
  auto node = Lookup(path);
  return node.ok() && node.value() != nullptr ? node.value()->Path() : path;
}

std::string StagedFileSystem::ResolvedPath(const std::string& path) {
  // No folder of this view's own is called "." or "..": such a path is the system's to resolve.
  for (const std::string& part : PathComponents(path)) {
    if (part == "." || part == "..") return base_.ResolvedPath(path);
  }
  auto found = Lookup(path);
  if (!found.ok() || found.value() == nullptr || found.value()->kind != EntryKind::kFolder) return path;
  const Node* node = found.value();
  std::vector<const Node*> made;
  // Climbs past the folders this view made to the nearest one on disk. If C:\x is on disk and n\m
  // was made in it, `made` holds m, then n; the real file system resolves C:\x, and the names are
  // joined on in reverse, n first.
  while (node->parent != nullptr && node->base_kind != EntryKind::kFolder) {
    made.push_back(node);
    node = node->parent;
  }
  std::string resolved = node->parent == nullptr ? node->Path() : base_.ResolvedPath(node->Path());
  for (auto it = made.rbegin(); it != made.rend(); ++it) resolved = JoinPath(resolved, (*it)->name);
  return resolved;
}

Result<bool> StagedFileSystem::IsReadOnly(const std::string& path) {
  MI_ASSIGN_OR_RETURN(Node* node, Lookup(path));
  if (node == nullptr || node->kind != EntryKind::kFile) return false;
  // A file copied away, deleted and copied back has itself as origin again, so it is asked about
  // on disk like one that was never touched.
  if (node->origin == node) return base_.IsReadOnly(node->Path());
  return Refuse(ErrorKind::kInvalidInput, "look at", path,
                "the file is put there only when the installation is carried out");
}

Status StagedFileSystem::CheckCanChange(const std::string& folder) {
  MI_ASSIGN_OR_RETURN(const Node* node, Lookup(folder));
  if (node == nullptr || node->kind != EntryKind::kFolder) return Status::Ok();  // the change itself will say
  while (node->parent != nullptr && node->base_kind != EntryKind::kFolder) node = node->parent;
  // Only the root node has no parent, and there is no folder on disk to ask about for it.
  if (node->parent == nullptr) return Status::Ok();
  return base_.CheckCanChange(node->Path());
}

Result<HeldFolderInfo> StagedFileSystem::HoldFolder(const std::string& path) {
  return MakeError(ErrorKind::kInvalidInput, "hold the folder", base_.DisplayPath(path), "a plan holds no folder");
}

Status StagedFileSystem::CreatePrivateFolder(const std::string& path) {
  return MakeError(ErrorKind::kInvalidInput, "create the folder", base_.DisplayPath(path),
                   "a plan makes no private folder");
}

Status StagedFileSystem::CheckNotHeld(const std::string& path) {
  const std::string source = SourceOf(path);
  return source.empty() ? Status::Ok() : base_.CheckNotHeld(source);
}

Status StagedFileSystem::ActAs(const Owner& owner) {
  return MakeError(ErrorKind::kInvalidInput, "act as the user", owner.name, "a plan acts as no one else");
}

}  // namespace mi
