// A package's own mistakes as its files show them: the module list under the name Windows gave
// it, two files with one page number, records that name pages of one module, and folders of
// question and image files that are not copied.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "doubles/memory_file_system.h"
#include "modulelist/package_files.h"
#include "pages/package_pages.h"
#include "pages/supporting_files.h"
#include "test_util.h"

namespace mi {
namespace {

// The tests below also spell these paths out in full, so a change here must be made in their
// literals too.
constexpr char kPackage[] = "D:\\Package";
constexpr char kContent[] = "D:\\Package\\Content";

// A misnamed list is "info.txt" followed by one or more further ".txt", in any letter case. A real
// "info.txt" beside it, in whatever case, means there is nothing to report.
TEST(MisnamedModuleList, NamesTheListThatWindowsGaveASecondExtension) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // in the package folder
    // The name as the folder spells it, not folded. With two candidates the listing order decides,
    // not the order of adding: INFO.txt.txt is added second but lists before info.txt.txt.txt.
    std::optional<std::string> misnamed;
  } const cases[] = {
      {"double extension", {"info.txt.txt", "setup.exe"}, "info.txt.txt"},
      {"in other letter cases", {"Info.TXT.txt"}, "Info.TXT.txt"},
      {"renamed twice", {"info.txt.txt.txt"}, "info.txt.txt.txt"},
      {"the list itself is there", {"info.txt", "info.txt.txt"}, std::nullopt},
      {"the list itself in another case", {"INFO.TXT", "info.txt.txt"}, std::nullopt},
      {"another extension", {"info.txt.bak", "info.txt.rtf"}, std::nullopt},
      {"other names", {"info.text", "info.txt2", "myinfo.txt.txt", "info.txt.", "info .txt"}, std::nullopt},
      {"nothing at all", {}, std::nullopt},
      {"two, the first listed", {"info.txt.txt.txt", "INFO.txt.txt"}, "INFO.txt.txt"},
  };
  for (const auto& c : cases) {
    // A new file system for each case, since an info.txt left over from one case would turn the
    // later answers into nullopt.
    MemoryFileSystem fs;
    // Made explicitly for the case without files, which is to meet an empty folder and not a
    // missing one.
    fs.AddFolder(kPackage);
    for (const auto& file : c.files) fs.AddFile(std::string(kPackage) + "\\" + file, "Algebra\r\n");
    EXPECT_EQ(MisnamedModuleList(fs, kPackage), c.misnamed) << c.name;
  }
}

TEST(MisnamedModuleList, PassesByWhatIsNoFileOfTheList) {
  MemoryFileSystem fs;
  EXPECT_EQ(MisnamedModuleList(fs, kPackage), std::nullopt);  // no package folder
  fs.AddFolder("D:\\Package\\info.txt.txt");                 // a folder of that name
  fs.AddFile("D:\\Package\\.info.txt.txt");
  EXPECT_EQ(MisnamedModuleList(fs, kPackage), std::nullopt);
  // This name would be reported if it were visible, so the nullopt below rests on the hidden flag
  // alone.
  fs.AddFile("D:\\Package\\Info.txt.TXT");
  fs.SetHidden("D:\\Package\\Info.txt.TXT", true);
  EXPECT_EQ(MisnamedModuleList(fs, kPackage), std::nullopt);
}

// Tests put files in through fs_, and the code under test reads them through files_. fs_ must stay
// declared first because files_ is built from it.
class PackagePagesTest : public ::testing::Test {
 protected:
  void Add(const std::string& name) { fs_.AddFile(std::string(kContent) + "\\" + name, name); }
  MemoryFileSystem fs_;
  FileByFile files_{fs_};
};

