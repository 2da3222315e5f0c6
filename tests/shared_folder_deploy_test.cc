// A classroom PC: the course's files are shared, and each user's TotalMods is their own. Logon
// scripts start every package at every logon, in whatever order: every run ends with exit 0,
// everyone's TotalMods comes out right, and once the course holds a module nobody's run moves or
// writes its files again.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "json_parse.h"
#include "shared_folder_fixture.h"

namespace mi::shared {
namespace {

constexpr uid_t kAssistant = 4403;

class Classroom : public SharedFolder {
 protected:
  void SetUp() override {
    SharedFolder::SetUp();
    if (IsSkipped()) return;
    package_a_ = package_;
    // Package B: module 5, two pages, after module 4 (package A's); TotalMods 5.
    package_b_ = root_ / "PackageB";
    fs::create_directories(package_b_ / "Content");
    fs::copy_file(MI_INSTALLER_PATH, package_b_ / "module-installer");
    AddPages(disk_, (package_b_ / "Content").string(), 1, 2, 5, "packageB");
    Spit(package_b_ / "info.txt", "Algebra\r\n1\r\n4\r\n2\r\n5\r\n");
    for (const std::string user : {"student", "assistant"}) {
      SetShellPath(shell_.string() + "/", user);
    }
    OwnAll(Home("student"), kStudent, kStudent, 0700);
    OwnAll(Home("assistant"), kAssistant, kAssistant, 0700);
  }

  // The package's installer started by a user's logon script.
  RunResult Logon(uid_t uid, const std::string& user, const fs::path& package) {
    package_ = package;
    RunResult run = RunAsUser(uid, user);
    package_ = package_a_;
    return run;
  }

  std::string TotalMods(const std::string& user) {
    const std::string registry = Slurp(RegistryFile(user));
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package\\Algebra]";
    const size_t at = registry.find(key);
    if (at == std::string::npos) return "<none>";
    const size_t value = registry.find("\"TotalMods\"=\"", at);
    if (value == std::string::npos) return "<none>";
    const size_t begin = value + 13;
    return registry.substr(begin, registry.find('"', begin) - begin);
  }

  // Every course file with its inode and time of change: a file moved or written shows.
  std::map<std::string, std::string> Inodes() {
    std::map<std::string, std::string> inodes;
    for (const auto& entry : fs::recursive_directory_iterator(shell_ / "Algebra")) {
      struct stat st;
      if (::lstat(entry.path().c_str(), &st) != 0) continue;
      inodes[entry.path().string()] = std::to_string(st.st_ino) + "@" + std::to_string(st.st_ctim.tv_sec) + "." +
                                      std::to_string(st.st_ctim.tv_nsec);
    }
    return inodes;
  }

