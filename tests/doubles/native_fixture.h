// The real file system of this platform, in a fresh temporary folder, for the contract cases
// that every file system passes.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace mi::testing {

class Fixture {
 public:
  virtual ~Fixture() = default;
  virtual FileSystem& fs() = 0;
  virtual std::string root() = 0;  // an existing, empty folder
  // Makes a hidden file in `folder` as this platform hides files; `name` is what it is called.
  virtual void MakeHidden(const std::string& folder, const std::string& stem, std::string* name) = 0;
  virtual void MakeReadOnly(const std::string& path) = 0;
};

std::unique_ptr<Fixture> MakeNativeFixture();
const char* NativeFixtureName();

}  // namespace mi::testing
