#include "app/transaction/plan.h"

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/names.h"

namespace mi {
namespace {

// A file of a rename list by its folder and name, found without spelling its path.
struct FileKey {
  uint32_t folder;
  std::string_view name;
  bool operator==(const FileKey& other) const { return folder == other.folder && name == other.name; }
};
struct FileKeyHash {
  size_t operator()(const FileKey& key) const {
    return std::hash<std::string_view>()(key.name) ^ (size_t{key.folder} * 0x9E3779B97F4A7C15ull);
  }
};

}  // namespace
namespace {

// Where the name of `path` begins: after its last separator.
size_t NameStart(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

}  // namespace

RenameList::RenameList(std::initializer_list<FileTransfer> renames) {
  for (const auto& rename : renames) Add(rename.from, rename.to);
}

uint32_t RenameList::Folder(std::string_view folder) {
  // Renames come folder by folder: the last one is asked for again and again.
  for (size_t i = folders_.size(); i-- > 0;) {
    if (folders_[i] == folder) return static_cast<uint32_t>(i);
  }
  folders_.emplace_back(folder);
  return static_cast<uint32_t>(folders_.size() - 1);
}

void RenameList::Add(std::string_view from, std::string_view to) {
  const size_t from_cut = NameStart(from), to_cut = NameStart(to);
  const uint32_t from_folder = Folder(from.substr(0, from_cut));
  const uint32_t to_folder = Folder(to.substr(0, to_cut));
  Add(from_folder, std::string(from.substr(from_cut)), to_folder, std::string(to.substr(to_cut)));
}

void RenameList::Add(uint32_t from_folder, std::string from_name, uint32_t to_folder, std::string to_name) {
  entries_.push_back({from_folder, to_folder, std::move(from_name), std::move(to_name)});
}

std::string RenameList::FolderPath(uint32_t folder) const {
  // As the folder of a path in it is split off: its separator goes, but a root keeps its own.
  return SplitLast(folders_[folder]).folder;
}

std::vector<std::string> RenameList::FoldersUsed(bool into) const {
  std::vector<bool> used(folders_.size(), false);
  for (const Entry& entry : entries_) used[into ? entry.to_folder : entry.from_folder] = true;
  std::vector<std::string> paths;
  for (uint32_t k = 0; k < used.size(); ++k) {
    if (used[k]) paths.push_back(FolderPath(k));
  }
  return paths;
}

void RenameList::FromInto(size_t i, std::string* out) const {
  out->assign(folders_[entries_[i].from_folder]).append(entries_[i].from_name);
}

void RenameList::ToInto(size_t i, std::string* out) const {
  out->assign(folders_[entries_[i].to_folder]).append(entries_[i].to_name);
}

std::string RenameList::From(size_t i) const {
  std::string out;
  FromInto(i, &out);
  return out;
}

std::string RenameList::To(size_t i) const {
  std::string out;
  ToInto(i, &out);
  return out;
}

void RenameList::Reorder(const std::vector<size_t>& order) {
  std::vector<Entry> ordered;
  ordered.reserve(order.size());
  for (size_t i : order) ordered.push_back(std::move(entries_[i]));
  entries_ = std::move(ordered);
}

Result<RenameList> OrderRenames(RenameList renames) {
  std::unordered_map<FileKey, size_t, FileKeyHash> by_source;
  by_source.reserve(renames.size());
  for (size_t i = 0; i < renames.size(); ++i) by_source.emplace(FileKey{renames[i].from_folder, renames[i].from_name}, i);
  std::vector<int> state(renames.size(), 0);  // 0 waiting, 1 waiting for the one it follows, 2 placed
  std::vector<size_t> order;
  order.reserve(renames.size());
  std::vector<size_t> stack;
  // From the last to the first, as a gap is opened: each page then moves into a name that
  // is free already.
  for (size_t start = renames.size(); start-- > 0;) {
    stack.assign(1, start);
    while (!stack.empty()) {
      const size_t top = stack.back();
      if (state[top] == 2) {
        stack.pop_back();
        continue;
      }
      auto blocker = by_source.find(FileKey{renames[top].to_folder, renames[top].to_name});
      if (state[top] == 0) {
        state[top] = 1;
        if (blocker != by_source.end() && blocker->second != top) {
          if (state[blocker->second] == 1) {
            return MakeError(ErrorKind::kInvalidInput, "renumber the file", renames.From(top),
                             "its new name is taken by a file that has to move in turn");
          }
          if (state[blocker->second] == 0) {
            stack.push_back(blocker->second);
            continue;
          }
        }
      }
      state[top] = 2;
      order.push_back(top);
      stack.pop_back();
    }
  }
  by_source.clear();
  renames.Reorder(order);
  return renames;
}

}  // namespace mi
