#include "app/session.h"
#include "app/messages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "doubles/memory_registry.h"
#include "platform/file_ops.h"
#include "platform/file_system_wrapper.h"
#include "json_parse.h"
#include "test_util.h"

namespace mi {
namespace {

using testing::AddPages;
using testing::PageLayout;
using testing::RecordingUi;
using Strings = std::vector<std::string>;

constexpr char kPackage[] = "D:\\Package";
constexpr char kShellRegistry[] =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"
    "\"path\"=\"C:\\\\Shell\\\\\"\n";

ExitStatus RunInstaller(FileSystem& fs, Registry& registry, UserInterface& ui) {
  NoLock lock;
  Session form(Environment{fs, registry, ui, lock, kPackage, "C:\\State"});
  return form.Run();
}

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.set_text(kShellRegistry);
    fs_.AddFolder("C:\\Shell");
    fs_.AddFolder(kPackage);
  }
  void List(const std::string& text) { fs_.AddFile(std::string(kPackage) + "\\info.txt", text); }
  ExitStatus Run() {
    return RunInstaller(fs_, registry_, ui_);
  }
  Strings Course(const std::string& name) { return PageLayout(fs_.Snapshot("C:\\Shell\\" + name + "\\Content")); }
  std::string TotalMods(const std::string& course) {
    auto value = registry_.Read("Software\\Velquin\\Velquin_Package\\" + course, "TotalMods");
    return value.ok() && value.value() ? value.value()->text : "<none>";
  }

  MemoryFileSystem fs_;
  MemoryRegistry registry_;
  RecordingUi ui_;
};

