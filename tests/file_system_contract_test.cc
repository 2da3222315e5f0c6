// One table of contract cases, run against every file system: the in-memory one the unit tests
// use, the real one of this platform, and the staged view a plan is worked out on. What a file
// system refuses by its own contract, its fixture says, and each case checks the refusal there.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>

#include "app/transaction/staged_file_system.h"
#include "doubles/native_fixture.h"
#include "platform/batch_file_system.h"
#include "platform/file_ops.h"
#include "platform/names.h"
#include "doubles/memory_file_system.h"

namespace mi {
namespace {

using testing::Fixture;
using testing::Refusals;

// Runs the contract in memory. Nothing outside the process can reach this file system, so a write
// from outside is played by adding the file straight to the object behind fs(), past WriteFile.
class MemoryFixture : public Fixture {
 public:
  MemoryFixture() { fs_.AddFolder("C:\\root"); }
  FileSystem& fs() override { return fs_; }
  std::string root() override { return "C:\\root"; }
  // The name goes back through the pointer because a fixture chooses what the hidden file is
  // called. Here it is the stem unchanged, but the tests must use the returned name and not the
  // stem they asked for.
  void MakeHidden(const std::string& folder, const std::string& stem, std::string* name) override {
    *name = stem;
    // The file is added before it is marked, so the mark has an entry to go on.
    fs_.AddFile(folder + "\\" + stem, "hidden");
    fs_.SetHidden(folder + "\\" + stem, true);
  }
  void MakeReadOnly(const std::string& path) override { fs_.SetReadOnly(path, true); }
  void WriteFromOutside(const std::string& path, const std::string& data) override { fs_.AddFile(path, data); }

 private:
  // fs() hands out a reference to this member, so nothing that uses the file system may outlive
  // the fixture.
  MemoryFileSystem fs_;
};

// The staged view over a memory file system, told that it may replace files in the case's
// folder and in every folder the case makes or lays out, as a run tells it of the folders whose
// files it replaces. What the case lays out is on the memory file system, before the view looks;
// what it puts in place the view copies in, each file from a root of its own (the view takes a
// root to be there and lists it when first asked: a folder it has listed stays as listed).
class StagedFixture : public Fixture {
 public:
  StagedFixture() {
    disk_.AddFolder("C:\\root");
    allowed_.push_back("C:\\root");
  }
  FileSystem& fs() override { return view(); }
  BatchFileSystem* batches() override { return &view(); }
  std::string root() override { return "C:\\root"; }
  Refusals refusals() const override {
    Refusals refusals;
    refusals.writes = refusals.renames = refusals.removing_empty_folders = refusals.file_ids = true;
    refusals.read_only_of_its_copies = refusals.folders_it_did_not_make = true;
    refusals.read_only_left_to_disk = refusals.keeps_listings = true;
    return refusals;
  }
  void LayFolder(const std::string& path) override {
    Laying(path);
    disk_.AddFolder(path);
    allowed_.push_back(path);
  }
  void LayFile(const std::string& path, const std::string& data) override {
    Laying(path);
    disk_.AddFile(path, data);
  }
  void Put(const std::string& path, const std::string& data) override {
    const std::string from = "Put" + std::to_string(++put_) + ":\\file";
    disk_.AddFile(from, data);
    ASSERT_TRUE(view().CopyOneFile(from, path).ok()) << path;
  }
  void MakeHidden(const std::string& folder, const std::string& stem, std::string* name) override {
    Laying(folder);
    *name = stem;
    disk_.AddFile(folder + "\\" + stem, "hidden");
    disk_.SetHidden(folder + "\\" + stem, true);
  }
  void MakeReadOnly(const std::string& path) override {
    Laying(path);
    disk_.SetReadOnly(path, true);
  }
  void WriteFromOutside(const std::string& path, const std::string& data) override { disk_.AddFile(path, data); }

