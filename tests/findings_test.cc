// The facts an error carries from code that says nothing in words of its own (the transaction,
// the course, page and module list code), said in words by msg::InWords: each finding in its own
// sentence with its facts in place, the error's kind kept as its caller left it, and said once
// however often it is said.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/transaction/findings.h"
#include "course/course_folder.h"
#include "modulelist/module_list.h"
#include "pages/page_check.h"
#include "platform/clock.h"

namespace mi {
namespace {

// Looks for the exact text, case included. An empty part is found in any text, so an empty
// expected fragment would check nothing.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Only the reason and the folder of the courses vary between the cases. The problem is the same
// text for each reason, which is why the untrusted and cut-short cases also look for words about a
// checksum.
JournalNotFollowed NotFollowed(JournalNotFollowed::Why why, std::string courses) {
  JournalNotFollowed found;
  found.why = why;
  found.journal = "/srv/Shell/.velquin-journal/journal";
  found.problem = "its checksum does not match what it holds";
  // Left empty, this changes the advice: the expected words become "Check the courses it changed"
  // instead of naming a folder.
  found.courses = std::move(courses);
  found.kept = "/srv/Shell/.velquin-journal/journal.damaged";
  return found;
}

// Fills in the folder, the courses, the user and the fault whatever the reason is, so a case shows
// which of them its sentence takes up: another user's run is told by user and courses, a name that
// is no folder by what was found there.
JournalFolderRefused Refused(JournalFolderRefused::Why why, std::optional<int64_t> began = std::nullopt) {
  JournalFolderRefused found;
  found.why = why;
  found.folder = "/srv/Shell/.velquin-journal";
  found.courses = "/srv/Shell";
  found.user = "teacher";
  // With a time, the sentence reads "started on", the time, then "in" and the folder; with nullopt
  // it goes straight to "started in".
  found.began = began;
  found.what = "it is a symbolic link";
  return found;
}

// A table of errors, each with one finding attached by Carrying. The same type of finding comes
// under different kinds (a journal not followed is both kSetAside and kBusy), so a kind worked out
// from the type of the finding alone would fail here.
TEST(InWords, SaysEachFindingWithItsFactsInPlace) {
  // Seconds since the epoch. The expected text is built with LocalIso8601 from this same number,
  // because the words depend on the time zone of the machine and a fixed string would pass in some
  // zones only.
  const int64_t began = 1800000000;
  FolderOutOfReach away;
  away.folder = "/mnt/share/Shell/Algebra";
  ChangesLeft left;
  // An empty second part is told as a file the installation did not write; a filled one is the
  // name the file was not renamed back to. Two entries also check that the list is joined with ";
  // ".
  left.left = {{"/srv/Shell/Algebra/Content/00100004.rtf", ""},
               {"/srv/Shell/Algebra/Content/00140003.rtf", "/srv/Shell/Algebra/Content/00100003.rtf"}};
  ShellPathRefusal shell;
  shell.value = "\"C:\\Shell\\\"";
  shell.fault = "holds quotation marks";
  shell.quoted = true;
  shell.cleaned = "C:\\Shell\\";
  // Shared by the two findings that only add advice: the error's own sentence, "Could not number
  // the pages in "/c/Content": a reason.", has to stay in front of it.
  const Error plain = MakeError(ErrorKind::kInvalidInput, "number the pages in", "/c/Content", "a reason");
  // The name labels a failure. Each fragment in holds must occur somewhere in the message, in no
  // particular order, so the wording between fragments can change without breaking a case.
  struct Case {
    const char* name;
    Error error;
    std::vector<std::string> holds;
  } const cases[] = {
      {"a damaged journal beside the courses",
       Carrying(MakeError(ErrorKind::kSetAside, "follow the journal", "j", "p"),
                NotFollowed(JournalNotFollowed::Why::kDamaged, "/srv/Shell")),
       {"\"/srv/Shell/.velquin-journal/journal\", is damaged (its checksum does not match what it holds)",
        "Check the courses in \"/srv/Shell\"", "kept as \"/srv/Shell/.velquin-journal/journal.damaged\""}},
      {"a damaged journal of the user's own",
       Carrying(MakeError(ErrorKind::kSetAside, "follow the journal", "j", "p"),
                NotFollowed(JournalNotFollowed::Why::kDamaged, "")),
       {"Check the courses it changed"}},
      {"a journal naming what lies outside its courses",
       Carrying(MakeError(ErrorKind::kSetAside, "follow the journal", "j", "p"),
                NotFollowed(JournalNotFollowed::Why::kUntrusted, "/srv/Shell")),
       {"was not followed, because its checksum does not match", "Someone who can write \"/srv/Shell\""}},
      {"a journal cut short whose changes are seen",
       Carrying(MakeError(ErrorKind::kBusy, "follow the journal", "j", "p"),
                NotFollowed(JournalNotFollowed::Why::kCutShortWithChanges, "/srv/Shell")),
       {"ends before its last line, yet what it lists was changed already (its checksum",
        "Check the courses in \"/srv/Shell\""}},
      {"another user's stopped run, with when it began",
       Carrying(MakeError(ErrorKind::kAccessDenied, "put back", "c", "r"),
                Refused(JournalFolderRefused::Why::kOthersRun, began)),
       {"the installation that the user teacher started on " + LocalIso8601(static_cast<std::time_t>(began)) +
            " in \"/srv/Shell\" was stopped",
        "teacher, or an administrator"}},
      {"another user's stopped run, when unknown",
       Carrying(MakeError(ErrorKind::kAccessDenied, "put back", "c", "r"), Refused(JournalFolderRefused::Why::kOthersRun)),
       {"the user teacher started in \"/srv/Shell\""}},
      {"another user's folder at the journal's name",
       Carrying(MakeError(ErrorKind::kAccessDenied, "keep", "f", "r"), Refused(JournalFolderRefused::Why::kOthersFolder)),
       {"the folder \"/srv/Shell/.velquin-journal\", which the user teacher made"}},
      {"no folder at the journal's name",
       Carrying(MakeError(ErrorKind::kInvalidInput, "keep", "f", "r"), Refused(JournalFolderRefused::Why::kNotAFolder)),
       {"\"/srv/Shell/.velquin-journal\", where the installer keeps", "(it is a symbolic link)"}},
      {"a folder of a stopped run out of reach", Carrying(MakeError(ErrorKind::kNotFound, "put back", "f", "r"), away),
       {"changed \"/mnt/share/Shell/Algebra\", and that folder cannot be reached now"}},
      {"what someone changed since the run stopped",
       Carrying(MakeError(ErrorKind::kAlreadyExists, "put back every change", "", "r"), left),
       {"left as they are: \"/srv/Shell/Algebra/Content/00100004.rtf\" (a file the installation did not write",
        "; \"/srv/Shell/Algebra/Content/00140003.rtf\" (it was not renamed back to "
        "\"/srv/Shell/Algebra/Content/00100003.rtf\""}},
      {"the registry value of the shell's folder",
       Carrying(MakeError(ErrorKind::kInvalidInput, "find", "HKCU", "the value holds quotation marks"), shell),
       {"The shell's folder cannot be found: the registry value \"path\"",
        "holds quotation marks (it reads \"C:\\Shell\\\", quotation marks and all)", "a backslash: C:\\Shell\\;",
        "Nothing was changed."}},
      {"a hidden page file", Carrying(plain, HiddenPageFile{}),
       {"Could not number the pages in \"/c/Content\": a reason. Clear its hidden and system attributes"}},
      {"a module list cut short", Carrying(plain, ModuleListCutShort{}),
       {": a reason. Open it in Notepad, check its last line"}},
  };
  for (const Case& c : cases) {
    const Error said = msg::InWords(c.error);
    EXPECT_EQ(said.kind, c.error.kind) << c.name;
    // The finding has to be gone from the result: an error without one comes back unchanged, so a
    // second pass has nothing to add to the words.
    EXPECT_FALSE(said.finding) << c.name;
    for (const std::string& part : c.holds) EXPECT_TRUE(Holds(said.Message(), part)) << c.name << ": " << said.Message();
    // Said once, however often it is said again.
    EXPECT_EQ(msg::InWords(said).Message(), said.Message()) << c.name;
  }
}

// Findings nested two deep: the undo error carries a folder out of reach, and is itself held by
// the NotPutBack that the outer error carries. InWords has to put the inner one into words as
// well, both for a stopped run and for a failed one.
TEST(InWords, SaysARunThatWasNotPutBackWithWhyItWasNot) {
  FolderOutOfReach away;
  away.folder = "/mnt/share/Shell/Algebra";
  // With this set, the error's own sentence is kept and gains the question about the drive or
  // share. The table above leaves the flag alone and expects a different sentence, that the run
  // changed the folder and it cannot be reached now.
  away.undoing = true;
  const Error undo = Carrying(MakeError(ErrorKind::kNotFound, "put back the changes in", "/mnt/share/Shell/Algebra",
                                        "the folder cannot be reached"),
                              away);
  NotPutBack stopped;
  stopped.stopped = true;
  stopped.undo = undo;
  // Told as a failure by its caller: the kind it was given stays, the words are a stop's.
  Error told = Carrying(MakeMessage(ErrorKind::kStopped, "Stopped."), stopped);
  // Changed after the finding is attached, so the two disagree: kIo outside, a stop inside. The
  // opening "Stopped, but" must therefore come from the finding's stopped flag and not from the
  // kind.
  told.kind = ErrorKind::kIo;
  const Error said = msg::InWords(told);
  EXPECT_EQ(said.kind, ErrorKind::kIo);
  // The undo error's message is set whole inside the brackets, its own full stop included, hence
  // the ending "away?).)".
  EXPECT_TRUE(Holds(said.Message(), "Stopped, but the changes made so far could not all be put back yet (Could not put "
                                    "back the changes in \"/mnt/share/Shell/Algebra\": the folder cannot be reached "
                                    "(is its drive or network share away?).)"))
      << said.Message();

  // Here stopped is not set, so the run's own failure is told first and the undo follows as a
  // sentence of its own.
  NotPutBack failed;
  failed.undo = undo;
  const Error run = Carrying(MakeError(ErrorKind::kNoSpace, "copy to", "/srv/Shell/Algebra/Content/0010.rtf",
                                       "the disk is full"),
                             failed);
  const std::string failed_said = msg::InWords(run).Message();
  EXPECT_EQ(msg::InWords(run).kind, ErrorKind::kNoSpace);
  // Searching backwards from position 0 can match only at the very start, so 0 means the message
  // begins with these words. Holds would also accept them further in.
  EXPECT_EQ(failed_said.rfind("Could not copy to \"/srv/Shell/Algebra/Content/0010.rtf\": the disk is full. The changes "
                              "made so far could not all be put back yet (Could not put back the changes in",
                              0),
            0u)
      << failed_said;
  // The functions that say an error say a finding's words too.
  EXPECT_TRUE(Holds(msg::NothingInstalledAfterChanges(run, false).Message(), "could not all be put back yet"));
  // The undo error is passed with its finding still attached. Its stored reason ends at "cannot be
  // reached"; the question in brackets comes from the finding, so seeing it here shows that the
  // finding was put into words on the way.
  EXPECT_TRUE(Holds(msg::CouldNotUndo(undo).Message(),
                    "could not be undone. Could not put back the changes in "
                    "\"/mnt/share/Shell/Algebra\": the folder cannot be reached (is its drive or network share away?)"));
}

// Callers may pass an error through InWords without first asking whether it has a finding: message
// and kind come back the same.
TEST(InWords, LeavesAnErrorWithoutAFindingAsItIs) {
  const Error plain = MakeError(ErrorKind::kReadOnly, "delete the file", "p.rtf", "read-only");
  EXPECT_EQ(msg::InWords(plain).Message(), plain.Message());
  EXPECT_EQ(msg::InWords(plain).kind, ErrorKind::kReadOnly);
}

}  // namespace
}  // namespace mi