TEST_F(Form1Test, NoModuleListOrAnEmptyOneChangesNothingAndSaysSo) {
  // The null entry stands for a package without info.txt, the other two for a list that names no
  // module. The cast gives the three entries one type; with a bare nullptr the type of the braced
  // list could not be deduced.
  for (const char* list : {static_cast<const char*>(nullptr), "", "\r\n"}) {
    MemoryFileSystem fs;
    fs.AddFolder("C:\\Shell");
    fs.AddFolder("D:\\Package");
    if (list) fs.AddFile("D:\\Package\\info.txt", list);
    // Drops whatever the setup above recorded, so that changes() below tells of the run alone.
    fs.ClearChanges();
    RecordingUi ui;
    EXPECT_EQ(RunInstaller(fs, registry_, ui), list ? kExitOk : kExitFailed);
    EXPECT_TRUE(fs.changes().empty());
    EXPECT_EQ(ui.repaints, (std::vector<std::pair<std::string, std::string>>{{"Copying files", ""}}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find(list ? "lists no modules, so there was nothing to install"
                                       : "there is no module list, info.txt, in the package folder \"D:\\Package\""),
              std::string::npos)
        << ui.messages[0];
  }
  // The registry is shared by the three runs, so one look at the end covers them all.
  EXPECT_EQ(registry_.text(), kShellRegistry);
}

TEST_F(Form1Test, WorkedExample) {
  AddPages(fs_, "C:\\Shell\\Algebra\\Content", 1, 4, 1, "course");
  AddPages(fs_, "C:\\Shell\\Algebra\\Content", 5, 9, 2, "course");
  AddPages(fs_, "C:\\Shell\\Algebra\\Content", 10, 12, 3, "course");
  AddPages(fs_, "D:\\Package\\Content", 1, 3, 4, "package");
  fs_.AddFile("D:\\Package\\Questions\\q4.xml", "q");
  // A record is five lines: the course, the first package page (1), the module to follow (2), the
  // number of pages (3) and the course's new total (4). Module 2 ends at page 9, so the package's
  // pages become 10 to 12 and the course's old pages 10 to 12 move up to 13 to 15.
  List("Algebra\r\n1\r\n2\r\n3\r\n4\r\n");
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(Course("Algebra"), (Strings{"1/1:course1", "2/1:course2", "3/1:course3", "4/1:course4", "5/2:course5",
                                        "6/2:course6", "7/2:course7", "8/2:course8", "9/2:course9",
                                        "10/4:package1", "11/4:package2", "12/4:package3", "13/3:course10",
                                        "14/3:course11", "15/3:course12"}));
  // The package keeps Questions beside its Content folder, while a course holds it inside Content.
  EXPECT_EQ(fs_.ReadFile("C:\\Shell\\Algebra\\Content\\Questions\\q4.xml").value(), "q");
  // The package has neither folder, so these must be made by the install itself and not by
  // copying.
  for (const char* folder : {"Content\\Images", "Repository"}) {
    EXPECT_EQ(fs_.Stat(std::string("C:\\Shell\\Algebra\\") + folder).value(), EntryKind::kFolder) << folder;
  }
  EXPECT_EQ(fs_.Stat("C:\\Shell\\Algebra\\Temp").value(), EntryKind::kNone);
  EXPECT_EQ(TotalMods("Algebra"), "4");
  EXPECT_EQ(ui_.repaints.front().first, "Copying files");
  EXPECT_EQ(ui_.repaints.back().first, "Deleting Temp Folder");
}

TEST_F(Form1Test, RecordsInstallInFileOrderIntoTheirCourses) {
  AddPages(fs_, "D:\\Package\\Content", 1, 2, 3, "package");
  AddPages(fs_, "D:\\Package\\Content", 3, 3, 4, "package");
  // The third record builds on the first: module 3 then ends at page 2 of Algebra, so package page
  // 3 lands behind it as page 3. Geometry's total of 7 shows that the last number is recorded as
  // given, whatever module number the page files carry.
  List("Algebra\n1\n2\n2\n3\nGeometry\n1\n2\n2\n7\nAlgebra\n3\n3\n1\n4\n");
  EXPECT_EQ(Run(), kExitOk) << (ui_.messages.empty() ? "" : ui_.messages[0]);
  EXPECT_EQ(Course("Algebra"), (Strings{"1/3:package1", "2/3:package2", "3/4:package3"}));
  EXPECT_EQ(Course("Geometry"), (Strings{"1/3:package1", "2/3:package2"}));
  EXPECT_EQ(TotalMods("Algebra"), "4");
  EXPECT_EQ(TotalMods("Geometry"), "7");
}

// Many modules on a large course paint millions of frames while the run is worked out; the
// window is shown a bounded share of them, with every step of every record still in its order.
TEST_F(Form1Test, ProgressOfManyRecordsIsThinnedButKeepsEveryStep) {
  constexpr int kPages = 2000, kRecords = 20;
  AddPages(fs_, "C:\\Shell\\Algebra\\Content", 1, 10, 2, "course");
  AddPages(fs_, "C:\\Shell\\Algebra\\Content", 11, kPages, 3, "course");
  std::string list;
  for (int record = 0; record < kRecords; ++record) {
    AddPages(fs_, "D:\\Package\\Content", record + 1, record + 1, 4 + record, "package");
    // Record r takes the single package page r + 1, of module 4 + r, and puts it behind module 2.
    // Each record therefore moves every page from 11 on up by one, which is at least 1990 pages a
    // record.
    list += "Algebra\n" + std::to_string(record + 1) + "\n2\n1\n" + std::to_string(4 + record) + "\n";
  }
  List(list);
  ASSERT_EQ(Run(), kExitOk) << (ui_.messages.empty() ? "" : ui_.messages[0]);
  const Strings course = Course("Algebra");
  ASSERT_EQ(course.size(), static_cast<size_t>(kPages + kRecords));
  EXPECT_EQ(course[10], "11/23:package20");  // each record's module goes straight after module 2
  // Each later record pushes the earlier ones down a page: the first record's page went in at 11
  // and was moved 19 times, to 30. The course's old page 11 was moved by all 20 records, to 31.
  EXPECT_EQ(course[29], "30/4:package1");
  EXPECT_EQ(course[30], "31/3:course11");
  EXPECT_EQ(course.back(), std::to_string(kPages + kRecords) + "/3:course" + std::to_string(kPages));

  // Every record painted a frame per moved file: more than are kept.
  EXPECT_LT(ui_.repaints.size(), size_t{1} << 16);
  EXPECT_GT(ui_.repaints.size(), size_t{1} << 14);
  Strings steps;
  for (const auto& [heading, detail] : ui_.repaints) {
    // Runs of the same heading become one entry, so the comparison below depends on the order of
    // the steps and not on how many frames of each were kept.
    if (steps.empty() || steps.back() != heading) steps.push_back(heading);
  }
  Strings expected{"Copying files"};
  for (int record = 0; record < kRecords; ++record) {
    // The headings are matched letter for letter with what the program paints, "Coping" included.
    for (const char* step : {"Renumbering current files", "Renumbering new files", "Coping new files",
                             "Deleting Temp Folder"}) {
      expected.push_back(step);
    }
  }
  EXPECT_EQ(steps, expected);
  // The first frame of a step is always kept, and the frames kept are in the order painted.
  EXPECT_EQ(ui_.repaints[1], (std::pair<std::string, std::string>{"Renumbering current files",
                                                                  "00110003.rtf To 00120003.rtf"}));
  // The line after it says that only a share of the step's lines is shown.
  EXPECT_EQ(ui_.repaints[2].second.rfind("(of the many lines of this step, 1 in ", 0), 0u) << ui_.repaints[2].second;
  Strings first_step;
  for (size_t i = 1; ui_.repaints[i].first == "Renumbering current files"; ++i) {
    // Frame 2 is the note about the share shown, not a file name, and would upset the sorted order
    // checked below.
    if (i != 2) first_step.push_back(ui_.repaints[i].second);
  }
  EXPECT_GT(first_step.size(), 100u);
  // Page numbers are padded to four digits, so the order of the text is the order of the pages.
  EXPECT_TRUE(std::is_sorted(first_step.begin(), first_step.end()));
}

TEST_F(Form1Test, MissingShellStopsWithItsMessage) {
  AddPages(fs_, "D:\\Package\\Content", 1, 1, 3, "package");
  List("Algebra\n1\n2\n1\n3\nGeometry\n1\n2\n1\n3\nAlgebra\n1\n2\n1\n3\n");
  // The first record installs; the shell is gone before the second. (The run reads the
  // shell's folder once before the records, to find where its installers meet.)
  struct VanishingRegistry : MemoryRegistry {
    int reads = 0;
    Result<std::optional<RegistryValue>> Read(const std::string& key, const std::string& name) override {
      // Counts only reads of the shell's own key, so looking up a course's values does not use up
      // the two that succeed. The empty optional means "no such value", which is not the same as a
      // read that failed.
      if (key == "Software\\Velquin\\Velquin_Package" && ++reads > 2) return std::optional<RegistryValue>();
      return MemoryRegistry::Read(key, name);
    }
  } registry;
  registry.set_text(kShellRegistry);
  EXPECT_EQ(RunInstaller(fs_, registry, ui_), kExitNoShell);
  EXPECT_EQ(ui_.messages, Strings{msg::kNoShell});
  // What the first record installed stays in the course; the missing shell only keeps the later
  // records from starting.
  EXPECT_EQ(Course("Algebra"), Strings{"1/3:package1"});
  EXPECT_EQ(fs_.Stat("C:\\Shell\\Geometry").value(), EntryKind::kNone);
}

TEST_F(Form1Test, NoShellAtAllChangesNothing) {
  registry_.set_text("");
  AddPages(fs_, "D:\\Package\\Content", 1, 1, 3, "package");
  List("Algebra\n1\n2\n1\n3\n");
  fs_.ClearChanges();
  EXPECT_EQ(Run(), kExitNoShell);
  EXPECT_EQ(ui_.messages, Strings{msg::kNoShell});
  EXPECT_TRUE(fs_.changes().empty());
  EXPECT_EQ(registry_.text(), "");
}

TEST_F(Form1Test, ListProblemsInstallNothing) {
  struct Case {
    const char* name;
    const char* list;
    const char* expected;
  } const cases[] = {
      {"bad number in the second record", "Algebra\n1\n2\n1\n3\nAlgebra\n1\nx\n1\n3\n", "line 8"},
      {"cut short", "Algebra\n1\n2\n1\n3\nAlgebra\n", "line 6 is cut short"},
      {"course outside the shell", "Algebra\n1\n2\n1\n3\n..\\Other\n1\n2\n1\n3\n", "(the record on line 6 of the module list"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddFolder("C:\\Shell");
    AddPages(fs, "D:\\Package\\Content", 1, 1, 3, "package");
    fs.AddFile("D:\\Package\\info.txt", c.list);
    const auto before = fs.Snapshot();
    RecordingUi ui;
    EXPECT_EQ(RunInstaller(fs, registry_, ui), kExitFailed) << c.name;
    EXPECT_EQ(fs.Snapshot(), before) << c.name;
    ASSERT_EQ(ui.messages.size(), 1u) << c.name;
    EXPECT_NE(ui.messages[0].find(c.expected), std::string::npos) << c.name << ": " << ui.messages[0];
  }
  EXPECT_EQ(registry_.text(), kShellRegistry);
}

TEST_F(Form1Test, AFailureStopsTheRunWithItsReason) {
  AddPages(fs_, "D:\\Package\\Content", 2, 2, 3, "package");  // no page 1
  // The second record asks for page 2, which the package does have. Geometry is missing afterwards
  // because the run stopped, not because its own page could not be found.
  List("Algebra\n1\n2\n1\n3\nGeometry\n2\n2\n1\n3\n");
  EXPECT_EQ(Run(), kExitFailed);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].find("Could not find page 1 of the module in \"D:\\Package\\Content\""), std::string::npos)
      << ui_.messages[0];
  EXPECT_EQ(fs_.Stat("C:\\Shell\\Geometry").value(), EntryKind::kNone);
  // The total is not recorded for a course whose pages could not be installed.
  EXPECT_EQ(TotalMods("Algebra"), "<none>");
}

