/*
 * Builds the fixture over the real Windows file system. The constructor makes a folder, the
 * helpers set attributes or write files in it, and the destructor clears those attributes and
 * deletes the tree. Paths are held as UTF-8 and widened for each system call. copy_ahead is not
 * overridden, so it stays null here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "doubles/native_fixture.h"
#include "platform/windows/file_system_windows.h"
// After the file system's header: <windows.h> defines DeleteFile and CopyFile as macros.
#include "platform/windows/util_windows.h"

namespace mi::testing {
namespace {

class WindowsFixture : public Fixture {
 public:
  WindowsFixture() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int counter = 0;
    // GetTempPathW ends its path with a backslash, so none is added. Process id and counter keep
    // names apart: the second fixture in process 1234 gets "mi-contract-1234-2".
    root_ = Utf8(temp) + "mi-contract-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    CreateDirectoryW(Wide(root_).c_str(), nullptr);
  }
  ~WindowsFixture() override {
    const std::filesystem::path root(Wide(root_));
    // A file left read-only by MakeReadOnly can make deletion fail, so attributes are reset before
    // remove_all.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(root);
  }
  FileSystem& fs() override { return fs_; }
  std::string root() override { return root_; }
  void MakeHidden(const std::string& folder, const std::string& stem, std::string* name) override {
    *name = stem;
    ASSERT_TRUE(fs_.WriteFile(folder + "\\" + stem, "hidden").ok());
    ASSERT_TRUE(SetFileAttributesW(Wide(folder + "\\" + stem).c_str(), FILE_ATTRIBUTE_HIDDEN));
  }
  void MakeReadOnly(const std::string& path) override {
    ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  }
  void WriteFromOutside(const std::string& path, const std::string& data) override {
    // Opened through a wide path, since a narrow one would be read in the process's code page, not
    // as UTF-8.
    std::ofstream(std::filesystem::path(Wide(path)), std::ios::binary) << data;
  }

 private:
  WindowsFileSystem fs_;
  std::string root_;
};

}  // namespace

std::vector<FixtureSetup> NativeFixtures() {
  return {{"Windows", [] { return std::unique_ptr<Fixture>(std::make_unique<WindowsFixture>()); }}};
}

}  // namespace mi::testing
