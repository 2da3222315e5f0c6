// The POSIX file system confined below the folder of the courses: no change below it goes
// through a link, whichever folder on the way is one, and a folder swapped for a link after it
// was first used is not followed either.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "doubles/temp_folder_posix.h"
#include "platform/posix/file_system_posix.h"

namespace mi {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class ConfinedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    fs::create_directories(temp_.At("shell/Algebra/Content"));
    fs::create_directories(temp_.At("outside/Content"));
    Write("outside/Content/00010001.rtf", "outside");
    Write("shell/Algebra/Content/00010001.rtf", "course");
    Write("package.rtf", "package");
  }
  void Write(const std::string& relative, const std::string& data) {
    std::ofstream(temp_.At(relative), std::ios::binary) << data;
  }
  // Everything below the outside folder, with its content.
  std::map<std::string, std::string> Outside() {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(temp_.At("outside"))) {
      found[entry.path().string()] = entry.is_regular_file() ? temp_.Read(fs::relative(entry.path(), temp_.path())) : "";
    }
    return found;
  }
  // The changes a run makes, each on a path below `course` (in the program's own form).
  std::vector<std::pair<std::string, std::function<Status(PosixFileSystem&, const std::string&)>>> Changes() {
    const std::string package = temp_.At("package.rtf");
    return {
        {"write", [](PosixFileSystem& fs, const std::string& c) { return fs.WriteFile(c + "\\Content\\new.txt", "x"); }},
        {"copy", [package](PosixFileSystem& fs, const std::string& c) { return fs.CopyOneFile(package, c + "\\Content\\00020001.rtf"); }},
        {"copy from", [package](PosixFileSystem& fs, const std::string& c) { return fs.CopyOneFile(c + "\\Content\\00010001.rtf", package + ".kept"); }},
        {"rename", [](PosixFileSystem& fs, const std::string& c) { return fs.Rename(c + "\\Content\\00010001.rtf", c + "\\Content\\00050001.rtf"); }},
        {"delete", [](PosixFileSystem& fs, const std::string& c) { return fs.DeleteFile(c + "\\Content\\new.txt"); }},
        {"create a folder", [](PosixFileSystem& fs, const std::string& c) { return fs.CreateFolder(c + "\\Content\\Images"); }},
        {"remove a folder", [](PosixFileSystem& fs, const std::string& c) { return fs.DeleteFolder(c + "\\Content"); }},
    };
  }

  TempFolder temp_{"mi-confined"};
};

TEST_F(ConfinedTest, NoChangeGoesThroughALinkOnItsWay) {
  // The course's Content is a link to a folder outside the shell's folder.
  fs::remove_all(temp_.At("shell/Algebra/Content"));
  fs::create_directory_symlink(temp_.At("outside/Content"), temp_.At("shell/Algebra/Content"));
  const auto before = Outside();
  for (const auto& [name, change] : Changes()) {
    PosixFileSystem fs;
    fs.ConfineBelow(temp_.At("shell"));
    const Status status = change(fs, temp_.At("shell") + "\\Algebra");
    ASSERT_FALSE(status.ok()) << name;
    // Said as a link on the way, or (where the link is the very folder removed) as no folder.
    const std::string message = status.error().Message();
    EXPECT_TRUE(message.find("link") != std::string::npos || message.find("it is not a folder") != std::string::npos)
        << name << ": " << message;
    EXPECT_EQ(Outside(), before) << name;
  }
  // Not confined, the same changes go where the link leads: what the confinement is for.
  PosixFileSystem loose;
  ASSERT_TRUE(loose.WriteFile(temp_.At("shell") + "\\Algebra\\Content\\new.txt", "x").ok());
  EXPECT_EQ(temp_.Read("outside/Content/new.txt"), "x");
}

TEST_F(ConfinedTest, AFolderSwappedForALinkAfterItWasUsedIsNotFollowed) {
  for (const auto& [name, change] : Changes()) {
    fs::remove_all(temp_.At("shell/Algebra"));
    fs::create_directories(temp_.At("shell/Algebra/Content"));
    Write("shell/Algebra/Content/00010001.rtf", "course");
    PosixFileSystem fs;
    fs.ConfineBelow(temp_.At("shell"));
    const std::string course = temp_.At("shell") + "\\Algebra";
    // Used once, as a run does when it looks a course over.
    ASSERT_TRUE(fs.WriteFile(course + "\\Content\\first.txt", "first").ok()) << name;
    const auto before = Outside();
    fs::rename(temp_.At("shell/Algebra/Content"), temp_.At("moved"));
    fs::create_directory_symlink(temp_.At("outside/Content"), temp_.At("shell/Algebra/Content"));
    const Status status = change(fs, course);
    EXPECT_FALSE(status.ok()) << name;
    EXPECT_EQ(Outside(), before) << name;
    fs::remove(temp_.At("shell/Algebra/Content"));
    fs::remove_all(temp_.At("moved"));
  }
}

TEST_F(ConfinedTest, ChangesBelowTheFolderWork) {
  PosixFileSystem fs;
  fs.ConfineBelow(temp_.At("shell"));
  const std::string course = temp_.At("shell") + "\\Algebra";
  for (const auto& [name, change] : Changes()) {
    const Status status = change(fs, course);
    EXPECT_TRUE(status.ok()) << name << ": " << status.error().Message();
    if (name == "remove a folder") break;
  }
  EXPECT_FALSE(fs::exists(temp_.At("shell/Algebra/Content")));
  // A path that steps out with ".." is refused.
  const Status out = fs.WriteFile(temp_.At("shell") + "\\Algebra\\..\\..\\outside\\x.txt", "x");
  EXPECT_FALSE(out.ok());
  EXPECT_FALSE(fs::exists(temp_.At("outside/x.txt")));
}

}  // namespace
}  // namespace mi
