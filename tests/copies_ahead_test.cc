// The POSIX file system writes announced copies ahead, on a thread, and puts them in place when
// they are asked for: these cases show when it does and when a copy is made anew instead.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "doubles/temp_folder_posix.h"
#include "platform/posix/file_system_posix.h"

namespace mi {
namespace {

namespace fs = std::filesystem;

class CopiesAheadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  std::string At(const std::string& relative) const { return temp_.At(relative); }
  void Write(const std::string& relative, const std::string& data) const {
    std::ofstream(At(relative), std::ios::binary) << data;
  }
  std::string Read(const std::string& relative) const { return temp_.Read(relative); }

  testing::TempFolder temp_{"mi-ahead"};
};

TEST_F(CopiesAheadTest, TakenOnlyWhereNothingChangedMeanwhile) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    size_t expected_taken;  // of the two copies (the first is always taken)
  };
  const Case cases[] = {
      {"nothing changes", [] {}, 2},
      {"a source is written again", [&] { Write("From/b.rtf", "B, again"); }, 1},
      {"a destination is taken", [&] { Write("To/b.rtf", "in the way"); }, 1},
      {"a source is renamed away", [&] { fs::rename(At("From/b.rtf"), At("From/elsewhere.rtf")); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(At("From"));
    fs::remove_all(At("To"));
    fs::create_directory(At("From"));
    fs::create_directory(At("To"));
    Write("From/a.rtf", "A");
    Write("From/b.rtf", "B");
    ASSERT_EQ(::chmod(At("From/a.rtf").c_str(), 0444), 0);  // from a CD, say
    PosixFileSystem files;
    files.WriteAhead({{At("From/a.rtf"), At("To/a.rtf")}, {At("From/b.rtf"), At("To/b.rtf")}});
    // The first copy waits for the thread to have written both: the change comes after.
    ASSERT_TRUE(files.CopyOneFile(At("From/a.rtf"), At("To/a.rtf")).ok());
    c.meanwhile();
    const bool b_there = fs::exists(At("From/b.rtf"));
    if (b_there) {
      ASSERT_TRUE(files.CopyOneFile(At("From/b.rtf"), At("To/b.rtf")).ok());
    }
    EXPECT_EQ(files.copies_taken_ahead(), c.expected_taken);
    EXPECT_EQ(Read("To/a.rtf"), "A");
    if (b_there) {
      EXPECT_EQ(Read("To/b.rtf"), Read("From/b.rtf"));
    }
    // A copy written ahead is a copy as any other: writable by its owner, with its source's time.
    struct stat source, copy;
    ASSERT_EQ(::stat(At("From/a.rtf").c_str(), &source), 0);
    ASSERT_EQ(::stat(At("To/a.rtf").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_mode & 07777, 0644u);
    EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
    EXPECT_EQ(copy.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
  }
}

// A pipe named like a package's file neither hangs the thread nor is taken for a copy.
TEST_F(CopiesAheadTest, APipeIsNotWrittenAhead) {
  fs::create_directory(At("From"));
  fs::create_directory(At("To"));
  ASSERT_EQ(::mkfifo(At("From/a.rtf").c_str(), 0644), 0);
  Write("From/b.rtf", "B");
  PosixFileSystem files;
  files.WriteAhead({{At("From/a.rtf"), At("To/a.rtf")}, {At("From/b.rtf"), At("To/b.rtf")}});
  ASSERT_TRUE(files.CopyOneFile(At("From/b.rtf"), At("To/b.rtf")).ok());
  files.DropWrittenAhead();
  EXPECT_EQ(files.copies_taken_ahead(), 1u);
  EXPECT_EQ(Read("To/b.rtf"), "B");
  EXPECT_FALSE(fs::exists(At("To/a.rtf")));
}

}  // namespace
}  // namespace mi
