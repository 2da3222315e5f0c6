#include "platform/posix/io_posix.h"

#include "doubles/temp_folder_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mi {
namespace {

namespace fs = std::filesystem;

class WriteThenLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    folder_ = temp_.path();
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& name) const { return temp_.Read(name); }

  testing::TempFolder temp_{"mi-link"};
  std::string folder_;
};

// Each case: what stands at the name first, what writing the content does, and what the
// folder holds afterwards.
TEST_F(WriteThenLinkTest, TheNameShowsOnlyAWholeFile) {
  struct Case {
    const char* what;
    bool taken;       // a file stands at the name already
    int fill_error;   // what writing the content fails with (0: nothing)
    int expected_error;
    Fallback expected_fallback;
    std::string expected_content;  // of the name, afterwards ("" for none)
  };
  const Case cases[] = {
      {"a free name", false, 0, 0, Fallback::kNone, "new content"},
      {"a disk that fills up while writing", false, ENOSPC, ENOSPC, Fallback::kNone, ""},
      {"a name taken after all", true, 0, 0, Fallback::kNameTaken, "old content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    const std::string target = folder_ + "/00010002.rtf";
    if (c.taken) std::ofstream(target) << "old content";
    Fallback fallback = Fallback::kCannotLink;
    const int err = WriteThenLink(target, 0640, [&](int fd) {
      const std::string data = "new content";
      if (::write(fd, data.data(), c.fill_error ? 4 : data.size()) < 0) return errno;
      return c.fill_error;
    }, &fallback);
    if (fallback == Fallback::kNoUnnamedFiles) GTEST_SKIP() << "this file system has no unnamed files";
    EXPECT_EQ(err, c.expected_error);
    EXPECT_EQ(fallback, c.expected_fallback);
    if (c.expected_content.empty()) {
      EXPECT_TRUE(Names().empty()) << Names().front();  // not even a temporary name
    } else {
      EXPECT_EQ(Names(), std::vector<std::string>{"00010002.rtf"});
      EXPECT_EQ(Read("00010002.rtf"), c.expected_content);
    }
    struct stat st;
    if (!c.taken && err == 0) {
      ASSERT_EQ(::stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
  }
}

// A temporary name that someone has put a link at (to a file of the person who runs the
// installer) is never written through: the linked file keeps its content and mode.
TEST_F(WriteThenLinkTest, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
  testing::TempFolder outside{"mi-outside"};
  const std::string secret = outside.path() + "/secret.txt";
  std::ofstream(secret) << "private";
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string temp = folder_ + "/.page.rtf.mi-partial", target = folder_ + "/page.rtf";
  ASSERT_EQ(::symlink(secret.c_str(), temp.c_str()), 0);
  const int err = WriteThenRename(temp, target, 0644, false, [](int fd) {
    return WriteAll(fd, "package text", 12) ? 0 : errno;
  });
  ASSERT_EQ(err, 0) << std::strerror(err);
  EXPECT_EQ(outside.Read("secret.txt"), "private");
  struct stat st;
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(Read("page.rtf"), "package text");
  ASSERT_EQ(::lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Names(), std::vector<std::string>{"page.rtf"});
}

// A folder at the temporary name, holding links out and files of its own: it goes, with what
// it holds, and nothing it links to is touched; the file is then written as ever.
TEST_F(WriteThenLinkTest, AFolderAtTheTemporaryNameGoesWithoutFollowingItsLinks) {
  testing::TempFolder outside{"mi-outside"};
  std::ofstream(outside.path() + "/secret.txt") << "private";
  const std::string temp = folder_ + "/.page.rtf.mi-partial", target = folder_ + "/page.rtf";
  ASSERT_EQ(::mkdir(temp.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((temp + "/inner").c_str(), 0755), 0);
  std::ofstream(temp + "/inner/left.txt") << "left";
  ASSERT_EQ(::symlink(outside.path().c_str(), (temp + "/inner/out").c_str()), 0);
  ASSERT_EQ(::symlink((outside.path() + "/secret.txt").c_str(), (temp + "/secret").c_str()), 0);
  const int err = WriteThenRename(temp, target, 0644, false, [](int fd) {
    return WriteAll(fd, "package text", 12) ? 0 : errno;
  });
  ASSERT_EQ(err, 0) << std::strerror(err);
  EXPECT_EQ(outside.Read("secret.txt"), "private");
  EXPECT_EQ(Read("page.rtf"), "package text");
  EXPECT_EQ(Names(), std::vector<std::string>{"page.rtf"});
}

TEST(ModeOfCopy, NeverSetuidSetgidStickyOrWritableByEveryone) {
  struct Case {
    mode_t source, copy;
  } const cases[] = {
      {0644, 0644}, {0444, 0644}, {0755, 0755}, {04755, 0755}, {02755, 0755},
      {01777, 0775}, {0666, 0664}, {0600, 0600}, {06777, 0775},
  };
  for (const Case& c : cases) EXPECT_EQ(ModeOfCopy(c.source), c.copy) << std::oct << c.source;
}

// The installer's own files (its history, the registry's lock) open only as ordinary files
// made by it or there before: never through a link, never waiting on a pipe.
TEST_F(WriteThenLinkTest, OpenOrdinaryFileOpensOrMakesOnlyAnOrdinaryFile) {
  testing::TempFolder outside{"mi-outside"};
  std::ofstream(outside.path() + "/theirs.txt") << "theirs";
  std::ofstream(folder_ + "/there.log") << "old\n";
  ASSERT_EQ(::symlink((outside.path() + "/theirs.txt").c_str(), (folder_ + "/to-file.log").c_str()), 0);
  ASSERT_EQ(::symlink((outside.path() + "/made.txt").c_str(), (folder_ + "/to-nothing.log").c_str()), 0);
  ASSERT_EQ(::mkfifo((folder_ + "/pipe.log").c_str(), 0600), 0);
  fs::create_directory(folder_ + "/folder.log");
  struct Case {
    const char* name;
    int err;  // 0: opened
    bool created;
  } const cases[] = {
      {"new.log", 0, true},        {"there.log", 0, false},       {"to-file.log", ELOOP, false},
      {"to-nothing.log", ELOOP, false}, {"pipe.log", EINVAL, false}, {"folder.log", EISDIR, false},
  };
  for (const Case& c : cases) {
    bool created = true;
    const int fd = OpenOrdinaryFile(folder_ + "/" + c.name, O_WRONLY | O_APPEND, 0644, &created);
    const int err = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(err, c.err) << c.name << ": " << std::strerror(err);
    EXPECT_EQ(created, c.created) << c.name;
  }
  EXPECT_EQ(outside.Read("theirs.txt"), "theirs");
  EXPECT_FALSE(fs::exists(outside.path() + "/made.txt"));
}

}  // namespace
}  // namespace mi
