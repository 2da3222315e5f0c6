// What the installer says of a package's own mistakes: each sentence names what is wrong, where,
// and what its author does about it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/messages.h"

namespace mi {
namespace {

// An exact search, in which case and spacing count. An empty part would be found in any text, so a
// row's parts must not be empty.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each row makes one message and looks for fragments of it separately, so the words between them
// can change while the facts and the advice must stay. Related rows fix the grammar that depends
// on the count: two files are "both" and leave out "the other", three are "all" and leave out "the
// others".
TEST(MessagesOfAPackagesMistakes, SayWhatWhereAndWhatToDo) {
  // The message is made while the table is built, so a row can hold plain text or the Message() of
  // an error.
  struct Case {
    const char* name;
    std::string said;
    std::vector<std::string> parts;  // each in what is said
  } const cases[] = {
      {"module list misnamed",
       msg::ModuleListMisnamed("D:\\Package", "info.txt.txt", false),
       {"Nothing was installed: ", "\"D:\\Package\"", "\"info.txt.txt\"", "shows as \"info.txt\"",
        "Windows hides the extension .txt", "Rename it to info.txt", "start the installer again."}},
      {"module list misnamed, checked",
       msg::ModuleListMisnamed("D:\\Package", "Info.TXT.txt", true),
       {"Nothing was checked: ", "\"Info.TXT.txt\"", "shows as \"Info.TXT\"", "check the package again."}},
      {"two page files of one page",
       msg::DoubledPackagePage("D:\\Package\\Content", 2, {"00020006.rtf", "00020006b.rtf"}, false).Message(),
       {"Could not install the package's pages from \"D:\\Package\\Content\": ",
        "page files \"00020006.rtf\" and \"00020006b.rtf\" both carry page number 2",
        "only the first, \"00020006.rtf\", would be installed: the other would be left out", "remove a stray copy"}},
      {"three text files of one page",
       msg::DoubledPackagePage("D:\\Package\\Content", 5, {"0005 a.txt", "0005 b.txt", "0005.txt"}, true).Message(),
       {"text files \"0005 a.txt\", \"0005 b.txt\" and \"0005.txt\" all carry page number 5",
        "the others would be left out"}},
      {"a record of an earlier record's module",
       msg::RecordRepeatsModule("D:\\Package\\Content", 1, 1, 1).Message(),
       {"\"D:\\Package\\Content\"", "its first page, page 1, is a page of module 1",
        "which the record on line 1 installs into the same course", "not again from page 1",
        "renumber the package's pages"}},
      {"preceding module 1",
       msg::ProceedingModuleOne(3),
       {"line 3 gives 1", "module 1 is never searched: the module goes first, before module 1's pages"}},
      {"TotalMods a word", msg::TotalModsNotWhole("six", 5),
       {"line 5", "TotalMods, as \"six\", which is not a whole number", "in digits (such as 6)"}},
      {"TotalMods empty", msg::TotalModsNotWhole("", 10), {"line 10", "as an empty line, which is not a whole number"}},
      {"TotalMods lower", msg::TotalModsLower("4", "6", 5),
       {"as \"4\", lower than this user's TotalMods for the course now, \"6\"", "writes \"4\""}},
      {"a course one letter away", msg::SimilarCourse("Biolgy", "Biology"),
       {"no course \"Biolgy\"", "did you mean \"Biology\"?", "a new course \"Biolgy\" would be created"}},
      {"one folder not copied", msg::SubfoldersNotCopied({"D:\\Package\\Questions\\Extra"}),
       {"the package's folder \"D:\\Package\\Questions\\Extra\" is not copied", "Move the files"}},
      {"two folders not copied",
       msg::SubfoldersNotCopied({"D:\\Package\\Questions\\Extra", "D:\\Package\\Images\\Old"}),
       {"folders \"D:\\Package\\Questions\\Extra\" and \"D:\\Package\\Images\\Old\" are not copied"}},
  };
  for (const auto& c : cases) {
    // EXPECT lets the loop go on, so a reworded message reports all its missing fragments in one
    // run, each with the full text beside it.
    for (const auto& part : c.parts) EXPECT_TRUE(Holds(c.said, part)) << c.name << ": " << part << "\n" << c.said;
  }
}

// The notes follow NoteOfRecord's words, which end them: none ends its own sentence.
TEST(MessagesOfAPackagesMistakes, NotesEndWithoutAFullStop) {
  // Only messages used as notes belong in this list. Those that stand alone, such as the one for a
  // misnamed module list, do end in a full stop.
  for (const std::string& note :
       {msg::ProceedingModuleOne(3), msg::TotalModsNotWhole("six", 5), msg::TotalModsLower("4", "6", 5),
        msg::SimilarCourse("Biolgy", "Biology"), msg::SubfoldersNotCopied({"D:\\Package\\Images\\Old"})}) {
    // ASSERT, because back() on an empty string is undefined.
    ASSERT_FALSE(note.empty());
    EXPECT_NE(note.back(), '.') << note;
  }
}

// What a package names is shown, never acted on: a control character in a name is written out.
TEST(MessagesOfAPackagesMistakes, NamesAreShownNotActedOn) {
  // The byte 0x1B begins a terminal's control sequences, and "[2K" after it erases the line, so
  // printed raw this folder's name could wipe out the very message about it.
  const std::string said = msg::SubfoldersNotCopied({"D:\\Package\\Images\\Old\x1B[2K"});
  // The doubled backslash makes this the four visible characters \x1B and not the control byte.
  EXPECT_TRUE(Holds(said, "Old\\x1B[2K")) << said;
  // Checked as well as the line above, since a message could hold the written-out form and still
  // carry the raw byte elsewhere.
  EXPECT_FALSE(Holds(said, "\x1B")) << said;
}

}  // namespace
}  // namespace mi
