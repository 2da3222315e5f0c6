#include "app/transaction/staged_file_system.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {
namespace {

struct NameOrder {
  bool operator()(std::string_view a, std::string_view b) const { return ListsBefore(a, b); }
};

template <typename Children>
using Place = typename Children::iterator;

// Where `name` goes in `children`, found from `*at`, the place of a name asked for before:
// names asked for in listing order cost a step or two each. `*at` is left there.
template <typename Children>
Place<Children> Seek(Children& children, const std::string& name, Place<Children>* at) {
  auto it = *at;
  if (it != children.begin() && !ListsBefore(std::prev(it)->first, name)) {
    it = children.lower_bound(name);  // already past it
  } else {
    for (int steps = 0; it != children.end() && ListsBefore(it->first, name); ++it) {
      if (++steps > 16) {
        it = children.lower_bound(name);
        break;
      }
    }
  }
  *at = it;
  return it;
}

// The entry for `name`, given `it`, where `name` goes: the name as spelt, or else the first of
// its other spellings; end() when there is none. Names that differ in letter case alone lie
// together in listing order, so the others are on either side of where it goes.
template <typename Children>
Place<Children> SpeltAs(Children& children, const std::string& name, Place<Children> it) {
  if (it != children.end() && it->first == name) return it;
  auto first = it;
  while (first != children.begin() && EqualsNoCase(std::prev(first)->first, name)) --first;
  if (first != it) return first;
  return it != children.end() && EqualsNoCase(it->first, name) ? it : children.end();
}

// Puts a folder's entries in listing order. Most names differ within their first eight
// characters, which are compared as one number in upper case; only names that share those
// are compared in full.
void SortInListingOrder(std::vector<DirEntry*>& listed) {
  auto before = [](const DirEntry* a, const DirEntry* b) { return ListsBefore(a->name, b->name); };
  struct Keyed {
    uint64_t key;
    DirEntry* entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(listed.size());
  for (DirEntry* entry : listed) {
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
    return a.key != b.key ? a.key < b.key : before(a.entry, b.entry);
  });
  for (size_t i = 0; i < keyed.size(); ++i) listed[i] = keyed[i].entry;
}

}  // namespace

struct StagedFileSystem::Node {
  using ChildMap = std::map<std::string_view, std::unique_ptr<Node>, NameOrder>;
  // What a folder holds, made when first asked for: most nodes are files.
  struct Contents {
    ChildMap children;  // keyed by each child's own name: a course has tens of thousands
    // The listing as last given, while nothing in the folder changed: a run lists a course's
    // pages several times between its changes.
    std::unique_ptr<std::vector<DirEntry>> listing;
  };

  std::string name;  // spelling on disk where it came from disk
  Node* parent = nullptr;
  const Node* origin = nullptr;            // a file: the original file whose content it holds
  std::unique_ptr<Contents> contents;
  int created = -1;                        // a folder created here: its order
  mutable int32_t mark = -1;               // while one operation works through a list: its place in it
  EntryKind kind = EntryKind::kNone;
  EntryKind base_kind = EntryKind::kNone;  // what the real file system has here
  bool loaded = false;                     // a folder whose entries are all known
  bool hidden = false;                     // never listed to searches
  bool replace_ok = false;                 // copies may replace files in this folder
  bool remove_ok = false;                  // files of this folder may be removed

  ChildMap& children() {
    if (!contents) contents = std::make_unique<Contents>();
    return contents->children;
  }
  // A new child called `child_name`, nothing yet, placed from `hint`; its place.
  ChildMap::iterator AddChild(std::string child_name, ChildMap::iterator hint) {
    auto node = std::make_unique<Node>();
    node->name = std::move(child_name);
    node->parent = this;
    const std::string_view key = node->name;  // the node's own name, which stays with it
    return children().emplace_hint(hint, key, std::move(node));
  }
  const ChildMap& children() const {
    static const ChildMap kNone;
    return contents ? contents->children : kNone;
  }

  // Something in this folder changed: its listing is worked out again when asked for.
  void Changed() {
    if (contents) contents->listing.reset();
  }

  std::string Path() const {
    if (parent == nullptr) return "";
    if (parent->parent == nullptr) return name.empty() ? "\\" : name;
    const std::string above = parent->Path();
    return above.back() == '\\' ? above + name : above + "\\" + name;
  }
};

StagedFileSystem::StagedFileSystem(FileSystem& base) : base_(base), root_(std::make_unique<Node>()) {
  root_->kind = EntryKind::kFolder;
  root_->loaded = true;
}

