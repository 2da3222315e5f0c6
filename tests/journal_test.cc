/*
 * Holds the journal's text format to its promises, from encoding a run's plan to decoding it
 * again. Most tests build one journal, turn it into text, alter or extend that text, and check the
 * state, entries or problem the decoder reports. Three outcomes are kept apart: complete,
 * incomplete (cut short before the end) and damaged. Records appended after the end line are tied
 * to the run's id, so they must be made from the same journal whose text they follow.
 */
#include "app/transaction/journal.h"

#include <gtest/gtest.h>

namespace mi {
namespace {

using State = DecodedJournal::State;

// Holds at least one entry of each kind, with a second copy whose last two fields are empty. Each
// call takes a fresh run id, so a test that compares texts or appends records must keep one sample
// rather than call this twice.
Journal Sample() {
  Journal journal;
  journal.id = NewRunId();
  journal.files_at = "C:\\Shell\\.velquin-journal";
  journal.folders = {"C:\\Shell\\Algebra", "C:\\Shell\\Algebra\\Content"};
  journal.renames = {{"C:\\Shell\\Algebra\\Content\\00100003.rtf", "C:\\Shell\\Algebra\\Content\\00130003.rtf"}};
  // Names with the characters the format escapes.
  journal.copies = {{"D:\\Pkg\\100%\tdone.xml", "C:\\Shell\\Q\\100%\tdone.xml", "7:42", "C:\\J\\backup-0"},
                    {"D:\\Pkg\\line\nbreak\r.png", "C:\\Shell\\I\\line\nbreak\r.png", "", ""}};
  // The third field comes back as `capture` and the fourth as `text`.
  journal.registry = {{"Software\\Velquin\\Velquin_Package\\Algebra", "TotalMods", "absent", "4"}};
  return journal;
}

TEST(Journal, RoundTripsEveryEntry) {
  const Journal journal = Sample();
  const DecodedJournal decoded = DecodeJournal(EncodeJournal(journal));
  ASSERT_EQ(decoded.state, State::kComplete) << decoded.problem;
  const Journal& back = decoded.journal;
  EXPECT_EQ(back.id, journal.id);
  EXPECT_EQ(back.files_at, journal.files_at);
  EXPECT_EQ(back.folders, journal.folders);
  ASSERT_EQ(back.renames.size(), 1u);
  EXPECT_EQ(back.renames.From(0), journal.renames.From(0));
  EXPECT_EQ(back.renames.To(0), "C:\\Shell\\Algebra\\Content\\00130003.rtf");
  ASSERT_EQ(back.copies.size(), 2u);
  EXPECT_EQ(back.copies[0].from, journal.copies[0].from);
  // This name holds a line break and a carriage return; unescaped, they would split the entry over
  // several lines.
  EXPECT_EQ(back.copies[1].to, journal.copies[1].to);
  EXPECT_EQ(back.copies[0].keep_id, "7:42");
  EXPECT_EQ(back.copies[0].backup, "C:\\J\\backup-0");
  ASSERT_EQ(back.registry.size(), 1u);
  EXPECT_EQ(back.registry[0].capture, "absent");
  EXPECT_FALSE(back.legacy);
}

// Every byte at every place of a long path, where runs of plain bytes are passed over eight at
// a time: each comes back as it was, and only '%', tab and line breaks are escaped.
TEST(Journal, EveryByteAtEveryPlaceRoundTrips) {
  // 29 characters long, so places 0 to 23 lie inside it and cover each offset of three groups of
  // eight, with five plain bytes left after them.
  const std::string plain = "C:\\Shell\\Algebra\\Content\\0001";
  for (int c = 0; c < 256; ++c) {
    Journal journal;
    for (size_t place = 0; place < 24; ++place) {
      std::string path = plain;
      path[place] = static_cast<char>(c);
      journal.folders.push_back(path);
    }
    const std::string text = EncodeJournal(journal);
    const bool special = c == '%' || c == '\t' || c == '\n' || c == '\r';
    // Taking off an empty journal's size leaves only the folder lines. Each costs 8 characters for
    // the word, tab and line break plus 29 for the path, so 24 lines take 888. An escape puts
    // three characters in place of one, which adds 2 a line and makes 936.
    EXPECT_EQ(text.size() - EncodeJournal(Journal()).size(),
              24 * (std::string("folder\t\n").size() + plain.size() + (special ? 2 : 0)))
        << "byte " << c;
    const DecodedJournal decoded = DecodeJournal(text);
    ASSERT_EQ(decoded.state, State::kComplete) << "byte " << c << ": " << decoded.problem;
    EXPECT_EQ(decoded.journal.folders, journal.folders) << "byte " << c;
  }
}

// A journal is written whole before anything changes: cut short anywhere, it stands for a run
// that changed nothing.
TEST(Journal, CutShortAnywhereIsIncomplete) {
  const std::string text = EncodeJournal(Sample());
  // The longest cut loses only the final line break, and even that must read as incomplete. So
  // must size 0, an empty text.
  for (size_t size = 0; size < text.size(); ++size) {
    const DecodedJournal decoded = DecodeJournal(text.substr(0, size));
    EXPECT_EQ(decoded.state, State::kIncomplete) << "cut at " << size << ": " << decoded.problem;
  }
}

TEST(Journal, DamageIsRecognised) {
  const std::string text = EncodeJournal(Sample());
  // The first match is the target of the sample's rename. Its replacement has the same length and
  // is still a well-formed name, so the checksum alone can tell.
  const size_t rename = text.find("00130003");
  // `problem` is a fragment looked for in the decoder's explanation. The old-format texts carry no
  // checksum, so their damage has to be noticed from the entries themselves.
  struct Case {
    const char* name;
    std::string text;
    const char* problem;
  } const cases[] = {
      {"a changed character", text.substr(0, rename) + "00140003" + text.substr(rename + 8), "checksum"},
      {"a bad escape in an old journal", "module-installer journal 1\ncopy\ta%ZZ\tb\t\t\nend\n", "broken escape"},
      {"an escape cut off in an old journal", "module-installer journal 1\nfolder\tC:\\x%4\nend\n", "broken escape"},
      {"an unknown entry", "module-installer journal 1\nerase\tC:\\\nend\n", "not an entry"},
      {"lines after the end", text + "folder\tC:\\x\n", "goes on"},
      {"not a journal", "PK\x03\x04 something else\n", "first line"},
  };
  for (const auto& c : cases) {
    const DecodedJournal decoded = DecodeJournal(c.text);
    EXPECT_EQ(decoded.state, State::kDamaged) << c.name;
    EXPECT_NE(decoded.problem.find(c.problem), std::string::npos) << c.name << ": " << decoded.problem;
  }
}

TEST(Journal, ReadsTheOneJournalOfEarlierVersions) {
  const DecodedJournal decoded = DecodeJournal(
      "module-installer journal 1\nfolder\tC:\\Shell\\Geometry\nrename\tC:\\a.rtf\tC:\\b.rtf\n"
      "registry\tSoftware\\Velquin\tpath\tabsent\tC:%5CShell\nend\n");
  ASSERT_EQ(decoded.state, State::kComplete) << decoded.problem;
  EXPECT_TRUE(decoded.journal.legacy);
  EXPECT_EQ(decoded.journal.folders, std::vector<std::string>{"C:\\Shell\\Geometry"});
  // The decoder turns %5C back into a backslash, although the encoder leaves backslashes as they
  // are; older texts depend on this.
  EXPECT_EQ(decoded.journal.registry.at(0).text, "C:\\Shell");
}

// Written a part at a time, the journal is the same text, cut after whole lines once a part is
// as large as asked; a part that cannot be written ends it.
TEST(Journal, WrittenInPartsItIsTheSameTextInWholeLines) {
  Journal journal = Sample();
  // Adds enough lines to fill well over ten parts of 1000 bytes, so the cuts fall at many
  // different points.
  for (int page = 1; page <= 300; ++page) {
    journal.renames.Add("C:\\Shell\\Algebra\\Content\\" + std::to_string(1000 + page) + "0003.rtf",
                        "C:\\Shell\\Algebra\\Content\\" + std::to_string(2000 + page) + "0003.rtf");
  }
  std::vector<std::string> parts;
  ASSERT_TRUE(EncodeJournalInParts(journal, 1000, [&](const std::string& part) {
                parts.push_back(part);
                return Status::Ok();
              }).ok());
  ASSERT_GT(parts.size(), 10u);
  std::string whole;
  for (size_t i = 0; i < parts.size(); ++i) {
    whole += parts[i];
    EXPECT_EQ(parts[i].back(), '\n') << i;
    if (i + 1 < parts.size()) {
      EXPECT_GE(parts[i].size(), 1000u) << i;
    }
    // A part closes with the line that brings it to 1000 bytes, so it exceeds that by less than
    // one line; 100 bytes leave room for it. The last part may be shorter, but never longer.
    EXPECT_LT(parts[i].size(), 1100u) << i;
  }
  EXPECT_EQ(whole, EncodeJournal(journal));

  int calls = 0;
  const Status failed = EncodeJournalInParts(journal, 1000, [&](const std::string&) {
    return ++calls == 2 ? MakeError(ErrorKind::kNoSpace, "write to the file", "journal", "the disk is full")
                        : Status::Ok();
  });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind, ErrorKind::kNoSpace);
  // The error from the second part comes back unchanged, and no third part is offered although
  // many remain.
  EXPECT_EQ(calls, 2);
}

// What a run appends after the end line as it goes: taken when whole and checked; a record cut
// short by a stop or one that does not check (another run's) passed over; anything else there
// is damage.
TEST(Journal, RecordsAfterTheEndLineSayWhatTheRunMade) {
  Journal journal = Sample();
  journal.copies[0].attributes = "640:4401:4401";
  const std::string whole = EncodeJournal(journal);
  Journal other = journal;
  // Only the id differs, so records made from `other` are well formed and can be turned away only
  // because they belong to another run.
  other.id = NewRunId();
  // Renames are recorded as a count, copies and undone renames by index. With one rename and two
  // copies, a count of 1 and copy index 1 are the highest valid values, so a count of 2 and index
  // 2 are passed over without making the journal damaged.
  struct Case {
    const char* name;
    std::string appended;
    State state;
    size_t renames_made;
    std::string made_0, made_1;
    bool undone_0;
  } const cases[] = {
      {"none", "", State::kComplete, 0, "", "", false},
      {"every kind", RenamesMadeRecord(journal, 1) + CopyMadeRecord(journal, 1, "9:%\t1") + RenameUndoneRecord(journal, 0),
       State::kComplete, 1, "", "9:%\t1", true},
      {"the last one cut short", CopyMadeRecord(journal, 0, "9:5") + CopyMadeRecord(journal, 1, "9:6").substr(0, 9),
       State::kComplete, 0, "9:5", "", false},
      {"another run's", CopyMadeRecord(other, 0, "9:5") + RenamesMadeRecord(other, 1), State::kComplete, 0, "", "", false},
      {"a count beyond the renames", RenamesMadeRecord(journal, 2) + CopyMadeRecord(journal, 2, "9:5"), State::kComplete, 0,
       "", "", false},
      {"a line of something else", "copy\ta\tb\t\t\n", State::kDamaged, 0, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedJournal decoded = DecodeJournal(whole + c.appended);
    ASSERT_EQ(decoded.state, c.state) << decoded.problem;
    if (c.state != State::kComplete) continue;
    EXPECT_EQ(decoded.journal.copies[0].attributes, "640:4401:4401");
    EXPECT_EQ(decoded.journal.renames_made, c.renames_made);
    EXPECT_EQ(decoded.journal.copies[0].made_id, c.made_0);
    EXPECT_EQ(decoded.journal.copies[1].made_id, c.made_1);
    // The list may be empty when no undo was recorded, so that is checked before indexing.
    EXPECT_EQ(!decoded.journal.renames_undone.empty() && decoded.journal.renames_undone[0], c.undone_0);
    // Written again with what the records said, it reads the same.
    const DecodedJournal again = DecodeJournal(EncodeJournal(decoded.journal));
    // The second text is encoded from the decoded journal alone, so the encoder itself must carry
    // the made ids and the rename count.
    ASSERT_EQ(again.state, State::kComplete);
    EXPECT_EQ(again.journal.copies[1].made_id, c.made_1);
    EXPECT_EQ(again.journal.renames_made, c.renames_made);
  }
}

// Telling one run's records from another's rests on this.
TEST(Journal, RunIdsDiffer) { EXPECT_NE(NewRunId(), NewRunId()); }

}  // namespace
}  // namespace mi
