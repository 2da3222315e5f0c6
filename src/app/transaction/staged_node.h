// The staged view's tree: a node for each name it has looked up or staged, files and folders,
// in listing order within each folder; and the searches among a folder's children that its
// look-ups and its batches share. For the staged view's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/transaction/staged_file_system.h"
#include "platform/names.h"

namespace mi {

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

}  // namespace mi