TEST_F(PackagePagesTest, DoubledPageNumbersInTheRecordsPagesAreNamed) {
  // Pages 1 to 8 of module 6, each with a body and a companion: page 4 is 00040006.rtf and
  // 00040006.txt.
  testing::AddPages(fs_, kContent, 1, 8, 6, "package");
  Add("00020006b.rtf");                 // a second body of page 2
  Add("00040006 - Copy.txt");           // a second companion of page 4
  Add("00050006 - Copy.rtf");           // page 5 three times
  Add("00050006 - Copy (2).rtf");
  Add("00070006x.rtf");                 // outside pages 2 to 6
  Add("00030006.doc");                  // no page file
  Add("0006.rtf");                      // found by a search for page 6 all the same
  Add("00030006 - Copy.rtf");
  fs_.SetHidden(std::string(kContent) + "\\00030006 - Copy.rtf", true);  // hidden: never found

  // The numbers are a first page and a count, so 2 and 5 take in pages 2, 3, 4, 5 and 6.
  auto doubled = DoubledPackagePages(files_, kContent, 2, 5);
  ASSERT_TRUE(doubled.ok()) << doubled.error().Message();
  struct Expected {
    int page;
    // True where the doubled files are the .txt companions, false where they are the .rtf bodies.
    bool companions;
    // A space sorts before a dot and a dot before digits and letters, so "00050006 - Copy (2).rtf"
    // comes first and "0006.rtf" precedes "00060006.rtf".
    std::vector<std::string> names;  // in listing order
  } const expected[] = {
      {2, false, {"00020006.rtf", "00020006b.rtf"}},
      {4, true, {"00040006 - Copy.txt", "00040006.txt"}},
      {5, false, {"00050006 - Copy (2).rtf", "00050006 - Copy.rtf", "00050006.rtf"}},
      {6, false, {"0006.rtf", "00060006.rtf"}},
  };
  // Asserted, not just expected, because the loop indexes the result by the positions of the
  // expected entries.
  ASSERT_EQ(doubled.value().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const DoubledPage& found = doubled.value()[i];
    EXPECT_EQ(found.page, expected[i].page) << i;
    EXPECT_EQ(found.companions, expected[i].companions) << i;
    EXPECT_EQ(found.names, expected[i].names) << i;
  }
}

// A body and a companion of the same page are no double of each other, and a folder that does not
// exist gives an empty result, not an error.
TEST_F(PackagePagesTest, OnePageFileAndOneTextFileForEachPageIsSound) {
  testing::AddPages(fs_, kContent, 1, 5, 6, "package");
  auto doubled = DoubledPackagePages(files_, kContent, 1, 5);
  ASSERT_TRUE(doubled.ok());
  EXPECT_TRUE(doubled.value().empty());
  auto none = DoubledPackagePages(files_, "D:\\Elsewhere\\Content", 1, 5);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
}

// Takes a page count, not a last page: 6 and 2 mean pages 6 and 7. Both are narrowed to 16 bits,
// so keep them at 32767 or below.
ModuleRecord Record(const std::string& course, int first_page, int pages) {
  ModuleRecord record;
  record.CourseName = course;
  record.NewFirstPage = static_cast<int16_t>(first_page);
  record.NewPageCount = static_cast<int16_t>(pages);
  return record;
}

