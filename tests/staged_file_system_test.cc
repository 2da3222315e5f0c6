/*
 * Checks that StagedFileSystem holds folder creations, copies, moves and deletions in memory above
 * another file system, answers searches and listings as if they had happened, and reduces them to
 * a net effect. The fixture tests lay a view over an in-memory disk, run steps through it, then
 * read back listings, statuses or GetNetEffect, and several also assert that the disk recorded no
 * change. Two further tests put a wrapper between disk and view to control the order and spelling
 * in which a folder is listed. The bulk operations are checked by comparison: the same steps run
 * on the plain view and on a subclass that works file by file, and both must leave the same text
 * record.
 */
#include "app/transaction/staged_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/file_ops.h"
#include "platform/file_system_wrapper.h"
#include "platform/names.h"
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
    // Forgets the setup's own additions, so that a later check for empty changes() speaks only of
    // what went through the view.
    disk_.ClearChanges();
  }
  MemoryFileSystem disk_;
};

TEST_F(StagedTest, ChangesStayInMemoryAndSearchesSeeThem) {
  // The view refers to disk_ for everything it has not changed itself, so the files added in SetUp
  // are visible through it at once.
  StagedFileSystem staged(disk_);
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Temp\\").ok());
  ASSERT_TRUE(CopyFile(staged, "C:\\Course\\Content\\00020002.rtf", "C:\\Course\\Temp\\00030002.rtf").ok());
  ASSERT_TRUE(staged.DeleteFile("C:\\Course\\Content\\00020002.rtf").ok());
  // A search without a match is a success holding an empty name, not an error, which is why
  // value() can be read directly.
  EXPECT_EQ(FindFile(staged, "C:\\Course\\Content\\0002*.rtf").value(), "");
  EXPECT_EQ(FindFile(staged, "C:\\Course\\Temp\\0003*.rtf").value(), "00030002.rtf");
  EXPECT_EQ(FindFile(staged, "C:\\Course\\Content\\*.rtf").value(), "00010002.rtf");  // hidden ones never
  // The source was deleted in the view after the copy, yet the copy still reads "two": its content
  // does not depend on the source path still being visible.
  EXPECT_EQ(staged.ReadFile("C:\\Course\\Temp\\00030002.rtf").value(), "two");
  EXPECT_TRUE(disk_.changes().empty());
}

// Courses on a network share: "\\\\server\\share" is a root, as "C:" is.
TEST_F(StagedTest, ANetworkShareIsARoot) {
  disk_.AddFile("\\\\school\\courses\\Shell\\Algebra\\Content\\00010002.rtf", "one");
  StagedFileSystem staged(disk_);
  // The four question marks take up "0001" and the star matches nothing, so 00010002.rtf fits the
  // pattern.
  EXPECT_EQ(FindFile(staged, "\\\\school\\courses\\Shell\\Algebra\\Content\\????0002*.rtf").value(), "00010002.rtf");
  // Forward slashes are accepted as separators too, including the pair that opens a share name.
  EXPECT_EQ(FindFile(staged, "//school/courses/Shell/Algebra/Content/0001*.rtf").value(), "00010002.rtf");
  ASSERT_TRUE(staged.CreateFolder("\\\\school\\courses\\Shell\\Algebra\\Repository").ok());
  const auto effect = staged.GetNetEffect();
  ASSERT_TRUE(effect.ok());
  // Only the new folder is listed; the share and the folders above it already exist and must not
  // be offered for creation.
  EXPECT_EQ(effect.value().folders_to_create,
            std::vector<std::string>{"\\\\school\\courses\\Shell\\Algebra\\Repository"});
}

