#include "course/course_folder.h"

#include <gtest/gtest.h>

#include "app/messages.h"
#include "doubles/memory_file_system.h"
#include "doubles/memory_registry.h"

namespace mi {
namespace {

// The line is inserted as .reg syntax, where a backslash inside quotes is doubled. C++ doubles it
// once more, so four backslashes in a case below stand for one in the value.
std::string ShellWithPath(const std::string& line) {
  return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n" + line +
         "\n";
}

TEST(GetDestinationFolder, JoinsShellPathAndCourseName) {
  struct Case {
    std::string registry;
    const char* folder;
  } const cases[] = {
      {ShellWithPath("\"path\"=\"C:\\\\Shell\\\\\""), "C:\\Shell\\Algebra"},
      {ShellWithPath("\"path\"=\"C:\\\\Shell\""), "C:\\ShellAlgebra"},  // nothing inserted between them
      {ShellWithPath("\"path\"=\"" + std::string(600, 'x') + "/\""), nullptr},  // any length, read whole
      {ShellWithPath("\"path\"=\"\""), ""},            // empty means no shell
      {ShellWithPath("\"path\"=dword:00000001"), ""},  // not a string
      {ShellWithPath("\"other\"=\"C:\\\\\""), ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    MemoryRegistry registry;
    registry.set_text(c.registry);
    auto folder = GetDestinationFolder(registry, "Algebra");
    ASSERT_TRUE(folder.ok());
    // A null folder marks the long case, whose expected text is computed: 600 letters, the slash
    // that ends the value, then the course name.
    EXPECT_EQ(folder.value(), c.folder ? c.folder : std::string(600, 'x') + "/Algebra") << c.registry;
  }
}

// A "path" pasted with its quotation marks, with a blank around it or with a character no folder
// may hold is the registry value's fault: said so, with the value as it reads and what to put
// there, before any course is looked for.
TEST(GetDestinationFolder, RefusesAPathThatNoFolderHas) {
  struct Case {
    std::string value;   // as the registry holds it
    const char* fault;   // in the words of the refusal
    const char* advice;  // what to put there, where it can be told
  } const cases[] = {
      {"\"C:\\Shell\\\"", "holds quotation marks (it reads \"C:\\Shell\\\", quotation marks and all)", ": C:\\Shell\\;"},
      {"C:\\Shell\\ ", "ends with a blank (it reads \"C:\\Shell\\ \")", ": C:\\Shell\\;"},
      {" C:\\Shell\\", "begins with a blank", ": C:\\Shell\\;"},
      {"C:\\Shell\t", "ends with a blank", ": C:\\Shell;"},
      {"C:\\Sh|ell\\", "holds the character |, which no folder name may hold", "a backslash;"},
      {"C:\\Shell\\*", "holds the character *", "a backslash;"},
      {"C:\\Shell:\\", "holds the character :", "a backslash;"},
      {"C:\\Sh\x01ell\\", "holds a control character", "a backslash;"},
      {"\" /home/ana/Shell/ \"", "holds quotation marks", "ending in a slash: /home/ana/Shell/;"},
  };
  for (const auto& c : cases) {
    MemoryRegistry registry;
    ASSERT_TRUE(registry.WriteString(kShellKey, "path", c.value).ok());
    for (auto folder : {GetDestinationFolder(registry, "Algebra"), GetCoursesFolder(registry)}) {
      ASSERT_FALSE(folder.ok()) << c.value;
      // Told in the words the person reads, which the refusal's facts are made into.
      const std::string message = msg::InWords(folder.error()).Message();
      EXPECT_EQ(folder.error().kind, ErrorKind::kInvalidInput);
      EXPECT_NE(message.find("the registry value \"path\" under HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package"),
                std::string::npos)
          << message;
      EXPECT_NE(message.find(c.fault), std::string::npos) << message;
      EXPECT_NE(message.find(c.advice), std::string::npos) << message;
      EXPECT_EQ(message.find("Could not"), std::string::npos) << message;
    }
  }
  // Sound values, a whole "\\?\" path and a network folder among them, are taken as they are.
  for (const char* sound : {"C:\\Shell\\", "\\\\?\\C:\\Shell\\", "\\\\server\\share\\My Shell\\", "/home/ana/Shell/"}) {
    MemoryRegistry registry;
    ASSERT_TRUE(registry.WriteString(kShellKey, "path", sound).ok());
    auto folder = GetDestinationFolder(registry, "Algebra");
    ASSERT_TRUE(folder.ok()) << sound;
    EXPECT_EQ(folder.value(), std::string(sound) + "Algebra");
  }
}

TEST(CheckCourseName, RefusesNamesThatLeaveTheShellFolder) {
  // Near misses of the refused forms: COM10 and LPT0 are not reserved device names, "a..b" is not
  // a step upwards, and a leading space passes where a trailing one does not.
  for (const char* good : {"Algebra", "Maths\\Algebra", "G\xC3\xA9om\xC3\xA9trie", "Course 1.2", "a..b", "Console",
                           "COM10", "LPT0", "Nullity.1", " Algebra", "Algebra.v2"}) {
    EXPECT_TRUE(CheckCourseName(good).ok()) << good;
  }
  for (const char* bad : {"", "\\Algebra", "C:Algebra", "c:\\x", "..", "..\\Other", "Maths\\..\\..\\x", "x\\..",
                          "...", ". .", "a/b", "a\\\\b", "a\\", "a:b", "a*", "a?", "a<b", "a>b", "a|b",
                          "a\"b", "a\tb", "Algebra.", "Algebra ", "Maths.\\Algebra", "Algebra\\Unit 1 ", "CON",
                          "nul", "Com1", "LPT9", "aux.txt", "Maths\\PRN", "con .x", ".Algebra", ".velquin-journal",
                          "Maths\\.hidden"}) {
    auto status = CheckCourseName(bad);
    ASSERT_FALSE(status.ok()) << bad;
    EXPECT_EQ(status.error().kind, ErrorKind::kInvalidInput);
  }
}

TEST(CreateDestFolders, CreatesOnlyWhatIsMissingInOrder) {
  MemoryFileSystem fs;
  fs.AddFolder("C:\\Shell\\Algebra\\Content");
  fs.AddFile("C:\\Shell\\Algebra\\Content\\00010001.rtf", "keep");
  ASSERT_TRUE(CreateDestFolders(fs, "C:\\Shell\\Algebra").ok());
  // Content was there from the start, so three folders remain to be made. Comparing the whole list
  // fixes their order too, with Images made before Repository.
  EXPECT_EQ(fs.changes(), (std::vector<std::string>{"mkdir C:\\Shell\\Algebra\\Content\\Images",
                                                   "mkdir C:\\Shell\\Algebra\\Repository",
                                                   "mkdir C:\\Shell\\Algebra\\Content\\Questions"}));
  const auto before = fs.Snapshot();
  ASSERT_TRUE(CreateDestFolders(fs, "C:\\Shell\\Algebra").ok());
  EXPECT_EQ(fs.Snapshot(), before);
  EXPECT_EQ(fs.changes().size(), 3u);
}

TEST(CreateDestFolders, FailsWhenTheShellFolderIsMissingOrAFileIsInTheWay) {
  MemoryFileSystem fs;
  auto missing = CreateDestFolders(fs, "C:\\Shell\\Algebra");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound);
  // AddFile also creates the folders above the file, so the course folder now exists and this
  // failure comes from the file that holds the name Content.
  fs.AddFile("C:\\Shell\\Algebra\\Content", "a file");
  EXPECT_FALSE(CreateDestFolders(fs, "C:\\Shell\\Algebra").ok());
}

TEST(WriteTotalMods, WritesUnderTheCourseKey) {
  MemoryRegistry registry;
  ASSERT_TRUE(WriteTotalMods(registry, "Algebra", "4").ok());
  ASSERT_TRUE(WriteTotalMods(registry, "Algebra", "5").ok());  // a second record overwrites
  auto value = registry.Read("Software\\Velquin\\Velquin_Package\\Algebra", "TotalMods");
  ASSERT_TRUE(value.ok() && value.value());
  EXPECT_EQ(value.value()->text, "5");
  registry.set_fail_writes(true);
  EXPECT_FALSE(WriteTotalMods(registry, "Algebra", "6").ok());
}

// Each user's TotalMods for a module the course holds already: written where the user has none
// or a lower whole number, never lowered, and a value that is no whole number left as it is.
TEST(TotalModsForInstalledModule, NeverLowered) {
  struct Case {
    std::optional<std::string> now;
    std::string record;
    std::optional<std::string> written;
  } const cases[] = {
      {std::nullopt, "4", "4"},   {"", "4", "4"},          {"3", "4", "4"},           {"4", "4", std::nullopt},
      {"5", "4", std::nullopt},   {"10", "9", std::nullopt}, {"9", "10", "10"},       {"six", "4", std::nullopt},
      {"4", "six", std::nullopt}, {"six", "six", std::nullopt}, {std::nullopt, "six", "six"}, {"-1", "4", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TotalModsForInstalledModule(c.now, c.record), c.written) << c.now.value_or("<none>") << " / " << c.record;
  }
  EXPECT_EQ(WholeTotalMods("0042"), 42);
  for (const char* not_whole : {"", "-1", "+4", "4.0", " 4", "1234567890"}) {
    EXPECT_EQ(WholeTotalMods(not_whole), std::nullopt) << not_whole;
  }
}

}  // namespace
}  // namespace mi
