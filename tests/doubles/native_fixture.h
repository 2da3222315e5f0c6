// The real file system of this platform, in a fresh temporary folder, for the contract cases
// that every file system passes.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/copy_ahead.h"
#include "platform/file_system.h"

namespace mi::testing {

class Fixture {
 public:
  virtual ~Fixture() = default;
  virtual FileSystem& fs() = 0;
  // Where the file system writes copies ahead; null where it cannot.
  virtual CopyAhead* copy_ahead() { return nullptr; }
  virtual std::string root() = 0;  // an existing, empty folder
  // Makes a hidden file in `folder` as this platform hides files; `name` is what it is called.
  virtual void MakeHidden(const std::string& folder, const std::string& stem, std::string* name) = 0;
  virtual void MakeReadOnly(const std::string& path) = 0;
  // Writes a file as another program would, not through fs().
  virtual void WriteFromOutside(const std::string& path, const std::string& data) = 0;
};

// Each way the real file system of this platform can be set up, with its name.
struct FixtureSetup {
  const char* name;
  std::function<std::unique_ptr<Fixture>()> make;
};
std::vector<FixtureSetup> NativeFixtures();
inline void PrintTo(const FixtureSetup& setup, std::ostream* out) { *out << setup.name; }

}  // namespace mi::testing
