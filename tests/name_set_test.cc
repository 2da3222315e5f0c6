/*
 * Checks a set of file names that ignores letter case but gives back the spelling it keeps. Two
 * short tests fix the rules of Insert, Find and Rename by example; the last drives the set and a
 * std::map, keyed by folded name, through the same 60000 random steps and compares them after each
 * one.
 */
#include "platform/posix/name_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "platform/names.h"

namespace mi {
namespace {

TEST(NameSet, KeepsTheFirstSpellingAndFindsItInAnyCase) {
  NameSet names;
  EXPECT_TRUE(names.Insert("00050003.RTF"));
  EXPECT_FALSE(names.Insert("00050003.rtf"));
  EXPECT_TRUE(names.Insert("Ä.txt"));
  ASSERT_NE(names.Find("00050003.rtf"), nullptr);
  EXPECT_EQ(*names.Find("00050003.rtf"), "00050003.RTF");
  ASSERT_NE(names.Find("ä.TXT"), nullptr);
  EXPECT_EQ(*names.Find("ä.TXT"), "Ä.txt");
  EXPECT_EQ(names.Find("00050004.rtf"), nullptr);
  EXPECT_EQ(names.size(), 2u);
}

TEST(NameSet, RenameTable) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    bool vouched;  // the caller says `to` is free
    const char* found_as;  // what `to` is found as afterwards
    size_t size;
  } const cases[] = {
      {"onto a free name", "a.rtf", "c.rtf", true, "c.rtf", 2},
      {"onto a free name, unvouched", "a.rtf", "c.rtf", false, "c.rtf", 2},
      {"onto the same name in another case", "a.rtf", "A.RTF", false, "A.RTF", 2},
      {"onto a name that is kept", "a.rtf", "B.rtf", false, "b.rtf", 1},
      {"from a name that is not kept", "x.rtf", "c.rtf", false, "c.rtf", 3},
      {"from a name not kept onto one that is", "x.rtf", "B.RTF", false, "b.rtf", 2},
  };
  for (const auto& c : cases) {
    // Each case starts from two names, so the size tells what happened: a rename onto a kept name
    // drops the old one and leaves b.rtf spelled as it was (1), and one from a missing name still
    // adds its target (3).
    NameSet names;
    names.Insert("a.rtf");
    names.Insert("b.rtf");
    names.Rename(c.from, c.to, c.vouched);
    ASSERT_NE(names.Find(c.to), nullptr) << c.what;
    EXPECT_EQ(*names.Find(c.to), c.found_as) << c.what;
    EXPECT_EQ(names.size(), c.size) << c.what;
    // After a change of case alone the old spelling still finds the entry, so its absence is
    // checked for the other renames only.
    if (!EqualsNoCase(c.from, c.to)) {
      EXPECT_EQ(names.Find(c.from), nullptr) << c.what;
    }
  }
}

// Thousands of page names inserted, renamed and erased at random, against a map of folded
// names: every look-up agrees, through growth and through runs of slots that erasing mends.
TEST(NameSet, AgreesWithAMapOfFoldedNames) {
  std::mt19937 random(7);
  NameSet names;
  std::map<std::string, std::string> model;  // folded name -> spelling
  auto name = [&] {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08u.%s", static_cast<unsigned>(random() % 3000),
                  random() % 2 ? "rtf" : "RTF");
    return std::string(buffer);
  };
  for (int step = 0; step < 60000; ++step) {
    const std::string a = name(), b = name();
    switch (random() % 4) {
      case 0:
      case 1: {
        const bool added = model.emplace(FoldedName(a), a).second;
        ASSERT_EQ(names.Insert(a), added) << a;
        break;
      }
      case 2:
        ASSERT_EQ(names.Erase(a), model.erase(FoldedName(a)) == 1) << a;
        break;
      default: {
        const bool free = model.count(FoldedName(b)) == 0 || FoldedName(a) == FoldedName(b);
        // Erase before emplace: if a and b differ in case alone, the other order would remove the
        // name itself. If another entry holds b, emplace leaves its spelling, as Rename must.
        model.erase(FoldedName(a));
        model.emplace(FoldedName(b), b);
        // The caller may vouch only for a free name; when b is free, the random bit tries both
        // forms of the call.
        names.Rename(a, b, free && random() % 2);
        break;
      }
    }
    ASSERT_EQ(names.size(), model.size());
    for (const std::string& probe : {a, b, name()}) {
      const auto it = model.find(FoldedName(probe));
      const std::string* found = names.Find(probe);
      ASSERT_EQ(found != nullptr, it != model.end()) << probe << " at step " << step;
      if (found != nullptr) {
        ASSERT_EQ(*found, it->second) << probe;
      }
    }
  }
  for (const auto& [folded, spelling] : model) {
    ASSERT_NE(names.Find(folded), nullptr) << folded;
    EXPECT_EQ(*names.Find(folded), spelling);
  }
}

}  // namespace
}  // namespace mi
