// Every failure point, one at a time: a package either installs whole or leaves every course,
// the registry and the package exactly as they were, whichever file or registry operation fails
// and whether the installer reports the failure or is stopped dead there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/session.h"
#include "app/messages.h"
#include "doubles/fault_injection.h"
#include "doubles/memory_registry.h"
#include "doubles/power_cut.h"
#include "test_util.h"

namespace mi {
namespace {

using testing::AddPages;
using testing::AddWorkedExample;
using testing::Faults;
using testing::FaultyFileSystem;
using testing::FaultyRegistry;
using testing::PowerCutFileSystem;
using testing::RecordingUi;
using testing::SimulatedCrash;

constexpr char kPackage[] = "D:\\Package";
constexpr char kNoPackage[] = "E:\\Elsewhere";  // a package folder without a module list

struct World {
  MemoryFileSystem fs;
  MemoryRegistry registry;

  World() {
    registry.set_text(testing::kShellAndAlgebraRegistryText);
    fs.AddFolder("C:\\State");
    fs.AddFile(std::string(kNoPackage) + "\\info.txt", "");  // nothing to install
  }
  // Everything a run may touch, in one comparable value; the installer's own hidden entries
  // in the shell's folder (a journal's leftover copies, removed by the next run) aside.
  std::map<std::string, std::string> Everything() const {
    auto all = fs.Snapshot("C:\\Shell");
    std::erase_if(all, [](const auto& entry) { return entry.first.rfind(".velquin-", 0) == 0; });
    for (const auto& [name, data] : fs.Snapshot(kPackage)) all["package\\" + name] = data;
    all["registry"] = registry.text();
    return all;
  }
};

// The worked example, with a question file that replaces one already in the course.
std::unique_ptr<World> WorkedExample() {
  auto world = std::make_unique<World>();
  AddWorkedExample(world->fs);
  return world;
}

// Two courses, one of them new, and two modules of one package into the first.
std::unique_ptr<World> TwoCourses() {
  auto world = std::make_unique<World>();
  AddPages(world->fs, "C:\\Shell\\Algebra\\Content", 1, 2, 1, "course");
  AddPages(world->fs, "C:\\Shell\\Algebra\\Content", 3, 4, 2, "course");
  AddPages(world->fs, "D:\\Package\\Content", 1, 2, 3, "package");
  AddPages(world->fs, "D:\\Package\\Content", 3, 3, 4, "package");
  world->fs.AddFile("D:\\Package\\Images\\fig.png", "png");
  world->fs.AddFile("D:\\Package\\info.txt", "Algebra\n1\n1\n2\n4\nGeometry\n3\n2\n1\n1\nAlgebra\n3\n3\n1\n5\n");
  return world;
}

// How the sweep's case starts the installer in its package (--replace, --remove), beyond the
// package itself; set for each test from its case. Other starts (the next one, which puts back
// what a stopped run left) are plain.
std::function<void(Environment&)> g_options;

// The worked example with module 4 installed (pages 10-12), and a package whose module 4 has
// four pages, and a question file that replaces the course's: for --replace.
std::unique_ptr<World> InstalledModule() {
  auto world = std::make_unique<World>();
  AddPages(world->fs, "C:\\Shell\\Algebra\\Content", 1, 4, 1, "course");
  AddPages(world->fs, "C:\\Shell\\Algebra\\Content", 5, 9, 2, "course");
  AddPages(world->fs, "C:\\Shell\\Algebra\\Content", 10, 12, 4, "old");
  AddPages(world->fs, "C:\\Shell\\Algebra\\Content", 13, 15, 3, "course");
  world->fs.AddFile("C:\\Shell\\Algebra\\Content\\Questions\\q.xml", "old question");
  AddPages(world->fs, "D:\\Package\\Content", 1, 4, 4, "package");
  world->fs.AddFile("D:\\Package\\Questions\\q.xml", "new question");
  world->fs.AddFile("D:\\Package\\info.txt", "Algebra\r\n1\r\n2\r\n4\r\n4\r\n");
  return world;
}

ExitStatus RunInstaller(FileSystem& fs, Registry& registry, const std::string& package, UserInterface& ui,
                        const StopRequest* stop = nullptr) {
  NoLock lock;
  Environment env{fs, registry, ui, lock, package, "C:\\State"};
  env.stop = stop;
  if (package == kPackage && g_options) g_options(env);
  Session form(env);
  return form.Run();
}

// Whether the run said nothing but what a success says (a removal says what it removed).
bool SaidOnlySuccess(const RecordingUi& ui) {
  return std::all_of(ui.messages.begin(), ui.messages.end(),
                     [](const std::string& message) { return message.rfind("Removed module ", 0) == 0; });
}

ExitStatus RunInstaller(FileSystem& fs, Registry& registry, const std::string& package) {
  RecordingUi ui;
  return RunInstaller(fs, registry, package, ui);
}

// Runs the sweep for one kind of fault; returns the number of failure points it covered.
int Sweep(const std::function<std::unique_ptr<World>()>& make, Faults::Mode mode) {
  auto clean = make();
  const auto before = clean->Everything();
  EXPECT_EQ(RunInstaller(clean->fs, clean->registry, kPackage), kExitOk);
  const auto installed = clean->Everything();
  EXPECT_NE(installed, before);

  for (int n = 1;; ++n) {
    auto world = make();
    Faults faults{mode, n};
    FaultyFileSystem fs(world->fs, faults);
    FaultyRegistry registry(world->registry, faults);
    RecordingUi ui;
    ExitStatus status = kExitOk;
    bool stopped = false;
    try {
      status = RunInstaller(fs, registry, kPackage, ui);
    } catch (const SimulatedCrash&) {
      stopped = true;
    }
    if (!faults.reached()) {
      EXPECT_EQ(status, kExitOk);
      EXPECT_EQ(world->Everything(), installed);
      return n - 1;
    }
    if (!stopped && status == kExitOk) {
      // The failure came after the installation was complete (tidying up the journal).
      EXPECT_EQ(world->Everything(), installed) << "failure point " << n;
      EXPECT_TRUE(SaidOnlySuccess(ui)) << "failure point " << n;
      continue;
    }
    if (!stopped) {
      EXPECT_EQ(status, kExitFailed) << "failure point " << n;
      EXPECT_EQ(ui.messages.size(), 1u) << "failure point " << n;
    }
    if (mode == Faults::Mode::kOnce && !stopped) {
      // A single failure is undone by the run itself.
      EXPECT_EQ(world->Everything(), before) << "failure point " << n << ": " << ui.messages[0];
    }
    // The next start, with no faults, puts back whatever is left to put back; a run stopped
    // after it was complete stays installed.
    EXPECT_EQ(RunInstaller(world->fs, world->registry, kNoPackage), kExitOk) << "failure point " << n;
    const auto after = world->Everything();
    if (stopped && after == installed) continue;
    EXPECT_EQ(after, before) << "failure point " << n;
    // And the package then installs, exactly once.
    EXPECT_EQ(RunInstaller(world->fs, world->registry, kPackage), kExitOk) << "failure point " << n;
    EXPECT_EQ(world->Everything(), installed) << "failure point " << n;
    if (::testing::Test::HasFailure()) return n;
  }
}

struct SweepCase {
  const char* name;
  std::function<std::unique_ptr<World>()> make;
  std::function<void(Environment&)> options;  // how the installer is started in the package
};

class FaultSweep : public ::testing::TestWithParam<SweepCase> {
 protected:
  void SetUp() override { g_options = GetParam().options; }
  void TearDown() override { g_options = nullptr; }

