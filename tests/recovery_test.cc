// Putting back what a stopped run changed, when the journals are not what they should be and
// when the one who puts them back is another user.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/session.h"
#include "app/transaction/journal.h"
#include "app/transaction/transaction.h"
#include "doubles/fault_injection.h"
#include "doubles/memory_registry.h"
#include "platform/file_system_wrapper.h"
#include "platform/names.h"
#include "test_util.h"

namespace mi {
namespace {

using testing::AddPages;
using testing::AddWorkedExample;
using testing::Faults;
using testing::FaultyFileSystem;
using testing::FaultyRegistry;
using testing::RecordingUi;
using testing::SimulatedCrash;
using Snapshot = std::map<std::string, std::string>;

constexpr char kPackage[] = "D:\\Package";
constexpr char kNoPackage[] = "E:\\Elsewhere";
constexpr char kShellOnly[] =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"
    "\"path\"=\"C:\\\\Shell\\\\\"\n";

ExitStatus RunAs(const std::string& state, FileSystem& fs, Registry& registry, const std::string& package,
                 RecordingUi* ui = nullptr) {
  NoLock lock;
  RecordingUi own;
  Session form(Environment{fs, registry, ui ? *ui : own, lock, package, state});
  return form.Run();
}

// A drive that goes away: from the `gone_at`-th rename on, everything below `folder` is out of
// reach, as a network share that dropped is (nothing seems to be there, and nothing can be
// done there), until `back` is set.
class VanishingFileSystem : public FileSystemWrapper {
 public:
  VanishingFileSystem(FileSystem& target, std::string folder, int gone_at)
      : FileSystemWrapper(target), folder_(std::move(folder)), gone_at_(gone_at) {}
  bool back = false;
  bool gone() const { return !back && renames_ >= gone_at_; }

  Result<EntryKind> Stat(const std::string& path) override {
    return Away(path) ? Result<EntryKind>(EntryKind::kNone) : target_.Stat(path);
  }
  Result<std::string> FileId(const std::string& path) override {
    return Away(path) ? Result<std::string>(std::string()) : target_.FileId(path);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    if (Away(from) || Away(to)) return Unreachable(from);
    ++renames_;
    return target_.Rename(from, to);
  }
  Status DeleteFile(const std::string& path) override {
    return Away(path) ? Unreachable(path) : target_.DeleteFile(path);
  }
  Status CopyOneFile(const std::string& source, const std::string& destination) override {
    return Away(source) || Away(destination) ? Unreachable(destination) : target_.CopyOneFile(source, destination);
  }
  Status RemoveEmptyFolder(const std::string& path) override {
    return Away(path) ? Unreachable(path) : target_.RemoveEmptyFolder(path);
  }
  Status Flush(const std::string& path) override { return Away(path) ? Unreachable(path) : target_.Flush(path); }

 private:
  bool Away(const std::string& path) const { return gone() && path.rfind(folder_, 0) == 0; }
  static Error Unreachable(const std::string& path) {
    return MakeError(ErrorKind::kNotFound, "reach", path, "The network path was not found");
  }
  std::string folder_;
  int gone_at_;
  int renames_ = 0;
};

// The worked example, with two users whose shells share one folder.
struct SharedShell {
  MemoryFileSystem fs;
  MemoryRegistry ana, ben;  // each user's own registry