  fs::path package_a_, package_b_;
};

const Strings kBothInstalled = {
    "1/1:course1",   "2/1:course2",   "3/1:course3",    "4/1:course4",   "5/2:course5",   "6/2:course6",
    "7/2:course7",   "8/2:course8",   "9/2:course9",    "10/4:package1", "11/4:package2", "12/4:package3",
    "13/5:packageB1", "14/5:packageB2", "15/3:course10", "16/3:course11", "17/3:course12"};

TEST_F(Classroom, EveryPackageAtEveryLogonForThreeDaysEndsWellForEveryone) {
  struct User {
    uid_t uid;
    std::string name;
  } const users[] = {{kTeacher, "teacher"}, {kStudent, "student"}, {kAssistant, "assistant"}};
  std::map<std::string, std::string> after_b;
  for (int day = 1; day <= 3; ++day) {
    for (const User& user : users) {
      for (const fs::path& package : {package_a_, package_b_}) {
        const RunResult run = Logon(user.uid, user.name, package);
        const std::string what = "day " + std::to_string(day) + ", " + user.name + ", " + package.filename().string();
        EXPECT_EQ(run.status, 0) << what << ": " << run.err;
        if (after_b.empty() && package == package_b_) after_b = Inodes();
        if (day == 1 && user.uid != kTeacher) {
          // The course held both modules already: this user was only registered.
          EXPECT_NE(run.out.find("registered for this user: TotalMods \"" + std::string(package == package_a_ ? "4" : "5") +
                                 "\""), std::string::npos) << what << ": " << run.out;
        }
      }
    }
  }
  EXPECT_EQ(Course("Algebra"), kBothInstalled);
  for (const User& user : users) EXPECT_EQ(TotalMods(user.name), "5") << user.name;
  // After package B went in, nobody's run moved or wrote a course file again.
  EXPECT_EQ(Inodes(), after_b);
  // The student's history says what was registered, once for each package.
  const std::string history = Slurp(Home("student") / "state" / "velquin" / "history.log");
  size_t registered = 0;
  for (size_t at = history.find("\tregistered for this user"); at != std::string::npos;
       at = history.find("\tregistered for this user", at + 1)) {
    ++registered;
  }
  EXPECT_EQ(registered, 2u) << history;
}

// A new user's logon script starts B before A: TotalMods ends at 5, never lowered to 4.
TEST_F(Classroom, AnotherOrderNeverLowersTotalMods) {
  ASSERT_EQ(Logon(kTeacher, "teacher", package_a_).status, 0);
  ASSERT_EQ(Logon(kTeacher, "teacher", package_b_).status, 0);
  const RunResult b = Logon(kAssistant, "assistant", package_b_);
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(TotalMods("assistant"), "5");
  const RunResult a = Logon(kAssistant, "assistant", package_a_);
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(TotalMods("assistant"), "5");
  EXPECT_NE(a.err.find("TotalMods \"5\"): the record on line 1 of the module list was skipped. Nothing was changed."),
            std::string::npos) << a.err;
  // Nor does --replace lower it, for a module the course holds as the package has it.
  package_ = package_a_;
  const RunResult replaced = RunAsUser(kAssistant, "assistant", {"--replace"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(TotalMods("assistant"), "5");
  EXPECT_EQ(Course("Algebra"), kBothInstalled);
  // The check of a package installed for this user says so.
  const RunResult check = RunAsUser(kAssistant, "assistant", {"--check"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("The package is installed already: nothing would change."), std::string::npos) << check.out;
}

// What a deployment tool asks before it runs a package: each record's state for this user, and
// an exit status it can act on. Never waits on an installation's lock, nor changes anything.
TEST_F(Classroom, TheStatusSaysForEachUserWhatIsInstalled) {
  package_ = package_a_;
  const RunResult before = RunAsUser(kTeacher, "teacher", {"--status"});
  EXPECT_EQ(before.status, 1) << before.err;
  EXPECT_NE(before.out.find("Line 1, course \"Algebra\", module 4: not installed"), std::string::npos) << before.out;
  EXPECT_NE(before.out.find("1 of 1 record is not installed for this user."), std::string::npos) << before.out;
  ASSERT_EQ(Logon(kTeacher, "teacher", package_a_).status, 0);
  // The shell folder's lock held, as by an installation under way: the status answers at once.
  const int lock = ::open((shell_ / ".velquin-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const auto course_before = Stamps(shell_ / "Algebra");
  struct Case {
    uid_t uid;
    const char* user;
    int status;
    const char* said;
  } const cases[] = {
      {kTeacher, "teacher", 0, "module 4: installed (course pages 10-12, TotalMods \"4\")"},
      {kStudent, "student", 1,
       "module 4: in the course, as the package has it (course pages 10-12), but not registered for this user "
       "(TotalMods not set, the package's \"4\"): starting the installer registers it"},
  };
  for (const Case& c : cases) {
    package_ = package_a_;
    const RunResult status = RunAsUser(c.uid, c.user, {"--status"});
    EXPECT_EQ(status.status, c.status) << c.user << ": " << status.out << status.err;
    EXPECT_NE(status.out.find(c.said), std::string::npos) << c.user << ": " << status.out;
  }
  ::close(lock);
  EXPECT_EQ(Stamps(shell_ / "Algebra"), course_before);
  EXPECT_EQ(TotalMods("student"), "<none>");
  // A course page of the module changed by hand: the module is the course's own now.
  Spit(shell_ / "Algebra" / "Content" / "00110004.txt", "notes changed by hand");
  package_ = package_a_;
  const RunResult differs = RunAsUser(kTeacher, "teacher", {"--status"});
  EXPECT_EQ(differs.status, 1);
  EXPECT_NE(differs.out.find("module 4: in the course, but different from the package's (course pages 10-12); "
                             "--replace puts the package's in its place"), std::string::npos) << differs.out;
}

// What a deployment tool reads: one JSON document on standard output, for each user, whatever
// state the package is in; its records' states match the text's, and the exit status is in it.
TEST_F(Classroom, TheStatusAndTheListAsJsonSayWhatTheTextSays) {
  using testing::JsonValue;
  using testing::ParseJson;
  auto parsed = [](const RunResult& run) {
    std::string why;
    auto value = ParseJson(run.out, &why);
    EXPECT_TRUE(value.has_value()) << why << "\n" << run.out;
    return value.value_or(JsonValue());
  };
  package_ = package_a_;
  const JsonValue before = parsed(RunAsUser(kTeacher, "teacher", {"--status", "--json"}));
  EXPECT_TRUE(before["command"].IsString("status"));
  EXPECT_TRUE(before["package"].IsString(package_a_.string()));
  EXPECT_TRUE(before["exit_status"].IsInt(1));
  EXPECT_TRUE(before["records"][0]["state"].IsString("not installed"));
  EXPECT_TRUE(before["records"][0]["module"].IsInt(4));
  EXPECT_TRUE(before["records"][0]["pages"].IsNull());
  EXPECT_TRUE(before["records"][0]["total_mods"]["after"].IsString("4"));
  ASSERT_EQ(Logon(kTeacher, "teacher", package_a_).status, 0);
  struct Case {
    uid_t uid;
    const char* user;
    int status;
    const char* state;
    const char* now;  // null: none
  } const cases[] = {
      {kTeacher, "teacher", 0, "installed", "4"},
      {kStudent, "student", 1, "not registered", nullptr},
  };
  for (const Case& c : cases) {
    package_ = package_a_;
    const RunResult run = RunAsUser(c.uid, c.user, {"--status", "--json"});
    EXPECT_EQ(run.status, c.status) << c.user << run.err;
    const JsonValue doc = parsed(run);
    EXPECT_TRUE(doc["exit_status"].IsInt(c.status)) << c.user << run.out;
    const JsonValue& record = doc["records"][0];
    EXPECT_TRUE(record["state"].IsString(c.state)) << c.user << run.out;
    EXPECT_TRUE(record["line"].IsInt(1)) << run.out;
    EXPECT_TRUE(record["course"].IsString("Algebra")) << run.out;
    EXPECT_TRUE(record["course_folder"].IsString((shell_ / "Algebra").string())) << run.out;
    EXPECT_TRUE(record["pages"][0].IsInt(10) && record["pages"][1].IsInt(12)) << run.out;
    EXPECT_TRUE(c.now ? record["total_mods"]["now"].IsString(c.now) : record["total_mods"]["now"].IsNull()) << run.out;
    EXPECT_TRUE(record["total_mods"]["after"].IsString("4")) << run.out;
    EXPECT_TRUE(record["reason"].IsNull()) << run.out;
  }
  // The check, as JSON: installed already for the teacher.
  package_ = package_a_;
  const JsonValue check = parsed(RunAsUser(kTeacher, "teacher", {"--check", "--json"}));
  EXPECT_TRUE(check["command"].IsString("check"));
  EXPECT_TRUE(check["records"][0]["state"].IsString("installed"));
  EXPECT_TRUE(check["message"].IsString("The package is installed already: nothing would change."));
  // The listing: the course's modules, no gap, nothing doubled, the teacher's TotalMods.
  const RunResult list_run = RunAsUser(kTeacher, "teacher", {"--list", "--json"});
  EXPECT_EQ(list_run.status, 0) << list_run.err;
  const JsonValue list = parsed(list_run);
  EXPECT_TRUE(list["command"].IsString("list"));
  EXPECT_TRUE(list["package"].IsNull());
  const JsonValue& course = list["courses"][0];
  EXPECT_TRUE(course["name"].IsString("Algebra"));
  EXPECT_TRUE(course["total_mods"].IsString("4"));
  EXPECT_TRUE(course["stopped_run"].kind == JsonValue::kBool && !course["stopped_run"].boolean);
  const int modules[][3] = {{1, 1, 4}, {2, 5, 9}, {4, 10, 12}, {3, 13, 15}};
  for (size_t i = 0; i < std::size(modules); ++i) {
    const JsonValue& module = course["modules"][i];
    EXPECT_TRUE(module["module"].IsInt(modules[i][0]) && module["first_page"].IsInt(modules[i][1]) &&
                module["last_page"].IsInt(modules[i][2]) && module["pages"].IsInt(modules[i][2] - modules[i][1] + 1))
        << i << "\n" << list_run.out;
  }
  EXPECT_TRUE(course["gaps"].kind == JsonValue::kArray && course["gaps"].array.empty());
  EXPECT_TRUE(course["doubled"].kind == JsonValue::kArray && course["doubled"].array.empty());
}

// Taking a package out again: --remove beside it, with no course and module, takes out each of
// its modules the course holds as the package has it, as one transaction, and lowers this user's
// TotalMods by one for each; the course's pages are then byte for byte as before the package came
// in (its question and image files stay, as with a module removed by name: others may use them).
TEST_F(Classroom, RemoveBesideAPackageTakesItsModulesOutAgain) {
  auto pages = [&] {
    auto tree = testing::SnapshotTree((shell_ / "Algebra").string());
    std::erase_if(tree, [](const auto& entry) {
      return entry.first.rfind("Content\\", 0) != 0 || entry.first.find('\\', 8) != std::string::npos;
    });
    return tree;
  };
  const auto course_before = Course("Algebra");
  const auto bytes_before = pages();
  ASSERT_EQ(Logon(kTeacher, "teacher", package_a_).status, 0);
  ASSERT_EQ(Logon(kTeacher, "teacher", package_b_).status, 0);
  ASSERT_EQ(TotalMods("teacher"), "5");
  // Package A's module is in the course as A has it; B's checked and taken out first.
  package_ = package_b_;
  const RunResult check = RunAsUser(kTeacher, "teacher", {"--remove", "--check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("The package's module can be removed."), std::string::npos) << check.out;
  EXPECT_EQ(Course("Algebra"), kBothInstalled);
  const RunResult b = RunAsUser(kTeacher, "teacher", {"--remove"});
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_NE((b.out + b.err).find("Removed module 5 (pages 13-14) from the course \"Algebra\""), std::string::npos)
      << b.out << b.err;
  EXPECT_EQ(TotalMods("teacher"), "4");
  package_ = package_a_;
  const RunResult a = RunAsUser(kTeacher, "teacher", {"--remove"});
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(TotalMods("teacher"), "3");
  EXPECT_EQ(Course("Algebra"), course_before);
  EXPECT_EQ(pages(), bytes_before);
  // Once out, it is not there to take out: refused, named, nothing changed.
  const RunResult again = RunAsUser(kTeacher, "teacher", {"--remove"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("Nothing was removed: the record on line 1 of the module list (course \"Algebra\") cannot "
                           "be taken out: the course \"Algebra\" holds no page of module 4"),
            std::string::npos) << again.err;
  EXPECT_EQ(pages(), bytes_before);
  EXPECT_EQ(TotalMods("teacher"), "3");
}

}  // namespace
}  // namespace mi::shared