// Follows two files through Temp. 00020002.rtf goes to Temp as 00030002.rtf and back to Content,
// which nets to one rename. The package's 00010005.rtf goes to Temp as 00020005.rtf and on to
// Content, which nets to one copy straight from D:. Temp itself is gone at the end and so appears
// nowhere in the result.
TEST_F(StagedTest, NetEffectOfTheTempRoundTripIsOneRename) {
  StagedFileSystem staged(disk_);
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Temp\\").ok());
  ASSERT_TRUE(CopyFile(staged, "C:\\Course\\Content\\00020002.rtf", "C:\\Course\\Temp\\00030002.rtf").ok());
  ASSERT_TRUE(staged.DeleteFile("C:\\Course\\Content\\00020002.rtf").ok());
  ASSERT_TRUE(CopyFile(staged, "C:\\Course\\Temp\\*.*", "C:\\Course\\Content\\").ok());
  // Temp still holds 00030002.rtf, since CopyFile leaves its source in place. Emptying it here
  // matters: otherwise the second copy of *.* would bring that file to Content again, where the
  // name is now taken.
  ASSERT_TRUE(staged.DeleteFolder("C:\\Course\\Temp").ok());
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Temp\\").ok());
  ASSERT_TRUE(CopyFile(staged, "D:\\Package\\Content\\00010005.rtf", "C:\\Course\\Temp\\00020005.rtf").ok());
  ASSERT_TRUE(CopyFile(staged, "C:\\Course\\Temp\\*.*", "C:\\Course\\Content\\").ok());
  ASSERT_TRUE(staged.DeleteFolder("C:\\Course\\Temp").ok());
  // Must come before the copy below: q.xml already exists in Questions, and replacing a file is
  // refused unless its folder has been allowed.
  staged.AllowReplacingIn("C:\\Course\\Content\\Questions");
  ASSERT_TRUE(CopyFile(staged, "D:\\Package\\Questions\\*.*", "C:\\Course\\Content\\Questions").ok());
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Repository").ok());

  auto effect = staged.GetNetEffect();
  ASSERT_TRUE(effect.ok());
  EXPECT_EQ(effect.value().folders_to_create, std::vector<std::string>{"C:\\Course\\Repository"});
  ASSERT_EQ(effect.value().renames.size(), 1u);
  EXPECT_EQ(effect.value().renames.From(0), "C:\\Course\\Content\\00020002.rtf");
  EXPECT_EQ(effect.value().renames.To(0), "C:\\Course\\Content\\00030002.rtf");
  // The order is checked as well: the file that came by way of Temp is first, the replaced q.xml
  // second. The latter is listed both as a copy and under replaced.
  ASSERT_EQ(effect.value().copies.size(), 2u);
  EXPECT_EQ(effect.value().copies[0].from, "D:\\Package\\Content\\00010005.rtf");
  EXPECT_EQ(effect.value().copies[0].to, "C:\\Course\\Content\\00020005.rtf");
  EXPECT_EQ(effect.value().copies[1].to, "C:\\Course\\Content\\Questions\\q.xml");
  EXPECT_EQ(effect.value().replaced, std::vector<std::string>{"C:\\Course\\Content\\Questions\\q.xml"});
  EXPECT_TRUE(disk_.changes().empty());
}

TEST_F(StagedTest, ReplacingAFileOutsideTheAllowedFoldersIsRefused) {
  StagedFileSystem staged(disk_);
  // Content has not been passed to AllowReplacingIn here, so the existing 00010002.rtf stops the
  // copy. The error kind is checked because it tells a taken name from other failures.
  auto status = CopyFile(staged, "D:\\Package\\Content\\00010005.rtf", "C:\\Course\\Content\\00010002.rtf");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind, ErrorKind::kAlreadyExists);
  EXPECT_FALSE(staged.DeleteFolder("C:\\Course\\Content").ok());  // a folder that was there before
}


