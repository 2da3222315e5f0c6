// The Windows file system and files that another program holds open: the system's refusal is a
// file in use (never another installation's lock), a hold for a moment is waited out, and
// Flush says what it could not make durable.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/in_use_retry.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/holders_windows.h"
#include "platform/windows/util_windows.h"

#undef DeleteFile
#undef CopyFile

namespace mi {
namespace {

class FilesInUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = Utf8(temp) + "mi-in-use-" + std::to_string(GetCurrentProcessId());
    std::filesystem::remove_all(std::filesystem::path(Wide(root_)));
    ASSERT_TRUE(CreateDirectoryW(Wide(root_).c_str(), nullptr));
    ASSERT_TRUE(fs_.WriteFile(Path("page.rtf"), "page").ok());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(Wide(root_)), ignored);
  }
  std::string Path(const std::string& name) const { return root_ + "\\" + name; }
  // The file opened as another program holding it does: sharing nothing.
  HANDLE Hold(const std::string& name) const {
    return CreateFileW(Wide(Path(name)).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  std::string root_;
  WindowsFileSystem fs_;
};

TEST_F(FilesInUseTest, EveryChangeToAHeldFileFailsAsAFileInUse) {
  ASSERT_TRUE(fs_.WriteFile(Path("source.rtf"), "new").ok());
  HANDLE held = Hold("page.rtf");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  struct Case {
    const char* what;
    Status status;
  };
  const Case cases[] = {
      {"rename", fs_.Rename(Path("page.rtf"), Path("moved.rtf"))},
      {"delete", fs_.DeleteFile(Path("page.rtf"))},
      {"read", fs_.ReadFile(Path("page.rtf")).status()},
      {"copy over", fs_.CopyOneFile(Path("source.rtf"), Path("page.rtf"))},
      {"copy from", fs_.CopyOneFile(Path("page.rtf"), Path("copy.rtf"))},
      {"append", fs_.AppendFile(Path("page.rtf"), "more")},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.status.ok()) << c.what;
    EXPECT_EQ(c.status.error().kind, ErrorKind::kInUse) << c.what << ": " << c.status.error().Message();
  }
  CloseHandle(held);
  EXPECT_TRUE(fs_.Rename(Path("page.rtf"), Path("moved.rtf")).ok());
}

TEST_F(FilesInUseTest, AHoldForAMomentIsWaitedOutAndOneForGoodNamedAsHeld) {
  InUseRetryingFileSystem retrying(fs_, ProgramsHolding);
  HANDLE held = Hold("page.rtf");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread release([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    CloseHandle(held);
  });
  Status moved = retrying.Rename(Path("page.rtf"), Path("moved.rtf"));
  release.join();
  EXPECT_TRUE(moved.ok()) << moved.error().Message();
  EXPECT_EQ(fs_.ReadFile(Path("moved.rtf")).value_or(""), "page");

  // Held for good: given up after the policy's time (a short one here).
  RetryPolicy quick;
  quick.give_up_after_ms = 100;
  InUseRetryingFileSystem impatient(fs_, ProgramsHolding, SystemRetryClock(), quick);
  HANDLE for_good = Hold("moved.rtf");
  ASSERT_NE(for_good, INVALID_HANDLE_VALUE);
  Status refused = impatient.Rename(Path("moved.rtf"), Path("again.rtf"));
  CloseHandle(for_good);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::kInUse);
  EXPECT_NE(refused.error().Message().find("moved.rtf\": another program has it open"), std::string::npos)
      << refused.error().Message();
}

TEST_F(FilesInUseTest, FlushMakesWhatWasWrittenDurableAndFailsWhereItCannot) {
  ASSERT_TRUE(fs_.CopyOneFile(Path("page.rtf"), Path("copy.rtf")).ok());
  ASSERT_TRUE(fs_.Rename(Path("copy.rtf"), Path("renamed.rtf")).ok());  // a copy renamed since
  EXPECT_TRUE(fs_.Flush(root_).ok());
  EXPECT_TRUE(fs_.Flush(Path("page.rtf")).ok());
  // A read-only file written by the run is flushed all the same, and stays read-only.
  ASSERT_TRUE(fs_.WriteFile(Path("kept.rtf"), "kept").ok());
  ASSERT_TRUE(SetFileAttributesW(Wide(Path("kept.rtf")).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(fs_.Flush(root_).ok());
  EXPECT_TRUE(GetFileAttributesW(Wide(Path("kept.rtf")).c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(Wide(Path("kept.rtf")).c_str(), FILE_ATTRIBUTE_NORMAL);
  // What is not there cannot be made durable: said, never passed over as done.
  Status missing = fs_.Flush(Path("no such folder"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound);
  EXPECT_NE(missing.error().Message().find("flush"), std::string::npos);
}

}  // namespace
}  // namespace mi
