// The current user's registry: where the shell records its folder and the installer records a
// course's module total. Keys are paths below HKEY_CURRENT_USER, such as
// "Software\Velquin\Velquin_Package"; key and value names match whatever their letter case.
#pragma once

#include <optional>
#include <string>

#include "platform/status.h"

namespace mi {

enum class ValueType { kString, kOther };

struct RegistryValue {
  ValueType type = ValueType::kString;
  std::string text;  // the string of a kString value, without its terminating null
};

class Registry {
 public:
  virtual ~Registry() = default;

  // The value `name` of `key`; nothing when the key or the value does not exist.
  virtual Result<std::optional<RegistryValue>> Read(const std::string& key, const std::string& name) = 0;

  // Creates the key where needed and sets `name` to the string `text`.
  virtual Status WriteString(const std::string& key, const std::string& name, const std::string& text) = 0;

  // A record, as text, of the value's present state: absent, or its exact type and data, and
  // whether its key exists. Restore puts that state back, removing a key that did not exist
  // when it holds nothing else.
  virtual Result<std::string> Capture(const std::string& key, const std::string& name) = 0;
  virtual Status Restore(const std::string& key, const std::string& name, const std::string& capture) = 0;
};

}  // namespace mi
