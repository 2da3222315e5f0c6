// A record's course name and TotalMods as a package's author may have got them wrong: a name one
// letter from a course that exists, and a module total that is no whole number or lower than
// this user's.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "course/course_folder.h"

namespace mi {
namespace {

TEST(SimilarCourseName, OneLetterCaseOrAccentAway) {
  const std::string cafe_composed = "Caf\xC3\xA9";        // é as one letter
  const std::string cafe_decomposed = "Cafe\xCC\x81";     // e and a combining acute accent
  const std::string physics = "\xCE\xA6\xCF\x85\xCF\x83\xCE\xB9\xCE\xBA\xCE\xAE";  // Φυσική
  const std::string physics_typo = "\xCE\xA6\xCF\x85\xCF\x83\xCE\xB9\xCE\xBA\xCE\xB7";  // Φυσικη: η for ή
  const std::string history = "\xD0\x98\xD1\x81\xD1\x82\xD0\xBE\xD1\x80\xD0\xB8\xD1\x8F";  // История
  const std::string history_short = "\xD0\x98\xD1\x81\xD1\x82\xD1\x80\xD0\xB8\xD1\x8F";     // Истрия
  const std::string history_lower = "\xD0\xB8\xD1\x81\xD1\x82\xD0\xBE\xD1\x80\xD0\xB8\xD1\x8F";  // история
  struct Case {
    const char* name;
    std::string course;
    std::vector<std::string> existing;
    std::optional<std::string> similar;
  } const cases[] = {
      {"a letter left out", "Biolgy", {"Chemistry", "Biology"}, "Biology"},
      {"a letter too many", "Biollogy", {"Biology"}, "Biology"},
      {"a letter for another", "Biolagy", {"Biology"}, "Biology"},
      {"two letters swapped", "Boilogy", {"Biology"}, "Biology"},
      {"two letters swapped further on", "Biolgoy", {"Biology"}, "Biology"},
      {"the last letter another", "Biologa", {"Biology"}, "Biology"},
      {"letter case only", "biology", {"Biology"}, "Biology"},
      {"letter case and a letter left out", "biolgy", {"Biology"}, "Biology"},
      {"accent decomposed, course composed", cafe_decomposed, {cafe_composed}, cafe_composed},
      {"accent composed, course decomposed", cafe_composed, {cafe_decomposed}, cafe_decomposed},
      {"accent left off", "Cafe", {cafe_composed}, cafe_composed},
      {"no course like it", "Chemistry", {"Biology", "Physics"}, std::nullopt},
      {"two letters away", "Bialagy", {"Biology"}, std::nullopt},
      {"two letters too many", "Biologyxx", {"Biology"}, std::nullopt},
      {"the course itself", "Biology", {"Biolgy", "Biology"}, std::nullopt},
      {"no courses", "Biology", {}, std::nullopt},
      {"Greek, one letter other", physics_typo, {physics}, physics},
      {"Cyrillic, one letter left out", history_short, {"Biology", history}, history},
      {"Cyrillic, letter case only", history_lower, {history}, history},
      {"short names one letter apart", "Art", {"Arc"}, std::nullopt},
      {"short names in another case", "ART", {"Art"}, "Art"},
      {"a short name one letter from a longer one", "Art", {"Arts"}, "Arts"},
      {"case first, before one letter", "biology", {"Biologi", "Biology"}, "Biology"},
      {"of two one letter away, the first", "Biolog", {"Biologx", "Biology"}, "Biologx"},
      {"a folder beneath a course", "Algebra\\Part 1", {"Algebra\\Part 2"}, "Algebra\\Part 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(SimilarCourseName(c.course, c.existing), c.similar) << c.name;
}

TEST(NoteOnTotalMods, NotAWholeNumberOrLowerThanThisUsers) {
  struct Case {
    std::optional<std::string> now;
    const char* record;
    TotalModsNote note;
  } const cases[] = {
      {std::nullopt, "6", TotalModsNote::kNone},
      {"5", "6", TotalModsNote::kNone},
      {"6", "6", TotalModsNote::kNone},
      {"7", "6", TotalModsNote::kLowerThanNow},
      {"10", "9", TotalModsNote::kLowerThanNow},  // by number, not by its text
      {"9", "10", TotalModsNote::kNone},
      {std::nullopt, "six", TotalModsNote::kNotWholeNumber},
      {"3", "", TotalModsNote::kNotWholeNumber},
      {"3", "-1", TotalModsNote::kNotWholeNumber},
      {"3", " 6", TotalModsNote::kNotWholeNumber},
      {"3", "6.0", TotalModsNote::kNotWholeNumber},
      {"9", "six", TotalModsNote::kNotWholeNumber},  // not a whole number says more than lower
      {"seven", "6", TotalModsNote::kNone},         // nothing to be lower than
      {"", "6", TotalModsNote::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NoteOnTotalMods(c.now, c.record), c.note) << (c.now ? *c.now : "(none)") << " -> " << c.record;
  }
}

}  // namespace
}  // namespace mi