// What the view answers from the disk beneath it: a file that stands where it stood is as
// read-only as the file there, and one the view put in place is refused; a folder it made may be
// changed as the folder on disk it goes into may, and resolves below that folder as it is
// resolved; the confining of changes goes to the disk, through which they are carried out.
TEST_F(StagedTest, ReadOnlyMarksRightsAndSpellingsComeFromTheDisk) {
  // Both marks are set on the disk directly, beneath the view, so whatever the view says about
  // them has to come from there.
  disk_.SetReadOnly("C:\\Course\\Content\\00010002.rtf", true);
  disk_.SetReadOnly("C:\\Course\\Content\\Questions", true);  // a folder this user may not change
  StagedFileSystem staged(disk_);
  // Staging a folder inside one that may not be changed still succeeds; it is CheckCanChange below
  // that reports the missing right.
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Content\\Questions\\New").ok());
  ASSERT_TRUE(staged.CreateFolder("C:\\Course\\Temp").ok());
  ASSERT_TRUE(staged.CopyOneFile("C:\\Course\\Content\\00010002.rtf", "C:\\Course\\Temp\\00010002.rtf").ok());

  // The path is spelt in another letter case than on disk and still has to find the same file and
  // its mark.
  EXPECT_TRUE(staged.IsReadOnly("c:\\course\\content\\00010002.RTF").value());
  EXPECT_FALSE(staged.IsReadOnly("C:\\Course\\Content\\00020002.rtf").value());
  // A missing file is answered with false rather than an error, unlike the staged copy below, for
  // which the question itself is refused.
  EXPECT_FALSE(staged.IsReadOnly("C:\\Course\\Content\\missing.rtf").value());
  const Result<bool> copy = staged.IsReadOnly("C:\\Course\\Temp\\00010002.rtf");
  ASSERT_FALSE(copy.ok());
  EXPECT_EQ(copy.error().kind, ErrorKind::kInvalidInput);

  EXPECT_TRUE(staged.CheckCanChange("C:\\Course\\Temp").ok());
  // A folder that exists neither on disk nor in the view passes the check.
  EXPECT_TRUE(staged.CheckCanChange("C:\\Course\\Missing").ok());
  // For the staged folder New, the right is looked up on the disk folder it will go into. The
  // error path therefore names Questions in both rounds, not the folder that was asked about.
  for (const char* folder : {"C:\\Course\\Content\\Questions", "C:\\Course\\Content\\Questions\\New"}) {
    const Status denied = staged.CheckCanChange(folder);
    ASSERT_FALSE(denied.ok()) << folder;
    EXPECT_EQ(denied.error().kind, ErrorKind::kAccessDenied) << folder;
    EXPECT_EQ(denied.error().path, "C:\\Course\\Content\\Questions") << folder;
  }

  EXPECT_EQ(staged.ResolvedPath("c:\\COURSE\\temp"), "C:\\Course\\Temp");
  EXPECT_EQ(staged.ResolvedPath("c:\\course\\content\\questions\\NEW"), "C:\\Course\\Content\\Questions\\New");
  // With no such folder, the path comes back exactly as given: even the "c:\\course" part, which
  // does exist, is not respelt.
  EXPECT_EQ(staged.ResolvedPath("c:\\course\\Nowhere"), "c:\\course\\Nowhere");

  staged.ConfineBelow("C:\\Course");
  EXPECT_EQ(disk_.confined_below(), "C:\\Course");
  EXPECT_TRUE(disk_.changes().empty());
}
// Where a folder holds names that differ in letter case alone (as a Linux folder may), a name
// finds itself as spelt, or else the first of its other spellings in listing order.
TEST(StagedNames, ANameFindsItsOwnSpellingFirst) {
  // Stands between view and disk and replaces the listing of C:\X alone; other folders are passed
  // on, so the view can still find its way down to C:\X. The twins are supplied here instead of
  // being added to the memory disk.
  struct Twins : FileSystemWrapper {
    using FileSystemWrapper::FileSystemWrapper;
    Result<std::vector<DirEntry>> ListEntries(const std::string& folder) override {
      if (folder != "C:\\X") return target_.ListEntries(folder);
      return std::vector<DirEntry>{{"abc.rtf"}, {"ABD.rtf"}, {"Abc.rtf"}, {"abb.rtf"}};
    }
  };
  MemoryFileSystem disk;
  disk.AddFolder("C:\\X");
  Twins twins(disk);
  StagedFileSystem staged(twins);
  // Each pair is the name asked for and the spelling it should find, with an empty string for no
  // match. "ABC.rtf" has no exact twin and gets "Abc.rtf" although the wrapper returns "abc.rtf"
  // first, so the choice follows listing order and not the order in which entries arrive.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abc.rtf", "abc.rtf"}, {"Abc.rtf", "Abc.rtf"}, {"ABC.rtf", "Abc.rtf"}, {"aBC.RTF", "Abc.rtf"},
      {"abd.rtf", "ABD.rtf"}, {"ABB.rtf", "abb.rtf"}, {"abe.rtf", ""}};
  for (const auto& [name, spelt] : cases) {
    EXPECT_EQ(staged.SourceOf("C:\\X\\" + name), spelt.empty() ? "" : "C:\\X\\" + spelt) << name;
  }
}

