// A registry that holds writes back: reads see them, the real registry does not, until the
// run's plan is carried out.
#pragma once

#include <string>
#include <vector>

#include "app/transaction/plan.h"
#include "platform/names.h"
#include "platform/registry.h"

namespace mi {

class StagedRegistry : public Registry {
 public:
  explicit StagedRegistry(Registry& base) : base_(base) {}

  Result<std::optional<RegistryValue>> Read(const std::string& key, const std::string& name) override {
    if (const RegistryWrite* write = Find(key, name)) return std::optional<RegistryValue>(RegistryValue{ValueType::kString, write->text});
    return base_.Read(key, name);
  }
  Status WriteString(const std::string& key, const std::string& name, const std::string& text) override {
    if (RegistryWrite* write = Find(key, name)) {
      write->text = text;
    } else {
      writes_.push_back({key, name, text});
    }
    return Status::Ok();
  }
  Result<std::string> Capture(const std::string& key, const std::string&) override { return Unsupported(key); }
  Status Restore(const std::string& key, const std::string&, const std::string&) override { return Unsupported(key); }

  // The last value written to each key and name, in the order of their first writes.
  const std::vector<RegistryWrite>& writes() const { return writes_; }

 private:
  RegistryWrite* Find(const std::string& key, const std::string& name) {
    for (auto& write : writes_) {
      if (EqualsNoCase(write.key, key) && EqualsNoCase(write.name, name)) return &write;
    }
    return nullptr;
  }
  static Error Unsupported(const std::string& key) {
    return MakeError(ErrorKind::kInvalidInput, "change the registry key", key, "not while an installation is worked out");
  }

  Registry& base_;
  std::vector<RegistryWrite> writes_;
};

}  // namespace mi
