// Packages that are refused before anything changes, each with a small course that shows why.
#include <gtest/gtest.h>

#include <functional>

#include "app/session.h"
#include "doubles/memory_registry.h"
#include "platform/file_system_wrapper.h"
#include "platform/names.h"
#include "platform/text.h"
#include "test_util.h"

namespace mi {
namespace {

using testing::AddPages;
using testing::RecordingUi;

constexpr char kContent[] = "C:\\Shell\\Algebra\\Content";
constexpr char kPackageContent[] = "D:\\Package\\Content";

// The path is escaped twice, once for C++ and once for the registry text, so it stands for
// C:\Shell\. It has to agree with kContent, which is that folder followed by the course name used
// in the module lists; otherwise the session would look for the course somewhere else.
constexpr char kShellRegistry[] = "[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n\"path\"=\"C:\\\\Shell\\\\\"\n";

// Runs one whole session as a user's start would, with the package and state folders fixed. The
// exit status is returned, while the wording of a refusal is left in `ui` for the caller to check.
ExitStatus RunPackage(MemoryFileSystem& fs, MemoryRegistry& registry, RecordingUi& ui) {
  NoLock lock;
  Session form(Environment{fs, registry, ui, lock, "D:\\Package", "C:\\State"});
  return form.Run();
}

struct Case {
  const char* name;
  // Runs when both Content folders exist, still empty, and before info.txt is written, so a case
  // may fill them or delete them.
  std::function<void(MemoryFileSystem&)> setup;  // the course and the package
  // The text of info.txt, five lines to a record. The first four are the course, the module's
  // first page in the package, the course page it goes in after, and its number of pages. With
  // "Algebra\n1\n2\n1\n3\n", package page 1 goes in after course page 2 and becomes page 3.
  const char* list;
  // Looked for anywhere in the message, so a telling part of the sentence is enough.
  const char* expected;  // in the message, after the record
};

TEST(Refusals, NothingChangesAndTheMessageSaysWhichRecordAndWhy) {
  const Case cases[] = {
      {"a page number above 9999",
       [](MemoryFileSystem& fs) {
         // The arguments are folder, first page, last page, module and a word for the text. A
         // page's file name is four digits of page and four of module, so this makes 99970002 to
         // 99990002. Room for one more page would turn 9999 into 10000, which four digits cannot
         // hold.
         AddPages(fs, kContent, 9997, 9999, 2, "course");
         AddPages(fs, kPackageContent, 1, 1, 3, "package");
       },
       "Algebra\n1\n2\n1\n3\n", "its new page number, 10000, would be above 9999"},
      {"a page without its companion",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kContent, 1, 2, 2, "course");
         // Pages 1 and 2 are complete, so page 3 is the one at fault. A companion is matched by
         // the page digits and the .txt ending, here 0003 and .txt.
         fs.AddFile(std::string(kContent) + "\\00030003.rtf", "no companion");
         AddPages(fs, kPackageContent, 1, 1, 4, "package");
       },
       "Algebra\n1\n2\n1\n3\n",
       "Could not find the companion text file of the course's page 3 in \"C:\\Shell\\Algebra\\Content\": 00030003.rtf "
       "has no file beside it whose name starts with 0003 and ends with .txt, which the shell needs for every page of a "
       "course: put it back"},
      {"a package page without its companion",
       [](MemoryFileSystem& fs) {
         // The course is complete here, so the refusal can only come from the package's own page.
         AddPages(fs, kContent, 1, 2, 2, "course");
         fs.AddFile(std::string(kPackageContent) + "\\00010004.rtf", "no companion");
       },
       "Algebra\n1\n2\n1\n3\n",
       "Could not find the companion text file of the package's page 1 in \"D:\\Package\\Content\": 00010004.rtf has no "
       "file beside it"},
      {"no first page in the package",
       [](MemoryFileSystem& fs) { AddPages(fs, kPackageContent, 2, 3, 4, "package"); },
       "Algebra\n1\n2\n2\n3\n", "Could not find page 1 of the module in \"D:\\Package\\Content\""},
      {"a read-only question file the package's would replace",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kContent, 1, 2, 2, "course");
         AddPages(fs, kPackageContent, 1, 1, 4, "package");
         // Q.xml and q.xml differ only in case and count as the same file, so the copy would
         // replace the course's. The message has to show the name as the course spells it.
         fs.AddFile("C:\\Shell\\Algebra\\Content\\Questions\\Q.xml", "the course's");
         fs.SetReadOnly("C:\\Shell\\Algebra\\Content\\Questions\\Q.xml", true);
         fs.AddFile("D:\\Package\\Questions\\q.xml", "the package's");
       },
       "Algebra\n1\n2\n1\n3\n",
       "Could not copy to \"C:\\Shell\\Algebra\\Content\\Questions\\Q.xml\": the file is read-only."},
      {"a course's pages folder this user may not change",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kContent, 1, 2, 2, "course");
         AddPages(fs, kPackageContent, 1, 1, 4, "package");
         // The flag is on the folder and not on its files: new pages could not be added to it,
         // even though no existing file is protected.
         fs.SetReadOnly(kContent, true);
       },
       "Algebra\n1\n2\n1\n3\n", "Could not change the folder \"C:\\Shell\\Algebra\\Content\": Permission denied."},
      {"an images folder this user may not change, where the package brings images",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kContent, 1, 2, 2, "course");
         AddPages(fs, kPackageContent, 1, 1, 4, "package");
         fs.AddFolder("C:\\Shell\\Algebra\\Content\\Images");
         // The pages folder itself stays writable. It is the image in the package that makes this
         // folder matter, so the check has to reach each folder the copies go into.
         fs.SetReadOnly("C:\\Shell\\Algebra\\Content\\Images", true);
         fs.AddFile("D:\\Package\\Images\\new.png", "an image");
       },
       "Algebra\n1\n2\n1\n3\n",
       "Could not change the folder \"C:\\Shell\\Algebra\\Content\\Images\": Permission denied."},
      {"a shell folder this user may not change, where the course is not there yet",
       [](MemoryFileSystem& fs) {
         // Takes away the course folder that the loop made. Installing would then have to create
         // C:\Shell\Algebra, so the right that counts is the one on its parent, C:\Shell.
         EXPECT_TRUE(fs.DeleteFolder("C:\\Shell\\Algebra").ok());
         AddPages(fs, kPackageContent, 1, 1, 4, "package");
         fs.SetReadOnly("C:\\Shell", true);
       },
       "Algebra\n1\n2\n1\n3\n", "Could not change the folder \"C:\\Shell\": Permission denied."},
      {"no Content folder in the package",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kContent, 1, 2, 2, "course");
         // The loop has already made this folder, so it must be deleted for the case to mean
         // anything. An empty Content folder would be a different fault with a different message.
         EXPECT_TRUE(fs.DeleteFolder(kPackageContent).ok());
         fs.AddFile("D:\\Package\\Questions\\q.xml", "a question");
       },
       "Algebra\n1\n2\n1\n3\n",
       "Could not find the package's pages in \"D:\\Package\\Content\": there is no such folder; a package holds its "
       "pages in a folder named Content beside info.txt"},
      {"fewer pages than the count",
       [](MemoryFileSystem& fs) { AddPages(fs, kPackageContent, 1, 2, 4, "package"); },
       "Algebra\n1\n2\n3\n3\n",
       "it holds 2 pages in a row from page 1 on, but the module list gives 3: there is no page 3 (0003*.rtf)"},
      {"the module's pages numbered from 0",
       [](MemoryFileSystem& fs) { AddPages(fs, kPackageContent, 0, 2, 4, "package"); },
       "Algebra\n1\n2\n3\n3\n",
       "the pages of module 4 start at page 0 (00000004.rtf), but the module list gives page 1 as its first"},
      {"a page with only its companion text file",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kPackageContent, 1, 2, 4, "package");
         // Pages 1 and 2 are whole and the list asks for three. The lone text file shows that page
         // 3 was meant to be there, so the message names it instead of only counting pages.
         fs.AddFile(std::string(kPackageContent) + "\\00030004.txt", "a lone companion");
       },
       "Algebra\n1\n2\n3\n3\n",
       "page 3 has its companion text file 00030004.txt but no page file 00030004*.rtf beside it"},
      {"more pages of the module than the count",
       [](MemoryFileSystem& fs) { AddPages(fs, kPackageContent, 1, 3, 4, "package"); },
       "Algebra\n1\n2\n2\n3\n", "it holds 00030004.rtf of the same module; the module list gives too few pages"},
      {"a moved page would replace a page beyond a gap",
       [](MemoryFileSystem& fs) {
         // Two pages go in after page 2, so 3 becomes 5 and 4 becomes 6. Page 6 lies beyond the
         // gap at 5 and does not move out of the way, so 00040003.rtf would land on the existing
         // 00060003.rtf.
         AddPages(fs, kContent, 1, 2, 2, "course");
         AddPages(fs, kContent, 3, 4, 3, "course");
         AddPages(fs, kContent, 6, 6, 3, "course");
         AddPages(fs, kPackageContent, 1, 2, 4, "package");
       },
       "Algebra\n1\n2\n2\n3\n", "Could not copy to \"C:\\Shell\\Algebra\\Content\\00060003.rtf\": a file of that name is already there, and it would be lost. The course's page numbering has a gap after page 2: page 5 is missing"},
      {"a gap of several pages",
       [](MemoryFileSystem& fs) {
         // The same clash with a wider gap: four pages go in, so page 3 would become 7, which is
         // taken. The message must give the missing pages as a range, 4 to 6.
         AddPages(fs, kContent, 1, 2, 2, "course");
         AddPages(fs, kContent, 3, 3, 3, "course");
         AddPages(fs, kContent, 7, 7, 3, "course");
         AddPages(fs, kPackageContent, 1, 4, 4, "package");
       },
       "Algebra\n1\n2\n4\n3\n", "gap after page 2: pages 4 to 6 are missing"},
      {"a stray copy of a page after the insertion point",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kContent, 1, 2, 2, "course");
         AddPages(fs, kContent, 3, 4, 3, "course");
         // Both files are page 3 of module 3, and page 3 has to move, so there is no telling which
         // of them is the real page.
         fs.AddFile(std::string(kContent) + "\\00030003 - Copy.rtf", "{\\rtf1 a stray copy}");
         AddPages(fs, kPackageContent, 1, 1, 4, "package");
       },
       "Algebra\n1\n2\n1\n3\n", "In the course, 00030003 - Copy.rtf and 00030003.rtf are both page 3"},
      {"a hidden page in the course",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kContent, 1, 2, 2, "course");
         AddPages(fs, kContent, 3, 4, 3, "course");
         // Page 4 comes after the insertion point and would have to be renamed, so it cannot
         // simply be passed over.
         fs.SetHidden(std::string(kContent) + "\\00040003.rtf", true);
         AddPages(fs, kPackageContent, 1, 1, 4, "package");
       },
       "Algebra\n1\n2\n1\n3\n", "00040003.rtf is a hidden or system file"},
      {"a hidden companion in the package",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kPackageContent, 1, 2, 4, "package");
         // A hidden companion is refused just as a hidden page is, and in the package as well as
         // in the course.
         fs.SetHidden(std::string(kPackageContent) + "\\00020004.txt", true);
       },
       "Algebra\n1\n2\n2\n3\n", "00020004.txt is a hidden or system file"},
      {"a page of the next module inside the count",
       [](MemoryFileSystem& fs) {
         // Five pages in a row do exist, so counting alone would accept them. Only the module
         // digits show that pages 4 and 5 belong to module 5 and not to module 4.
         AddPages(fs, kPackageContent, 1, 3, 4, "package");
         AddPages(fs, kPackageContent, 4, 5, 5, "package");
       },
       "Algebra\n1\n2\n5\n3\n", "00040005.rtf is a page of module 5, but the module list gives 5 pages from page 1"},
      {"a page without a module number",
       [](MemoryFileSystem& fs) {
         // The name has page digits but no module digits. Its companion is there, so a missing
         // companion cannot be the reason for the refusal.
         fs.AddFile(std::string(kPackageContent) + "\\0001.rtf", "{\\rtf1 x}");
         fs.AddFile(std::string(kPackageContent) + "\\0001.txt", "x");
       },
       "Algebra\n1\n2\n1\n3\n", "0001.rtf has no module number"},
      {"a page number below 0",
       [](MemoryFileSystem& fs) { AddPages(fs, kPackageContent, 1, 1, 4, "package"); },
       "Algebra\n-1\n2\n1\n3\n", "Could not find page -1 of the module"},
      {"two bodies would share a page number",
       [](MemoryFileSystem& fs) {
         // Package pages 1 and 2 would become 3 and 4. The course has no page 3, so its page 4
         // stays where it is and would share its number with the new one. The file names differ by
         // module, so nothing would be overwritten; the shared number is the reason.
         AddPages(fs, kContent, 1, 2, 2, "course");
         AddPages(fs, kContent, 4, 4, 7, "course");
         AddPages(fs, kPackageContent, 1, 2, 5, "package");
       },
       "Algebra\n1\n2\n2\n3\n", "00040005.rtf and 00040007.rtf would both be page 4"},
      {"a Temp folder left in the course",
       [](MemoryFileSystem& fs) {
         AddPages(fs, kContent, 1, 2, 2, "course");
         // The folder may hold the last copy of a page, so the run must neither clear it nor
         // install over it.
         fs.AddFile("C:\\Shell\\Algebra\\Temp\\00050002.rtf", "maybe the only copy");
         AddPages(fs, kPackageContent, 1, 1, 4, "package");
       },
       "Algebra\n1\n2\n1\n3\n", "it holds a Temp folder left by an installation that did not finish"},
      {"the second record of a package is refused",
       [](MemoryFileSystem& fs) {
         // The first record could be installed by itself. The second asks for page 7, which the
         // package lacks, and that must hold back the first one too.
         AddPages(fs, kContent, 1, 2, 2, "course");
         AddPages(fs, kPackageContent, 1, 1, 4, "package");
       },
       "Algebra\n1\n2\n1\n3\nAlgebra\n7\n2\n1\n4\n", "Could not find page 7 of the module"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddFolder(kContent);
    fs.AddFolder(kPackageContent);
    c.setup(fs);
    fs.AddFile("D:\\Package\\info.txt", c.list);
    MemoryRegistry registry;
    registry.set_text(kShellRegistry);
    const auto before = fs.Snapshot();
    // Forgets the changes made while preparing the case, so that those listed afterwards are the
    // session's own.
    fs.ClearChanges();
    RecordingUi ui;
    EXPECT_EQ(RunPackage(fs, registry, ui), kExitFailed) << c.name;
    // Stricter than comparing snapshots: a run that changed something and then put it back would
    // leave equal snapshots but not an empty list.
    EXPECT_TRUE(fs.changes().empty()) << c.name;
    EXPECT_EQ(fs.Snapshot(), before) << c.name;
    EXPECT_EQ(registry.text(), kShellRegistry);
    ASSERT_EQ(ui.messages.size(), 1u) << c.name;
    const std::string& message = ui.messages[0];
    const std::string line = std::string(c.name) == "the second record of a package is refused" ? "6" : "1";
    // Searching backwards from position 0 can only match at the very start, so the message must
    // open with these words.
    EXPECT_EQ(message.rfind("Nothing was installed: the record on line " + line +
                                " of the module list (course \"Algebra\") cannot be installed. ", 0),
              0u)
        << c.name << ": " << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
  }
}