// Whatever order the system lists a folder in, the view lists it in listing order: names that
// share their first eight characters, names shorter than that, twins in letter case, and
// letters beyond ASCII at the start or further on.
TEST(StagedNames, AFolderIsListedInListingOrder) {
  // The literal before "a.rtf" is split on purpose: a hex escape takes in as many hex digits as
  // follow, so an "a" directly after \x89 would be read as part of the escape.
  const std::vector<std::vector<std::string>> listings = {
      {"00020002.rtf", "ab", "00010002.txt", "AB_", "Ab1", "ab.rtf", "00010002.rtf", "0001000A.rtf", "0001000b.rtf",
       "0001000200.rtf", "00010002\xC3\xA9.rtf", "00010002\xC3\x89" "a.rtf", "zz", "_x", "A", "a"},
      {"\xC3\xA9tude", "Zeta", "\xC3\x89TUDE2", "alpha", "00010002.rtf", "\xD0\xBC\xD0\xBE\xD0\xB4", "M"},
  };
  for (const auto& names : listings) {
    struct Scrambled : FileSystemWrapper {
      // Keeps a reference, not a copy, of the names. That holds because the list belongs to
      // listings, which outlives each wrapper made in the loop.
      Scrambled(FileSystem& disk, const std::vector<std::string>& names) : FileSystemWrapper(disk), names_(names) {}
      Result<std::vector<DirEntry>> ListEntries(const std::string& folder) override {
        if (folder != "C:\\X") return target_.ListEntries(folder);
        std::vector<DirEntry> entries;
        for (const auto& name : names_) entries.push_back({name, EntryKind::kFile});
        return entries;
      }
      const std::vector<std::string>& names_;
    };
    MemoryFileSystem disk;
    disk.AddFolder("C:\\X");
    Scrambled scrambled(disk, names);
    StagedFileSystem staged(scrambled);
    std::vector<std::string> expected = names;
    // The expected order comes from ListsBefore itself, so this test checks that the view applies
    // that order, not what the order is. Names are compared exactly, so twins such as "A" and "a"
    // must also come out in a definite order.
    std::sort(expected.begin(), expected.end(), ListsBefore);
    const auto entries = staged.ListEntries("C:\\X");
    ASSERT_TRUE(entries.ok());
    std::vector<std::string> listed;
    for (const auto& entry : entries.value()) listed.push_back(entry.name);
    EXPECT_EQ(listed, expected);
  }
}

// The same view, copying and moving many files one file at a time as any file system does.
class OneFileAtATime : public StagedFileSystem {
 public:
  using StagedFileSystem::StagedFileSystem;
  // The three overrides swap only the bulk operations for the generic helpers and pass *this, so
  // the work still lands in this view's own state. All else is inherited, which leaves the bulk
  // operations as the one place where the two views can differ.
  Status CopyFiles(const std::string& from, const std::vector<std::string>& names, const std::string& to) override {
    return CopyFilesOneByOne(*this, from, names, to);
  }
  Status MoveFiles(const std::string& from, const std::string& to, const Moves& moves) override {
    return MoveFilesOneByOne(*this, from, to, moves);
  }
  Status RenameThrough(const std::string& folder, const std::string& via, const Moves& moves) override {
    return RenameThroughMoves(*this, folder, via, moves);
  }
};

// What a series of steps left: each step's outcome, the listings, and the net effect.
std::string Said(const Status& status) { return status.ok() ? "ok" : status.error().Message(); }
// The listing of a folder; what VisitEntries shows of it must be the same.
std::string Listed(BatchFileSystem& fs, const std::string& folder) {
  auto entries = fs.ListEntries(folder);
  std::string line = folder + ":", visited = line;
  Status visit = fs.VisitEntries(folder, [&](const EntryView& entry) {
    visited += " " + std::string(entry.name) + (entry.hidden ? "(hidden)" : "");
  });
  // On failure both lines get the error text. If the visit succeeded where the listing failed,
  // nothing is added to visited, and the comparison below shows the mismatch.
  if (!entries.ok()) {
    line += " " + entries.error().Message();
    visited += visit.ok() ? "" : " " + visit.error().Message();
  } else {
    for (const auto& entry : entries.value()) line += " " + entry.name + (entry.hidden ? "(hidden)" : "");
  }
  // A failed expectation does not stop the test; the line is returned either way and goes on into
  // the caller's comparison.
  EXPECT_EQ(visited, line);
  return line;
}

