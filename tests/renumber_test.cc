/*
 * Checks how a course's numbered pages move, against a file system held in memory: up to make room
 * for a module, in from a package to fill that room, and down again over numbers left empty. A
 * page is an .rtf file with a .txt companion, both named by four digits of page number and four of
 * module number. An insertion takes two calls in order: RenumberCurrentPages frees the numbers
 * after a given page, then RenumberNewPage fills them from the package. Outcomes are read back as
 * "page/module:text" strings from a snapshot of the Content folder, and progress from the lines
 * the recording interface collected.
 */
#include "pages/renumber.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "test_util.h"

namespace mi {
namespace {

using testing::AddPages;
using testing::PageLayout;
using testing::RecordingUi;
using Strings = std::vector<std::string>;

// The functions under test are given the course and package folders and work in Content below
// them; Temp is made in the course folder, beside Content. The expected messages further down
// spell these paths out, so a change here has to be made there too.
constexpr char kCourse[] = "C:\\Shell\\Algebra";
constexpr char kContent[] = "C:\\Shell\\Algebra\\Content";
constexpr char kPackage[] = "D:\\Package";
constexpr char kPackageContent[] = "D:\\Package\\Content";

// Gives each test a fresh course and package, both with an empty Content folder, so a test adds
// only the pages it is about.
class RenumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFolder(kContent);
    fs_.AddFolder(kPackageContent);
  }
  Strings Course() { return PageLayout(fs_.Snapshot(kContent)); }
  // Puts `count` package pages, from package page `first` on, behind course page `last`. Package
  // page p lands on last + 1 + (p - first): Insert(7, 2, 0) puts page 7 on 1 and page 8 on 2. Room
  // is made first, or a new page would share its number with one of the course's. A failed ASSERT
  // leaves only this helper; the calling test goes on.
  void Insert(int16_t first, int16_t count, int16_t last) {
    ASSERT_TRUE(RenumberCurrentPages(files_, ui_, kCourse, count, last).ok());
    auto status = RenumberNewPage(files_, ui_, kCourse, kPackage, first, count, last);
    ASSERT_TRUE(status.ok()) << status.error().Message();
    // Temp has to be gone after a successful insertion: a folder left there makes a later run
    // fail, as the "leftover Temp" case shows.
    EXPECT_FALSE(fs_.Stat(std::string(kCourse) + "\\Temp").value() != EntryKind::kNone);
  }

  // Declared before files_, which is built on it: members are initialized in the order of their
  // declaration.
  MemoryFileSystem fs_;
  FileByFile files_{fs_};
  RecordingUi ui_;
};

// Three pages go in after page 9, so course pages 10 to 12 move to 13 to 15 and package pages 1 to
// 3 take 10 to 12. Module numbers stay with their pages, which is why module 4 then stands before
// module 3.
TEST_F(RenumberTest, WorkedExample) {
  AddPages(fs_, kContent, 1, 4, 1, "course");
  AddPages(fs_, kContent, 5, 9, 2, "course");
  AddPages(fs_, kContent, 10, 12, 3, "course");
  AddPages(fs_, kPackageContent, 1, 3, 4, "package");
  const auto package_before = fs_.Snapshot(kPackage);
  Insert(1, 3, 9);
  EXPECT_EQ(Course(), (Strings{"1/1:course1", "2/1:course2", "3/1:course3", "4/1:course4", "5/2:course5",
                               "6/2:course6", "7/2:course7", "8/2:course8", "9/2:course9", "10/4:package1",
                               "11/4:package2", "12/4:package3", "13/3:course10", "14/3:course11",
                               "15/3:course12"}));
  // The package is only read from: its files keep their own numbers, so it can be installed again.
  EXPECT_EQ(fs_.Snapshot(kPackage), package_before);
  using P = std::pair<std::string, std::string>;
  // The order counts as well as the text: course pages before package pages, rising page numbers,
  // and for each page the .rtf before the .txt.
  EXPECT_EQ(ui_.repaints, (std::vector<P>{
                              {"Renumbering current files", "00100003.rtf To 00130003.rtf"},
                              {"Renumbering current files", "00100003.txt To 00130003.txt"},
                              {"Renumbering current files", "00110003.rtf To 00140003.rtf"},
                              {"Renumbering current files", "00110003.txt To 00140003.txt"},
                              {"Renumbering current files", "00120003.rtf To 00150003.rtf"},
                              {"Renumbering current files", "00120003.txt To 00150003.txt"},
                              {"Renumbering new files", "00010004.rtf To 00100004.rtf"},
                              {"Renumbering new files", "00010004.txt To 00100004.txt"},
                              {"Renumbering new files", "00020004.rtf To 00110004.rtf"},
                              {"Renumbering new files", "00020004.txt To 00110004.txt"},
                              {"Renumbering new files", "00030004.rtf To 00120004.rtf"},
                              {"Renumbering new files", "00030004.txt To 00120004.txt"},
                              {"Coping new files", ""},
                              {"Deleting Temp Folder", ""},
                          }));
}

