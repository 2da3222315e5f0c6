// Putting back a stopped run says only what is so: what someone changed since the stop (a file
// at a copy's name the run never wrote, a page's old name taken) is left as it is and named, the
// journal stays, and the next start after the person moved it aside puts the rest back; a journal
// cut short after its run began is kept and holds the course; a file put back keeps its owner.
#include <gtest/gtest.h>

#include <functional>

#include "app/session.h"
#include "doubles/fault_injection.h"
#include "doubles/memory_registry.h"
#include "platform/file_system_wrapper.h"
#include "test_util.h"

namespace mi {
namespace {

using testing::AddPages;
using testing::AddWorkedExample;
using testing::RecordingUi;
using testing::SimulatedCrash;
using Snapshot = std::map<std::string, std::string>;

constexpr char kPackage[] = "D:\\Package";
constexpr char kNoPackage[] = "E:\\Elsewhere";
constexpr char kContent[] = "C:\\Shell\\Algebra\\Content\\";
constexpr char kJournal[] = "C:\\Shell\\.velquin-journal\\journal";

// The run stops dead (kill -9) just before the first change that `stop_before` picks: a copy
// ("copy", its destination) or an append to a journal ("append", the journal's path, and the
// text appended).
class StopsBefore : public FileSystemWrapper {
 public:
  using Pick = std::function<bool(const std::string& what, const std::string& path, const std::string& data)>;
  StopsBefore(FileSystem& target, Pick pick) : FileSystemWrapper(target), pick_(std::move(pick)) {}
  Status CopyOneFile(const std::string& source, const std::string& destination) override {
    if (pick_("copy", destination, "")) throw SimulatedCrash{};
    return target_.CopyOneFile(source, destination);
  }
  Status AppendFile(const std::string& path, const std::string& data) override {
    if (pick_("append", path, data)) throw SimulatedCrash{};
    return target_.AppendFile(path, data);
  }