 private:
  // A view whose folders, once made, are among those it may replace files in.
  class AllowingView : public StagedFileSystem {
   public:
    using StagedFileSystem::StagedFileSystem;
    Status CreateFolder(const std::string& path) override {
      MI_RETURN_IF_ERROR(StagedFileSystem::CreateFolder(path));
      AllowReplacingIn(path);
      return Status::Ok();
    }
  };
  // The view, told of the folders laid out so far once it looks at them.
  AllowingView& view() {
    looked_ = true;
    for (const std::string& folder : allowed_) view_.AllowReplacingIn(folder);
    allowed_.clear();
    return view_;
  }
  void Laying(const std::string& path) const {
    EXPECT_FALSE(looked_) << path << " is laid out after the view looked: it may not see it";
  }

  MemoryFileSystem disk_;
  AllowingView view_{disk_};
  std::vector<std::string> allowed_;
  bool looked_ = false;
  int put_ = 0;
};

class FileSystemContract : public ::testing::TestWithParam<testing::FixtureSetup> {
 protected:
  void SetUp() override {
    fixture_ = GetParam().make();
    root_ = fixture_->root();
    refusals_ = fixture_->refusals();
  }
  FileSystem& fs() { return fixture_->fs(); }
  // The batches a planner asks for: the file system's own, or one file at a time on its
  // primitives.
  BatchFileSystem& files() {
    if (BatchFileSystem* own = fixture_->batches()) return *own;
    if (files_ == nullptr) files_ = std::make_unique<FileByFile>(fixture_->fs());
    return *files_;
  }
  std::string At(const std::string& relative) { return root_ + "\\" + relative; }
  // A refusal by the file system's own contract.
  static void ExpectRefused(const Status& status, ErrorKind kind = ErrorKind::kInvalidInput) {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind, kind) << status.error().Message();
  }
  // Writes a file; where the file system refuses to write, the refusal is checked and the file
  // is put there as it takes files in.
  void Write(const std::string& relative, const std::string& data) {
    const Status written = fs().WriteFile(At(relative), data);
    if (refusals_.writes) {
      ExpectRefused(written);
      fixture_->Put(At(relative), data);
      return;
    }
    ASSERT_TRUE(written.ok()) << relative << ": " << written.error().Message();
  }
  // Appends to a file, or checks the refusal: whether it was appended to.
  bool Append(const std::string& relative, const std::string& data) {
    const Status appended = fs().AppendFile(At(relative), data);
    if (refusals_.writes) {
      ExpectRefused(appended);
      return false;
    }
    EXPECT_TRUE(appended.ok()) << relative << ": " << appended.error().Message();
    return appended.ok();
  }
  // Renames a file, or checks the refusal: whether it was renamed.
  bool RenameFile(const std::string& from, const std::string& to) {
    const Status renamed = fs().Rename(At(from), At(to));
    if (refusals_.renames) {
      ExpectRefused(renamed);
      return false;
    }
    EXPECT_TRUE(renamed.ok()) << from << ": " << renamed.error().Message();
    return renamed.ok();
  }
  std::string Read(const std::string& relative) {
    auto data = fs().ReadFile(At(relative));
    return data.ok() ? data.value() : "<" + data.error().Message() + ">";
  }
  std::string Find(const std::string& pattern) {
    auto name = FindFile(files(), At(pattern));
    return name.ok() ? name.value() : "<" + name.error().Message() + ">";
  }

