// Reads of a package on the real POSIX file system, confined below the package folder: a folder
// or file of the package swapped for a link after it was looked at is not followed, and a pipe
// swapped in for a page is refused at once, never waited on, by the file system, by the copies
// written ahead and by a whole installation that meets it between its check and its copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "app/session.h"
#include "doubles/memory_registry.h"
#include "doubles/no_lock.h"
#include "doubles/recording_ui.h"
#include "doubles/temp_folder_posix.h"
#include "platform/file_system_wrapper.h"
#include "platform/posix/copies_ahead.h"
#include "platform/posix/file_system_posix.h"
#include "test_util.h"

namespace mi {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Runs `work` on a thread of its own and waits for it up to a minute; where it is still
// waiting then (blocked in open() on a pipe), a writer opens the pipe to let it go, and the
// test fails. Returns what `work` returned.
template <typename T>
T EndsWithoutWaiting(const std::string& pipe, std::function<T()> work) {
  auto done = std::async(std::launch::async, std::move(work));
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on the pipe " << pipe;
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  return done.get();
}

class PackageReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    fs::create_directories(temp_.At("package/Content"));
    fs::create_directories(temp_.At("outside/Content"));
    fs::create_directories(temp_.At("course"));
    temp_.Write("package/Content/00010004.rtf", "the package's page");
    temp_.Write("outside/Content/00010004.rtf", "someone's private page");
    temp_.Write("outside/secret.txt", "someone's private file");
  }
  std::string Package() const { return temp_.At("package"); }
  std::string Page() const { return Package() + "\\Content\\00010004.rtf"; }

  // Each way a package's page can be swapped for a link once it was looked at.
  std::vector<std::pair<std::string, std::function<void()>>> Swaps() {
    return {
        {"the Content folder for a link",
         [&] {
           fs::rename(temp_.At("package/Content"), temp_.At("moved"));
           fs::create_directory_symlink(temp_.At("outside/Content"), temp_.At("package/Content"));
         }},
        {"the page for a link",
         [&] {
           fs::remove(temp_.At("package/Content/00010004.rtf"));
           fs::create_symlink(temp_.At("outside/secret.txt"), temp_.At("package/Content/00010004.rtf"));
         }},
    };
  }
  void Unswap() {
    fs::remove_all(temp_.At("package/Content"));  // the folder, or the link put in its place
    fs::create_directories(temp_.At("package/Content"));
    temp_.Write("package/Content/00010004.rtf", "the package's page");
    fs::remove_all(temp_.At("moved"));
    fs::remove_all(temp_.At("course"));
    fs::create_directories(temp_.At("course"));
  }

  TempFolder temp_{"mi-package-reads"};
};

// The reads an installation makes of a package's page, each after the page was looked at once.
TEST_F(PackageReadsTest, APackageFolderOrFileSwappedForALinkIsNotFollowed) {
  struct Read {
    const char* name;
    std::function<Result<std::string>(PosixFileSystem&)> read;  // what reached the reader
  };
  const std::string copy = temp_.At("course") + "\\00010004.rtf";
  const Read reads[] = {
      {"read", [&](PosixFileSystem& files) { return files.ReadFileAtMost(Page(), 1 << 20); }},
      {"copy",
       [&](PosixFileSystem& files) -> Result<std::string> {
         MI_RETURN_IF_ERROR(files.CopyOneFile(Page(), copy));
         return testing::SnapshotTree(temp_.At("course"))["00010004.rtf"];
       }},
      {"list",
       [&](PosixFileSystem& files) -> Result<std::string> {
         MI_ASSIGN_OR_RETURN(const auto entries, files.ListEntries(Package() + "\\Content"));
         return entries.empty() ? std::string() : entries[0].name;
       }},
  };
  for (const auto& [swap_name, swap] : Swaps()) {
    for (const Read& read : reads) {
      if (std::string(read.name) == "list" && swap_name != "the Content folder for a link") continue;
      PosixFileSystem files;
      files.ConfineReadsBelow(Package());
      ASSERT_TRUE(files.ReadFileAtMost(Page(), 1 << 20).ok());  // looked at, as the check does
      swap();
      const auto got = read.read(files);
      ASSERT_FALSE(got.ok()) << swap_name << ", " << read.name << ": " << got.value();
      EXPECT_NE(got.error().Message().find("link"), std::string::npos) << got.error().Message();
      EXPECT_NE(got.error().Message().find(temp_.At("package/Content")), std::string::npos) << got.error().Message();
      EXPECT_TRUE(fs::is_empty(temp_.At("course"))) << swap_name << ", " << read.name;
      Unswap();
    }
  }
  // Not confined, the same read goes where the link leads: what the confinement is for.
  PosixFileSystem loose;
  Swaps()[0].second();
  EXPECT_EQ(loose.ReadFileAtMost(Page(), 1 << 20).value(), "someone's private page");
}