  SharedShell() {
    ana.set_text(std::string(kShellOnly) + "\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package\\Algebra]\n"
                                           "\"TotalMods\"=\"3\"\n");
    ben.set_text(kShellOnly);
    AddWorkedExample(fs);
    fs.AddFile(std::string(kNoPackage) + "\\info.txt", "");  // nothing to install
  }
  Snapshot Shell() const { return fs.Snapshot("C:\\Shell"); }
};

// Ana's run is stopped at every point; Ben's installer, reaching the same courses, puts the
// files back; Ana's next start puts back her registry. Nothing is left of either run.
TEST(Recovery, AnotherUserPutsBackARunStoppedAtAnyPoint) {
  SharedShell clean;
  const Snapshot before = clean.Shell();
  const std::string ana_before = clean.ana.text();
  ASSERT_EQ(RunAs("C:\\Ana", clean.fs, clean.ana, kPackage), kExitOk);
  const Snapshot installed = clean.Shell();
  const std::string ana_installed = clean.ana.text();
  int points = 0, by_ben = 0;
  for (int n = 1;; ++n) {
    SharedShell world;
    Faults faults{Faults::Mode::kCrash, n};
    FaultyFileSystem fs(world.fs, faults);
    FaultyRegistry registry(world.ana, faults);
    try {
      RunAs("C:\\Ana", fs, registry, kPackage);
    } catch (const SimulatedCrash&) {
    }
    if (!faults.reached()) break;
    ++points;
    const bool pending = world.fs.Stat("C:\\Shell\\.velquin-journal\\journal").value() == EntryKind::kFile;
    RecordingUi ben_ui;
    ASSERT_EQ(RunAs("C:\\Ben", world.fs, world.ben, kNoPackage, &ben_ui), kExitOk) << "point " << n;
    EXPECT_EQ(world.ben.text(), kShellOnly) << "point " << n;
    if (pending) {
      ++by_ben;
      Snapshot files = world.Shell();
      std::erase_if(files, [](const auto& entry) { return entry.first.rfind(".velquin-undone-", 0) == 0; });
      EXPECT_EQ(files, before) << "point " << n;
    }
    ASSERT_EQ(RunAs("C:\\Ana", world.fs, world.ana, kNoPackage), kExitOk) << "point " << n;
    const bool whole = world.Shell() == installed && world.ana.text() == ana_installed;
    const bool none = world.Shell() == before && world.ana.text() == ana_before;
    EXPECT_TRUE(whole || none) << "point " << n;
    EXPECT_TRUE(!pending || none) << "point " << n;
    EXPECT_EQ(world.fs.Stat("C:\\Ana\\journal\\plan").value(), EntryKind::kNone) << "point " << n;
    if (::testing::Test::HasFailure()) break;
  }
  std::cout << points << " points where Ana's run was stopped, " << by_ben << " of them put back by Ben\n";
  EXPECT_GT(by_ben, 10);
}

class RecoveryTest : public ::testing::Test {
 protected:
  ExitStatus Run(const std::string& package = kPackage) {
    ui_ = RecordingUi();
    return RunAs("C:\\State", world_->fs, world_->ana, package, &ui_);
  }
  std::string Message() const { return ui_.messages.empty() ? "" : ui_.messages[0]; }

