// Files that another program holds open for a moment: each operation is tried again with a
// growing pause, about two seconds in all, then fails as a file in use (never as another
// installation); the run then puts everything back and names the file and its holder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "app/session.h"
#include "app/messages.h"
#include "doubles/in_use_faults.h"
#include "doubles/memory_registry.h"
#include "platform/in_use_retry.h"
#include "test_util.h"

namespace mi {
namespace {

using testing::AddPages;
using testing::AddWorkedExample;
using testing::FakeRetryClock;
using testing::HeldRenamesFileSystem;
using testing::RecordingUi;

// An operation that fails `failures` times with `kind`, then succeeds; counts its calls.
struct Flaky {
  int failures;
  ErrorKind kind = ErrorKind::kInUse;
  int calls = 0;
  Status operator()() {
    ++calls;
    if (calls <= failures) return MakeError(kind, "rename the file", "C:\\a.rtf", "held");
    return Status::Ok();
  }
};

// How many tries the policy allows before it gives up, as a hold for good meets it.
int TriesAllowed(const RetryPolicy& policy = {}) {
  FakeRetryClock clock;
  Flaky never{1 << 30};
  (void)RetryWhileInUse(clock, policy, false, never);
  return never.calls;
}

TEST(RetryWhileInUse, AHoldForGoodIsTriedWithGrowingPausesForTheWholeTimeThenFails) {
  // The pauses, as the clock sees them.
  class Recording : public FakeRetryClock {
   public:
    void SleepMs(uint32_t ms) override {
      pauses.push_back(ms);
      FakeRetryClock::SleepMs(ms);
    }
    std::vector<uint32_t> pauses;
  } clock;
  const uint64_t start = clock.now();
  Flaky never{1 << 30};
  Status status = RetryWhileInUse(clock, RetryPolicy{}, false, never);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind, ErrorKind::kInUse);
  // About two seconds in all, no more; a try after the last pause.
  EXPECT_EQ(clock.now() - start, 2000u);
  EXPECT_EQ(never.calls, static_cast<int>(clock.pauses.size()) + 1);
  ASSERT_GE(clock.pauses.size(), 5u);
  EXPECT_EQ(clock.pauses.front(), 10u);
  for (size_t i = 1; i + 1 < clock.pauses.size(); ++i) {
    EXPECT_GE(clock.pauses[i], clock.pauses[i - 1]) << "pause " << i;
    EXPECT_LE(clock.pauses[i], 250u) << "pause " << i;
  }
  EXPECT_EQ(clock.pauses[1], 20u);
  EXPECT_EQ(clock.pauses[4], 160u);
}

TEST(RetryWhileInUse, EveryHoldShorterThanTheTriesIsWaitedOutAndTheNextIsNot) {
  const int allowed = TriesAllowed();
  ASSERT_GT(allowed, 5);
  for (int failures = 0; failures <= allowed; ++failures) {
    FakeRetryClock clock;
    Flaky op{failures};
    Status status = RetryWhileInUse(clock, RetryPolicy{}, false, op);
    if (failures < allowed) {
      EXPECT_TRUE(status.ok()) << failures << " failures";
      EXPECT_EQ(op.calls, failures + 1);
      EXPECT_EQ(clock.pauses(), failures);
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().kind, ErrorKind::kInUse);
      EXPECT_EQ(op.calls, allowed);
    }
  }
}

TEST(RetryWhileInUse, OnlyAFileInUseAndAccessDeniedWhereAskedForAreTriedAgain) {
  struct Case {
    ErrorKind kind;
    bool denied_too;
    bool retried;
  };
  const Case cases[] = {
      {ErrorKind::kInUse, false, true},         {ErrorKind::kInUse, true, true},
      {ErrorKind::kAccessDenied, true, true},   {ErrorKind::kAccessDenied, false, false},
      {ErrorKind::kBusy, true, false},          {ErrorKind::kNotFound, true, false},
      {ErrorKind::kNoSpace, true, false},       {ErrorKind::kAlreadyExists, true, false},
      {ErrorKind::kReadOnly, true, false},      {ErrorKind::kIo, true, false},
      {ErrorKind::kStopped, true, false},
  };
  for (const Case& c : cases) {
    FakeRetryClock clock;
    Flaky op{3, c.kind};
    Status status = RetryWhileInUse(clock, RetryPolicy{}, c.denied_too, op);
    if (c.retried) {
      EXPECT_TRUE(status.ok()) << static_cast<int>(c.kind);
      EXPECT_EQ(op.calls, 4);
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().kind, c.kind);
      EXPECT_EQ(op.calls, 1) << static_cast<int>(c.kind);
      EXPECT_EQ(clock.pauses(), 0);
    }
  }
}