// A refusal or a failure is shown as an error (on Windows, a box with the error icon); a notice
// and the missing shell's message are plain messages.
TEST_F(Form1Test, RefusalsAreShownAsErrorsNoticesAndTheMissingShellAsMessages) {
  struct Case {
    const char* name;
    const char* list;  // null: no info.txt
    bool shell;
    ExitStatus status;
    bool error;
  } const cases[] = {
      {"installed", "Algebra\n1\n2\n1\n3\n", true, kExitOk, false},
      {"no shell", "Algebra\n1\n2\n1\n3\n", false, kExitNoShell, false},
      {"a module list that lists nothing", "", true, kExitOk, false},
      {"no module list", nullptr, true, kExitFailed, true},
      {"a record cut short", "Algebra\n1\n", true, kExitFailed, true},
      {"a page the package lacks", "Algebra\n2\n2\n1\n3\n", true, kExitFailed, true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFolder("C:\\Shell");
    AddPages(fs, "D:\\Package\\Content", 1, 1, 3, "package");
    if (c.list) fs.AddFile("D:\\Package\\info.txt", c.list);
    MemoryRegistry registry;
    registry.set_text(c.shell ? kShellRegistry : "");
    RecordingUi ui;
    EXPECT_EQ(RunInstaller(fs, registry, ui), c.status) << c.name;
    if (c.error) {
      ASSERT_EQ(ui.errors.size(), 1u) << c.name;
      EXPECT_EQ(ui.errors, ui.messages) << c.name;
    } else {
      EXPECT_TRUE(ui.errors.empty()) << c.name << ": " << ui.errors[0];
    }
    if (!c.shell) {
      EXPECT_EQ(ui.messages, Strings{msg::kNoShell}) << c.name;
    }
  }
}

// The journal's removal that the disk cannot be made to keep: the installation stands and is
// said, with a warning that a machine that stops now may put it back.
TEST_F(Form1Test, AnEndTheDiskCannotKeepIsToldNotPassedOver) {
  class EndNotKept : public FileSystemWrapper {
   public:
    using FileSystemWrapper::FileSystemWrapper;
    Status Flush(const std::string& path) override {
      if (path.ends_with(".velquin-journal") && !FileExists(target_, path + "\\journal").value_or(true)) {
        return MakeError(ErrorKind::kIo, "flush to disk", path, "the drive went away");
      }
      return target_.Flush(path);
    }
  } fs(fs_);
  AddPages(fs_, "C:\\Shell\\Algebra\\Content", 1, 2, 2, "course");
  AddPages(fs_, "D:\\Package\\Content", 1, 2, 3, "package");
  List("Algebra\n1\n2\n2\n3\n");
  std::vector<std::string> warnings;
  NoLock lock;
  Environment env{fs, registry_, ui_, lock, kPackage, "C:\\State"};
  env.warn = [&](const std::string& text) { warnings.push_back(text); };
  Session form(env);
  EXPECT_EQ(form.Run(), kExitOk);
  EXPECT_EQ(Course("Algebra").size(), 4u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Warning: the installation is complete, but the system could not confirm that its end "
                              "reached the disk (Could not flush to disk \"C:\\Shell\\.velquin-journal\": the drive "
                              "went away.)", 0), 0u) << warnings[0];
}