  std::unique_ptr<SharedShell> world_ = std::make_unique<SharedShell>();
  RecordingUi ui_;
};

TEST_F(RecoveryTest, ADamagedJournalIsSetAsideAndReportedOnce) {
  Journal gone;
  gone.id = "0123456789abcdef0123456789abcdef";
  gone.renames.Add("C:\\Shell\\Algebra\\Gone\\00010001.rtf", "C:\\Shell\\Algebra\\Gone\\00020001.rtf");
  struct Case {
    const char* name;
    const char* path;
    std::string text;
  } const cases[] = {
      {"the files' journal, a bad escape", "C:\\Shell\\.velquin-journal\\journal",
       "module-installer journal 1\nrename\tC:\\a%ZZ\tC:\\b\nend\n"},
      {"the files' journal, a bad checksum", "C:\\Shell\\.velquin-journal\\journal",
       "module-installer journal 2\nid\t1\nend 0000000000000000\n"},
      {"the user's journal", "C:\\State\\journal\\plan", "\x01\x02 not a journal\n"},
      // Every start would otherwise stop at it, as if the course were on a drive that is away.
      {"the files' journal, a folder of a course that is not there", "C:\\Shell\\.velquin-journal\\journal",
       EncodeJournal(gone)},
  };
  for (const auto& c : cases) {
    world_ = std::make_unique<SharedShell>();
    world_->fs.AddFile(c.path, c.text);
    Snapshot before = world_->Shell();
    EXPECT_EQ(Run(), kExitFailed) << c.name;
    EXPECT_NE(Message().find("\"" + std::string(c.path) + "\", is damaged"), std::string::npos) << c.name << ": " << Message();
    EXPECT_NE(Message().find(std::string(c.path) + ".damaged"), std::string::npos) << Message();
    EXPECT_EQ(world_->fs.Stat(c.path).value(), EntryKind::kNone) << c.name;
    EXPECT_EQ(world_->fs.Stat(std::string(c.path) + ".damaged").value(), EntryKind::kFile) << c.name;
    // Nothing of the courses was touched; the next start goes on and installs.
    Snapshot after = world_->Shell();
    std::erase_if(after, [](const auto& entry) { return entry.first.rfind(".velquin-", 0) == 0; });
    std::erase_if(before, [](const auto& entry) { return entry.first.rfind(".velquin-", 0) == 0; });
    EXPECT_EQ(after, before) << c.name;
    EXPECT_EQ(Run(), kExitOk) << c.name << ": " << Message();
    EXPECT_EQ(testing::PageLayout(world_->fs.Snapshot("C:\\Shell\\Algebra\\Content")).size(), 15u) << c.name;
  }
}

// A files' journal beside the courses is written where everyone who shares them can write: one
// that would change anything outside a course of that folder is not followed. The file outside
// is left as it is, the journal set aside and the person told; the next start installs.
TEST_F(RecoveryTest, AJournalThatNamesWhatLiesOutsideTheCoursesIsNotFollowed) {
  constexpr char kThesis[] = "C:\\Users\\Teacher\\thesis.txt";
  constexpr char kQuestion[] = "C:\\Shell\\Algebra\\Content\\Questions\\q.xml";
  struct Case {
    const char* name;
    std::function<void(Journal&)> forge;
    const char* says;
  } const cases[] = {
      {"a copy to delete outside", [&](Journal& j) { j.copies.push_back({"x", kThesis, "", ""}); }, kThesis},
      {"a copy stepping out with ..",
       [&](Journal& j) { j.copies.push_back({"x", "C:\\Shell\\Algebra\\..\\..\\Users\\Teacher\\thesis.txt", "", ""}); },
       "..\\..\\Users"},
      {"a copy into the shell folder itself",
       [&](Journal& j) { j.copies.push_back({"x", "C:\\Shell\\notes.txt", "", ""}); }, "C:\\Shell\\notes.txt"},
      {"a copy into a hidden entry", [&](Journal& j) { j.copies.push_back({"x", "C:\\Shell\\.velquin-x\\a", "", ""}); },
       ".velquin-x"},
      {"a backup kept outside its folder",
       [&](Journal& j) { j.copies.push_back({"x", kQuestion, "", kThesis}); }, kThesis},
      {"a rename from outside into a course",
       [&](Journal& j) { j.renames.Add(kThesis, "C:\\Shell\\Algebra\\Content\\stolen.txt"); }, kThesis},
      {"a rename out of a course to outside",
       [&](Journal& j) { j.renames.Add("C:\\Shell\\Algebra\\Content\\00010001.rtf", kThesis); }, kThesis},
      {"a folder made outside", [&](Journal& j) { j.folders.push_back("C:\\Users\\Teacher"); }, "C:\\Users\\Teacher"},
      {"a course of another shell", [&](Journal& j) { j.copies.push_back({"x", "C:\\Other\\Algebra\\a.rtf", "", ""}); },
       "C:\\Other\\Algebra"},
      {"the older kind without a checksum", nullptr, "without a checksum"},
  };
  for (const auto& c : cases) {
    world_ = std::make_unique<SharedShell>();
    world_->fs.AddFile(kThesis, "the teacher's thesis");
    Journal forged;
    forged.id = "0123456789abcdef0123456789abcdef";
    const std::string path = "C:\\Shell\\.velquin-journal\\journal";
    if (c.forge) {
      c.forge(forged);
      world_->fs.AddFile(path, EncodeJournal(forged));
    } else {
      world_->fs.AddFile(path, "module-installer journal 1\nfolder\tC:\\Shell\\Algebra\\Rep\nend\n");
    }
    Snapshot before = world_->Shell();
    EXPECT_EQ(Run(), kExitFailed) << c.name;
    EXPECT_NE(Message().find("was not followed"), std::string::npos) << c.name << ": " << Message();
    EXPECT_NE(Message().find(c.says), std::string::npos) << c.name << ": " << Message();
    EXPECT_EQ(world_->fs.ReadFile(kThesis).value(), "the teacher's thesis") << c.name;
    EXPECT_EQ(world_->fs.Stat(path).value(), EntryKind::kNone) << c.name;
    EXPECT_EQ(world_->fs.Stat(path + ".damaged").value(), EntryKind::kFile) << c.name;
    Snapshot after = world_->Shell();
    std::erase_if(after, [](const auto& entry) { return entry.first.rfind(".velquin-", 0) == 0; });
    std::erase_if(before, [](const auto& entry) { return entry.first.rfind(".velquin-", 0) == 0; });
    EXPECT_EQ(after, before) << c.name;
    EXPECT_EQ(Run(), kExitOk) << c.name << ": " << Message();
  }
}

TEST_F(RecoveryTest, AJournalCutShortChangedNothingAndGoes) {
  for (const char* path : {"C:\\Shell\\.velquin-journal\\journal", "C:\\State\\journal\\plan"}) {
    world_ = std::make_unique<SharedShell>();
    world_->fs.AddFile(path, "module-installer journal 2\nid\t12\nfolder\tC:\\Shell\\Algebra\\Rep");
    EXPECT_EQ(Run(), kExitOk) << path << ": " << Message();
    EXPECT_TRUE(ui_.messages.empty()) << path;
    EXPECT_EQ(world_->fs.Stat(path).value(), EntryKind::kNone) << path;
    EXPECT_EQ(testing::PageLayout(world_->fs.Snapshot("C:\\Shell\\Algebra\\Content")).size(), 15u) << path;
  }
}

// A large course's files' journal is written a part at a time. A run that stops, or meets a
// full disk, before its last part leaves a journal cut short: nothing was changed, and the next
// start takes it away.
class JournalAppendFails : public FileSystemWrapper {
 public:
  JournalAppendFails(FileSystem& target, bool stop) : FileSystemWrapper(target), stop_(stop) {}
  Status AppendFile(const std::string& path, const std::string& data) override {
    if (path.ends_with("\\journal")) {
      ++appends;
      if (stop_) throw SimulatedCrash{};
      return MakeError(ErrorKind::kNoSpace, "write to the file", path, "There is not enough space on the disk");
    }
    return target_.AppendFile(path, data);
  }
  int appends = 0;

