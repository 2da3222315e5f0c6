/*
 * Builds fixtures over the real POSIX file system, one for each way of writing new files. Each
 * fixture owns a temporary folder and a file system object, and its helpers prepare files there
 * for a contract case. Callers may join paths with backslashes, so each helper has to turn them
 * into native paths before a system call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "doubles/native_fixture.h"
#include "doubles/temp_folder_posix.h"
#include "platform/posix/file_system_posix.h"

namespace mi::testing {
namespace {

class PosixFixture : public Fixture {
 public:
  explicit PosixFixture(bool unnamed_files) { fs_.WriteNewFilesUnnamed(unnamed_files); }
  FileSystem& fs() override { return fs_; }
  CopyAhead* copy_ahead() override { return &fs_; }
  std::string root() override { return temp_.path(); }
  void MakeHidden(const std::string& folder, const std::string& stem, std::string* name) override {
    *name = "." + stem;
    // ASSERT macros work only in functions returning void, so the name goes out through the
    // pointer.
    ASSERT_TRUE(fs_.WriteFile(folder + "\\" + *name, "hidden").ok());
  }
  void MakeReadOnly(const std::string& path) override {
    ASSERT_EQ(::chmod(fs_.Resolve(path).c_str(), 0444), 0);
  }
  void WriteFromOutside(const std::string& path, const std::string& data) override {
    // Translated here without fs_: "/tmp/x\a.txt" becomes "/tmp/x/a.txt".
    std::string native = path;
    for (char& c : native) c = c == '\\' ? '/' : c;
    std::ofstream(native, std::ios::binary) << data;
  }

 private:
  // Declared before fs_, so the folder is removed only after fs_ is destroyed.
  TempFolder temp_{"mi-contract"};
  PosixFileSystem fs_;
};

}  // namespace

// New files are written unnamed first where the system can; the named way is what the others
// (older kernels, file systems from elsewhere) get.
std::vector<FixtureSetup> NativeFixtures() {
  return {{"Posix", [] { return std::unique_ptr<Fixture>(std::make_unique<PosixFixture>(true)); }},
          {"PosixNamedNewFiles", [] { return std::unique_ptr<Fixture>(std::make_unique<PosixFixture>(false)); }}};
}

}  // namespace mi::testing