TEST_F(Form1Test, ARegistryWriteFailureIsReported) {
  AddPages(fs_, "D:\\Package\\Content", 1, 1, 3, "package");
  List("Algebra\n1\n2\n1\n3\n");
  // Set after the fixture has filled in the shell's path, so the run still has a shell to find and
  // fails later, when it writes.
  registry_.set_fail_writes(true);
  EXPECT_EQ(Run(), kExitFailed);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].find("registry"), std::string::npos) << ui_.messages[0];
}

// A course page that another program holds open refuses the check, as it would stop the
// installation at it; once it is let go, the check says the package can be installed.
TEST_F(Form1Test, ACheckNamesACourseFileAnotherProgramHoldsOpen) {
  AddPages(fs_, "C:\\Shell\\Algebra\\Content", 1, 4, 1, "course");
  AddPages(fs_, "C:\\Shell\\Algebra\\Content", 5, 6, 3, "course");
  AddPages(fs_, "D:\\Package\\Content", 1, 2, 4, "package");
  List("Algebra\r\n1\r\n1\r\n2\r\n4\r\n");
  auto check = [&] {
    NoLock lock;
    Environment env{fs_, registry_, ui_, lock, kPackage, "C:\\State"};
    env.check = true;
    Session form(env);
    const ExitStatus status = form.Run();
    return std::make_pair(status, form.report());
  };
  fs_.SetHeldOpen("C:\\Shell\\Algebra\\Content\\00060003.txt");
  const auto [held_status, held_report] = check();
  EXPECT_EQ(held_status, kExitFailed);
  EXPECT_NE(held_report.find("Could not rename the file \"C:\\Shell\\Algebra\\Content\\00060003.txt\": another "
                             "program has it open. " + std::string(msg::kInUseWhatToDo)),
            std::string::npos) << held_report;
  MemoryFileSystem free_fs;
  AddPages(free_fs, "C:\\Shell\\Algebra\\Content", 1, 4, 1, "course");
  AddPages(free_fs, "C:\\Shell\\Algebra\\Content", 5, 6, 3, "course");
  AddPages(free_fs, "D:\\Package\\Content", 1, 2, 4, "package");
  free_fs.AddFile("D:\\Package\\info.txt", "Algebra\r\n1\r\n1\r\n2\r\n4\r\n");
  NoLock lock;
  Environment env{free_fs, registry_, ui_, lock, kPackage, "C:\\State"};
  env.check = true;
  Session form(env);
  EXPECT_EQ(form.Run(), kExitOk);
  EXPECT_NE(form.report().find(msg::CanBeInstalled()), std::string::npos) << form.report();
}

}  // namespace
}  // namespace mi