  // Everything as it is before the run, and once the run has installed with nothing failing.
  struct Ends {
    std::map<std::string, std::string> before, installed;
  };
  Ends BeforeAndInstalled() const {
    Ends ends;
    ends.before = GetParam().make()->Everything();
    auto clean = GetParam().make();
    EXPECT_EQ(RunInstaller(clean->fs, clean->registry, kPackage), kExitOk);
    ends.installed = clean->Everything();
    return ends;
  }
};

void Replace(Environment& env) { env.replace = true; }
void RemoveModule4(Environment& env) {
  env.command = Command::kRemove;
  env.remove_course = "Algebra";
  env.remove_module = 4;
}

TEST_P(FaultSweep, OneFailureAtEveryPoint) {
  const int points = Sweep(GetParam().make, Faults::Mode::kOnce);
  EXPECT_GT(points, 20);
  std::cout << GetParam().name << ": " << points << " failure points, one failure each\n";
}

TEST_P(FaultSweep, EverythingFailsFromEveryPointOn) {
  const int points = Sweep(GetParam().make, Faults::Mode::kFromThen);
  std::cout << GetParam().name << ": " << points << " failure points, everything failing from there on\n";
}

TEST_P(FaultSweep, StoppedAtEveryPoint) {
  const int points = Sweep(GetParam().make, Faults::Mode::kCrash);
  std::cout << GetParam().name << ": " << points << " points where the run was stopped\n";
}

// The run is stopped at every point; then the next start is stopped at every point of its
// undoing; a third start still puts everything back.
TEST_P(FaultSweep, StoppedAgainWhileUndoing) {
  const auto [before, installed] = BeforeAndInstalled();
  int pairs = 0;
  for (int n = 1;; ++n) {
    auto first = GetParam().make();
    Faults install{Faults::Mode::kCrash, n};
    FaultyFileSystem install_fs(first->fs, install);
    FaultyRegistry install_registry(first->registry, install);
    try {
      RunInstaller(install_fs, install_registry, kPackage);
    } catch (const SimulatedCrash&) {
    }
    if (!install.reached()) break;
    for (int m = 1;; ++m) {
      // Replay the first run's stop on a fresh world, then stop its undoing at m.
      auto world = GetParam().make();
      Faults again{Faults::Mode::kCrash, n};
      FaultyFileSystem fs(world->fs, again);
      FaultyRegistry registry(world->registry, again);
      try {
        RunInstaller(fs, registry, kPackage);
      } catch (const SimulatedCrash&) {
      }
      Faults undo{Faults::Mode::kCrash, m};
      FaultyFileSystem undo_fs(world->fs, undo);
      FaultyRegistry undo_registry(world->registry, undo);
      try {
        RunInstaller(undo_fs, undo_registry, kNoPackage);
      } catch (const SimulatedCrash&) {
      }
      const bool reached = undo.reached();
      EXPECT_EQ(RunInstaller(world->fs, world->registry, kNoPackage), kExitOk);
      const auto after = world->Everything();
      if (after != installed) {
        EXPECT_EQ(after, before) << "stopped at " << n << ", then at " << m;
      }
      if (::testing::Test::HasFailure()) return;
      ++pairs;
      if (!reached) break;
    }
  }
  std::cout << GetParam().name << ": " << pairs << " pairs of stops\n";
}

// A stop asked for at every point (Ctrl-C at that moment): the run ends with the stop's status
// and everything exactly as it was, having said so; or, asked for once the installation was
// complete, the run ends installed.
TEST_P(FaultSweep, StopAskedForAtEveryPoint) {
  const auto [before, installed] = BeforeAndInstalled();
  int put_back = 0, before_any_change = 0;
  for (int n = 1;; ++n) {
    auto world = GetParam().make();
    StopRequest stop;
    Faults faults{Faults::Mode::kStop, n, 0, &stop, 130 + n % 3 * 5};  // 130, 135, 140: any status asked for
    FaultyFileSystem fs(world->fs, faults);
    FaultyRegistry registry(world->registry, faults);
    RecordingUi ui;
    const ExitStatus status = RunInstaller(fs, registry, kPackage, ui, &stop);
    if (!faults.reached()) {
      EXPECT_EQ(status, kExitOk);
      break;
    }
    const auto after = world->Everything();
    EXPECT_EQ(world->fs.Stat("C:\\State\\journal\\plan").value(), EntryKind::kNone) << "stopped at " << n;
    EXPECT_EQ(world->fs.Stat("C:\\Shell\\.velquin-journal").value(), EntryKind::kNone) << "stopped at " << n;
    if (status == kExitOk) {
      // Asked for after the installation was complete: nothing is put back.
      EXPECT_EQ(after, installed) << "stopped at " << n;
      EXPECT_TRUE(SaidOnlySuccess(ui)) << "stopped at " << n;
      continue;
    }
    EXPECT_EQ(static_cast<int>(status), faults.stop_status) << "stopped at " << n;
    EXPECT_EQ(after, before) << "stopped at " << n;
    ASSERT_EQ(ui.messages.size(), 1u) << "stopped at " << n;
    const bool undid = std::any_of(ui.repaints.begin(), ui.repaints.end(),
                                   [](const auto& repaint) { return repaint.first == msg::kPuttingBackHeading; });
    if (ui.messages[0] == msg::kStopped) {
      EXPECT_TRUE(undid) << "stopped at " << n;
      ++put_back;
    } else {
      EXPECT_EQ(ui.messages[0], msg::kStoppedBefore) << "stopped at " << n;
      EXPECT_FALSE(undid) << "stopped at " << n;
      ++before_any_change;
    }
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(put_back, 5);
  EXPECT_GT(before_any_change, 5);
  std::cout << GetParam().name << ": stopped " << put_back << " times in the middle of its changes, "
            << before_any_change << " times before any\n";
}

// The power goes at every flush of a run, and after the run: the disk keeps what was flushed
// and, of what came after, nothing, a part or all, in order. The next start then leaves
// everything exactly as before or as installed; a run that said it was done stays installed.
TEST_P(FaultSweep, PowerCutAtEveryFlush) {
  const auto [before, installed] = BeforeAndInstalled();
  int disks = 0;
  for (int n = 1;; ++n) {
    auto world = GetParam().make();
    PowerCutFileSystem fs(world->fs, n);
    ExitStatus status = kExitFailed;
    try {
      status = RunInstaller(fs, world->registry, kPackage);
    } catch (const SimulatedCrash&) {
    }
    if (!fs.cut()) {
      EXPECT_EQ(status, kExitOk);
    }
    for (size_t kept = 0; kept <= fs.pending(); ++kept, ++disks) {
      auto disk = GetParam().make();
      fs.Survivors(disk->fs, kept);
      disk->registry.set_text(world->registry.text());  // written through to disk at once
      EXPECT_EQ(RunInstaller(disk->fs, disk->registry, kNoPackage), kExitOk);
      const auto after = disk->Everything();
      if (!fs.cut()) {
        EXPECT_EQ(after, installed) << "cut after the run said it was done, keeping " << kept << " of "
                                    << fs.pending() << " changes not flushed";
      } else if (after != installed) {
        EXPECT_EQ(after, before) << "cut at flush " << n << ", keeping " << kept << " of " << fs.pending();
      }
      if (::testing::Test::HasFailure()) return;
    }
    if (!fs.cut()) break;
  }
  std::cout << GetParam().name << ": " << disks << " disks left by a power cut\n";
}

// The power goes in the middle of the run, and again at every flush of the next start while it
// puts the run back; a third start still leaves everything exactly as before or as installed.
TEST_P(FaultSweep, PowerCutAgainWhilePuttingBack) {
  const auto [before, installed] = BeforeAndInstalled();
  int disks = 0;
  for (int n = 1;; ++n) {
    auto world = GetParam().make();
    PowerCutFileSystem fs(world->fs, n);
    try {
      RunInstaller(fs, world->registry, kPackage);
    } catch (const SimulatedCrash&) {
    }
    if (!fs.cut()) break;
    // Of what was not flushed, none or all: the states in between are the other sweep's.
    for (const size_t kept : {size_t{0}, fs.pending()}) {
      for (int m = 1;; ++m) {
        auto disk = GetParam().make();
        fs.Survivors(disk->fs, kept);
        disk->registry.set_text(world->registry.text());
        PowerCutFileSystem again(disk->fs, m);
        try {
          RunInstaller(again, disk->registry, kNoPackage);
        } catch (const SimulatedCrash&) {
        }
        for (size_t kept_again = 0; kept_again <= again.pending(); ++kept_again, ++disks) {
          auto last = GetParam().make();
          fs.Survivors(last->fs, kept);
          again.Survivors(last->fs, kept_again);
          last->registry.set_text(disk->registry.text());
          EXPECT_EQ(RunInstaller(last->fs, last->registry, kNoPackage), kExitOk);
          const auto after = last->Everything();
          if (after != installed) {
            EXPECT_EQ(after, before) << "cut at flush " << n << " keeping " << kept << ", then at flush " << m
                                     << " of the putting back keeping " << kept_again;
          }
          if (::testing::Test::HasFailure()) return;
        }
        if (!again.cut()) break;
      }
    }
  }
  std::cout << GetParam().name << ": " << disks << " disks left by a power cut while putting back\n";
}

INSTANTIATE_TEST_SUITE_P(Packages, FaultSweep,
                         ::testing::Values(SweepCase{"WorkedExample", WorkedExample, nullptr},
                                           SweepCase{"TwoCourses", TwoCourses, nullptr},
                                           SweepCase{"Replace", InstalledModule, Replace},
                                           SweepCase{"Remove", InstalledModule, RemoveModule4}),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// What the replace and remove cases come to, when nothing fails.
TEST(FaultSweepWorlds, ReplaceAndRemoveAsExpected) {
  auto replaced = InstalledModule();
  g_options = Replace;
  ASSERT_EQ(RunInstaller(replaced->fs, replaced->registry, kPackage), kExitOk);
  EXPECT_EQ(testing::PageLayout(replaced->fs.Snapshot("C:\\Shell\\Algebra\\Content")),
            (std::vector<std::string>{"1/1:course1", "2/1:course2", "3/1:course3", "4/1:course4", "5/2:course5",
                                      "6/2:course6", "7/2:course7", "8/2:course8", "9/2:course9", "10/4:package1",
                                      "11/4:package2", "12/4:package3", "13/4:package4", "14/3:course13",
                                      "15/3:course14", "16/3:course15"}));
  EXPECT_EQ(replaced->fs.ReadFile("C:\\Shell\\Algebra\\Content\\Questions\\q.xml").value(), "new question");
  EXPECT_NE(replaced->registry.text().find("\"TotalMods\"=\"4\""), std::string::npos);
  auto removed = InstalledModule();
  g_options = RemoveModule4;
  ASSERT_EQ(RunInstaller(removed->fs, removed->registry, kPackage), kExitOk);
  g_options = nullptr;
  EXPECT_EQ(testing::PageLayout(removed->fs.Snapshot("C:\\Shell\\Algebra\\Content")),
            (std::vector<std::string>{"1/1:course1", "2/1:course2", "3/1:course3", "4/1:course4", "5/2:course5",
                                      "6/2:course6", "7/2:course7", "8/2:course8", "9/2:course9", "10/3:course13",
                                      "11/3:course14", "12/3:course15"}));
  EXPECT_EQ(removed->fs.ReadFile("C:\\Shell\\Algebra\\Content\\Questions\\q.xml").value(), "old question");
  EXPECT_NE(removed->registry.text().find("\"TotalMods\"=\"2\""), std::string::npos) << removed->registry.text();
  EXPECT_EQ(removed->fs.Stat("C:\\Shell\\.velquin-journal").value(), EntryKind::kNone);
}

TEST(FaultSweepWorlds, InstallAsExpected) {
  auto world = WorkedExample();
  RecordingUi ui;
  ASSERT_EQ(RunInstaller(world->fs, world->registry, kPackage, ui), kExitOk);
  EXPECT_EQ(testing::PageLayout(world->fs.Snapshot("C:\\Shell\\Algebra\\Content")).size(), 15u);
  EXPECT_EQ(world->fs.ReadFile("C:\\Shell\\Algebra\\Content\\Questions\\q.xml").value(), "new question");
  auto two = TwoCourses();
  ASSERT_EQ(RunInstaller(two->fs, two->registry, kPackage), kExitOk);
  EXPECT_EQ(testing::PageLayout(two->fs.Snapshot("C:\\Shell\\Algebra\\Content")),
            (std::vector<std::string>{"1/3:package1", "2/3:package2", "3/4:package3", "4/1:course1", "5/1:course2",
                                      "6/2:course3", "7/2:course4"}));
  EXPECT_EQ(testing::PageLayout(two->fs.Snapshot("C:\\Shell\\Geometry\\Content")),
            (std::vector<std::string>{"1/4:package3"}));
  EXPECT_EQ(two->fs.ReadFile("C:\\Shell\\Geometry\\Content\\Images\\fig.png").value(), "png");
}

}  // namespace
}  // namespace mi
