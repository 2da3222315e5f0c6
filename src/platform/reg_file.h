// The text of a registry export file ("Windows Registry Editor Version 5.00"), read and changed
// in place: a change rewrites only the line of its value and keeps every other key, value and
// comment as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace mi {

class RegFile {
 public:
  static RegFile Parse(const std::string& text);

  // `key` is a path below HKEY_CURRENT_USER.
  std::optional<RegistryValue> Get(const std::string& key, const std::string& name) const;
  void SetString(const std::string& key, const std::string& name, const std::string& text);

  std::string Text() const;

 private:
  enum class LineKind { kOther, kKey, kValue };
  struct Line {
    std::string raw;    // as in the file, continuation lines joined with the line break
    LineKind kind = LineKind::kOther;
    std::string key;    // kKey: the key's path below HKEY_CURRENT_USER; empty for other roots
    std::string name;   // kValue: the value's name, "" for the default value
  };

  static Line Classify(std::string raw);

  std::vector<Line> lines_;
  std::string eol_ = "\n";
};

}  // namespace mi