  std::unique_ptr<Fixture> fixture_;
  std::unique_ptr<FileByFile> files_;
  std::string root_;
  testing::Refusals refusals_;
};

TEST_P(FileSystemContract, FindFileMatchesWildcardsInListingOrderIgnoringCase) {
  ASSERT_TRUE(fs().CreateFolder(At("Content")).ok());
  // The names are written out of order on purpose. For "0001*.rtf" the order of creation would
  // give 00010003.rtf first, while the table expects 00010002Intro.RTF, the first by name.
  for (const char* name : {"00020002.rtf", "00010003.rtf", "00010002Intro.RTF", "0001x.txt", "b", "a.TXT"}) {
    Write(std::string("Content\\") + name, name);
  }
  ASSERT_TRUE(fs().CreateFolder(At("Content\\0001folder.rtf")).ok());
  struct Case {
    const char* pattern;
    const char* first;
  } const cases[] = {
      {"Content\\0001*.rtf", "00010002Intro.RTF"},
      {"content\\0001*.RTF", "00010002Intro.RTF"},  // folder and pattern in another letter case
      {"Content\\????0003*.rtf", "00010003.rtf"},
      {"Content\\0002*.rtf", "00020002.rtf"},
      {"Content\\0003*.rtf", ""},
      {"Content\\*.txt", "0001x.txt"},
      {"Content\\*.*", "00010002Intro.RTF"},
      {"Content\\b.*", "b"},  // "*.*" style patterns match names without a dot
      {"Content\\?", "b"},
      {"Content\\A.txt", "a.TXT"},
      {"Missing\\*.rtf", ""},
  };
  // The row for the missing folder expects an empty string and not a message in angle brackets, so
  // FindFile has to treat an absent folder as no match and not as an error.
  for (const auto& c : cases) EXPECT_EQ(Find(c.pattern), c.first) << c.pattern;
}

TEST_P(FileSystemContract, HiddenFilesAndFoldersAreNeverFound) {
  fixture_->LayFolder(At("Content"));
  std::string hidden;
  fixture_->MakeHidden(At("Content"), "00010002.rtf", &hidden);
  EXPECT_EQ(Find("Content\\*.rtf"), "");
  EXPECT_EQ(Find("Content\\*"), "");
  Write("Content\\00050002.rtf", "x");
  EXPECT_EQ(Find("Content\\*"), "00050002.rtf");
  auto listed = files().ListFiles(At("Content"));
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed.value(), std::vector<std::string>{"00050002.rtf"});
}

TEST_P(FileSystemContract, VisitEntriesShowsWhatListEntriesLists) {
  fixture_->LayFolder(At("Content"));
  fixture_->LayFolder(At("Content\\Images"));
  std::string hidden;
  fixture_->MakeHidden(At("Content"), "00020002.rtf", &hidden);
  Write("Content\\00010002.rtf", "a");
  Write("Content\\00010002.TXT", "b");
  auto as_text = [](std::string_view name, EntryKind kind, bool is_hidden) {
    return std::string(name) + (kind == EntryKind::kFolder ? "/" : "") + (is_hidden ? " (hidden)" : "");
  };
  auto listed = fs().ListEntries(At("content"));
  ASSERT_TRUE(listed.ok());
  std::vector<std::string> expected, visited;
  for (const auto& entry : listed.value()) expected.push_back(as_text(entry.name, entry.kind, entry.hidden));
  ASSERT_TRUE(files().VisitEntries(At("content"), [&](const EntryView& entry) {
                    visited.push_back(as_text(entry.name, entry.kind, entry.hidden));
                  }).ok());
  std::sort(expected.begin(), expected.end());
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(visited, expected);
  std::vector<std::string> made = {"00010002.TXT", "00010002.rtf", hidden + " (hidden)", "Images/"};
  std::sort(made.begin(), made.end());
  EXPECT_EQ(visited, made);
  Status missing = files().VisitEntries(At("Missing"), [](const EntryView&) { ADD_FAILURE(); });
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound);
}

TEST_P(FileSystemContract, PathsResolveInAnyLetterCase) {
  ASSERT_TRUE(fs().CreateFolder(At("Content")).ok());
  Write("Content\\Page.txt", "one");
  EXPECT_TRUE(FolderExists(fs(), At("CONTENT")).value());
  EXPECT_TRUE(FileExists(fs(), At("content\\PAGE.TXT")).value());
  // The checks are strict about kind: a folder is not a file, nor a file a folder. Both answers
  // are a successful false, since value() is taken without a check.
  EXPECT_FALSE(FileExists(fs(), At("content")).value());
  EXPECT_FALSE(FolderExists(fs(), At("content\\page.txt")).value());
  EXPECT_EQ(Read("content\\page.txt"), "one");
  // Writing through another spelling replaces the existing file rather than adding a second.
  Write("CONTENT\\PAGE.txt", "two");
  auto listed = files().ListFiles(At("Content"));
  ASSERT_TRUE(listed.ok());
  // One entry, still in the spelling it was created with: the write through PAGE.txt changed the
  // content but not the name.
  EXPECT_EQ(listed.value(), std::vector<std::string>{"Page.txt"});
  EXPECT_EQ(Read("Content\\Page.txt"), "two");
  // A folder of the same name in another case exists already.
  auto again = fs().CreateFolder(At("content"));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().kind, ErrorKind::kAlreadyExists);
}