TEST_F(RenumberTest, AfterTheLastPageNothingMoves) {
  AddPages(fs_, kContent, 1, 4, 1, "course");
  AddPages(fs_, kPackageContent, 1, 2, 2, "package");
  // Adding the pages was itself recorded as changes; cleared here, the list shows only what the
  // renumbering does.
  fs_.ClearChanges();
  ASSERT_TRUE(RenumberCurrentPages(files_, ui_, kCourse, 2, 4).ok());
  EXPECT_TRUE(fs_.changes().empty());
  EXPECT_TRUE(ui_.repaints.empty());
  ASSERT_TRUE(RenumberNewPage(files_, ui_, kCourse, kPackage, 1, 2, 4).ok());
  EXPECT_EQ(Course(), (Strings{"1/1:course1", "2/1:course2", "3/1:course3", "4/1:course4", "5/2:package1",
                               "6/2:package2"}));
}

// Only the unbroken run of pages after `last` moves. Pages 3 and 4 go to 5 and 6; there is no page
// 5, so the walk ends there and page 9 keeps its number.
TEST_F(RenumberTest, RenumberingStopsAtAGap) {
  AddPages(fs_, kContent, 1, 2, 1, "course");
  AddPages(fs_, kContent, 3, 4, 2, "course");
  AddPages(fs_, kContent, 9, 9, 3, "course");
  AddPages(fs_, kPackageContent, 1, 2, 4, "package");
  Insert(1, 2, 2);
  EXPECT_EQ(Course(), (Strings{"1/1:course1", "2/1:course2", "3/4:package1", "4/4:package2", "5/2:course3",
                               "6/2:course4", "9/3:course9"}));
}

// A `last` of 0 puts the module in front of page 1. The package's pages start at 7 here, so their
// new numbers have to be counted from `first`, not taken from the package.
TEST_F(RenumberTest, InsertBeforeEveryPage) {
  AddPages(fs_, kContent, 1, 2, 1, "course");
  AddPages(fs_, kPackageContent, 7, 8, 5, "package");
  Insert(7, 2, 0);
  EXPECT_EQ(Course(), (Strings{"1/5:package7", "2/5:package8", "3/1:course1", "4/1:course2"}));
}

// The page count bounds the copy, not the end of the package: the first insertion must leave
// package pages 4 and 5 behind. The second comes after page 7, since the first made the course
// three pages longer (4 + 3).
TEST_F(RenumberTest, CopiesExactlyTheModulesOwnPages) {
  // Module 4 on pages 1 to 3 and module 5 on pages 4 and 5, one record each.
  AddPages(fs_, kContent, 1, 2, 1, "course");
  AddPages(fs_, kContent, 3, 4, 2, "course");
  AddPages(fs_, kPackageContent, 1, 3, 4, "package");
  AddPages(fs_, kPackageContent, 4, 5, 5, "package");
  Insert(1, 3, 4);
  Insert(4, 2, 7);
  EXPECT_EQ(Course(), (Strings{"1/1:course1", "2/1:course2", "3/2:course3", "4/2:course4", "5/4:package1",
                               "6/4:package2", "7/4:package3", "8/5:package4", "9/5:package5"}));
}

// Only the first four digits of a name are replaced; whatever follows them, here "000499Intro", is
// carried over. No page follows page 9, so no room has to be made first.
TEST_F(RenumberTest, LongerNamesKeepTheirTail) {
  AddPages(fs_, kContent, 1, 9, 1, "course");
  fs_.AddFile(std::string(kPackageContent) + "\\0001000499Intro.rtf", "{\\rtf1 page 1 of module 4 (package)}");
  fs_.AddFile(std::string(kPackageContent) + "\\0001000499Intro.txt", "intro notes");
  ASSERT_TRUE(RenumberNewPage(files_, ui_, kCourse, kPackage, 1, 1, 9).ok());
  EXPECT_EQ(fs_.ReadFile(std::string(kContent) + "\\0010000499Intro.txt").value(), "intro notes");
  EXPECT_TRUE(fs_.Stat(std::string(kContent) + "\\0010000499Intro.rtf").value() == EntryKind::kFile);
}

