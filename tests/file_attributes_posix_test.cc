// A file's mode and owner, as kept with a copy of it and given back to the file put in its place.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "doubles/temp_folder_posix.h"
#include "platform/posix/file_system_posix.h"

namespace mi {
namespace {

using testing::TempFolder;

// Checks that the mode and owner read from one file as text can be put on another, and that a link
// or malformed text is refused with the target's mode unchanged. Modes are read back through
// lstat, so a link would report itself, not its target.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(FileAttributesPosix, AFileMadeAnewTakesTheModeAndOwnerKept) {
  TempFolder temp("mi-attributes");
  ASSERT_FALSE(temp.path().empty());
  const std::string file = temp.At("q.xml");
  std::ofstream(file) << "old";
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // Only root can reliably give a file to another user, so foreign ids are tried only then.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 4401, 4402), 0);
  }
  PosixFileSystem fs;
  auto kept = fs.Attributes(file);
  ASSERT_TRUE(kept.ok());
  // The mode is in octal, then user and group in decimal: 0640 owned by 4401 and 4402 reads
  // "640:4401:4402".
  EXPECT_EQ(kept.value(), root ? "640:4401:4402" : "640:" + std::to_string(::geteuid()) + ":" + std::to_string(::getegid()));

  // The file replaced by one of this process's own, with another mode: given back.
  std::filesystem::remove(file);
  std::ofstream(file) << "put back";
  // Differs from 0640, so the later mode check cannot pass unless the restore changed it.
  ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
  ASSERT_TRUE(fs.RestoreAttributes(file, kept.value()).ok());
  const struct stat st = StatOf(file);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4401u);
    EXPECT_EQ(st.st_gid, 4402u);
  }
  EXPECT_EQ(fs.Attributes(temp.At("none")).value(), "");
}

TEST(FileAttributesPosix, NeitherALinkNorAnUnreadableTextIsFollowed) {
  TempFolder temp("mi-attributes");
  ASSERT_FALSE(temp.path().empty());
  const std::string target = temp.At("private.txt"), link = temp.At("q.xml");
  std::ofstream(target) << "private";
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  std::filesystem::create_symlink(target, link);
  PosixFileSystem fs;
  // The text is well formed, so the link itself must cause the refusal.
  EXPECT_FALSE(fs.RestoreAttributes(link, "666:0:0").ok());
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0600u);
  for (const char* bad : {"", "rw-r--r--", "640:1", "640:1:2x", "99999:1:2"}) {
    EXPECT_EQ(fs.RestoreAttributes(target, bad).error().kind, ErrorKind::kInvalidInput) << bad;
  }
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace mi
