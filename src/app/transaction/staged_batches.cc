// The staged view's batches: files copied, moved and renamed a folder at a time, in one pass
// over the folders' children where that comes to the same as one file after the other.
#include <string>
#include <utility>
#include <vector>

#include "app/transaction/staged_file_system.h"
#include "app/transaction/staged_node.h"
#include "platform/names.h"

namespace mi {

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

}  // namespace mi
