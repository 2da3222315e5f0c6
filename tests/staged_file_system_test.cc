#include "app/transaction/staged_file_system.h"

#include <gtest/gtest.h>

#include "app/transaction/transaction.h"
#include "platform/file_ops.h"
#include "doubles/memory_file_system.h"

namespace mi {
namespace {

class StagedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_.AddFile("C:\\Course\\Content\\00010002.rtf", "one");
    disk_.AddFile("C:\\Course\\Content\\00020002.rtf", "two");
    disk_.AddFile("C:\\Course\\Content\\.hidden.rtf", "hidden");
    disk_.AddFolder("C:\\Course\\Content\\Questions");
    disk_.AddFile("C:\\Course\\Content\\Questions\\q.xml", "old q");
    disk_.AddFile("D:\\Package\\Content\\00010005.rtf", "new");
    disk_.AddFile("D:\\Package\\Questions\\q.xml", "new q");
    disk_.ClearChanges();
  }
  MemoryFileSystem disk_;
};

TEST_F(StagedTest, ChangesStayInMemoryAndSearchesSeeThem) {
  StagedFileSystem staged(disk_);
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Temp\\").ok());
  ASSERT_TRUE(CopyFile(staged, "C:\\Course\\Content\\00020002.rtf", "C:\\Course\\Temp\\00030002.rtf").ok());
  ASSERT_TRUE(staged.DeleteFile("C:\\Course\\Content\\00020002.rtf").ok());
  EXPECT_EQ(FindFile(staged, "C:\\Course\\Content\\0002*.rtf").value(), "");
  EXPECT_EQ(FindFile(staged, "C:\\Course\\Temp\\0003*.rtf").value(), "00030002.rtf");
  EXPECT_EQ(FindFile(staged, "C:\\Course\\Content\\*.rtf").value(), "00010002.rtf");  // hidden ones never
  EXPECT_EQ(staged.ReadFile("C:\\Course\\Temp\\00030002.rtf").value(), "two");
  EXPECT_TRUE(disk_.changes().empty());
}

// Courses on a network share: "\\\\server\\share" is a root, as "C:" is.
TEST_F(StagedTest, ANetworkShareIsARoot) {
  disk_.AddFile("\\\\school\\courses\\Shell\\Algebra\\Content\\00010002.rtf", "one");
  StagedFileSystem staged(disk_);
  EXPECT_EQ(FindFile(staged, "\\\\school\\courses\\Shell\\Algebra\\Content\\????0002*.rtf").value(), "00010002.rtf");
  EXPECT_EQ(FindFile(staged, "//school/courses/Shell/Algebra/Content/0001*.rtf").value(), "00010002.rtf");
  ASSERT_TRUE(staged.CreateFolder("\\\\school\\courses\\Shell\\Algebra\\Repository").ok());
  const auto effect = staged.GetNetEffect();
  ASSERT_TRUE(effect.ok());
  EXPECT_EQ(effect.value().folders_to_create,
            std::vector<std::string>{"\\\\school\\courses\\Shell\\Algebra\\Repository"});
}

TEST_F(StagedTest, NetEffectOfTheTempRoundTripIsOneRename) {
  StagedFileSystem staged(disk_);
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Temp\\").ok());
  ASSERT_TRUE(CopyFile(staged, "C:\\Course\\Content\\00020002.rtf", "C:\\Course\\Temp\\00030002.rtf").ok());
  ASSERT_TRUE(staged.DeleteFile("C:\\Course\\Content\\00020002.rtf").ok());
  ASSERT_TRUE(CopyFile(staged, "C:\\Course\\Temp\\*.*", "C:\\Course\\Content\\").ok());
  ASSERT_TRUE(staged.DeleteFolder("C:\\Course\\Temp").ok());
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Temp\\").ok());
  ASSERT_TRUE(CopyFile(staged, "D:\\Package\\Content\\00010005.rtf", "C:\\Course\\Temp\\00020005.rtf").ok());
  ASSERT_TRUE(CopyFile(staged, "C:\\Course\\Temp\\*.*", "C:\\Course\\Content\\").ok());
  ASSERT_TRUE(staged.DeleteFolder("C:\\Course\\Temp").ok());
  staged.AllowReplacingIn("C:\\Course\\Content\\Questions");
  ASSERT_TRUE(CopyFile(staged, "D:\\Package\\Questions\\*.*", "C:\\Course\\Content\\Questions").ok());
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Repository").ok());

  auto effect = staged.GetNetEffect();
  ASSERT_TRUE(effect.ok());
  EXPECT_EQ(effect.value().folders_to_create, std::vector<std::string>{"C:\\Course\\Repository"});
  ASSERT_EQ(effect.value().renames.size(), 1u);
  EXPECT_EQ(effect.value().renames[0].from, "C:\\Course\\Content\\00020002.rtf");
  EXPECT_EQ(effect.value().renames[0].to, "C:\\Course\\Content\\00030002.rtf");
  ASSERT_EQ(effect.value().copies.size(), 2u);
  EXPECT_EQ(effect.value().copies[0].from, "D:\\Package\\Content\\00010005.rtf");
  EXPECT_EQ(effect.value().copies[0].to, "C:\\Course\\Content\\00020005.rtf");
  EXPECT_EQ(effect.value().copies[1].to, "C:\\Course\\Content\\Questions\\q.xml");
  EXPECT_EQ(effect.value().replaced, std::vector<std::string>{"C:\\Course\\Content\\Questions\\q.xml"});
  EXPECT_TRUE(disk_.changes().empty());
}

TEST_F(StagedTest, ReplacingAFileOutsideTheAllowedFoldersIsRefused) {
  StagedFileSystem staged(disk_);
  auto status = CopyFile(staged, "D:\\Package\\Content\\00010005.rtf", "C:\\Course\\Content\\00010002.rtf");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind, ErrorKind::kAlreadyExists);
  EXPECT_FALSE(staged.DeleteFolder("C:\\Course\\Content").ok());  // a folder that was there before
}

TEST(OrderRenames, EachRenameFindsItsNameFree) {
  std::vector<FileTransfer> renames = {{"p10", "p13"}, {"p11", "p14"}, {"p13", "p16"}, {"p14", "p17"}, {"x", "y"}};
  auto ordered = OrderRenames(renames);
  ASSERT_TRUE(ordered.ok());
  ASSERT_EQ(ordered.value().size(), renames.size());
  std::set<std::string> taken = {"p10", "p11", "p13", "p14", "x"};
  for (const auto& rename : ordered.value()) {
    EXPECT_EQ(taken.count(rename.to), 0u) << rename.from << " -> " << rename.to;
    taken.erase(rename.from);
    taken.insert(rename.to);
  }
  auto cycle = OrderRenames({{"a", "b"}, {"b", "a"}});
  EXPECT_FALSE(cycle.ok());
}

}  // namespace
}  // namespace mi