// Confined, the package reads as it always did: below it in another letter case too, and with
// a link on the way to the package folder itself (that folder is the one the person named).
TEST_F(PackageReadsTest, APackageWithoutLinksReadsAsBefore) {
  fs::create_directory_symlink(temp_.At("package"), temp_.At("package-link"));
  PosixFileSystem files;
  files.ConfineReadsBelow(temp_.At("package-link"));
  const std::string package = temp_.At("package-link");
  EXPECT_EQ(files.ReadFileAtMost(package + "\\content\\00010004.RTF", 1 << 20).value(), "the package's page");
  ASSERT_TRUE(files.CopyOneFile(package + "\\Content\\00010004.rtf", temp_.At("course") + "\\00010004.rtf").ok());
  EXPECT_EQ(temp_.Read("course/00010004.rtf"), "the package's page");
  const auto listed = files.ListEntries(package + "\\CONTENT");
  ASSERT_TRUE(listed.ok()) << listed.error().Message();
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].name, "00010004.rtf");
  // A path that steps out with ".." is no read below the package.
  EXPECT_FALSE(files.ReadFileAtMost(package + "\\Content\\..\\..\\outside\\secret.txt", 1 << 20).ok());
}

// A pipe put at a page's name: every read refuses it at once, naming it, confined or not.
TEST_F(PackageReadsTest, APipeSwappedInForAPageIsRefusedAtOnce) {
  const std::string pipe = temp_.At("package/Content/00010004.rtf");
  for (const bool confined : {true, false}) {
    PosixFileSystem files;
    if (confined) files.ConfineReadsBelow(Package());
    ASSERT_TRUE(files.ReadFileAtMost(Page(), 1 << 20).ok());
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const Status copied = EndsWithoutWaiting<Status>(
        pipe, [&] { return files.CopyOneFile(Page(), temp_.At("course") + "\\00010004.rtf"); });
    ASSERT_FALSE(copied.ok()) << confined;
    EXPECT_NE(copied.error().Message().find("not an ordinary file"), std::string::npos) << copied.error().Message();
    EXPECT_NE(copied.error().Message().find(pipe), std::string::npos) << copied.error().Message();
    const Result<std::string> read =
        EndsWithoutWaiting<Result<std::string>>(pipe, [&] { return files.ReadFileAtMost(Page(), 1 << 20); });
    ASSERT_FALSE(read.ok()) << confined;
    EXPECT_NE(read.error().Message().find(pipe), std::string::npos) << read.error().Message();
    EXPECT_TRUE(fs::is_empty(temp_.At("course")));
    Unswap();
  }
}