 private:
  bool stop_;
};

TEST_F(RecoveryTest, AFilesJournalWrittenInPartsAndCutShortChangedNothing) {
  for (const bool stop : {true, false}) {
    world_ = std::make_unique<SharedShell>();
    // Pages enough for a journal of more than one part: about 6,800 renames.
    AddPages(world_->fs, "C:\\Shell\\Algebra\\Content", 13, 3400, 3, "course");
    const Snapshot before = world_->Shell();
    JournalAppendFails failing(world_->fs, stop);
    bool stopped = false;
    try {
      EXPECT_EQ(RunAs("C:\\State", failing, world_->ana, kPackage, &ui_), kExitFailed) << stop;
    } catch (const SimulatedCrash&) {
      stopped = true;
    }
    EXPECT_EQ(stopped, stop);
    ASSERT_EQ(failing.appends, 1) << "the journal was written in one part";
    EXPECT_EQ(Run(kNoPackage), kExitOk) << stop << ": " << Message();
    EXPECT_EQ(world_->Shell(), before) << stop;
    EXPECT_EQ(Run(), kExitOk) << stop << ": " << Message();
    EXPECT_EQ(testing::PageLayout(world_->fs.Snapshot("C:\\Shell\\Algebra\\Content")).size(), 3403u) << stop;
  }
}

// Names that the system takes for another folder's (a short name, a name with a trailing dot on
// Windows): the listing shows only the real one.
class AliasingFileSystem : public FileSystemWrapper {
 public:
  AliasingFileSystem(FileSystem& target, std::string alias, std::string real)
      : FileSystemWrapper(target), alias_(std::move(alias)), real_(std::move(real)) {}