StagedFileSystem::~StagedFileSystem() = default;

Error StagedFileSystem::Refuse(ErrorKind kind, const char* operation, const std::string& path,
                               const std::string& why) const {
  return MakeError(kind, operation, base_.DisplayPath(path), why);
}

StagedFileSystem::Node* StagedFileSystem::ChildOf(Node* folder, const std::string& name) const {
  // One search finds the name as spelt, or else its first other spelling beside it.
  auto& children = folder->children();
  auto it = SpeltAs(children, name, children.lower_bound(name));
  return it == children.end() ? nullptr : it->second.get();
}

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
    Node* node = folder->AddChild(std::move(entry->name), folder->children().end())->second.get();
    node->kind = node->base_kind = entry->kind;
    node->hidden = entry->hidden;
    if (entry->kind == EntryKind::kFile) node->origin = node;
  }
  return Status::Ok();
}

Result<StagedFileSystem::Node*> StagedFileSystem::Lookup(const std::string& path) {
  // The folder part is looked up once and then remembered: a run asks about the same few
  // folders again and again.
  const size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos && cut + 1 < path.size()) {
    const std::string folder_path = path.substr(0, cut);
    Node* folder = nullptr;
    auto cached = folders_.find(folder_path);
    if (cached != folders_.end()) {
      folder = cached->second;
    } else {
      MI_ASSIGN_OR_RETURN(folder, Walk(folder_path));
      if (folder != nullptr && folder->kind == EntryKind::kFolder && folder != root_.get()) folders_[folder_path] = folder;
    }
    if (folder == nullptr || folder->kind != EntryKind::kFolder || folder == root_.get()) return Walk(path);
    MI_RETURN_IF_ERROR(Load(folder));
    const std::string leaf = path.substr(cut + 1);
    Node* child = ChildOf(folder, leaf);
    return child != nullptr ? child : AddChild(folder, leaf);
  }
  return Walk(path);
}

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
  auto& children = node->children();
  auto& listing = node->contents->listing;
  if (!listing) {
    listing = std::make_unique<std::vector<DirEntry>>();
    for (const auto& [name, child] : children) {
      if (child->kind != EntryKind::kNone) listing->push_back({std::string(name), child->kind, child->hidden});
    }
  }
  return *listing;
}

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

Result<std::string> StagedFileSystem::FindFirst(const std::string& folder, const std::string& pattern) {
  MI_ASSIGN_OR_RETURN(Node* node, LoadedFolder(folder));
  if (node == nullptr) return std::string();
  // Names that share the pattern's literal beginning lie together in listing order.
  const std::string prefix = FoldedName(pattern.substr(0, pattern.find_first_of("*?")));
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
  return base_.ReadFileAtMost(node->origin->Path(), max_size);
}