// Every case starts from course pages 1 to 3 and inserts one page after page 2, so page 3 has to
// move to 4. The setup then spoils one thing, and the message must name the file or folder
// concerned.
TEST_F(RenumberTest, Failures) {
  struct Case {
    const char* name;
    std::function<void(MemoryFileSystem&)> setup;
    const char* expected;  // in the message
  } const cases[] = {
      {"no companion", [](MemoryFileSystem& fs) { ASSERT_TRUE(fs.DeleteFile(std::string(kContent) + "\\00030002.txt").ok()); },
       "Could not find the companion text file of the course's page 3 in \"C:\\Shell\\Algebra\\Content\""},
      {"package lacks the first page", [](MemoryFileSystem& fs) { AddPages(fs, kPackageContent, 2, 3, 4, "package"); },
       "Could not find page 1 of the module in \"D:\\Package\\Content\": the package holds no file 0001*.rtf"},
      {"leftover Temp", [](MemoryFileSystem& fs) { fs.AddFolder(std::string(kCourse) + "\\Temp"); },
       "Could not create the folder \"C:\\Shell\\Algebra\\Temp\\\": it exists already"},
      {"read-only page",
       [](MemoryFileSystem& fs) { fs.SetReadOnly(std::string(kContent) + "\\00030002.txt", true); },
       "Could not delete the file \"C:\\Shell\\Algebra\\Content\\00030002.txt\": the file is read-only"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    AddPages(fs, kContent, 1, 2, 1, "course");
    AddPages(fs, kContent, 3, 3, 2, "course");
    c.setup(fs);
    // A setup that filled the package itself keeps its pages: adding page 1 regardless would undo
    // the case where that page is lacking.
    if (fs.Stat(std::string(kPackageContent)).value() == EntryKind::kNone) AddPages(fs, kPackageContent, 1, 1, 4, "package");
    RecordingUi ui;
    FileByFile files(fs);
    // The second step runs only if the first succeeded, so the status checked is that of whichever
    // step failed first.
    Status status = RenumberCurrentPages(files, ui, kCourse, 1, 2).status();
    if (status.ok()) status = RenumberNewPage(files, ui, kCourse, kPackage, 1, 1, 2).status();
    ASSERT_FALSE(status.ok()) << c.name;
    EXPECT_NE(status.error().Message().find(c.expected), std::string::npos) << c.name << ": " << status.error().Message();
  }
}

// Page 9999 would become 10000, which does not fit the four digits a name has for it and would
// push the module number out of its place.
TEST_F(RenumberTest, PageNumbersAbove9999AreRefused) {
  AddPages(fs_, kContent, 9998, 9999, 2, "course");
  auto status = RenumberCurrentPages(files_, ui_, kCourse, 1, 9997);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().Message().find("above 9999"), std::string::npos) << status.error().Message();
}

// Pages renamed, each as the page number it had, the one it has now and its module.
using Renames = std::vector<std::tuple<int, int, int>>;

// The progress lines of `renames`, in their order: for each page, its .rtf file's, then its
// .txt file's.
std::vector<std::pair<std::string, std::string>> ProgressOf(const Renames& renames) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const auto& [from, to, module] : renames) {
    for (const char* type : {"rtf", "txt"}) {
      // Four numbers of up to four digits make a line of 28 characters; even the longest int
      // values would fit in the 64.
      char line[64];
      std::snprintf(line, sizeof line, "%04d%04d.%s To %04d%04d.%s", from, module, type, to, module, type);
      lines.emplace_back("Renumbering current files", line);
    }
  }
  return lines;
}