// Turns a run into lines of text that can be compared as a whole: first the steps' statuses, then
// three folder listings, then the renames and copies. Failed steps are recorded, not asserted,
// because many cases are meant to fail and only need to fail alike. Listing a folder that does not
// exist adds its error text.
std::vector<std::string> Outcome(StagedFileSystem& staged, const std::function<std::vector<Status>(BatchFileSystem&)>& steps) {
  std::vector<std::string> out;
  for (const Status& status : steps(staged)) out.push_back(Said(status));
  for (const char* folder : {"C:\\Course\\Content", "C:\\Course\\Temp", "C:\\Course\\Content\\Questions"}) {
    out.push_back(Listed(staged, folder));
  }
  auto effect = staged.GetNetEffect();
  // A net effect that cannot be given adds no lines, so a view that gives one where the other does
  // not will differ as soon as it has a rename or copy to report.
  if (effect.ok()) {
    const RenameList& renames = effect.value().renames;
    for (size_t i = 0; i < renames.size(); ++i) out.push_back("rename " + renames.From(i) + " > " + renames.To(i));
    for (const auto& copy : effect.value().copies) out.push_back("copy " + copy.from + " > " + copy.to);
  }
  return out;
}

TEST_F(StagedTest, ManyFilesInOnePassDoWhatOneAtATimeDoes) {
  // temp and via are the same folder with and without the closing separator: temp can be joined
  // directly to a name or pattern, via is the form handed to RenameThrough.
  const std::string content = "C:\\Course\\Content", temp = "C:\\Course\\Temp\\", via = "C:\\Course\\Temp";
  struct Case {
    const char* name;
    std::function<std::vector<Status>(BatchFileSystem&)> steps;
  };
  const std::vector<Case> cases = {
      {"through Temp and back", [&](BatchFileSystem& fs) {
         // The steps rely on a braced list being evaluated from left to right, so Temp exists
         // before the move. All of them run even if an earlier one fails. Here both files leave
         // Content first, so coming back as 00020002 and 00030002 they find both names free.
         return std::vector<Status>{fs.CreateFolder(temp),
                                    fs.MoveFiles(content, temp, Moves{{"00010002.rtf", "00020002.rtf"},
                                                                      {"00020002.rtf", "00030002.rtf"}}),
                                    CopyFile(fs, temp + "*.*", content + "\\"), fs.DeleteFolder(temp)};
       }},
      {"a name that stays behind is taken", [&](BatchFileSystem& fs) {
         // 00020002.rtf comes back as 00010002.rtf, but the real 00010002.rtf never left Content,
         // so the copy back is the step that has to fail.
         return std::vector<Status>{fs.CreateFolder(temp), fs.MoveFiles(content, temp, Moves{{"00020002.rtf", "00010002.rtf"}}),
                                    CopyFile(fs, temp + "*.*", content + "\\")};
       }},
      {"a hidden file is in the way too", [&](BatchFileSystem& fs) {
         // The new name differs only in letter case from .hidden.rtf, which stays in Content.
         return std::vector<Status>{fs.CreateFolder(temp), fs.MoveFiles(content, temp, Moves{{"00020002.rtf", ".HIDDEN.rtf"}}),
                                    CopyFile(fs, temp + "*.*", content + "\\")};
       }},
      {"names in another letter case, out of order", [&](BatchFileSystem& fs) {
         // The sources are given in another letter case than on disk and with the higher name
         // first, so a bulk pass may not count on exact spelling or sorted input.
         return std::vector<Status>{fs.CreateFolder(temp),
                                    fs.MoveFiles(content, temp, Moves{{"00020002.RTF", "00030002.rtf"},
                                                                      {"00010002.Rtf", "00020002.rtf"}}),
                                    CopyFile(fs, temp + "*.*", content)};
       }},
      {"moved on again, onto free names and onto names left free", [&](BatchFileSystem& fs) {
         // The first file goes 00010002, 00030002, 00020002 and ends on the name the second one
         // left. The second goes 00020002, 00040002, 00050002, 00060002 and then back to Content
         // under that last name. Each move starts from a name the view itself made, so origins
         // must be carried along the chain.
         return std::vector<Status>{
             fs.CreateFolder(temp),
             fs.MoveFiles(content, temp, Moves{{"00010002.rtf", "00030002.rtf"}, {"00020002.rtf", "00040002.rtf"}}),
             fs.MoveFiles(temp, content, Moves{{"00030002.rtf", "00020002.rtf"}, {"00040002.rtf", "00050002.rtf"}}),
             fs.MoveFiles(content, temp, Moves{{"00050002.rtf", "00060002.rtf"}}),
             fs.MoveFiles(temp, content, Moves{{"00060002.rtf", "00060002.rtf"}}), fs.DeleteFolder(temp)};
       }},
      {"a file that is not there", [&](BatchFileSystem& fs) {
         // The missing file stands in the middle of the list, so both ways must agree on what
         // becomes of the move before it and the one after it.
         return std::vector<Status>{fs.CreateFolder(temp),
                                    fs.MoveFiles(content, temp, Moves{{"00010002.rtf", "00050002.rtf"},
                                                                      {"00090002.rtf", "00060002.rtf"},
                                                                      {"00020002.rtf", "00070002.rtf"}})};
       }},
      {"into a folder that is not there", [&](BatchFileSystem& fs) {
         return std::vector<Status>{fs.MoveFiles(content, temp, Moves{{"00010002.rtf", "00050002.rtf"}})};
       }},
      {"renamed in place, each onto the name the next leaves", [&](BatchFileSystem& fs) {
         // 00010002.rtf is to take 00020002.rtf while the next file in the list still holds that
         // name. Going by way of Temp is what makes such a chain possible.
         return std::vector<Status>{fs.CreateFolder(temp),
                                    fs.RenameThrough(content, via, Moves{{"00010002.rtf", "00020002.rtf"},
                                                                         {"00020002.rtf", "00030002.rtf"}})};
       }},
      {"renamed in place again, from names made here, leaving one free", [&](BatchFileSystem& fs) {
         // After both rounds the files have gone 00010002, 00020002, 00040002 and 00020002,
         // 00030002, 00050002. The name 00030002.rtf existed only in between, so the package file
         // must be able to take it.
         return std::vector<Status>{
             fs.CreateFolder(temp),
             fs.RenameThrough(content, via, Moves{{"00010002.rtf", "00020002.rtf"}, {"00020002.rtf", "00030002.rtf"}}),
             fs.CreateFolder(temp),
             fs.RenameThrough(content, via, Moves{{"00020002.rtf", "00040002.rtf"}, {"00030002.rtf", "00050002.rtf"}}),
             CopyFile(fs, "D:\\Package\\Content\\00010005.rtf", content + "\\00030002.rtf")};
       }},
      {"a new name held by a file that stays", [&](BatchFileSystem& fs) {
         // 00020002.rtf is not in the list of moves and so keeps its name, which is the one asked
         // for.
         return std::vector<Status>{fs.CreateFolder(temp),
                                    fs.RenameThrough(content, via, Moves{{"00010002.rtf", "00020002.rtf"}})};
       }},
      {"a new name in another letter case", [&](BatchFileSystem& fs) {
         // 00020002.RTF counts as the name that the second move gives up, although the two
         // spellings differ.
         return std::vector<Status>{fs.CreateFolder(temp),
                                    fs.RenameThrough(content, via, Moves{{"00010002.rtf", "00020002.RTF"},
                                                                         {"00020002.rtf", "00030002.rtf"}})};
       }},
      {"one new name for two files", [&](BatchFileSystem& fs) {
         // The two targets differ only in letter case and therefore clash with each other, not
         // with a file already in Content.
         return std::vector<Status>{fs.CreateFolder(temp),
                                    fs.RenameThrough(content, via, Moves{{"00010002.rtf", "00030002.rtf"},
                                                                         {"00020002.rtf", "00030002.RTF"}})};
       }},
      {"out of order, and the hidden file too", [&](BatchFileSystem& fs) {
         return std::vector<Status>{fs.CreateFolder(temp),
                                    fs.RenameThrough(content, via, Moves{{"00020002.rtf", "00040002.rtf"},
                                                                         {"00010002.rtf", "00030002.rtf"}}),
                                    fs.CreateFolder(temp),
                                    fs.RenameThrough(content, via, Moves{{".hidden.rtf", "00050002.rtf"}})};
       }},
      {"a file that is not there, by way of a folder that is not", [&](BatchFileSystem& fs) {
         // Two separate failures: first the folder to go through has not been created, then it has
         // but the source file is missing.
         return std::vector<Status>{fs.RenameThrough(content, via, Moves{{"00010002.rtf", "00030002.rtf"}}),
                                    fs.CreateFolder(temp),
                                    fs.RenameThrough(content, via, Moves{{"00090002.rtf", "00030002.rtf"}})};
       }},
      {"by way of a folder that was there before, or holds a file", [&](BatchFileSystem& fs) {
         // Questions is on the disk and holds q.xml, while Temp is made by the view but already
         // has a file in it. Both are unusual folders to go through, and the two ways must treat
         // them alike.
         return std::vector<Status>{
             fs.RenameThrough(content, content + "\\Questions", Moves{{"00010002.rtf", "00030002.rtf"}}),
             fs.CreateFolder(temp), CopyFile(fs, content + "\\00020002.rtf", temp + "00090002.rtf"),
             fs.RenameThrough(content, via, Moves{{"00020002.rtf", "00040002.rtf"}})};
       }},
      {"replacing where that is allowed", [&](BatchFileSystem& fs) {
         // The cast is valid because Outcome hands its steps a StagedFileSystem; the steps'
         // parameter type is the more general one. Permission has to be given on each view anew,
         // since it is part of that view's state.
         static_cast<StagedFileSystem&>(fs).AllowReplacingIn(content + "\\Questions");
         return std::vector<Status>{CopyFile(fs, "D:\\Package\\Questions\\*.*", content + "\\Questions")};
       }},
  };
  for (const auto& c : cases) {
    // Each case gets two fresh views over the same disk. Since staging leaves the disk untouched,
    // neither the other view nor an earlier case can influence a run.
    StagedFileSystem one_pass(disk_);
    OneFileAtATime one_by_one(disk_);
    const auto expected = Outcome(one_by_one, c.steps);
    EXPECT_EQ(Outcome(one_pass, c.steps), expected) << c.name;
    if (std::string(c.name) == "a name that stays behind is taken") {
      // Index 2 is the copy back, the third step of that case. Comparing the two runs would also
      // pass if both wrongly succeeded, so the refusal is pinned here by its text.
      EXPECT_NE(expected[2].find("a file of that name is already there"), std::string::npos) << expected[2];
    }
  }
  EXPECT_TRUE(disk_.changes().empty());
}