// A package whose modules are each numbered from page 1: every record names module 1's first page.
TEST_F(PackagePagesTest, RecordsThatNameTheFirstModulesPages) {
  // Pages 1 to 3 have bodies in both module 1 and module 2, and the first listed one decides. A
  // record starting at page 2 therefore gets module 1 from 00020001.rtf, and one starting at page
  // 6 gets module 3.
  testing::AddPages(fs_, kContent, 1, 5, 1, "package");
  testing::AddPages(fs_, kContent, 1, 3, 2, "package");  // 00010002.rtf lists after 00010001.rtf
  testing::AddPages(fs_, kContent, 6, 7, 3, "package");
  auto bodies = ListPageBodies(files_, kContent);
  ASSERT_TRUE(bodies.ok());

  struct Case {
    const char* name;
    std::vector<ModuleRecord> records;
    // One entry for each record, in the same order; nullopt where no body has the record's first
    // page.
    std::vector<std::optional<int>> modules;
    // Indexes into records: the later record and the one it repeats. Both the course, ignoring
    // letter case, and a known module must agree, so two records without a module do not count as
    // a repeat.
    std::optional<size_t> repeated, earlier;
  } const cases[] = {
      {"each from page 1", {Record("Algebra", 1, 5), Record("Algebra", 1, 3)}, {1, 1}, 1, 0},
      {"numbered in a row", {Record("Algebra", 1, 5), Record("Algebra", 6, 2)}, {1, 3}, std::nullopt, std::nullopt},
      {"a page the package lacks", {Record("Algebra", 9, 1), Record("Algebra", 9, 1)}, {std::nullopt, std::nullopt},
       std::nullopt, std::nullopt},
      {"one module for two courses", {Record("Algebra", 1, 5), Record("Geometry", 1, 5)}, {1, 1}, std::nullopt,
       std::nullopt},
      {"the course in another case", {Record("Algebra", 6, 2), Record("Algebra", 1, 5), Record("ALGEBRA", 2, 4)},
       {3, 1, 1}, 2, 1},
  };
  for (const auto& c : cases) {
    const auto modules = ModulesOfRecords(c.records, bodies.value());
    EXPECT_EQ(modules, c.modules) << c.name;
    const auto repeated = FirstRepeatedModule(c.records, modules);
    // Stops the test on a mismatch, so that c.repeated and c.earlier are read only when they hold
    // values.
    ASSERT_EQ(repeated.has_value(), c.repeated.has_value()) << c.name;
    if (repeated) {
      EXPECT_EQ(repeated->record, *c.repeated) << c.name;
      EXPECT_EQ(repeated->earlier, *c.earlier) << c.name;
      // Both cases with a repeat have it in module 1; a case that repeats another module would
      // need a field of its own.
      EXPECT_EQ(repeated->module, 1) << c.name;
    }
  }
}

// Results are full paths, those in Questions before those in Images, and in listing order within
// each. The extra and Old folders exist only through the files added in them.
TEST(SupportingSubfolders, NamesTheFoldersInsideQuestionsAndImages) {
  MemoryFileSystem fs;
  fs.AddFile("D:\\Package\\Questions\\q1.xml");
  fs.AddFile("D:\\Package\\Questions\\extra\\q2.xml");
  fs.AddFolder("D:\\Package\\Questions\\Alt");
  fs.AddFolder("D:\\Package\\Questions\\.hidden");
  fs.SetHidden("D:\\Package\\Questions\\.hidden", true);
  fs.AddFile("D:\\Package\\Images\\Old\\pic.png");
  fs.AddFile("D:\\Package\\Content\\Sub\\00010001.rtf");  // not a folder of question or image files
  auto found = SupportingSubfolders(fs, kPackage);
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_EQ(found.value(), (std::vector<std::string>{"D:\\Package\\Questions\\Alt", "D:\\Package\\Questions\\extra",
                                                     "D:\\Package\\Images\\Old"}));
}

// A missing folder, a folder with files alone and a file in the folder's place all count as having
// no subfolders, and none of them is an error.
TEST(SupportingSubfolders, NoneWithoutTheFoldersOrFoldersInThem) {
  MemoryFileSystem fs;
  fs.AddFolder(kPackage);
  auto none = SupportingSubfolders(fs, kPackage);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
  fs.AddFile("D:\\Package\\Questions\\q1.xml");
  fs.AddFile("D:\\Package\\Images");  // a file where the folder would be
  auto flat = SupportingSubfolders(fs, kPackage);
  ASSERT_TRUE(flat.ok()) << flat.error().Message();
  EXPECT_TRUE(flat.value().empty());
}

}  // namespace
}  // namespace mi