namespace mi {
namespace {

// A package author's check names every record that would be refused, in the list's order, and
// works the others out against the courses without the refused ones: the second good record
// goes after the first, as it will once the refused ones are mended or taken out.
TEST_F(Form1Test, ACheckNamesEveryRefusedRecordAndWorksTheRestOut) {
  AddPages(fs_, "C:\\Shell\\Algebra\\Content", 1, 4, 1, "course");
  AddPages(fs_, "D:\\Package\\Content", 1, 2, 4, "package");
  AddPages(fs_, "D:\\Package\\Content", 3, 3, 5, "package");
  // Lines 1, 11 and 21 name pages the package does not hold; 6 and 16 are sound.
  List("Algebra\n40\n1\n2\n4\n"
       "Algebra\n1\n1\n2\n4\n"
       "Algebra\n50\n1\n1\n5\n"
       "Algebra\n3\n4\n1\n5\n"
       "Geometry\n60\n1\n1\n1\n");
  fs_.ClearChanges();
  NoLock lock;
  Environment env{fs_, registry_, ui_, lock, kPackage, "C:\\State"};
  env.check = true;
  Session check(env);
  EXPECT_EQ(check.Run(), kExitFailed);
  const std::string& report = check.report();
  EXPECT_TRUE(fs_.changes().empty());
  // Each refused record, named in its place.
  size_t at = 0;
  for (const char* said : {"the record on line 1 of the module list (course \"Algebra\") cannot be installed",
                           "Line 6, course \"Algebra\"", "the record on line 11 of the module list (course \"Algebra\") cannot be installed",
                           "Line 16, course \"Algebra\"", "the record on line 21 of the module list (course \"Geometry\") cannot be installed",
                           "3 of its 5 records cannot be installed, those on lines 1, 11 and 21 of the module list"}) {
    const size_t found = report.find(said, at);
    ASSERT_NE(found, std::string::npos) << said << "\n" << report;
    at = found;
  }
  // Record 16's module goes after record 6's, which is worked out in the course before it.
  EXPECT_NE(report.find("after module 4"), std::string::npos) << report;

  // As JSON: every record in the list's order, the refused ones with their reasons.
  env.json = true;
  Session as_json(env);
  EXPECT_EQ(as_json.Run(), kExitFailed);
  std::string why;
  const auto doc = testing::ParseJson(as_json.report(), &why);
  ASSERT_TRUE(doc.has_value()) << why << "\n" << as_json.report();
  EXPECT_TRUE((*doc)["exit_status"].IsInt(1));
  const struct {
    int line;
    const char* state;
  } records[] = {{1, "refused"}, {6, "not installed"}, {11, "refused"}, {16, "not installed"}, {21, "refused"}};
  ASSERT_EQ((*doc)["records"].array.size(), std::size(records)) << as_json.report();
  for (size_t i = 0; i < std::size(records); ++i) {
    const auto& record = (*doc)["records"][i];
    EXPECT_TRUE(record["line"].IsInt(records[i].line)) << i << as_json.report();
    EXPECT_TRUE(record["state"].IsString(records[i].state)) << i << as_json.report();
    EXPECT_EQ(record["reason"].IsNull(), std::string(records[i].state) != "refused") << i << as_json.report();
  }
  EXPECT_TRUE((*doc)["records"][3]["pages"][0].IsInt(3) && (*doc)["records"][3]["pages"][1].IsInt(3)) << as_json.report();
  EXPECT_NE((*doc)["message"].string.find("3 of its 5 records cannot be installed"), std::string::npos);
}

}  // namespace
}  // namespace mi