// Pages after `after` move down by `by`, lowest first, so each number is free when its new page
// comes: by 1, page 4 goes to 3 before page 5 goes to 4.
TEST(RenumberPagesDown, ClosesTheNumbersEmptiedBeforeThem) {
  struct Case {
    const char* name;
    std::vector<std::tuple<int, int, int>> pages;  // first, last, module
    int16_t by, after;
    // Counted in pages, not files: a page with its .rtf and .txt counts once.
    int moved;
    Strings layout;
    Renames renamed;  // in the order the progress shows them
  } const cases[] = {
      {"by 1", {{1, 2, 1}, {4, 5, 3}}, 1, 3, 2, {"1/1:course1", "2/1:course2", "3/3:course4", "4/3:course5"},
       {{4, 3, 3}, {5, 4, 3}}},
      {"by several, across modules",
       {{1, 2, 1}, {6, 7, 3}, {8, 8, 4}},
       3, 5, 3,
       {"1/1:course1", "2/1:course2", "3/3:course6", "4/3:course7", "5/4:course8"},
       {{6, 3, 3}, {7, 4, 3}, {8, 5, 4}}},
      {"nothing after", {{1, 4, 1}}, 2, 6, 0, {"1/1:course1", "2/1:course2", "3/1:course3", "4/1:course4"}, {}},
      {"stops at a gap",
       {{1, 2, 1}, {5, 6, 3}, {9, 9, 4}},
       2, 4, 2,
       {"1/1:course1", "2/1:course2", "3/3:course5", "4/3:course6", "9/4:course9"},
       {{5, 3, 3}, {6, 4, 3}}},
      {"down to page 0", {{3, 4, 2}}, 3, 2, 2, {"0/2:course3", "1/2:course4"}, {{3, 0, 2}, {4, 1, 2}}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddFolder(kContent);
    for (const auto& [first, last, module] : c.pages) AddPages(fs, kContent, first, last, module, "course");
    fs.ClearChanges();
    FileByFile files(fs);
    RecordingUi ui;
    auto moved = RenumberPagesDown(files, ui, kCourse, c.by, c.after);
    ASSERT_TRUE(moved.ok()) << c.name << ": " << moved.error().Message();
    EXPECT_EQ(moved.value(), c.moved) << c.name;
    EXPECT_EQ(PageLayout(fs.Snapshot(kContent)), c.layout) << c.name;
    EXPECT_EQ(ui.repaints, ProgressOf(c.renamed)) << c.name;
    EXPECT_EQ(fs.Stat(std::string(kCourse) + "\\Temp").value(), EntryKind::kNone) << c.name;
    // With no page to move, not even a Temp folder may be made and deleted again.
    if (c.moved == 0) {
      EXPECT_TRUE(fs.changes().empty()) << c.name;
    }
  }
}

// A count of 0 or less is refused, and so is a move that would end below page 0. With `after` 2
// the first page to move is 3: down by 3 it reaches 0, which is allowed, but down by 4 it would
// reach -1.
TEST(RenumberPages, RefusesAMoveTheOtherWayOrBelowPage0) {
  struct Case {
    const char* name;
    std::function<Result<int>(BatchFileSystem&, UserInterface&)> move;
    const char* expected;  // in the message
  } const cases[] = {
      {"up by 0", [](BatchFileSystem& fs, UserInterface& ui) { return RenumberCurrentPages(fs, ui, kCourse, 0, 2); },
       "Could not move the course's pages up in \"C:\\Shell\\Algebra\\Content\": they move up by a number of pages "
       "from 1 on, not by 0"},
      {"up by -2", [](BatchFileSystem& fs, UserInterface& ui) { return RenumberCurrentPages(fs, ui, kCourse, -2, 4); },
       "not by -2"},
      {"down by 0", [](BatchFileSystem& fs, UserInterface& ui) { return RenumberPagesDown(fs, ui, kCourse, 0, 2); },
       "Could not move the course's pages down in \"C:\\Shell\\Algebra\\Content\": they move down by a number of "
       "pages from 1 on, not by 0"},
      {"down by -1", [](BatchFileSystem& fs, UserInterface& ui) { return RenumberPagesDown(fs, ui, kCourse, -1, 2); },
       "not by -1"},
      {"down below page 0",
       [](BatchFileSystem& fs, UserInterface& ui) { return RenumberPagesDown(fs, ui, kCourse, 4, 2); },
       "the pages after page 2 cannot move down by 4: page numbers start at 0"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    AddPages(fs, kContent, 1, 2, 1, "course");
    // Pages follow both page 2 and page 4, so each case has something to move, and an unchanged
    // course proves the refusal. Up by -2 after page 4, for one, would put pages 5 and 6 onto 3
    // and 4.
    AddPages(fs, kContent, 3, 6, 2, "course");
    fs.ClearChanges();
    FileByFile files(fs);
    RecordingUi ui;
    auto moved = c.move(files, ui);
    ASSERT_FALSE(moved.ok()) << c.name;
    EXPECT_EQ(moved.error().kind, ErrorKind::kInvalidInput) << c.name;
    EXPECT_NE(moved.error().Message().find(c.expected), std::string::npos) << c.name << ": " << moved.error().Message();
    // The refusal has to come before the first write and the first progress line, so the caller
    // has nothing to undo.
    EXPECT_TRUE(fs.changes().empty()) << c.name;
    EXPECT_TRUE(ui.repaints.empty()) << c.name;
  }
}

}  // namespace
}  // namespace mi