// The copies written ahead read the package as CopyOneFile does: a source reached through a
// link is not written, and one swapped for a link after it was written is not taken.
TEST_F(PackageReadsTest, ACopyWrittenAheadIsNotReadNorTakenThroughALink) {
  const Fd package(::open(temp_.At("package").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(package.get(), 0);
  const std::string source = temp_.At("package/Content/00010004.rtf");
  const std::string folder = temp_.At("course");
  auto ahead = [&] {
    return std::make_unique<CopiesAhead>(
        std::vector<std::pair<std::string, CopiesAhead::Copy>>{{"copy", {source, folder, "Content/00010004.rtf"}}},
        package.get());
  };
  {
    auto copies = ahead();
    EXPECT_GE(copies->Take("copy", source, folder).get(), 0);  // nothing swapped: taken
  }
  for (const auto& [swap_name, swap] : Swaps()) {
    {
      // Swapped before the thread reads it: never written.
      swap();
      auto copies = ahead();
      EXPECT_LT(copies->Take("copy", source, folder).get(), 0) << swap_name;
      Unswap();
    }
    {
      // Swapped once it was written: the file there now is not the file copied.
      auto copies = ahead();
      swap();
      EXPECT_LT(copies->Take("copy", source, folder).get(), 0) << swap_name;
      Unswap();
    }
  }
}

// Passes every call to the real file system, and swaps the package's page (or its folder) at the
// first copy out of the package: after every check of the package and the course, just before
// the copy that reads it.
class SwapAtTheFirstCopy : public FileSystemWrapper {
 public:
  SwapAtTheFirstCopy(FileSystem& target, std::string package, std::function<void()> swap)
      : FileSystemWrapper(target), package_(std::move(package)), swap_(std::move(swap)) {}
  Status CopyOneFile(const std::string& source, const std::string& destination) override {
    std::string native = source;
    for (char& c : native) c = c == '\\' ? '/' : c;  // the installer's paths have backslashes
    if (swap_ && native.rfind(package_, 0) == 0) {
      swap_();
      swap_ = nullptr;
      swapped_ = true;
    }
    return target_.CopyOneFile(source, destination);
  }
  bool swapped() const { return swapped_; }

 private:
  std::string package_;
  std::function<void()> swap_;
  bool swapped_ = false;
};

// A whole installation on real files that meets, between its check and its copy, a package
// folder or page swapped for a link, or a pipe in place of a page: it ends at once, says why,
// naming what it met, and puts the course back as it was; nothing of where the link leads
// reaches the course.
TEST(PackageSwappedDuringTheRun, TheInstallationEndsWithWordsAndTheCourseAsItWas) {
  TempFolder temp("mi-package-swap");
  ASSERT_FALSE(temp.path().empty());
  const std::string root = temp.path();
  const std::string shell = root + "/shell", package = root + "/package", outside = root + "/outside";
  struct Case {
    const char* name;
    std::function<void()> swap;
    const char* said;
    std::string named;
  } const cases[] = {
      {"the Content folder for a link",
       [&] {
         fs::rename(package + "/Content", root + "/moved");
         fs::create_directory_symlink(outside + "/Content", package + "/Content");
       },
       "link", package + "/Content"},
      {"the Questions folder for a link",
       [&] {
         fs::rename(package + "/Questions", root + "/moved");
         fs::create_directory_symlink(outside + "/Questions", package + "/Questions");
       },
       "link", package + "/Questions"},
      {"a page for a link",
       [&] {
         fs::remove(package + "/Content/00010004.rtf");
         fs::create_symlink(outside + "/Content/00010004.rtf", package + "/Content/00010004.rtf");
       },
       "link", package + "/Content/00010004.rtf"},
      {"a page for a pipe",
       [&] {
         fs::remove(package + "/Content/00010004.rtf");
         ASSERT_EQ(::mkfifo((package + "/Content/00010004.rtf").c_str(), 0644), 0);
       },
       "not an ordinary file", package + "/Content/00010004.rtf"},
  };
  for (const Case& c : cases) {
    fs::remove_all(shell);
    fs::remove_all(package);
    fs::remove_all(outside);
    fs::remove_all(root + "/moved");
    fs::remove_all(root + "/state");
    PosixFileSystem files;
    testing::AddPages(files, shell + "\\Algebra\\Content", 1, 3, 1, "course");
    testing::AddPages(files, shell + "\\Algebra\\Content", 4, 5, 2, "course");
    testing::AddPages(files, package + "\\Content", 1, 2, 4, "package");
    testing::AddPages(files, outside + "\\Content", 1, 2, 4, "private");
    testing::MakeFolders(files, package + "\\Questions");
    testing::MakeFolders(files, outside + "\\Questions");
    testing::MakeFolders(files, root + "\\state");
    ASSERT_TRUE(files.WriteFile(package + "\\Questions\\q.xml", "the package's question").ok());
    ASSERT_TRUE(files.WriteFile(outside + "\\Questions\\q.xml", "a private question").ok());
    ASSERT_TRUE(files.WriteFile(package + "\\info.txt", "Algebra\n1\n2\n2\n3\n").ok());
    const auto course_before = testing::SnapshotTree(shell);

    MemoryRegistry registry;
    registry.set_text("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"
                      "\"path\"=\"" + shell + "/\"\n");
    const std::string registry_before = registry.text();
    SwapAtTheFirstCopy swapping(files, package, c.swap);
    testing::RecordingUi ui;
    NoLock lock;
    Environment env{swapping, registry, ui, lock, package, root + "/state"};
    Session form(env);
    const std::string pipe = package + "/Content/00010004.rtf";
    const ExitStatus status = EndsWithoutWaiting<ExitStatus>(pipe, [&] { return form.Run(); });
    ASSERT_TRUE(swapping.swapped()) << c.name << ": " << (ui.messages.empty() ? "" : ui.messages.back());
    EXPECT_EQ(status, kExitFailed) << c.name;
    ASSERT_FALSE(ui.messages.empty()) << c.name;
    const std::string& said = ui.messages.back();
    EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
    EXPECT_NE(said.find(c.named), std::string::npos) << c.name << ": " << said;
    EXPECT_EQ(testing::SnapshotTree(shell), course_before) << c.name << ": " << said;
    EXPECT_EQ(registry.text(), registry_before) << c.name;
  }
}

}  // namespace
}  // namespace mi
