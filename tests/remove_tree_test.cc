// Removing a folder tree through descriptors: everything in it goes, a link in it goes itself,
// and a folder swapped for a link while the walk goes on leads nowhere outside the tree.
#include "platform/posix/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "doubles/temp_folder_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/io_posix.h"

namespace mi {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class RemoveTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    // The tree to remove, and a folder beside it that nothing may touch.
    for (const char* folder : {"tree/a/deep", "tree/b", "outside/kept"}) fs::create_directories(temp_.At(folder));
    for (const char* file : {"tree/top.txt", "tree/a/one.txt", "tree/a/deep/two.txt", "tree/b/three.txt",
                             "outside/victim.txt", "outside/kept/other.txt"}) {
      temp_.Write(file, file);
    }
    top_ = Fd(::open(temp_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(top_.get(), 0);
  }
  // The outside folder, every entry with its content.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(temp_.At("outside"))) {
      const std::string relative = fs::relative(entry.path(), temp_.path()).string();
      found[relative] = entry.is_regular_file() ? temp_.Read(relative) : "";
    }
    return found;
  }
  // Moves the folder at `relative` away (into the walk's reach no more) and puts a link to the
  // outside folder at its name.
  void SwapForLink(const std::string& relative) {
    fs::rename(temp_.At(relative), temp_.At("moved-away"));
    fs::create_directory_symlink(temp_.At("outside"), temp_.At(relative));
  }

  TempFolder temp_{"mi-remove-tree"};
  Fd top_;
};

TEST_F(RemoveTreeTest, RemovesEverythingInTheTree) {
  EXPECT_EQ(RemoveTree(top_.get(), "tree"), 0);
  EXPECT_FALSE(fs::exists(temp_.At("tree")));
  EXPECT_EQ(Outside().size(), 3u);
}

TEST_F(RemoveTreeTest, ALinkInTheTreeGoesItselfAndItsTargetStays) {
  const auto before = Outside();
  fs::create_directory_symlink(temp_.At("outside"), temp_.At("tree/a/to-folder"));
  fs::create_symlink(temp_.At("outside/victim.txt"), temp_.At("tree/b/to-file"));
  EXPECT_EQ(RemoveTree(top_.get(), "tree"), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp_.At("tree"))));
  EXPECT_EQ(Outside(), before);
}

TEST_F(RemoveTreeTest, TheTopThatIsALinkIsRefusedAndNothingGoes) {
  const auto before = Outside();
  fs::create_directory_symlink(temp_.At("outside"), temp_.At("link"));
  EXPECT_EQ(RemoveTree(top_.get(), "link"), ELOOP);
  bool found = true;
  EXPECT_EQ(TreeHoldsReadOnlyFile(top_.get(), "link", &found), ELOOP);
  EXPECT_TRUE(fs::is_symlink(temp_.At("link")));
  EXPECT_EQ(Outside(), before);
  EXPECT_EQ(RemoveTree(top_.get(), "tree/top.txt"), ENOTDIR);
}

// A subfolder swapped for a link to the outside folder at each point of the walk: once the
// folder above it was listed, and once it was looked at and before it is opened. The link goes
// itself; what it leads to stays whole.
TEST_F(RemoveTreeTest, ASubfolderSwappedForALinkMidWalkIsNotFollowed) {
  struct Case {
    TreeWalkPoint point;
    std::string at, swapped;
  };
  for (const Case& c : {Case{TreeWalkPoint::kListed, "", "tree/a"}, Case{TreeWalkPoint::kListed, "a", "tree/a/deep"},
                        Case{TreeWalkPoint::kLookedAt, "a", "tree/a"},
                        Case{TreeWalkPoint::kLookedAt, "a/deep", "tree/a/deep"}}) {
    SCOPED_TRACE(c.swapped + (c.point == TreeWalkPoint::kListed ? " after listing " : " after looking at ") + c.at);
    fs::remove_all(temp_.At("tree"));
    fs::remove_all(temp_.At("moved-away"));
    SetUp();
    const auto before = Outside();
    bool swapped = false;
    const int err = RemoveTree(top_.get(), "tree", [&](TreeWalkPoint point, const std::string& relative) {
      if (swapped || point != c.point || relative != c.at) return;
      SwapForLink(c.swapped);
      swapped = true;
    });
    EXPECT_TRUE(swapped);
    EXPECT_EQ(err, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp_.At("tree"))));
    EXPECT_EQ(Outside(), before);
  }
}

TEST_F(RemoveTreeTest, AFolderSwappedForAnotherFolderIsLeftAsItIs) {
  // Another folder (not a link) put at a subfolder's name between the look and the opening: it
  // is not the one that was looked at, and the removal stops rather than guess.
  const int err = RemoveTree(top_.get(), "tree", [&](TreeWalkPoint point, const std::string& relative) {
    if (point != TreeWalkPoint::kLookedAt || relative != "b") return;
    fs::rename(temp_.At("tree/b"), temp_.At("moved-away"));
    fs::create_directory(temp_.At("tree/b"));
    temp_.Write("tree/b/planted.txt", "planted");
  });
  EXPECT_EQ(err, ESTALE);
  EXPECT_EQ(temp_.Read("tree/b/planted.txt"), "planted");
}

TEST_F(RemoveTreeTest, FindsAReadOnlyFileAtAnyDepthButNotThroughALink) {
  bool found = true;
  EXPECT_EQ(TreeHoldsReadOnlyFile(top_.get(), "tree", &found), 0);
  EXPECT_FALSE(found);
  ::chmod(temp_.At("outside/victim.txt").c_str(), 0444);
  fs::create_directory_symlink(temp_.At("outside"), temp_.At("tree/a/to-folder"));
  EXPECT_EQ(TreeHoldsReadOnlyFile(top_.get(), "tree", &found), 0);
  EXPECT_FALSE(found) << "a read-only file reached through a link is none of the tree's";
  ::chmod(temp_.At("tree/a/deep/two.txt").c_str(), 0444);
  EXPECT_EQ(TreeHoldsReadOnlyFile(top_.get(), "tree", &found), 0);
  EXPECT_TRUE(found);
}

// The file system's own removal goes the same way: a link in the folder goes itself, and a
// read-only file refuses the removal before anything goes.
TEST_F(RemoveTreeTest, DeleteFolderRemovesThroughTheWalk) {
  const auto before = Outside();
  fs::create_directory_symlink(temp_.At("outside"), temp_.At("tree/a/to-folder"));
  PosixFileSystem files;
  files.ConfineBelow(temp_.path());
  ::chmod(temp_.At("tree/b/three.txt").c_str(), 0444);
  const Status refused = files.DeleteFolder(temp_.At("tree"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::kReadOnly);
  EXPECT_TRUE(fs::exists(temp_.At("tree/a/one.txt")));
  ::chmod(temp_.At("tree/b/three.txt").c_str(), 0644);
  EXPECT_TRUE(files.DeleteFolder(temp_.At("tree")).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp_.At("tree"))));
  EXPECT_EQ(Outside(), before);
  EXPECT_EQ(files.DeleteFolder(temp_.At("outside/victim.txt")).error().kind, ErrorKind::kNotAFolder);
}

}  // namespace
}  // namespace mi
