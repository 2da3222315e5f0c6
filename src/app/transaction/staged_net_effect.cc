// What the staged changes, taken together, do on disk: the folders to create, the renames, the
// copies, and the files replaced or removed.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/transaction/staged_file_system.h"
#include "app/transaction/staged_node.h"

namespace mi {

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

}  // namespace mi