TEST(RetryWhileInUse, AResultKeepsItsValue) {
  FakeRetryClock clock;
  int calls = 0;
  Result<std::string> got = RetryWhileInUse(clock, RetryPolicy{}, false, [&]() -> Result<std::string> {
    if (++calls < 3) return MakeError(ErrorKind::kInUse, "read the file", "C:\\a.txt", "held");
    return std::string("content");
  });
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.value(), "content");
  EXPECT_EQ(calls, 3);
}

TEST(RetryWhileInUse, AShorterPolicyGivesUpSooner) {
  RetryPolicy quick;
  quick.give_up_after_ms = 100;
  EXPECT_LT(TriesAllowed(quick), TriesAllowed());
  FakeRetryClock clock;
  Flaky never{1 << 30};
  (void)RetryWhileInUse(clock, quick, false, never);
  EXPECT_EQ(clock.now(), 1000u + 100u);
}

// A file system that refuses the next `refusals` deletions with access denied, as an antivirus
// that scans a file just written makes Windows refuse it.
class DeniedDeletes : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  Status DeleteFile(const std::string& path) override {
    ++calls;
    if (refusals > 0) {
      --refusals;
      return MakeError(ErrorKind::kAccessDenied, "delete the file", path, "Access denied");
    }
    return target_.DeleteFile(path);
  }
  int refusals = 0;
  int calls = 0;
};

TEST(InUseRetryingFileSystem, ARenameHeldForAMomentIsWaitedOut) {
  MemoryFileSystem memory;
  memory.AddFile("C:\\Course\\a.rtf", "page");
  HeldRenamesFileSystem held(memory, 1, 4);
  FakeRetryClock clock;
  InUseRetryingFileSystem fs(held, {}, clock);
  ASSERT_TRUE(fs.Rename("C:\\Course\\a.rtf", "C:\\Course\\b.rtf").ok());
  EXPECT_EQ(held.renames(), 5);
  EXPECT_EQ(clock.pauses(), 4);
  EXPECT_EQ(memory.Snapshot("C:\\Course"), (std::map<std::string, std::string>{{"b.rtf", "page"}}));
}

TEST(InUseRetryingFileSystem, AHoldThatLastsNamesTheFileAndItsHolderAsTheSystemSaysIt) {
  struct Case {
    std::string holders;
    std::string reason;
  };
  const Case cases[] = {
      {"Velquin Shell (process 4242)", "another program has it open: Velquin Shell (process 4242)"},
      {"", "another program has it open (which one, the system does not say)"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    memory.AddFile("C:\\Course\\a.rtf", "page");
    HeldRenamesFileSystem held(memory, 1, 1 << 30);
    FakeRetryClock clock;
    std::vector<std::string> asked;
    InUseRetryingFileSystem fs(held, [&](const std::string& path) {
      asked.push_back(path);
      return c.holders;
    }, clock);
    Status status = fs.Rename("C:\\Course\\a.rtf", "C:\\Course\\b.rtf");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind, ErrorKind::kInUse);
    EXPECT_EQ(status.error().Message(), "Could not rename the file \"C:\\Course\\a.rtf\": " + c.reason + ".");
    // The system is asked once, once every try has failed.
    EXPECT_EQ(asked, std::vector<std::string>{"C:\\Course\\a.rtf"});
    EXPECT_EQ(held.renames(), TriesAllowed());
    EXPECT_EQ(memory.Snapshot("C:\\Course"), (std::map<std::string, std::string>{{"a.rtf", "page"}}));
  }
}

TEST(InUseRetryingFileSystem, ACopyAsksAfterTheHolderOfTheFileItsErrorNames) {
  // A copy whose source, or whose destination, stays held.
  class HeldCopies : public FileSystemWrapper {
   public:
    using FileSystemWrapper::FileSystemWrapper;
    Status CopyOneFile(const std::string& source, const std::string& destination) override {
      ++calls;
      return held_source ? MakeError(ErrorKind::kInUse, "read the file", source, "held")
                         : MakeError(ErrorKind::kInUse, "copy to", destination, "held");
    }
    bool held_source = true;
    int calls = 0;
  };
  for (const bool held_source : {true, false}) {
    MemoryFileSystem memory;
    HeldCopies held(memory);
    held.held_source = held_source;
    FakeRetryClock clock;
    std::vector<std::string> asked;
    InUseRetryingFileSystem fs(held, [&](const std::string& path) {
      asked.push_back(path);
      return std::string();
    }, clock);
    Status status = fs.CopyOneFile("D:\\Package\\Content\\00010004.rtf", "C:\\Course\\00100004.rtf");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind, ErrorKind::kInUse);
    EXPECT_EQ(held.calls, TriesAllowed());
    EXPECT_EQ(asked, std::vector<std::string>{held_source ? "D:\\Package\\Content\\00010004.rtf"
                                                          : "C:\\Course\\00100004.rtf"});
  }
}

