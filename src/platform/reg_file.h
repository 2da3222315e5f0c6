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

  // See Registry::Capture and Registry::Restore. A key that SetString added and Restore
  // removes again leaves the text exactly as it was.
  std::string Capture(const std::string& key, const std::string& name) const;
  void Restore(const std::string& key, const std::string& name, const std::string& capture);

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
  // The index of the last header line of `key`, or lines_.size().
  size_t FindSection(const std::string& key) const;
  // The index of the value line `name` in the section starting at `section`, or lines_.size().
  size_t FindValue(size_t section, const std::string& name) const;

  std::vector<Line> lines_;
  std::string eol_ = "\n";
  bool final_eol_ = true;  // whether the text ends with a line break
};

}  // namespace mi