// What a file system keeps of a folder it listed and looked into gives way to a file another
// program adds to it afterwards.
TEST_P(FileSystemContract, AFileAddedFromOutsideAfterAListingIsFound) {
  fixture_->LayFolder(At("Content"));
  Write("Content\\a.rtf", "A");
  ASSERT_EQ(fs().ListEntries(At("Content")).value().size(), 1u);
  EXPECT_EQ(Read("CONTENT\\A.RTF"), "A");
  fixture_->WriteFromOutside(At("Content\\b.rtf"), "B");
  if (refusals_.keeps_listings) {
    // The folder stays as it was listed: the file added since is not there for it.
    EXPECT_EQ(fs().Stat(At("content\\b.RTF")).value(), EntryKind::kNone);
    EXPECT_EQ(fs().ListEntries(At("Content")).value().size(), 1u);
    return;
  }
  EXPECT_EQ(Read("Content\\B.RTF"), "B");
  EXPECT_EQ(fs().Stat(At("content\\b.RTF")).value(), EntryKind::kFile);
  auto again = fs().CreateFolder(At("Content\\B.rtf"));
  EXPECT_FALSE(again.ok());
}

TEST_P(FileSystemContract, CopyFileWithAndWithoutWildcards) {
  for (const char* folder : {"From", "To", "To2", "Sub"}) ASSERT_TRUE(fs().CreateFolder(At(folder)).ok());
  Write("From\\a.rtf", "A");
  Write("From\\b.rtf", "B");
  Write("From\\c.txt", "C");
  // Old content at the destination, so that reading "A" afterwards proves an overwrite.
  Write("To\\a.rtf", "old");
  // Wildcards into a folder named with a trailing backslash, overwriting.
  ASSERT_TRUE(CopyFile(files(), At("From\\*.rtf"), At("To\\")).ok());
  EXPECT_EQ(Read("To\\a.rtf"), "A");
  EXPECT_EQ(Read("To\\b.rtf"), "B");
  // c.txt did not fit *.rtf and must stay behind.
  EXPECT_FALSE(FileExists(fs(), At("To\\c.txt")).value());
  // ... and without one.
  ASSERT_TRUE(CopyFile(files(), At("From\\*.*"), At("To2")).ok());
  EXPECT_EQ(Read("To2\\c.txt"), "C");
  // A plain source to a new name, and into a folder under its own name.
  ASSERT_TRUE(CopyFile(files(), At("From\\a.rtf"), At("Sub\\renamed.rtf")).ok());
  EXPECT_EQ(Read("Sub\\renamed.rtf"), "A");
  ASSERT_TRUE(CopyFile(files(), At("From\\c.txt"), At("Sub\\")).ok());
  EXPECT_EQ(Read("Sub\\c.txt"), "C");
  // The source is never changed.
  EXPECT_EQ(Read("From\\a.rtf"), "A");
}