TEST(InUseRetryingFileSystem, AccessDeniedIsTriedAgainOnlyForAFileThisRunWrote) {
  MemoryFileSystem memory;
  memory.AddFile("C:\\Course\\theirs.rtf", "theirs");
  memory.AddFile("D:\\Package\\page.rtf", "new");
  DeniedDeletes denied(memory);
  denied.refusals = 2;
  FakeRetryClock clock;
  InUseRetryingFileSystem fs(denied, {}, clock);
  // Not written by this run: denied is denied.
  Status theirs = fs.DeleteFile("C:\\Course\\theirs.rtf");
  ASSERT_FALSE(theirs.ok());
  EXPECT_EQ(theirs.error().kind, ErrorKind::kAccessDenied);
  EXPECT_EQ(denied.calls, 1);
  // A copy it made, and a file it wrote: held by a scan for a moment, then deleted.
  ASSERT_TRUE(fs.CopyOneFile("D:\\Package\\page.rtf", "C:\\Course\\page.rtf").ok());
  ASSERT_TRUE(fs.WriteFile("C:\\Course\\journal", "j").ok());
  EXPECT_EQ(clock.pauses(), 0);
  denied.calls = 0;
  denied.refusals = 2;
  EXPECT_TRUE(fs.DeleteFile("C:\\Course\\page.rtf").ok());
  EXPECT_EQ(denied.calls, 3);  // refused twice, then through
  EXPECT_EQ(clock.pauses(), 2);
  denied.refusals = 1;
  EXPECT_TRUE(fs.DeleteFile("C:\\Course\\journal").ok());
  EXPECT_EQ(memory.Snapshot("C:\\Course"), (std::map<std::string, std::string>{{"theirs.rtf", "theirs"}}));
  EXPECT_EQ(clock.pauses(), 3);
}

// --- The run ---

constexpr char kPackage[] = "D:\\Package";
constexpr char kNoPackage[] = "E:\\Elsewhere";

struct World {
  MemoryFileSystem fs;
  MemoryRegistry registry;

  // The worked example: module 4 of three pages goes after module 2, and module 3's pages (six
  // files) move up to make room.
  World() {
    registry.set_text(testing::kShellAndAlgebraRegistryText);
    fs.AddFolder("C:\\State");
    fs.AddFile(std::string(kNoPackage) + "\\info.txt", "");
    AddWorkedExample(fs);
  }
  std::map<std::string, std::string> Everything() const {
    auto all = fs.Snapshot("C:\\Shell");
    std::erase_if(all, [](const auto& entry) { return entry.first.rfind(".velquin-", 0) == 0; });
    all["registry"] = registry.text();
    return all;
  }
};

ExitStatus RunInstaller(FileSystem& fs, Registry& registry, const std::string& package, RecordingUi& ui) {
  NoLock lock;
  Environment env{fs, registry, ui, lock, package, "C:\\State"};
  env.busy_status = 1618;  // as on Windows: a file in use must never end with it
  Session form(env);
  return form.Run();
}

constexpr int kRenames = 6;  // module 3's three pages and their text files

