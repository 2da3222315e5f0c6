// The current user's registry on Windows, through its wide (W) functions: names and values are
// UTF-8 in the installer and UTF-16 in the registry.
#pragma once

#include "platform/registry.h"

namespace mi {

class WindowsRegistry : public Registry {
 public:
  Result<std::optional<RegistryValue>> Read(const std::string& key, const std::string& name) override;
  Status WriteString(const std::string& key, const std::string& name, const std::string& text) override;
  Result<std::string> Capture(const std::string& key, const std::string& name) override;
  Status Restore(const std::string& key, const std::string& name, const std::string& capture) override;
};

}  // namespace mi