TEST_P(FileSystemContract, CopyFileFailures) {
  for (const char* folder : {"From", "To"}) fixture_->LayFolder(At(folder));
  fixture_->LayFile(At("From\\a.rtf"), "A");
  fixture_->LayFile(At("From\\b.rtf"), "B");
  fixture_->LayFile(At("To\\b.rtf"), "old");
  fixture_->MakeReadOnly(At("To\\b.rtf"));

  auto none = CopyFile(files(), At("From\\*.doc"), At("To"));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().kind, ErrorKind::kNotFound);

  auto missing = CopyFile(files(), At("From\\x.rtf"), At("To\\x.rtf"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound);

  auto no_folder = CopyFile(files(), At("From\\a.rtf"), At("Nowhere\\a.rtf"));
  EXPECT_FALSE(no_folder.ok());

  // A read-only file is not overwritten; the copy stops there, and what came before stays.
  EXPECT_TRUE(fs().IsReadOnly(At("to\\B.rtf")).value());
  EXPECT_FALSE(fs().IsReadOnly(At("To\\c.rtf")).value());  // none there
  auto blocked = CopyFile(files(), At("From\\*.rtf"), At("To"));
  if (refusals_.read_only_left_to_disk) {
    ASSERT_TRUE(blocked.ok()) << blocked.error().Message();
    EXPECT_EQ(Read("To\\a.rtf"), "A");
    EXPECT_EQ(Read("To\\b.rtf"), "B");
    return;
  }
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().kind, ErrorKind::kReadOnly);
  EXPECT_NE(blocked.error().Message().find("b.rtf"), std::string::npos) << blocked.error().Message();
  EXPECT_EQ(Read("To\\a.rtf"), "A");
  EXPECT_EQ(Read("To\\b.rtf"), "old");
}

TEST_P(FileSystemContract, ACopyOfAReadOnlyFileCanBeDeleted) {
  for (const char* folder : {"From", "To"}) fixture_->LayFolder(At(folder));
  fixture_->LayFile(At("From\\a.rtf"), "A");
  fixture_->MakeReadOnly(At("From\\a.rtf"));
  ASSERT_TRUE(CopyFile(files(), At("From\\a.rtf"), At("To\\a.rtf")).ok());
  EXPECT_EQ(Read("To\\a.rtf"), "A");
  EXPECT_TRUE(fs().IsReadOnly(At("From\\a.rtf")).value());
  const Result<bool> copy_read_only = fs().IsReadOnly(At("To\\a.rtf"));
  if (refusals_.read_only_of_its_copies) {
    ExpectRefused(copy_read_only.status());
  } else {
    EXPECT_FALSE(copy_read_only.value());
  }
  EXPECT_TRUE(fs().DeleteFile(At("To\\a.rtf")).ok());
  const Status original = fs().DeleteFile(At("From\\a.rtf"));
  if (refusals_.read_only_left_to_disk) {
    EXPECT_TRUE(original.ok()) << original.error().Message();
  } else {
    ExpectRefused(original, ErrorKind::kReadOnly);  // the original stays read-only
  }
}

// Copies announced ahead land as copies made then would: with what their sources hold when
// they are made, over whatever stands at their destinations by then, and nothing shows before.
TEST_P(FileSystemContract, CopiesAnnouncedAheadLandAsCopiesMadeThen) {
  // A file system that cannot write ahead makes each copy when it is asked for: the same.
  CopyAhead* ahead = fixture_->copy_ahead();
  struct Case {
    const char* what;
    // Between the two copies; false where the file system refuses the change, the refusal checked.
    std::function<bool()> meanwhile;
    const char* second_source;        // what the second copy is made from
    std::string expected_second;      // its content afterwards, or the error kind's name
  };
  const Case cases[] = {
      {"nothing changes", [] { return true; }, "From\\b.rtf", "B"},
      {"a source is replaced", [&] { Write("From\\b.rtf", "B, new"); return true; }, "From\\b.rtf", "B, new"},
      {"a source grows in place", [&] { return Append("From\\b.rtf", "+"); }, "From\\b.rtf", "B+"},
      {"a source is renamed away and another takes its name",
       [&] { return RenameFile("From\\b.rtf", "From\\gone.rtf") && RenameFile("From\\c.rtf", "From\\b.rtf"); },
       "From\\b.rtf", "C"},
      {"a destination is taken", [&] { Write("To\\b.rtf", "in the way"); return true; }, "From\\b.rtf", "B"},
      {"the copy is made from another source", [] { return true; }, "From\\c.rtf", "C"},
      {"a source goes", [&] { return fs().DeleteFile(At("From\\b.rtf")).ok(); }, "From\\b.rtf", "not found"},
      {"what was written ahead is given up",
       [&] {
         if (ahead != nullptr) ahead->DropWrittenAhead();
         return true;
       },
       "From\\b.rtf", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* folder : {"From", "To"}) {
      if (FolderExists(fs(), At(folder)).value()) {
        ASSERT_TRUE(fs().DeleteFolder(At(folder)).ok());
      }
      ASSERT_TRUE(fs().CreateFolder(At(folder)).ok());
    }
    Write("From\\a.rtf", "A");
    Write("From\\b.rtf", "B");
    Write("From\\c.rtf", "C");
    if (ahead != nullptr) ahead->WriteAhead({{At("From\\a.rtf"), At("To\\a.rtf")}, {At("From\\b.rtf"), At("To\\b.rtf")}});
    ASSERT_TRUE(fs().CopyOneFile(At("From\\a.rtf"), At("To\\a.rtf")).ok());
    // Once one copy is made, only what was made shows.
    EXPECT_EQ(fs().ListEntries(At("To")).value().size(), 1u);
    if (!c.meanwhile()) {
      if (ahead != nullptr) ahead->DropWrittenAhead();
      continue;
    }
    Status second = fs().CopyOneFile(At(c.second_source), At("To\\b.rtf"));
    if (ahead != nullptr) ahead->DropWrittenAhead();
    EXPECT_EQ(Read("To\\a.rtf"), "A");
    if (second.ok()) {
      EXPECT_EQ(Read("To\\b.rtf"), c.expected_second);
    } else {
      EXPECT_EQ(c.expected_second, "not found") << second.error().Message();
      EXPECT_EQ(second.error().kind, ErrorKind::kNotFound);
    }
    std::vector<std::string> names = files().ListFiles(At("To")).value();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, second.ok() || FileExists(fs(), At("To\\b.rtf")).value()
                         ? std::vector<std::string>({"a.rtf", "b.rtf"})
                         : std::vector<std::string>({"a.rtf"}));
  }
}

