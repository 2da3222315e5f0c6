// A package whose Content, Questions or Images folder is itself a link to the teacher's private
// folder: the check and the installation refuse it, naming the folder, and nothing the link
// leads to reaches the class's course.
#include "shared_folder_fixture.h"

namespace mi::shared {
namespace {

TEST_F(SharedFolder, APackageFolderThatIsALinkIsRefusedAndNeverFollowed) {
  Spit(package_ / "Images" / "fig.png", "the package's figure");
  struct Case {
    const char* folder;
    uid_t runner;
  } const cases[] = {
      {"Content", kTeacher}, {"Questions", kTeacher}, {"Images", kTeacher}, {"Questions", 0}, {"content", kTeacher},
  };
  for (const Case& c : cases) {
    // The package's own folder moved into the teacher's private folder (still the teacher's to
    // read, and a sound package's to look at), and a link left in its place.
    const std::string real = std::string(c.folder) == "content" ? "Content" : c.folder;
    const fs::path at = package_ / c.folder, kept = Private() / ("package-" + real);
    fs::rename(package_ / real, kept);
    Spit(kept / "private.txt", "the teacher's private note");
    OwnAll(kept, kTeacher, kTeacher, 0700);
    fs::create_directory_symlink(kept, at);
    const auto shell_before = Stamps(shell_);
    const auto private_before = Stamps(Private());
    const std::string user = c.runner == 0 ? "" : "teacher";  // root's registry is the fixture's own

    const RunResult check = RunAsUser(c.runner, user, {"--check"});
    EXPECT_EQ(check.status, 1) << c.folder << ": " << check.out << check.err;
    EXPECT_NE(check.out.find("The package would be refused: the package's folder \"" + at.string() + "\" is a link"),
              std::string::npos)
        << c.folder << ": " << check.out;
    EXPECT_NE(check.out.find("Put the folder itself in its place"), std::string::npos) << check.out;
    const RunResult run = RunAsUser(c.runner, user);
    EXPECT_EQ(run.status, 1) << c.folder << ": " << run.out << run.err;
    EXPECT_NE(run.err.find("Nothing was installed: the package's folder \"" + at.string() + "\" is a link"),
              std::string::npos)
        << c.folder << ": " << run.err;
    EXPECT_EQ(Stamps(shell_), shell_before) << c.folder;
    EXPECT_EQ(Stamps(Private()), private_before) << c.folder;

    fs::remove(at);
    fs::remove(kept / "private.txt");
    fs::rename(kept, package_ / real);
  }
  // The folders themselves in their places: the package installs.
  const RunResult run = RunAsUser(kTeacher, "teacher");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(shell_ / "Algebra" / "Content" / "Images" / "fig.png"), "the package's figure");
}

}  // namespace
}  // namespace mi::shared