  Result<EntryKind> Stat(const std::string& path) override { return target_.Stat(Real(path)); }
  Status CreateFolder(const std::string& path) override { return target_.CreateFolder(Real(path)); }
  Status RemoveEmptyFolder(const std::string& path) override { return target_.RemoveEmptyFolder(Real(path)); }
  Result<std::vector<DirEntry>> ListEntries(const std::string& folder) override {
    return target_.ListEntries(Real(folder));
  }

 private:
  std::string Real(const std::string& path) const {
    if (path.size() >= alias_.size() && EqualsNoCase(path.substr(0, alias_.size()), alias_) &&
        (path.size() == alias_.size() || path[alias_.size()] == '\\')) {
      return real_ + path.substr(alias_.size());
    }
    return path;
  }
  std::string alias_, real_;
};

TEST_F(RecoveryTest, FoldersThatExistUnderAnotherNameAreNeitherCreatedNorRemoved) {
  MemoryFileSystem& fs = world_->fs;
  fs.AddFolder("C:\\Shell\\Algebra\\Content\\Images");
  fs.AddFolder("C:\\Shell\\Algebra\\Repository");
  fs.AddFile("D:\\Package\\info.txt", "ALGEBR~1\r\n1\r\n2\r\n3\r\n4\r\n");
  AliasingFileSystem aliasing(fs, "C:\\Shell\\ALGEBR~1", "C:\\Shell\\Algebra");
  const Snapshot before = world_->Shell();
  RecordingUi ui;
  EXPECT_EQ(RunAs("C:\\State", aliasing, world_->ana, kPackage, &ui), kExitFailed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].find("exists already"), std::string::npos) << ui.messages[0];
  EXPECT_EQ(world_->Shell(), before);
}

// The course's drive goes away in the middle of the renames: the run cannot put everything back,
// so it does not say it did, and keeps its journal; once the drive is back, the next start puts
// the course back exactly.
TEST(Recovery, ADriveThatGoesAwayIsNeverReportedAsPutBack) {
  for (int gone_at = 1; gone_at <= 6; ++gone_at) {
    SharedShell shared;
    // Renames alone: a copy that replaced a file would fail to come back anyway.
    ASSERT_TRUE(shared.fs.DeleteFile("D:\\Package\\Questions\\q.xml").ok());
    const Snapshot before = shared.Shell();
    VanishingFileSystem fs(shared.fs, "C:\\Shell\\Algebra", gone_at);
    RecordingUi ui;
    EXPECT_EQ(RunAs("C:\\Ana", fs, shared.ana, kPackage, &ui), kExitFailed) << gone_at;
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].find("every change was put back"), std::string::npos) << ui.messages[0];
    EXPECT_NE(ui.messages[0].find("will be put back when the installer is next started"), std::string::npos)
        << ui.messages[0];
    EXPECT_EQ(shared.fs.Stat("C:\\Shell\\.velquin-journal\\journal").value(), EntryKind::kFile) << gone_at;
    fs.back = true;
    EXPECT_EQ(RunAs("C:\\Ana", shared.fs, shared.ana, kNoPackage), kExitOk) << gone_at;
    Snapshot after = shared.Shell();
    std::erase_if(after, [](const auto& entry) { return entry.first.rfind(".velquin-", 0) == 0; });
    EXPECT_EQ(after, before) << gone_at;
  }
}

}  // namespace
}  // namespace mi