TEST_P(FileSystemContract, CreateFolder) {
  ASSERT_TRUE(fs().CreateFolder(At("Temp\\")).ok());  // a trailing backslash is accepted
  EXPECT_TRUE(FolderExists(fs(), At("Temp")).value());
  auto again = fs().CreateFolder(At("Temp"));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().kind, ErrorKind::kAlreadyExists);
  // Only the last part of a path is created; a missing parent is an error.
  auto orphan = fs().CreateFolder(At("No\\Parent"));
  ASSERT_FALSE(orphan.ok());
  EXPECT_EQ(orphan.error().kind, ErrorKind::kNotFound);
  // A file holds the name as firmly as a folder would.
  Write("file", "x");
  EXPECT_FALSE(fs().CreateFolder(At("file")).ok());
}

TEST_P(FileSystemContract, DeleteFileAndFolder) {
  fixture_->LayFolder(At("Temp"));
  fixture_->LayFolder(At("Temp\\Inner"));
  fixture_->LayFile(At("Temp\\a.rtf"), "A");
  fixture_->LayFile(At("Temp\\Inner\\b.rtf"), "B");
  fixture_->LayFile(At("Temp\\ro.txt"), "R");
  fixture_->MakeReadOnly(At("Temp\\ro.txt"));

  auto read_only = fs().DeleteFile(At("Temp\\ro.txt"));
  if (refusals_.read_only_left_to_disk) {
    EXPECT_TRUE(read_only.ok()) << read_only.error().Message();
  } else {
    ExpectRefused(read_only, ErrorKind::kReadOnly);
    EXPECT_TRUE(FileExists(fs(), At("Temp\\ro.txt")).value());
  }

  // A folder holding a read-only file is refused as a whole: nothing in it goes.
  auto folder = fs().DeleteFolder(At("Temp"));
  ExpectRefused(folder, refusals_.folders_it_did_not_make ? ErrorKind::kAccessDenied : ErrorKind::kReadOnly);
  EXPECT_EQ(Read("Temp\\a.rtf"), "A");
  EXPECT_EQ(Read("Temp\\Inner\\b.rtf"), "B");

  ASSERT_TRUE(fs().DeleteFile(At("TEMP\\A.RTF")).ok());
  EXPECT_FALSE(FileExists(fs(), At("Temp\\a.rtf")).value());
  auto gone = fs().DeleteFile(At("Temp\\a.rtf"));
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().kind, ErrorKind::kNotFound);

  const Status inner = fs().DeleteFolder(At("Temp\\Inner"));
  if (refusals_.folders_it_did_not_make) {
    ExpectRefused(inner, ErrorKind::kAccessDenied);
    EXPECT_EQ(Read("Temp\\Inner\\b.rtf"), "B");
  } else {
    ASSERT_TRUE(inner.ok()) << inner.error().Message();
    EXPECT_FALSE(FolderExists(fs(), At("Temp\\Inner")).value());
    EXPECT_FALSE(fs().DeleteFolder(At("Temp\\Inner")).ok());
  }

  // A folder the file system made itself goes with everything in it.
  ASSERT_TRUE(fs().CreateFolder(At("Made")).ok());
  ASSERT_TRUE(fs().CreateFolder(At("Made\\Inner")).ok());
  Write("Made\\Inner\\c.rtf", "C");
  ASSERT_TRUE(fs().DeleteFolder(At("made")).ok());
  EXPECT_FALSE(FolderExists(fs(), At("Made")).value());
  EXPECT_FALSE(FileExists(fs(), At("Made\\Inner\\c.rtf")).value());
  EXPECT_FALSE(fs().DeleteFolder(At("Made")).ok());
}