TEST(Refusals, AModuleMayEndAtPage9999) {
  MemoryFileSystem fs;
  AddPages(fs, kContent, 1, 2, 1, "course");
  // The limit is inclusive, and it applies to the package's numbers as well. Ten pages go in after
  // page 2, so 9990 to 9999 become 3 to 12 and the course ends with 12 pages.
  AddPages(fs, kPackageContent, 9990, 9999, 2, "package");
  fs.AddFile("D:\\Package\\info.txt", "Algebra\n9990\n2\n10\n2\n");
  MemoryRegistry registry;
  registry.set_text(kShellRegistry);
  RecordingUi ui;
  EXPECT_EQ(RunPackage(fs, registry, ui), kExitOk) << (ui.messages.empty() ? "" : ui.messages[0]);
  EXPECT_EQ(testing::PageLayout(fs.Snapshot(kContent)).size(), 12u);
}

TEST(Refusals, BodiesThatSharedAPageNumberBeforeMayGoOnSharingIt) {
  MemoryFileSystem fs;
  AddPages(fs, kContent, 1, 2, 2, "course");
  // Page 2 now has two bodies, 00020002 and 00020009, before anything is installed. Neither moves,
  // because the module goes in after page 2, so the installation adds no new clash. The one text
  // file starting with 0002 serves both.
  fs.AddFile(std::string(kContent) + "\\00020009.rtf", "{\\rtf1 page 2 of module 9 (course)}");
  AddPages(fs, kPackageContent, 1, 1, 4, "package");
  fs.AddFile("D:\\Package\\info.txt", "Algebra\n1\n2\n1\n3\n");
  MemoryRegistry registry;
  registry.set_text(kShellRegistry);
  RecordingUi ui;
  EXPECT_EQ(RunPackage(fs, registry, ui), kExitOk) << (ui.messages.empty() ? "" : ui.messages[0]);
  // Package page 1 of module 4 has become page 3, with its companion's text unchanged.
  EXPECT_EQ(fs.ReadFile(std::string(kContent) + "\\00030004.txt").value(), testing::PageCompanion(1, 4, "package"));
}

