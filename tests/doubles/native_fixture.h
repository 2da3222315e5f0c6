// What a contract case runs on: a file system, what its contract has it refuse, and the set-up
// a case starts from; and the real file system of this platform, in a fresh temporary folder,
// for the contract cases that every file system passes.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/batch_file_system.h"
#include "platform/copy_ahead.h"
#include "platform/file_system.h"

namespace mi::testing {

// What a file system refuses by its own contract, or leaves to the disk beneath it: a case that
// comes to such a thing checks that the file system does as its contract says instead. A file
// system that does everything refuses nothing.
struct Refusals {
  bool writes = false;                   // WriteFile and AppendFile: kInvalidInput
  bool renames = false;                  // Rename: kInvalidInput
  bool removing_empty_folders = false;   // RemoveEmptyFolder: kInvalidInput
  bool file_ids = false;                 // FileId: kInvalidInput
  bool read_only_of_its_copies = false;  // IsReadOnly of a file it put in place: kInvalidInput
  bool folders_it_did_not_make = false;  // DeleteFolder of a folder there before it: kAccessDenied
  // A read-only file's deletion or a copy over it is done as any other, and refused only when
  // the disk beneath is changed.
  bool read_only_left_to_disk = false;
  // A folder it has listed stays as listed: a file another program adds to it is not seen.
  bool keeps_listings = false;
};

class Fixture {
 public:
  virtual ~Fixture() = default;
  virtual FileSystem& fs() = 0;
  // The batches of the file system itself, where it has its own; null: one file at a time on
  // its primitives.
  virtual BatchFileSystem* batches() { return nullptr; }
  // Where the file system writes copies ahead; null where it cannot.
  virtual CopyAhead* copy_ahead() { return nullptr; }
  virtual std::string root() = 0;  // an existing, empty folder
  virtual Refusals refusals() const { return {}; }

  // The folders and files a case starts from, laid out before the file system looks at them:
  // made through fs(), or on the disk beneath a file system that makes nothing there itself.
  virtual void LayFolder(const std::string& path) { ASSERT_TRUE(fs().CreateFolder(path).ok()) << path; }
  virtual void LayFile(const std::string& path, const std::string& data) {
    ASSERT_TRUE(fs().WriteFile(path, data).ok()) << path;
  }
  // A file with `data` at `path`, for a case about something else: written through fs(), or,
  // where fs() writes no file, put there as that file system takes files in.
  virtual void Put(const std::string& path, const std::string& data) {
    ASSERT_TRUE(fs().WriteFile(path, data).ok()) << path;
  }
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
