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
    temp_.Write("outside/Content/00010001.rtf", "outside");
    temp_.Write("shell/Algebra/Content/00010001.rtf", "course");
    temp_.Write("package.rtf", "package");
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
    temp_.Write("shell/Algebra/Content/00010001.rtf", "course");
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

// A private folder is this user's alone, whatever its parent hands on, and is used only as the
// folder made: one moved away and replaced by another of the same name is written into no more.
TEST_F(ConfinedTest, APrivateFolderIsUsedOnlyAsTheFolderMade) {
  PosixFileSystem fs;
  fs.ConfineBelow(temp_.At("shell"));
  ::chmod(temp_.At("shell").c_str(), 02777);
  const mode_t umask_before = ::umask(0);
  const std::string journal = temp_.At("shell") + "\\.velquin-journal";
  const Status made = fs.CreatePrivateFolder(journal);
  ::umask(umask_before);
  ASSERT_TRUE(made.ok()) << made.error().Message();
  struct stat st;
  ASSERT_EQ(::stat(temp_.At("shell/.velquin-journal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << std::oct << (st.st_mode & 07777);
  EXPECT_EQ(fs.HoldFolder(journal).value().owner, fs.ActingAs());
  ASSERT_TRUE(fs.WriteFile(journal + "\\journal", "first").ok());
  EXPECT_EQ(temp_.Read("shell/.velquin-journal/journal"), "first");
  // Swapped for another folder of that name, as someone who may write the shell folder could.
  fs::rename(temp_.At("shell/.velquin-journal"), temp_.At("shell/.moved"));
  fs::create_directory(temp_.At("shell/.velquin-journal"));
  for (const auto& [name, change] : std::vector<std::pair<std::string, std::function<Status()>>>{
           {"write", [&] { return fs.WriteFile(journal + "\\journal", "second"); }},
           {"append", [&] { return fs.AppendFile(journal + "\\journal", "second"); }},
           {"copy into", [&] { return fs.CopyOneFile(temp_.At("package.rtf"), journal + "\\backup-0"); }},
           {"rename into", [&] { return fs.Rename(temp_.At("shell") + "\\Algebra\\Content\\00010001.rtf", journal + "\\removed-0"); }},
       }) {
    const Status status = change();
    EXPECT_FALSE(status.ok()) << name;
    if (!status.ok()) {
      EXPECT_NE(status.error().Message().find("another put in its place"), std::string::npos) << name;
    }
  }
  EXPECT_TRUE(fs::is_empty(temp_.At("shell/.velquin-journal")));
  EXPECT_EQ(temp_.Read("shell/.moved/journal"), "first");
  EXPECT_EQ(temp_.Read("shell/Algebra/Content/00010001.rtf"), "course");
}

// A link at a folder's name is never held, nor followed to what it leads to.
TEST_F(ConfinedTest, ALinkIsNoFolderToHold) {
  PosixFileSystem fs;
  fs.ConfineBelow(temp_.At("shell"));
  fs::create_directory_symlink(temp_.At("outside"), temp_.At("shell/.velquin-journal"));
  const auto held = fs.HoldFolder(temp_.At("shell") + "\\.velquin-journal");
  ASSERT_FALSE(held.ok());
  EXPECT_EQ(held.error().kind, ErrorKind::kInvalidInput);
  EXPECT_EQ(fs.HoldFolder(temp_.At("shell") + "\\nothing").error().kind, ErrorKind::kNotFound);
}

// Names that differ only in letter case, as another user may make them beside a course: a path
// spelt exactly as one of them is that one (read, renamed, resolved), never its twin, whichever
// of them the folder lists first; a spelling of neither still finds one of them.
TEST(PosixCaseTwins, AnExactSpellingIsItsOwnEntry) {
  TempFolder temp{"mi-twins"};
  ASSERT_FALSE(temp.path().empty());
  for (const char* folder : {"shell/ALGEBRA/Content", "shell/Algebra/Content", "shell/algebra/Content"}) {
    fs::create_directories(temp.At(folder));
    std::ofstream(temp.At(std::string(folder) + "/page.txt"), std::ios::binary) << folder;
  }
  std::ofstream(temp.At("shell/Algebra/Content/Q.TXT"), std::ios::binary) << "capitals";
  std::ofstream(temp.At("shell/Algebra/Content/q.txt"), std::ios::binary) << "small";
  PosixFileSystem files;
  const std::string shell = temp.At("shell");
  for (const char* course : {"ALGEBRA", "Algebra", "algebra"}) {
    SCOPED_TRACE(course);
    EXPECT_EQ(files.Resolve(shell + "\\" + course), shell + "/" + course);
    auto listed = files.ListEntries(shell + "\\" + course + "\\Content");
    ASSERT_TRUE(listed.ok()) << listed.error().Message();
    EXPECT_EQ(listed.value().size(), std::string(course) == "Algebra" ? 3u : 1u);
    const std::string page = shell + "\\" + course + "\\Content\\page.txt";
    EXPECT_EQ(files.Resolve(page), shell + "/" + course + "/Content/page.txt");
    auto read = files.ReadFileAtMost(page, 100);
    ASSERT_TRUE(read.ok()) << read.error().Message();
    EXPECT_EQ(read.value(), std::string("shell/") + course + "/Content");
  }
  bool exists = false;
  const std::string neither = files.Resolve(shell + "\\aLgEbRa\\Content", &exists);
  EXPECT_TRUE(exists) << neither;
  const std::string content = shell + "\\Algebra\\Content\\";
  for (const char* name : {"q.txt", "Q.TXT"}) {
    auto read = files.ReadFileAtMost(content + name, 100);
    ASSERT_TRUE(read.ok()) << read.error().Message();
    EXPECT_EQ(read.value(), std::string(name) == "q.txt" ? "small" : "capitals") << name;
  }
  // In a folder of twins, kept at hand by a rename in it: the exact name is renamed.
  ASSERT_TRUE(files.Rename(content + "page.txt", content + "page2.txt").ok());
  ASSERT_TRUE(files.Rename(content + "q.txt", content + "r.txt").ok());
  EXPECT_EQ(temp.Read("shell/Algebra/Content/r.txt"), "small");
  EXPECT_EQ(temp.Read("shell/Algebra/Content/Q.TXT"), "capitals");
  ASSERT_TRUE(files.Rename(content + "Q.TXT", content + "s.txt").ok());
  EXPECT_EQ(temp.Read("shell/Algebra/Content/s.txt"), "capitals");
}

}  // namespace
}  // namespace mi
