/*
 * Checks, on an in-memory file system, that MoveFileToCourseFolder brings a package's Questions
 * and Images files into the same-named folders under the course's Content. Tests add files to the
 * folders SetUp lays out, make the call, then look at its status, a snapshot or the recorded
 * changes. Despite its name the call copies, so the package must stay as it was.
 */
#include "pages/supporting_files.h"

#include <gtest/gtest.h>

#include "doubles/memory_file_system.h"

namespace mi {
namespace {

constexpr char kCourse[] = "C:\\Shell\\Algebra";
constexpr char kPackage[] = "D:\\Package";

class SupportingFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFolder("C:\\Shell\\Algebra\\Content\\Questions");
    fs_.AddFolder("C:\\Shell\\Algebra\\Content\\Images");
    fs_.AddFolder("D:\\Package");
  }
  std::map<std::string, std::string> Course() { return fs_.Snapshot(kCourse); }
  MemoryFileSystem fs_;
  // Built from fs_, so it must stay declared after it: members are initialized in declaration
  // order.
  FileByFile files_{fs_};
};

TEST_F(SupportingFilesTest, NeitherFolderChangesNothing) {
  const auto before = Course();
  ASSERT_TRUE(MoveFileToCourseFolder(files_, kPackage, kCourse).ok());
  EXPECT_EQ(Course(), before);
  // Catches a rewrite with identical content, which the snapshots would miss; SetUp's AddFolder
  // calls are not recorded as changes.
  EXPECT_TRUE(fs_.changes().empty());
}

TEST_F(SupportingFilesTest, CopiesQuestionsAndImagesReplacingSameNames) {
  fs_.AddFile("D:\\Package\\Questions\\q1.xml", "new q1");
  fs_.AddFile("D:\\Package\\Questions\\Sub\\deep.xml", "not copied");
  fs_.AddFile("D:\\Package\\Images\\pic.png", "png");
  fs_.AddFile("C:\\Shell\\Algebra\\Content\\Questions\\q1.xml", "old q1");
  fs_.AddFile("C:\\Shell\\Algebra\\Content\\Questions\\q0.xml", "kept");
  const auto package_before = fs_.Snapshot(kPackage);
  ASSERT_TRUE(MoveFileToCourseFolder(files_, kPackage, kCourse).ok());
  // Compares the whole tree, so a stray Sub\deep.xml would fail it, as would losing q0.xml, which
  // has no namesake in the package.
  EXPECT_EQ(Course(), (std::map<std::string, std::string>{{"Content\\", ""},
                                                          {"Content\\Images\\", ""},
                                                          {"Content\\Images\\pic.png", "png"},
                                                          {"Content\\Questions\\", ""},
                                                          {"Content\\Questions\\q0.xml", "kept"},
                                                          {"Content\\Questions\\q1.xml", "new q1"}}));
  EXPECT_EQ(fs_.Snapshot(kPackage), package_before);
}

TEST_F(SupportingFilesTest, ImagesOnlyAndEmptyFolders) {
  fs_.AddFolder("D:\\Package\\Questions");
  fs_.AddFile("D:\\Package\\Images\\pic.png", "png");
  ASSERT_TRUE(MoveFileToCourseFolder(files_, kPackage, kCourse).ok());
  // The empty Questions folder succeeds without adding a change.
  EXPECT_EQ(fs_.changes(), std::vector<std::string>{"copy D:\\Package\\Images\\pic.png -> C:\\Shell\\Algebra\\Content\\Images\\pic.png"});
}

TEST_F(SupportingFilesTest, AFailingCopyIsReported) {
  fs_.AddFile("D:\\Package\\Questions\\q1.xml", "new");
  fs_.AddFile("C:\\Shell\\Algebra\\Content\\Questions\\q1.xml", "old");
  // Makes replacing q1.xml fail, and that error's kind must reach the caller.
  fs_.SetReadOnly("C:\\Shell\\Algebra\\Content\\Questions\\q1.xml", true);
  auto status = MoveFileToCourseFolder(files_, kPackage, kCourse);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind, ErrorKind::kReadOnly);
}

}  // namespace
}  // namespace mi
