/*
 * Checks where a new module goes in a course: FindInsertionPoint picks the existing module to
 * follow, and GetLastPageOfProceedingModule then gives that module's last page as text. Locate
 * chains the two, since the second needs the first's answer. Module 0 with page "0" means the new
 * pages go at the very front.
 */
#include "pages/insertion_point.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace mi {
namespace {

using testing::AddPages;

constexpr char kCourse[] = "C:\\Shell\\Algebra";
constexpr char kContent[] = "C:\\Shell\\Algebra\\Content";

struct Insertion {
  int module;
  std::string last_page;
};

Insertion Locate(MemoryFileSystem& memory, int16_t proceeding) {
  FileByFile fs(memory);
  auto module = FindInsertionPoint(fs, kCourse, proceeding);
  EXPECT_TRUE(module.ok());
  auto last = GetLastPageOfProceedingModule(fs, kCourse, module.value());
  EXPECT_TRUE(last.ok());
  return {module.value(), last.value()};
}

// The search goes down from the number asked for and stops above module 1. With modules 1 to 3
// present, 4 gives module 3 and page "12"; with only module 1 present, 2 gives module 0.
TEST(InsertionPoint, Table) {
  struct Case {
    const char* name;
    std::vector<std::tuple<int, int, int>> pages;  // first, last, module
    int16_t proceeding;
    int module;
    const char* last_page;
  } const cases[] = {
      {"preceding module present", {{1, 4, 1}, {5, 9, 2}, {10, 12, 3}}, 2, 2, "9"},
      {"found further down", {{1, 4, 1}, {5, 9, 2}, {10, 12, 3}}, 4, 3, "12"},
      {"module 1 is never searched", {{1, 4, 1}}, 2, 0, "0"},
      {"proceeding module 1", {{1, 4, 1}, {5, 9, 2}}, 1, 0, "0"},
      {"proceeding module 0", {{1, 4, 1}, {5, 9, 2}}, 0, 0, "0"},
      {"negative", {{1, 4, 1}, {5, 9, 2}}, -3, 0, "0"},
      {"pages of module 0", {{1, 2, 0}, {3, 4, 1}}, 1, 0, "2"},
      {"empty course", {}, 5, 0, "0"},
      {"above 9999 searches nothing odd", {{1, 4, 1}, {5, 9, 2}}, 12000, 2, "9"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    // Made even when a case has no pages, so the empty course is an empty folder and not a missing
    // one.
    fs.AddFolder(kContent);
    for (const auto& [first, last, module] : c.pages) AddPages(fs, kContent, first, last, module, "course");
    const Insertion found = Locate(fs, c.proceeding);
    EXPECT_EQ(found.module, c.module) << c.name;
    EXPECT_EQ(found.last_page, c.last_page) << c.name;
  }
}

// Pages 5, 6 and 8 belong to module 2, but the count ends at 6 because page 7 is not there.
TEST(InsertionPoint, WalkStopsAtAGapInTheModule) {
  MemoryFileSystem fs;
  AddPages(fs, kContent, 5, 6, 2, "course");
  AddPages(fs, kContent, 8, 8, 2, "course");
  EXPECT_EQ(Locate(fs, 2).last_page, "6");
}

TEST(InsertionPoint, OnlyBodiesCount) {
  MemoryFileSystem fs;
  AddPages(fs, kContent, 5, 6, 2, "course");
  fs.AddFile(std::string(kContent) + "\\00070002.txt", "a companion without a body");
  EXPECT_EQ(Locate(fs, 2).last_page, "6");
}

TEST(InsertionPoint, AModuleNumberThatIsNotANumberIsReported) {
  MemoryFileSystem fs;
  // The name ends in 0002 and so belongs to module 2, but "abcd" stands where the page number
  // should be. The error has to name the file.
  fs.AddFile(std::string(kContent) + "\\abcd0002.rtf");
  FileByFile files(fs);
  auto last = GetLastPageOfProceedingModule(files, kCourse, 2);
  ASSERT_FALSE(last.ok());
  EXPECT_NE(last.error().Message().find("abcd0002.rtf"), std::string::npos) << last.error().Message();
}

}  // namespace
}  // namespace mi
