// The registry kept in a per-user text file in the export format of the Windows registry
// editor, for machines without a registry of their own.
#pragma once

#include <string>

#include "platform/registry.h"

namespace mi {

class FileRegistry : public Registry {
 public:
  explicit FileRegistry(std::string path) : path_(std::move(path)) {}

  // $XDG_CONFIG_HOME/velquin/registry.reg, with $HOME/.config where XDG_CONFIG_HOME is unset
  // or empty.
  static std::string DefaultPath();

  Result<std::optional<RegistryValue>> Read(const std::string& key, const std::string& name) override;
  Status WriteString(const std::string& key, const std::string& name, const std::string& text) override;
  Result<std::string> Capture(const std::string& key, const std::string& name) override;
  Status Restore(const std::string& key, const std::string& name, const std::string& capture) override;

 private:
  // Reads, changes and replaces the file, under the lock.
  template <typename Change>
  Status Update(Change change);

  std::string path_;
};

}  // namespace mi