// A file system whose names may be at most so long, counted in bytes (as Linux counts) or in
// UTF-16 units (as Windows does).
class ShortNamesFileSystem : public FileSystemWrapper {
 public:
  ShortNamesFileSystem(FileSystem& target, size_t most, bool in_units)
      : FileSystemWrapper(target), most_(most), in_units_(in_units) {}
  // The limit is on the last part of the path alone, and a name of exactly `most_` still passes.
  // Looking at a path is enough to meet the error, so a name can be tried before anything is
  // written under it.
  Result<EntryKind> Stat(const std::string& path) override {
    const std::string name = SplitLast(path).name;
    size_t length = name.size();
    // UTF-16LE takes two bytes for each unit, so half the byte count is the number of units.
    if (in_units_) length = Utf8ToUtf16Le(name).size() / 2;
    if (length > most_) return MakeError(ErrorKind::kNameTooLong, "look at", path, "File name too long");
    return target_.Stat(path);
  }

 private:
  size_t most_;
  bool in_units_;
};

// Questions whose temporary copies' names are too long are refused before anything changes,
// whichever of a folder's copies it is: a name long in bytes may be short in UTF-16 units.
TEST(Refusals, ATemporaryNameTooLongForTheFileSystemWhicheverCopyHasIt) {
  // Which of the two names is longer depends on the way of counting: this one in units, 154 to
  // 104, the Cyrillic one in bytes, 204 to 154. A check that tried only the name longest by one
  // measure would miss the other.
  const std::string ascii = std::string(150, 'q') + ".xml";  // 154 bytes, 154 units
  std::string cyrillic;
  for (int i = 0; i < 100; ++i) cyrillic += "\xD1\x8F";
  cyrillic += ".xml";  // 204 bytes, 104 units
  struct LimitCase {
    const char* name;
    size_t most;
    bool in_units;
    // Points at one of the two strings above, which must outlive the cases.
    const std::string* refused;  // null: installed
  };
  // In the first case the ASCII name itself fits, 154 against 160; it is the longer temporary name
  // that goes over. In the second the Cyrillic name is over by itself, 204 against 200.
  const LimitCase cases[] = {
      {"UTF-16 units, where the ASCII name is the longer", 160, true, &ascii},
      {"bytes, where the Cyrillic name is the longer", 200, false, &cyrillic},
      {"names short enough either way", 300, true, nullptr},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    AddPages(fs, kContent, 1, 2, 1, "course");
    AddPages(fs, kPackageContent, 1, 1, 2, "package");
    for (const std::string& name : {ascii, cyrillic}) fs.AddFile("D:\\Package\\Questions\\" + name, "question");
    fs.AddFile("D:\\Package\\info.txt", "Algebra\n1\n2\n1\n2\n");
    // The files were added straight to `fs`, so the limit binds only the session. The session is
    // built here because RunPackage takes the memory file system itself and not a wrapper.
    ShortNamesFileSystem limited(fs, c.most, c.in_units);
    MemoryRegistry registry;
    registry.set_text(kShellRegistry);
    const auto before = fs.Snapshot("C:\\Shell");
    RecordingUi ui;
    NoLock lock;
    Session form(Environment{limited, registry, ui, lock, "D:\\Package", "C:\\State"});
    const ExitStatus status = form.Run();
    if (c.refused == nullptr) {
      EXPECT_EQ(status, kExitOk) << (ui.messages.empty() ? "" : ui.messages[0]);
      // An installed package has changed the course, so the checks below hold only for refusals.
      continue;
    }
    EXPECT_EQ(status, kExitFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("its path is too long for the file system"), std::string::npos) << ui.messages[0];
    // The message has to name the file that is too long, not just any question in the folder.
    EXPECT_NE(ui.messages[0].find(*c.refused), std::string::npos) << ui.messages[0];
    EXPECT_EQ(fs.Snapshot("C:\\Shell"), before);
  }
}

}  // namespace
}  // namespace mi
