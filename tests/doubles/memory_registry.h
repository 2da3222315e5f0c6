// A registry held in memory as the text of an export file, for tests.
#pragma once

#include <string>

#include "platform/reg_file.h"
#include "platform/registry.h"

namespace mi {

// Parses text_ afresh on each read, write, capture or restore, and a successful write stores the
// edited file's text back, so nothing parsed outlives a call. A test seeds the registry with
// set_text, runs code against it and inspects text(). set_fail_writes makes the write paths report
// access denied and leave the text alone.
class MemoryRegistry : public Registry {
 public:
  Result<std::optional<RegistryValue>> Read(const std::string& key, const std::string& name) override {
    return RegFile::Parse(text_).Get(key, name);
  }
  Status WriteString(const std::string& key, const std::string& name, const std::string& value) override {
    // Refused before the value is looked at, so even writing the value already held fails here,
    // unlike in Restore.
    if (fail_writes_) return MakeError(ErrorKind::kAccessDenied, "write to the registry key", key, "access is denied");
    RegFile file = RegFile::Parse(text_);
    file.SetString(key, name, value);
    text_ = file.Text();
    return Status::Ok();
  }

  Result<std::string> Capture(const std::string& key, const std::string& name) override {
    return RegFile::Parse(text_).Capture(key, name);
  }
  Status Restore(const std::string& key, const std::string& name, const std::string& capture) override {
    RegFile file = RegFile::Parse(text_);
    file.Restore(key, name, capture);
    // Compared before the failure switch, so a restore that changes nothing succeeds even while
    // writes are set to fail.
    if (file.Text() == text_) return Status::Ok();
    if (fail_writes_) return MakeError(ErrorKind::kAccessDenied, "write to the registry key", key, "access is denied");
    text_ = file.Text();
    return Status::Ok();
  }

  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  void set_fail_writes(bool fail) { fail_writes_ = fail; }

 private:
  std::string text_;
  bool fail_writes_ = false;
};

}  // namespace mi