Status StagedFileSystem::CopyOneFile(const std::string& source, const std::string& destination) {
  MI_ASSIGN_OR_RETURN(Node* from, Lookup(source));
  if (from == nullptr || from->kind != EntryKind::kFile) {
    return Refuse(ErrorKind::kNotFound, "copy the file", source, "the file does not exist");
  }
  MI_ASSIGN_OR_RETURN(Node* to, Lookup(destination));
  Node* folder = to == nullptr ? nullptr : to->parent;
  if (folder == nullptr || folder->kind != EntryKind::kFolder || folder == root_.get()) {
    return Refuse(ErrorKind::kNotFound, "copy to", destination, "the folder does not exist");
  }
  if (to == from) return Status::Ok();
  if (to->kind == EntryKind::kFolder) return Refuse(ErrorKind::kIsAFolder, "copy to", destination, "a folder has that name");
  if (to->kind == EntryKind::kFile && !folder->replace_ok) {
    return Refuse(ErrorKind::kAlreadyExists, "copy to", destination,
                  "a file of that name is already there, and it would be lost");
  }
  folder->Changed();
  to->kind = EntryKind::kFile;
  to->hidden = false;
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

Status StagedFileSystem::Transfer(const std::string& from_folder, const std::string& to_folder,
                                  const std::vector<std::string>* copies,
                                  const std::vector<std::pair<std::string, std::string>>* moves) {
  Node* from = FolderOrNull(from_folder);
  Node* to = FolderOrNull(to_folder);
  const bool move = moves != nullptr;
  const size_t count = move ? moves->size() : copies->size();
  auto from_name = [&](size_t i) -> const std::string& { return move ? (*moves)[i].first : (*copies)[i]; };
  auto to_name = [&](size_t i) -> const std::string& { return move ? (*moves)[i].second : (*copies)[i]; };
  auto one_at_a_time = [&](size_t i) -> Status {
    if (move) return MoveFilesOneByOne(*this, from_folder, to_folder, {moves->begin() + i, moves->end()});
    return CopyFilesOneByOne(*this, from_folder, {copies->begin() + i, copies->end()}, to_folder);
  };
  if (from == nullptr || to == nullptr || from == to || from == root_.get() || to == root_.get()) {
    return one_at_a_time(0);
  }
  from->Changed();
  to->Changed();
  auto from_at = from->children().begin(), to_at = to->children().begin();
  for (size_t i = 0; i < count; ++i) {
    const std::string& from_i = from_name(i);
    const std::string& to_i = to_name(i);
    const auto source = SpeltAs(from->children(), from_i, Seek(from->children(), from_i, &from_at));
    const auto target = SpeltAs(to->children(), to_i, Seek(to->children(), to_i, &to_at));
    // A file going to a free name; anything else goes one file at a time, with the errors
    // CopyOneFile and DeleteFile give.
    if (source == from->children().end() || source->second->kind != EntryKind::kFile ||
        (target != to->children().end() && target->second->kind != EntryKind::kNone)) {
      return one_at_a_time(i);
    }
    Node* original = source->second.get();
    if (move && original->base_kind == EntryKind::kNone && target == to->children().end()) {
      // A file that only this view made, going to a free name: it goes as it is.
      if (from_at == source) ++from_at;
      auto handle = from->children().extract(source);
      original->name = to_i;
      original->parent = to;
      original->hidden = false;
      handle.key() = original->name;
      to_at = to->children().insert(to_at, std::move(handle));
      continue;
    }
    if (target == to->children().end()) to_at = to->AddChild(to_i, to_at);
    Node* copy = target != to->children().end() ? target->second.get() : to_at->second.get();
    copy->kind = EntryKind::kFile;
    copy->hidden = false;
    copy->origin = original->origin;
    if (!move) continue;
    original->kind = EntryKind::kNone;
    original->origin = nullptr;
    if (original->base_kind == EntryKind::kNone) {  // as DeleteFile: nothing to undo
      if (from_at == source) {
        from_at = from->children().erase(source);
      } else {
        from->children().erase(source);
      }
    }
  }
  return Status::Ok();
}

Status StagedFileSystem::CopyFiles(const std::string& from_folder, const std::vector<std::string>& names,
                                   const std::string& to_folder) {
  return Transfer(from_folder, to_folder, &names, nullptr);
}

Status StagedFileSystem::MoveFiles(const std::string& from_folder, const std::string& to_folder, const Moves& moves) {
  return Transfer(from_folder, to_folder, nullptr, &moves);
}

Status StagedFileSystem::RenameThrough(const std::string& folder_path, const std::string& via_path, const Moves& moves) {
  // The files are renamed in place when that comes to the same as going through `via`: `via`
  // made here and empty, each source a file spelt as given, the new names all different, and
  // each new name free in the folder or held by a file that moves too. Anything else goes
  // through `via`, with the errors that gives.
  auto through_via = [&] { return RenameThroughMoves(*this, folder_path, via_path, moves); };
  Node* folder = FolderOrNull(folder_path);
  Node* via = FolderOrNull(via_path);
  if (folder == nullptr || via == nullptr || folder == via || folder == root_.get() || via->created < 0) {
    return through_via();
  }
  for (const auto& entry : via->children()) {
    if (entry.second->kind != EntryKind::kNone) return through_via();
  }
  auto& children = folder->children();
  const size_t count = moves.size();
  std::vector<Node*> sources(count), targets(count, nullptr);
  std::vector<Node::ChildMap::iterator> places(count);
  auto unmark = [&] {
    for (Node* source : sources) {
      if (source != nullptr) source->mark = -1;
    }
  };
  // The names of a renumbering follow one another in the folder, with at most names that hold
  // nothing now between them: `name` is looked for there first, from `from`, and one found there
  // comes after what lies before `from`. end() when it is not there.
  auto ahead = [&](Node::ChildMap::iterator from, const std::string& name) {
    for (int steps = 0; from != children.end() && steps < 8; ++from, ++steps) {
      if (from->first == name) return from;
      if (from->second->kind != EntryKind::kNone) break;
    }
    return children.end();
  };
  auto at = children.begin();
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = moves[i].first;
    auto it = i > 0 ? ahead(std::next(at), name) : children.end();
    if (it == children.end()) {
      it = Seek(children, name, &at);
      if ((i > 0 && !ListsBefore(moves[i - 1].first, name)) || it == children.end() || it->first != name) {
        unmark();
        return through_via();
      }
    }
    at = it;
    if (it->second->kind != EntryKind::kFile) {
      unmark();
      return through_via();
    }
    sources[i] = it->second.get();
    sources[i]->mark = static_cast<int32_t>(i);
  }
  at = children.begin();
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = moves[i].second;
    // A new name found right after where the one before it went comes after that one; another
    // spelling of it would lie beside it, which the check below tells apart.
    auto it = i == 0 ? children.end()
                     : ahead(targets[i - 1] != nullptr ? std::next(places[i - 1]) : places[i - 1], name);
    const bool follows = it != children.end();
    if (!follows) it = Seek(children, name, &at);
    at = it;
    const bool exact = it != children.end() && it->first == name;
    // Another spelling of the name beside it, or a new name that two files would take.
    const bool twin = (it != children.begin() && EqualsNoCase(std::prev(it)->first, name)) ||
                      (it != children.end() && (exact ? std::next(it) != children.end() &&
                                                            EqualsNoCase(std::next(it)->first, name)
                                                      : EqualsNoCase(it->first, name)));
    const bool in_order =
        i == 0 || follows || (ListsBefore(moves[i - 1].second, name) && !EqualsNoCase(moves[i - 1].second, name));
    if (twin || !in_order || (exact && it->second->kind != EntryKind::kNone && it->second->mark < 0)) {
      unmark();
      return through_via();
    }
    if (exact) targets[i] = it->second.get();
    places[i] = it;
  }
  unmark();
  folder->Changed();
  std::vector<const Node*> contents(count);
  for (size_t i = 0; i < count; ++i) {
    contents[i] = sources[i]->origin;
    sources[i]->kind = EntryKind::kNone;
    sources[i]->origin = nullptr;
  }
  for (size_t i = 0; i < count; ++i) {
    Node* target = targets[i] != nullptr ? targets[i] : folder->AddChild(moves[i].second, places[i])->second.get();
    target->kind = EntryKind::kFile;
    target->hidden = false;
    target->origin = contents[i];
  }
  // A file that only this view made, and that no file took the place of, leaves nothing to undo.
  for (Node* source : sources) {
    if (source->kind == EntryKind::kNone && source->base_kind == EntryKind::kNone) children.erase(source->name);
  }
  return DeleteFolder(via_path);
}