// A folder's listing is kept between changes; every kind of change shows in the next one.
TEST_F(StagedTest, EachChangeShowsInTheNextListing) {
  // One view serves all steps, and each step builds on the one before: 00020002.rtf moves to Temp
  // as 00040002.rtf, is copied back, then copied again as 00050002.rtf, before Temp is deleted.
  StagedFileSystem staged(disk_);
  const std::string content = "C:\\Course\\Content", temp = "C:\\Course\\Temp";
  // Each step is paired with the full listings expected after it, Content first and Temp second.
  // The last one expects Temp to give an error text, so a kept listing must also go when its
  // folder does.
  const std::vector<std::pair<std::function<Status()>, std::vector<std::string>>> steps = {
      {[&] { return staged.CreateFolder(temp); }, {content + ": .hidden.rtf(hidden) 00010002.rtf 00020002.rtf Questions", temp + ":"}},
      {[&] { return staged.MoveFiles(content, temp, {{"00020002.rtf", "00040002.rtf"}}); },
       {content + ": .hidden.rtf(hidden) 00010002.rtf Questions", temp + ": 00040002.rtf"}},
      {[&] { return staged.CopyFiles(temp, {"00040002.rtf"}, content); },
       {content + ": .hidden.rtf(hidden) 00010002.rtf 00040002.rtf Questions", temp + ": 00040002.rtf"}},
      {[&] { return staged.DeleteFile(content + "\\00010002.rtf"); },
       {content + ": .hidden.rtf(hidden) 00040002.rtf Questions", temp + ": 00040002.rtf"}},
      {[&] { return staged.CopyOneFile(temp + "\\00040002.rtf", content + "\\00050002.rtf"); },
       {content + ": .hidden.rtf(hidden) 00040002.rtf 00050002.rtf Questions", temp + ": 00040002.rtf"}},
      {[&] { return staged.DeleteFolder(temp); },
       {content + ": .hidden.rtf(hidden) 00040002.rtf 00050002.rtf Questions",
        temp + ": Could not read the folder \"C:\\Course\\Temp\": the folder does not exist."}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    // Stops at the first failed step, because the later expectations presume that it took effect.
    ASSERT_TRUE(steps[i].first().ok()) << i;
    // Reading both folders after every step means the next change always meets listings that were
    // already asked for, so one that was not brought up to date would show its old names. The
    // extra parentheses keep the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ((std::vector<std::string>{Listed(staged, content), Listed(staged, temp)}), steps[i].second) << i;
  }
}

}  // namespace
}  // namespace mi