 private:
  Pick pick_;
};

// The worked example: module 4's three pages go after module 2, course pages 10-12 (module 3)
// move to 13-15, and the package's question file replaces the course's.
struct World {
  MemoryFileSystem fs;
  MemoryRegistry registry;
  World() {
    registry.set_text(testing::kShellRegistryText);
    AddWorkedExample(fs);
    fs.AddFile(std::string(kNoPackage) + "\\info.txt", "");
    fs.AddFolder("C:\\State");
  }
  Snapshot Courses() const {
    auto all = fs.Snapshot("C:\\Shell");
    std::erase_if(all, [](const auto& entry) { return entry.first.rfind(".velquin-", 0) == 0; });
    return all;
  }
  // Installs from the package, stopped dead where `pick` says.
  void RunStoppedBefore(StopsBefore::Pick pick) {
    StopsBefore stopping(fs, std::move(pick));
    bool stopped = false;
    try {
      Run(stopping, kPackage);
    } catch (const SimulatedCrash&) {
      stopped = true;
    }
    ASSERT_TRUE(stopped);
  }
  ExitStatus Run(FileSystem& files, const std::string& package, RecordingUi* ui = nullptr) {
    NoLock lock;
    RecordingUi own;
    Session form(Environment{files, registry, ui != nullptr ? *ui : own, lock, package, "C:\\State"});
    return form.Run();
  }
  // The next start, which puts the stopped run back and installs nothing.
  ExitStatus Start(RecordingUi* ui) { return Run(fs, kNoPackage, ui); }
};

bool IsCopyTo(const std::string& what, const std::string& path, const std::string& name) {
  return what == "copy" && path == kContent + name;
}

std::string Said(const RecordingUi& ui) { return ui.messages.empty() ? "" : ui.messages.back(); }

// A page's old name taken since the stop: before, the rename back was passed over, the start
// said everything was put back (exit 0) and dropped the journal, the page left at its new name.
TEST(PutBack, APageWhoseOldNameWasTakenIsLeftNamedAndTheJournalKept) {
  World world;
  const Snapshot before = world.Courses();
  // Stopped once every page moved, before the first copy.
  world.RunStoppedBefore([](const std::string& what, const std::string& path, const std::string&) {
    return IsCopyTo(what, path, "00100004.rtf");
  });
  ASSERT_EQ(world.fs.ReadFile(std::string(kContent) + "00130003.rtf").value(), "{\\rtf1 page 10 of module 3 (course)}");
  world.fs.AddFile(std::string(kContent) + "00100003.rtf", "the teacher's page");

  RecordingUi ui;
  EXPECT_EQ(world.Start(&ui), kExitFailed);
  EXPECT_NE(Said(ui).find("00130003.rtf"), std::string::npos) << Said(ui);
  EXPECT_NE(Said(ui).find("00100003.rtf"), std::string::npos) << Said(ui);
  EXPECT_EQ(Said(ui).find("every change was put back"), std::string::npos) << Said(ui);
  EXPECT_EQ(world.fs.Stat(kJournal).value(), EntryKind::kFile);
  EXPECT_EQ(world.fs.ReadFile(std::string(kContent) + "00100003.rtf").value(), "the teacher's page");
  EXPECT_EQ(world.fs.ReadFile(std::string(kContent) + "00130003.rtf").value(), "{\\rtf1 page 10 of module 3 (course)}");
  // Everything else went back: page 11 is at its name again.
  EXPECT_EQ(world.fs.ReadFile(std::string(kContent) + "00110003.rtf").value(), "{\\rtf1 page 11 of module 3 (course)}");

  // Said again at every start until someone decides; once the teacher's page is moved aside,
  // the rest is put back and the journal goes.
  RecordingUi again;
  EXPECT_EQ(world.Start(&again), kExitFailed);
  ASSERT_TRUE(world.fs.Rename(std::string(kContent) + "00100003.rtf", "C:\\Shell\\teacher.rtf").ok());
  EXPECT_EQ(world.Start(nullptr), kExitOk);
  auto after = world.Courses();
  after.erase("teacher.rtf");
  EXPECT_EQ(after, before);
  EXPECT_EQ(world.fs.Stat(kJournal).value(), EntryKind::kNone);
}

// A file at a copy's name: removed only where it is the file the run made. Before, any file
// there but the one before the run was deleted, the teacher's own too.
TEST(PutBack, AFileAtACopysNameIsRemovedOnlyWhereTheRunMadeIt) {
  struct Case {
    const char* name;
    StopsBefore::Pick stop;
    std::function<void(MemoryFileSystem&)> meanwhile;  // what the teacher did after the stop
    bool left;                                          // the teacher's file left and named
  };
  const std::string page = std::string(kContent) + "00110004.rtf";
  const Case cases[] = {
      {"the teacher wrote a file where the run had not copied yet",
       [](const std::string& what, const std::string& path, const std::string&) {
         return IsCopyTo(what, path, "00110004.rtf");
       },
       [&](MemoryFileSystem& fs) { fs.AddFile(page, "the teacher's page"); }, true},
      {"the teacher replaced the run's copy with a file of their own",
       [](const std::string& what, const std::string& path, const std::string&) {
         return IsCopyTo(what, path, "00120004.rtf");
       },
       [&](MemoryFileSystem& fs) {
         ASSERT_TRUE(fs.DeleteFile(page).ok());
         fs.AddFile(page, "the teacher's page");
       },
       true},
      {"the run's copy, recorded", [](const std::string& what, const std::string& path, const std::string&) {
         return IsCopyTo(what, path, "00120004.rtf");
       }, nullptr, false},
      {"the run's copy, stopped before its record was written",
       [copied = false](const std::string& what, const std::string& path, const std::string& data) mutable {
         // The first record appended once that copy was made is its own.
         if (IsCopyTo(what, path, "00110004.rtf")) copied = true;
         return copied && what == "append" && data.rfind("made\t", 0) == 0;
       },
       nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    const Snapshot before = world.Courses();
    world.RunStoppedBefore(c.stop);
    if (c.meanwhile) c.meanwhile(world.fs);
    if (!c.left) {
      ASSERT_EQ(world.fs.ReadFile(page).value(), "{\\rtf1 page 2 of module 4 (package)}");
    }
    RecordingUi ui;
    const ExitStatus status = world.Start(&ui);
    if (!c.left) {
      EXPECT_EQ(status, kExitOk) << Said(ui);
      EXPECT_EQ(world.Courses(), before);
      EXPECT_EQ(world.fs.Stat(kJournal).value(), EntryKind::kNone);
      continue;
    }
    EXPECT_EQ(status, kExitFailed);
    EXPECT_NE(Said(ui).find("00110004.rtf"), std::string::npos) << Said(ui);
    EXPECT_EQ(world.fs.ReadFile(page).value(), "the teacher's page");
    EXPECT_EQ(world.fs.Stat(kJournal).value(), EntryKind::kFile);
    // Everything else is as it was: the run's other copies gone, the pages back in their place.
    auto after = world.Courses();
    after.erase("Algebra\\Content\\00110004.rtf");
    EXPECT_EQ(after, before);
  }
}

// A journal cut to half after its run changed the course: before, it was taken for one never
// completely written, removed, and the course left half renumbered without a word.
TEST(PutBack, AJournalCutShortWhoseChangesAreSeenIsKeptAndHoldsTheCourse) {
  World world;
  world.RunStoppedBefore([](const std::string& what, const std::string& path, const std::string&) {
    return IsCopyTo(what, path, "00100004.rtf");
  });
  const std::string whole = world.fs.ReadFile(kJournal).value();
  const size_t half = whole.rfind('\n', whole.find("end ")) ;
  ASSERT_NE(half, std::string::npos);
  const std::string cut = whole.substr(0, whole.rfind('\n', half - 1) + 1);  // the last lines gone
  ASSERT_TRUE(world.fs.WriteFile(kJournal, cut).ok());
  const Snapshot stopped = world.Courses();

  for (int start = 0; start < 2; ++start) {
    RecordingUi ui;
    EXPECT_EQ(world.Start(&ui), kExitFailed);
    EXPECT_NE(Said(ui).find(kJournal), std::string::npos) << Said(ui);
    EXPECT_NE(Said(ui).find("ends before its last line"), std::string::npos) << Said(ui);
    EXPECT_EQ(world.fs.ReadFile(kJournal).value(), cut);
    EXPECT_EQ(world.Courses(), stopped) << "nothing put back in part";
  }
  RecordingUi install;
  EXPECT_EQ(world.Run(world.fs, kPackage, &install), kExitFailed) << "the course is held";
  EXPECT_EQ(world.Courses(), stopped);
}

TEST(PutBack, AJournalCutShortBeforeItsRunChangedAnythingIsRemoved) {
  // The journals of a run stopped while its files' journal was written, on a course it did not
  // change yet.
  World stopped;
  stopped.RunStoppedBefore([](const std::string& what, const std::string& path, const std::string&) {
    return IsCopyTo(what, path, "00100004.rtf");
  });
  const std::string whole = stopped.fs.ReadFile(kJournal).value();
  World world;
  const Snapshot before = world.Courses();
  world.fs.AddFile(kJournal, whole.substr(0, whole.find("\nrename\t") + 1));
  world.fs.AddFile("C:\\State\\journal\\plan", stopped.fs.ReadFile("C:\\State\\journal\\plan").value());
  EXPECT_EQ(world.Start(nullptr), kExitOk);
  EXPECT_EQ(world.fs.Stat(kJournal).value(), EntryKind::kNone);
  EXPECT_EQ(world.Courses(), before);
}

// The question file the run replaced goes back with its owner, where the one who puts it back
// may give files away (an administrator). Before, it became the file of whoever put it back.
TEST(PutBack, AFilePutBackKeepsItsOwner) {
  World world;
  const std::string question = std::string(kContent) + "Questions\\q.xml";
  world.fs.SetOwner(question, {"teacher", "teacher"});
  world.fs.AllowActingAsOthers(true);
  // Stopped once the question file was copied over, before the record of that copy.
  world.RunStoppedBefore([question, copied = false](const std::string& what, const std::string& path,
                                                    const std::string& data) mutable {
    if (what == "copy" && path == question) copied = true;
    return copied && what == "append" && data.rfind("made\t", 0) == 0;
  });
  ASSERT_EQ(world.fs.ReadFile(question).value(), "new question");
  EXPECT_EQ(world.Start(nullptr), kExitOk);
  EXPECT_EQ(world.fs.ReadFile(question).value(), "old question");
  ASSERT_TRUE(world.fs.OwnerOf(question).has_value());
  EXPECT_EQ(world.fs.OwnerOf(question)->id, "teacher");
}

}  // namespace
}  // namespace mi
