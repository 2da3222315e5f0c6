// What a student leaves at the name of one of the installer's temporary copies is the
// installer's to clear: removed itself, never followed nor written through, and the
// installation goes on. The teacher's files that it points to keep their content, mode and owner.
#include "shared_folder_fixture.h"

namespace mi::shared {
namespace {

TEST_F(SharedFolder, WhateverStandsAtATemporaryCopysNameIsClearedAndTheInstallationGoesOn) {
  const fs::path questions = shell_ / "Algebra" / "Content" / "Questions";
  const fs::path partial = questions / ".q.xml.mi-partial";
  struct Case {
    const char* name;
    std::function<void()> plant;
  } const cases[] = {
      {"a link to the teacher's file", [&] { fs::create_symlink(Private() / "thesis.txt", partial); }},
      {"a link to the teacher's folder", [&] { fs::create_symlink(Private(), partial); }},
      {"a link that leads nowhere", [&] { fs::create_symlink(Private() / "not-there", partial); }},
      {"a file of the student's", [&] { Spit(partial, "the student's file"); }},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(partial.c_str(), 0666), 0); }},
      {"a folder holding a link to the teacher's folder",
       [&] {
         fs::create_directories(partial / "inner");
         fs::create_symlink(Private(), partial / "inner" / "private");
         fs::create_symlink(Private() / "thesis.txt", partial / "thesis");
       }},
  };
  const auto clean_registry = Slurp(RegistryFile("teacher"));
  const Strings before = Course("Algebra");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    Own(partial, kStudent, kClass);
    if (fs::is_directory(fs::symlink_status(partial))) OwnAll(partial, kStudent, kClass, 02775);
    const auto private_before = Stamps(Private());
    const RunResult run = RunAsUser(kTeacher, "teacher");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
    EXPECT_EQ(Slurp(questions / "q.xml"), "the package's question");
    EXPECT_FALSE(fs::is_symlink(questions / "q.xml"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(partial)));
    EXPECT_EQ(Stamps(Private()), private_before);
    // Back to the course before, for the next plant.
    ASSERT_EQ(RunAsUser(kTeacher, "teacher", {"--remove", "Algebra", "4"}).status, 0);
    Spit(RegistryFile("teacher"), clean_registry);
    Own(RegistryFile("teacher"), kTeacher, kTeacher);
    Spit(questions / "q.xml", "the course's question");
    Own(questions / "q.xml", kTeacher, kClass);
    fs::remove_all(shell_ / "Algebra" / "Repository");
    fs::remove_all(partial);
    EXPECT_EQ(Course("Algebra"), before);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace mi::shared