namespace mi {
namespace {

// What a package author gets wrong, each said by the check: what would lose pages is refused,
// what would surprise is a note, and a module list saved as Windows names it is named.
TEST_F(Form1Test, ACheckSaysEachMistakeOfAPackagesOwn) {
  struct Case {
    const char* name;
    bool pages;             // the package holds pages 1 and 2, of module 3
    const char* list_name;  // the module list's, in the package's folder
    const char* list;
    std::vector<std::pair<const char*, const char*>> more;  // other files of the package, and what they hold
    ExitStatus status;
    const char* said;
  } const cases[] = {
      {"the list saved as info.txt.txt", false, "info.txt.txt", "Algebra\n1\n2\n2\n3\n", {}, kExitFailed,
       "holds \"info.txt.txt\", which File Explorer shows as \"info.txt\""},
      {"two page files with one number", true, "info.txt", "Algebra\n1\n2\n2\n3\n",
       {{"D:\\Package\\Content\\00020003b.rtf", "{\\rtf1 stray}"}}, kExitFailed,
       "\"00020003.rtf\" and \"00020003b.rtf\" both carry page number 2"},
      {"modules each numbered from page 1", true, "info.txt", "Algebra\n1\n2\n2\n3\nAlgebra\n1\n3\n2\n4\n", {},
       kExitFailed, "its first page, page 1, is a page of module 3, which the record on line 1 installs"},
      {"a folder inside Questions", true, "info.txt", "Algebra\n1\n2\n2\n3\n",
       {{"D:\\Package\\Questions\\Extra\\q.xml", "q"}}, kExitOk,
       "the package's folder \"D:\\Package\\Questions\\Extra\" is not copied"},
      {"TotalMods in words", true, "info.txt", "Algebra\n1\n2\n2\nsix\n", {}, kExitOk,
       "TotalMods, as \"six\", which is not a whole number"},
      {"after module 1", true, "info.txt", "Algebra\n1\n1\n2\n3\n", {}, kExitOk,
       "line 3 gives 1 as the module after which the new module goes, but module 1 is never searched"},
      {"a course one letter away", true, "info.txt", "Algebar\n1\n2\n2\n3\n", {}, kExitOk,
       "there is no course \"Algebar\", but there is \"Algebra\": did you mean \"Algebra\"?"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFolder("D:\\Package");
    AddPages(fs, "C:\\Shell\\Algebra\\Content", 1, 4, 2, "course");
    if (c.pages) AddPages(fs, "D:\\Package\\Content", 1, 2, 3, "package");
    for (const auto& [path, text] : c.more) fs.AddFile(path, text);
    fs.AddFile(std::string("D:\\Package\\") + c.list_name, c.list);
    fs.ClearChanges();
    RecordingUi ui;
    NoLock lock;
    Environment env{fs, registry_, ui, lock, kPackage, "C:\\State"};
    env.check = true;
    Session check(env);
    EXPECT_EQ(check.Run(), c.status) << c.name << "\n" << check.report();
    EXPECT_NE(check.report().find(c.said), std::string::npos) << c.name << "\n" << check.report();
    EXPECT_TRUE(fs.changes().empty()) << c.name;
  }
}

}  // namespace
}  // namespace mi
