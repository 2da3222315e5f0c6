#include <gtest/gtest.h>

#include <filesystem>

#include "doubles/native_fixture.h"
#include "platform/windows/file_system_windows.h"
// After the file system's header: <windows.h> defines DeleteFile and CopyFile as macros.
#include "platform/windows/util_windows.h"

namespace mi::testing {
namespace {

class WindowsFixture : public Fixture {
 public:
  WindowsFixture() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    root_ = std::string(temp) + "mi-contract-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    CreateDirectoryA(root_.c_str(), nullptr);
  }
  ~WindowsFixture() override {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(root_);
  }
  FileSystem& fs() override { return fs_; }
  std::string root() override { return root_; }
  void MakeHidden(const std::string& folder, const std::string& stem, std::string* name) override {
    *name = stem;
    ASSERT_TRUE(fs_.WriteFile(folder + "\\" + stem, "hidden").ok());
    ASSERT_TRUE(SetFileAttributesA((folder + "\\" + stem).c_str(), FILE_ATTRIBUTE_HIDDEN));
  }
  void MakeReadOnly(const std::string& path) override {
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  }

 private:
  WindowsFileSystem fs_;
  std::string root_;
};

}  // namespace

std::unique_ptr<Fixture> MakeNativeFixture() { return std::make_unique<WindowsFixture>(); }
const char* NativeFixtureName() { return "Windows"; }

}  // namespace mi::testing