Status StagedFileSystem::CreateFolder(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  const SplitPath split = SplitLast(trimmed);
  MI_ASSIGN_OR_RETURN(Node* parent, Lookup(split.folder));
  if (parent == nullptr || parent->kind != EntryKind::kFolder) {
    return Refuse(ErrorKind::kNotFound, "create the folder", path, "the folder above it does not exist");
  }
  MI_ASSIGN_OR_RETURN(Node* node, Lookup(trimmed));
  if (node->kind == EntryKind::kFile) {
    return Refuse(ErrorKind::kAlreadyExists, "create the folder", path,
                  "a file of that name is where the folder belongs: move or rename that file");
  }
  if (node->kind != EntryKind::kNone) return Refuse(ErrorKind::kAlreadyExists, "create the folder", path, "it exists already");
  node->parent->Changed();
  node->Changed();
  node->kind = EntryKind::kFolder;
  node->loaded = true;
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
  if (node->created < 0) return Refuse(ErrorKind::kAccessDenied, "delete the folder", path, "it was there before");
  std::function<void(Node*)> remove = [&](Node* n) {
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
  folders_.clear();
  return Status::Ok();
}

Status StagedFileSystem::WriteFile(const std::string& path, const std::string&) {
  return Refuse(ErrorKind::kInvalidInput, "write the file", path, "not while an installation is worked out");
}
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

void StagedFileSystem::AllowReplacingIn(const std::string& folder) {
  auto node = Lookup(folder);
  if (node.ok() && node.value() != nullptr) node.value()->replace_ok = true;
}

void StagedFileSystem::AllowRemovingIn(const std::string& folder) {
  auto node = Lookup(folder);
  if (node.ok() && node.value() != nullptr) node.value()->remove_ok = true;
}

std::string StagedFileSystem::SourceOf(const std::string& path) {
  auto node = Lookup(path);
  if (!node.ok() || node.value() == nullptr || node.value()->kind != EntryKind::kFile) return "";
  return node.value()->origin->Path();
}

std::string StagedFileSystem::RealPath(const std::string& path) {
  auto node = Lookup(path);
  return node.ok() && node.value() != nullptr ? node.value()->Path() : path;
}

template <typename Visit>
void StagedFileSystem::ForEachNode(const Node* node, const Visit& visit) {
  visit(node);
  for (const auto& entry : node->children()) ForEachNode(entry.second.get(), visit);
}

Result<NetEffect> StagedFileSystem::GetNetEffect() const {
  NetEffect effect;
  // Paths are built from their folder's, kept while the folder stays the same: the tree is
  // walked a folder at a time.
  const Node* folder = nullptr;
  std::string above;
  auto path_of = [&](const Node* node) {
    if (node->parent->parent == nullptr) return node->Path();
    if (node->parent != folder) {
      folder = node->parent;
      above = folder->Path();
      if (above.back() != '\\') above += '\\';
    }
    std::string path;
    path.reserve(above.size() + node->name.size());
    path.append(above).append(node->name);
    return path;
  };
  // The folders this view created, in the order it created them; the original files whose
  // content no longer stands where it stood, each marked with its place among them; then where
  // each was renamed. The tree is walked rather than gathered: a course has tens of thousands
  // of files.
  std::vector<const Node*> created;
  std::vector<const Node*> vacated;
  ForEachNode(root_.get(), [&](const Node* node) {
    if (node->created >= 0 && node->kind == EntryKind::kFolder) created.push_back(node);
    if (node->base_kind == EntryKind::kFile && (node->kind != EntryKind::kFile || node->origin != node)) {
      vacated.push_back(node);
    }
  });
  std::sort(created.begin(), created.end(), [](const Node* a, const Node* b) { return a->created < b->created; });
  for (const Node* node : created) effect.folders_to_create.push_back(node->Path());
  for (size_t i = 0; i < vacated.size(); ++i) vacated[i]->mark = static_cast<int32_t>(i);
  std::vector<const Node*> moved_to(vacated.size(), nullptr);
  auto vacated_index = [&](const Node* node) -> size_t {
    return node->mark >= 0 ? static_cast<size_t>(node->mark) : vacated.size();
  };
  effect.renames.reserve(vacated.size());
  // A rename names its folders by their place in the list; a run renames within a few folders,
  // each spelt once.
  std::vector<std::pair<const Node*, uint32_t>> folder_places;
  auto folder_index = [&](const Node* folder) {
    for (const auto& [known, index] : folder_places) {
      if (known == folder) return index;
    }
    std::string spelt = folder->Path();
    if (spelt.back() != '\\') spelt += '\\';
    folder_places.emplace_back(folder, effect.renames.Folder(spelt));
    return folder_places.back().second;
  };
  std::vector<const Node*> needs_copy;
  ForEachNode(root_.get(), [&](const Node* node) {
    if (node->kind != EntryKind::kFile || node->origin == node) return;
    const size_t i = vacated_index(node->origin);
    if (i < vacated.size() && moved_to[i] == nullptr) {
      moved_to[i] = node;
      if (node->parent->parent == nullptr || node->origin->parent->parent == nullptr) {
        effect.renames.Add(path_of(node->origin), path_of(node));  // a file right in a root
      } else {
        const uint32_t from_folder = folder_index(node->origin->parent);
        effect.renames.Add(from_folder, node->origin->name, folder_index(node->parent), node->name);
      }
    } else {
      needs_copy.push_back(node);
    }
  });
  for (const Node* node : needs_copy) {
    const size_t i = vacated_index(node->origin);
    const Node* from = i < vacated.size() && moved_to[i] != nullptr ? moved_to[i] : node->origin;
    effect.copies.push_back({path_of(from), path_of(node)});
  }
  // The marks go, so that the net effect can be worked out again.
  for (const Node* node : vacated) node->mark = -1;
  for (size_t i = 0; i < vacated.size(); ++i) {
    if (moved_to[i] != nullptr) continue;
    if (vacated[i]->kind != EntryKind::kFile) {
      if (vacated[i]->parent->remove_ok) {
        effect.removed.push_back(vacated[i]->Path());
        continue;
      }
      return Refuse(ErrorKind::kInvalidInput, "delete the file", vacated[i]->Path(), "it would be lost");
    }
    effect.replaced.push_back(vacated[i]->Path());
  }
  std::sort(effect.replaced.begin(), effect.replaced.end());
  std::sort(effect.removed.begin(), effect.removed.end());
  return effect;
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