TEST_P(FileSystemContract, RenameKeepsTheFileAndNeverReplaces) {
  ASSERT_TRUE(fs().CreateFolder(At("Content")).ok());
  Write("Content\\a.rtf", "A");
  Write("Content\\b.rtf", "B");
  if (refusals_.file_ids || refusals_.renames) {
    if (refusals_.file_ids) ExpectRefused(fs().FileId(At("Content\\a.rtf")).status());
    EXPECT_EQ(RenameFile("Content\\a.rtf", "Content\\c.rtf"), !refusals_.renames);
    if (refusals_.renames) EXPECT_EQ(Read("Content\\a.rtf"), "A");
    return;
  }
  const std::string id = fs().FileId(At("Content\\a.rtf")).value();
  EXPECT_FALSE(id.empty());
  EXPECT_NE(id, fs().FileId(At("Content\\b.rtf")).value());
  ASSERT_TRUE(fs().Rename(At("Content\\a.rtf"), At("Content\\c.rtf")).ok());
  EXPECT_EQ(fs().FileId(At("Content\\c.rtf")).value(), id);  // the same file under its new name
  EXPECT_EQ(fs().FileId(At("Content\\a.rtf")).value(), "");
  EXPECT_EQ(Read("Content\\c.rtf"), "A");
  auto taken = fs().Rename(At("Content\\c.rtf"), At("Content\\B.RTF"));
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error().kind, ErrorKind::kAlreadyExists);
  EXPECT_EQ(Read("Content\\b.rtf"), "B");
  // A copy, even over an existing file, is a new file.
  ASSERT_TRUE(CopyFile(files(), At("Content\\c.rtf"), At("Content\\b.rtf")).ok());
  EXPECT_NE(fs().FileId(At("Content\\b.rtf")).value(), id);
}

