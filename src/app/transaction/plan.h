// What a run will change, as worked out on the staged view of the courses before anything
// changes: the input of the transaction that carries it out.
#pragma once

#include <string>
#include <vector>

namespace mi {

struct FileTransfer {
  std::string from, to;  // paths on the real file system
};

// What the staged changes, taken together, do to the real file system.
struct NetEffect {
  std::vector<std::string> folders_to_create;  // parents first
  std::vector<FileTransfer> renames;          // each moves an existing file to a free name
  std::vector<FileTransfer> copies;           // after the renames; `from` is where the content is then
  std::vector<std::string> replaced;          // existing files that copies overwrite
  bool empty() const { return folders_to_create.empty() && renames.empty() && copies.empty(); }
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