TEST(InUseSweep, EveryHoldWithinTheTriesIsWaitedOutAndEveryLongerOnePutsEverythingBack) {
  const auto before = World().Everything();
  World clean;
  RecordingUi clean_ui;
  ASSERT_EQ(RunInstaller(clean.fs, clean.registry, kPackage, clean_ui), kExitOk);
  const auto installed = clean.Everything();
  ASSERT_NE(installed, before);
  const int allowed = TriesAllowed();
  for (int first = 1; first <= kRenames; ++first) {
    for (int held_for = 1; held_for <= allowed + 2; ++held_for) {
      const std::string at = "rename " + std::to_string(first) + " held for " + std::to_string(held_for) + " tries";
      World world;
      HeldRenamesFileSystem held(world.fs, first, held_for);
      FakeRetryClock clock;
      InUseRetryingFileSystem fs(held, [](const std::string&) { return std::string("Velquin Shell (process 7)"); }, clock);
      RecordingUi ui;
      const ExitStatus status = RunInstaller(fs, world.registry, kPackage, ui);
      if (held_for < allowed) {
        EXPECT_EQ(status, kExitOk) << at;
        EXPECT_EQ(world.Everything(), installed) << at;
        EXPECT_TRUE(ui.errors.empty()) << at;
        continue;
      }
      EXPECT_EQ(status, kExitFailed) << at;
      EXPECT_EQ(world.Everything(), before) << at;
      ASSERT_EQ(ui.errors.size(), 1u) << at;
      const std::string& said = ui.errors[0];
      EXPECT_EQ(said.rfind("Nothing was installed, and every change was put back. Could not rename the file "
                           "\"C:\\Shell\\Algebra\\Content\\",
                           0),
                0u)
          << said;
      EXPECT_NE(said.find(": another program has it open: Velquin Shell (process 7). " +
                          std::string(msg::kInUseWhatToDo)),
                std::string::npos)
          << said;
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(InUseSweep, AHoldThatOutlastsThePuttingBackToIsLeftForTheNextStartAndSaidSo) {
  const auto before = World().Everything();
  const int allowed = TriesAllowed();
  for (int first = 2; first <= kRenames; ++first) {
    World world;
    // Held from the `first`th rename on, for good: the renames made before it cannot be put
    // back either.
    HeldRenamesFileSystem held(world.fs, first, 1 << 30);
    FakeRetryClock clock;
    InUseRetryingFileSystem fs(held, {}, clock);
    RecordingUi ui;
    EXPECT_EQ(RunInstaller(fs, world.registry, kPackage, ui), kExitFailed);
    ASSERT_EQ(ui.errors.size(), 1u);
    const std::string& said = ui.errors[0];
    EXPECT_EQ(said.find("every change was put back"), std::string::npos) << said;
    EXPECT_NE(said.find("could not all be put back yet"), std::string::npos) << said;
    EXPECT_NE(said.find("the system does not say"), std::string::npos) << said;
    EXPECT_NE(said.find(msg::kInUseWhatToDo), std::string::npos) << said;
    // Every rename put back was tried for the whole time before it was left.
    EXPECT_GE(held.refused(), first * allowed) << first;
    EXPECT_NE(world.Everything(), before);
    // Once the program lets go, the next start puts it all back.
    RecordingUi next_ui;
    EXPECT_EQ(RunInstaller(world.fs, world.registry, kNoPackage, next_ui), kExitOk) << first;
    EXPECT_EQ(world.Everything(), before) << first;
  }
}

// A file system whose flushes of the course's folders fail, as a disk that went away would.
class FailingFlushes : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  Status Flush(const std::string& path) override {
    if (path.find("\\Algebra\\") != std::string::npos) {
      ++failed;
      return MakeError(ErrorKind::kIo, "flush to the disk", path, "The request could not be performed because of an I/O device error");
    }
    return target_.Flush(path);
  }
  int failed = 0;
};

TEST(FlushFailure, AFlushThatFailsEndsTheRunAndPutsEverythingBack) {
  const auto before = World().Everything();
  World world;
  FailingFlushes fs(world.fs);
  RecordingUi ui;
  EXPECT_EQ(RunInstaller(fs, world.registry, kPackage, ui), kExitFailed);
  EXPECT_GE(fs.failed, 1);
  EXPECT_EQ(world.Everything(), before);
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_NE(ui.errors[0].find("Could not flush to the disk \"C:\\Shell\\Algebra\\"), std::string::npos) << ui.errors[0];
  EXPECT_EQ(ui.errors[0].find("Installed"), std::string::npos);
}

TEST(InUseKind, AFileInUseEndsTheRunWithOneAndAnotherInstallationWithTheBusyStatus) {
  // The same rename refused both ways: held by a program, and by a lock of another installer.
  for (const ErrorKind kind : {ErrorKind::kInUse, ErrorKind::kBusy}) {
    class Refusing : public FileSystemWrapper {
     public:
      Refusing(FileSystem& target, ErrorKind kind) : FileSystemWrapper(target), kind_(kind) {}
      Status Rename(const std::string& from, const std::string&) override {
        return MakeError(kind_, "rename the file", from, "refused");
      }

     private:
      ErrorKind kind_;
    };
    World world;
    Refusing fs(world.fs, kind);
    RecordingUi ui;
    const ExitStatus status = RunInstaller(fs, world.registry, kPackage, ui);
    ASSERT_EQ(ui.errors.size(), 1u);
    if (kind == ErrorKind::kInUse) {
      EXPECT_EQ(status, kExitFailed);
      EXPECT_NE(ui.errors[0].find(msg::kInUseWhatToDo), std::string::npos);
    } else {
      EXPECT_EQ(status, 1618);
      EXPECT_EQ(ui.errors[0].find(msg::kInUseWhatToDo), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace mi
