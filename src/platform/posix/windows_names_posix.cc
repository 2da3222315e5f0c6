#include "platform/posix/windows_names_posix.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "platform/names.h"
#include "platform/posix/native_path.h"

namespace mi {

bool TooLongToExist(const std::string& native) {
  if (native.size() >= PATH_MAX) return true;
  return NamePart(native).size() > NAME_MAX;
}

WindowsNames::Names& WindowsNames::NamesOf(const std::string& dir, const struct stat& st) {
  // A renumbering works in one folder thousands of times: the last one is kept at hand.
  if (last_names_ == nullptr || last_dir_ != dir) {
    last_names_ = &names_[dir];
    last_dir_ = dir;
  }
  Names& names = *last_names_;
  if (names.ours) {
    // The folder's time changed through our own last change in it.
    names.mtime = st.st_mtim;
    names.ours = false;
  }
  if (names.inode != st.st_ino || names.mtime.tv_sec != st.st_mtim.tv_sec ||
      names.mtime.tv_nsec != st.st_mtim.tv_nsec) {
    names = Names();
    names.mtime = st.st_mtim;
    names.inode = st.st_ino;
    DirHandle handle(::opendir(dir.c_str()));
    while (handle) {
      const dirent* entry = ::readdir(handle.get());
      if (entry == nullptr) break;
      const std::string_view real = entry->d_name;
      if (names.spelled.Insert(real)) continue;
      names.case_twins = true;
      std::string* kept = names.spelled.Find(real);
      if (ListsBefore(real, *kept)) kept->assign(real);
    }
  }
  return names;
}

std::string WindowsNames::FindNoCase(const std::string& folder, const std::string& name, const struct stat& st) {
  Names& names = NamesOf(folder.empty() ? "." : folder, st);
  const std::string* found = names.spelled.Find(name);
  if (found == nullptr) return "";
  // Where names differ only in letter case (which Windows never holds: another user's twin of a
  // course, made beside it), the names keep one spelling of them; a name spelt exactly as on
  // disk is that entry itself, as on every path without twins, never its twin.
  if (names.case_twins && *found != name) {
    struct stat exact;
    const std::string path = (folder.empty() ? std::string() : folder.back() == '/' ? folder : folder + "/") + name;
    if (::lstat(path.c_str(), &exact) == 0) return name;
  }
  return *found;
}

WindowsNames::Names* WindowsNames::KeptNamesOf(std::string_view dir) {
  if (last_names_ != nullptr && last_dir_ == dir) return last_names_;
  auto it = names_.find(std::string(dir));
  return it == names_.end() ? nullptr : &it->second;
}

void WindowsNames::Noted(const std::string& native, bool added) {
  const std::string_view dir = FolderPart(native);
  Names* names = KeptNamesOf(dir);
  if (names == nullptr) return;
  const std::string_view name = NamePart(native);
  if (added) {
    // A name added beside one that differs only in letter case makes the folder one of twins.
    if (!names->spelled.Insert(name) && *names->spelled.Find(name) != name) names->case_twins = true;
  } else if (names->case_twins) {
    const std::string forget(dir);
    last_names_ = nullptr;
    names_.erase(forget);  // another spelling may stand behind it: read the folder again
    return;
  } else {
    names->spelled.Erase(name);
  }
  names->ours = true;
}

void WindowsNames::NotedRename(const std::string& source, const std::string& target) {
  // Within one folder, the kept name takes its new spelling in place.
  const std::string_view dir = FolderPart(source);
  Names* names = dir == FolderPart(target) ? KeptNamesOf(dir) : nullptr;
  if (names == nullptr || names->case_twins) {
    Noted(source, false);
    Noted(target, true);
    return;
  }
  names->ours = true;
  names->spelled.Rename(NamePart(source), NamePart(target), false);
}

WindowsNames::Names* WindowsNames::AtHand(std::string_view dir) {
  return last_names_ != nullptr && !last_names_->case_twins && last_dir_ == dir ? last_names_ : nullptr;
}

bool WindowsNames::KnownSpelling(std::string* native, bool* free, uint32_t* hash) {
  // A renumbering renames thousands of files in one folder, one after the other: the names kept
  // for the folder at hand, in step with those renames, say whether the new name is taken in
  // another letter case, without asking the system each time.
  const std::string_view dir = FolderPart(*native);
  if (last_names_ == nullptr || last_dir_ != dir || last_names_->case_twins) {
    *native = Resolve(*native);  // twins: the exact spelling first, as Resolve has it
    return false;
  }
  const std::string_view leaf = NamePart(*native);
  *hash = NameSet::HashOf(leaf);
  const std::string* found = last_names_->spelled.Find(leaf, *hash);
  *free = found == nullptr;
  if (found != nullptr && *found != leaf) native->replace(native->size() - leaf.size(), leaf.size(), *found);
  return true;
}

std::string WindowsNames::Resolve(const std::string& path, bool* exists) {
  std::string native = ToSlashes(path);
  bool found = false;
  std::string out = ResolveNative(native, &found);
  if (exists != nullptr) *exists = found;
  return out;
}

// Looks the last component up in its folder's names (kept per folder), so that neither a name
// in another letter case nor a name that does not exist costs a search of the folder on disk.
std::string WindowsNames::ResolveNative(std::string native, bool* exists) {
  *exists = false;
  const bool trailing = native.size() > 1 && native.back() == '/';
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  const size_t cut = native.find_last_of('/');
  std::string parent = cut == std::string::npos ? "" : (cut == 0 ? "/" : native.substr(0, cut));
  const std::string leaf = cut == std::string::npos ? native : native.substr(cut + 1);
  struct stat st;
  if (leaf.empty() || leaf == "." || leaf == "..") {
    *exists = ::stat(native.c_str(), &st) == 0;
    return native;
  }
  if (::stat(parent.empty() ? "." : parent.c_str(), &st) != 0) {
    if (errno != ENOENT || parent.empty() || parent == "/") return native;
    bool parent_exists = false;
    parent = ResolveNative(parent, &parent_exists);
    if (!parent_exists || ::stat(parent.c_str(), &st) != 0) return parent + "/" + leaf;
  }
  std::string out = parent.empty() ? "" : (parent.back() == '/' ? parent : parent + "/");
  if (!S_ISDIR(st.st_mode)) return out + leaf;
  const std::string real = FindNoCase(parent, leaf, st);
  *exists = !real.empty();
  out += real.empty() ? leaf : real;
  return trailing ? out + "/" : out;
}

void WindowsNames::Forget(const std::string& native) {
  last_names_ = nullptr;
  names_.erase(native);
}

void WindowsNames::ForgetAll() {
  last_names_ = nullptr;
  names_.clear();
}

}  // namespace mi