// A renumbering renames file after file in one folder; each name is then found in any letter
// case, and a name given up is free.
TEST_P(FileSystemContract, RenamesInOneFolderAreFoundInAnyLetterCase) {
  ASSERT_TRUE(fs().CreateFolder(At("Content")).ok());
  Write("Content\\a.rtf", "A");
  Write("Content\\b.rtf", "B");
  if (refusals_.renames) {
    EXPECT_FALSE(RenameFile("Content\\a.rtf", "Content\\C.rtf"));
    EXPECT_EQ(Read("Content\\A.rtf"), "A");
    EXPECT_FALSE(FileExists(fs(), At("Content\\c.rtf")).value());
    return;
  }
  ASSERT_TRUE(fs().Rename(At("Content\\a.rtf"), At("Content\\C.rtf")).ok());
  EXPECT_EQ(Read("Content\\c.RTF"), "A");
  EXPECT_FALSE(FileExists(fs(), At("Content\\A.RTF")).value());
  ASSERT_TRUE(fs().Rename(At("Content\\b.rtf"), At("Content\\a.rtf")).ok());  // the name given up
  EXPECT_EQ(Read("Content\\A.rtf"), "B");
  EXPECT_FALSE(FileExists(fs(), At("Content\\b.rtf")).value());
  ASSERT_TRUE(fs().Rename(At("Content\\c.RTF"), At("Content\\d.rtf")).ok());  // from another spelling
  EXPECT_EQ(Read("Content\\D.RTF"), "A");
  EXPECT_FALSE(FileExists(fs(), At("Content\\C.rtf")).value());
  // The first rename after a look into another folder.
  Write("elsewhere.txt", "E");
  ASSERT_TRUE(fs().Rename(At("Content\\d.rtf"), At("Content\\e.rtf")).ok());
  EXPECT_EQ(Read("Content\\E.RTF"), "A");
  EXPECT_FALSE(FileExists(fs(), At("Content\\D.rtf")).value());
  std::vector<std::string> names = files().ListFiles(At("Content")).value();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.rtf", "e.rtf"}));
}

TEST_P(FileSystemContract, AppendFileCreatesThenAppends) {
  if (!Append("history.log", "one\n")) {
    EXPECT_FALSE(FileExists(fs(), At("history.log")).value());
    return;
  }
  ASSERT_TRUE(Append("history.log", "two\n"));
  EXPECT_EQ(Read("history.log"), "one\ntwo\n");
  auto missing = fs().AppendFile(At("no folder\\x.log"), "x");
  EXPECT_FALSE(missing.ok());
}

TEST_P(FileSystemContract, RemoveEmptyFolderOnlyWhenEmpty) {
  ASSERT_TRUE(fs().CreateFolder(At("Images")).ok());
  Write("Images\\x.png", "x");
  const bool refused = refusals_.removing_empty_folders;
  ExpectRefused(fs().RemoveEmptyFolder(At("Images")), refused ? ErrorKind::kInvalidInput : ErrorKind::kNotEmpty);
  EXPECT_EQ(Read("Images\\x.png"), "x");
  ASSERT_TRUE(fs().DeleteFile(At("Images\\x.png")).ok());
  const Status empty = fs().RemoveEmptyFolder(At("Images"));
  if (refused) {
    ExpectRefused(empty);
  } else {
    ASSERT_TRUE(empty.ok()) << empty.error().Message();
  }
  EXPECT_EQ(FolderExists(fs(), At("Images")).value(), refused);
  EXPECT_TRUE(fs().Flush(root_).ok());
}

TEST_P(FileSystemContract, ErrorsNameTheOperationAndPath) {
  auto missing = fs().ReadFile(At("nothing.txt"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound);
  const std::string message = missing.error().Message();
  // Searching backwards from position 0 can only match at the start, so this tests that the
  // message begins with these words.
  EXPECT_EQ(message.rfind("Could not read the file \"", 0), 0u) << message;
  // The closing quote and colon have to follow the file name directly: the path ends there and the
  // cause comes after it.
  EXPECT_NE(message.find("nothing.txt\": "), std::string::npos) << message;
}

// The memory file system, the staged view over one, then each setup of this platform's own.
std::vector<testing::FixtureSetup> AllFixtures() {
  std::vector<testing::FixtureSetup> all = {
      {"Memory", [] { return std::unique_ptr<Fixture>(std::make_unique<MemoryFixture>()); }},
      {"Staged", [] { return std::unique_ptr<Fixture>(std::make_unique<StagedFixture>()); }}};
  for (auto& native : testing::NativeFixtures()) all.push_back(std::move(native));
  return all;
}

INSTANTIATE_TEST_SUITE_P(AllFileSystems, FileSystemContract, ::testing::ValuesIn(AllFixtures()),
                         [](const ::testing::TestParamInfo<testing::FixtureSetup>& info) {
                           // The name becomes the end of the test's full name, as in
                           // AllFileSystems/FileSystemContract.CreateFolder/Memory. googletest
                           // requires these names to be unique, so each setup needs its own.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace mi
