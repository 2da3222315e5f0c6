// The Windows file system confined below the folder of the courses, under Wine (where a Unix link
// to a folder is a reparse point) or Windows: a course's Content swapped for a link between the
// check and the changes, at each change in turn, is refused, never followed; the folder the link
// leads to is left as it was. The swap is made by a double that makes it before its Nth change,
// either as a Windows program would (which the held folders refuse) or from the Unix side under
// Wine, which no share mode binds (which the look before each change refuses).
#include <windows.h>
#include <sddl.h>
// <windows.h> names these as macros; here they are the file system's methods.
#undef CopyFile
#undef DeleteFile

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system_wrapper.h"
#include "platform/windows/file_system_windows.h"

namespace mi {
namespace {

std::wstring W(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool Put(const std::string& path, const std::string& data) {
  HANDLE file = CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) != 0;
  CloseHandle(file);
  return ok;
}

std::string Get(const std::string& path) {
  HANDLE file = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  char buffer[256];
  DWORD got = 0;
  ::ReadFile(file, buffer, sizeof buffer, &got, nullptr);
  CloseHandle(file);
  return std::string(buffer, got);
}

// Under Wine: a Unix path, and the Unix calls that no Windows share mode binds, made directly.
using UnixName = char* (*)(const wchar_t*);
UnixName WineUnixName() {
  return reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}
long LinuxCall(long number, const char* first, const char* second) {
  long result;
  asm volatile("syscall" : "=a"(result) : "a"(number), "D"(first), "S"(second) : "rcx", "r11", "memory");
  return result;
}
constexpr long kLinuxRename = 82, kLinuxSymlink = 88;
bool UnixCall(long number, const std::string& first, const std::string& second) {
  UnixName unix_name = WineUnixName();
  char* a = unix_name(W(first).c_str());
  char* b = unix_name(W(second).c_str());
  const bool ok = a && b && LinuxCall(number, a, b) == 0;
  HeapFree(GetProcessHeap(), 0, a);
  HeapFree(GetProcessHeap(), 0, b);
  return ok;
}

enum class Swapper { kWindowsProgram, kUnixSide };

// Before its Nth change, moves the course's Content away and puts a link to `outside` at its name.
class SwappingFileSystem : public FileSystemWrapper {
 public:
  SwappingFileSystem(FileSystem& target, std::string content, std::string outside, int at, Swapper swapper)
      : FileSystemWrapper(target), content_(std::move(content)), outside_(std::move(outside)), at_(at),
        swapper_(swapper) {}
  Status WriteFile(const std::string& path, const std::string& data) override {
    Count();
    return target_.WriteFile(path, data);
  }
  Status CopyOneFile(const std::string& source, const std::string& destination) override {
    Count();
    return target_.CopyOneFile(source, destination);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    Count();
    return target_.Rename(from, to);
  }
  Status DeleteFile(const std::string& path) override {
    Count();
    return target_.DeleteFile(path);
  }
  Status CreateFolder(const std::string& path) override {
    Count();
    return target_.CreateFolder(path);
  }
  bool swapped() const { return swapped_; }

 private:
  void Count() {
    if (++count_ != at_) return;
    const std::string moved = content_ + ".moved";
    if (swapper_ == Swapper::kWindowsProgram) {
      // A Windows program cannot move a folder held without FILE_SHARE_DELETE; nor is the link
      // made then, as a program that could not move the folder could not put one in its place.
      swapped_ = MoveFileExW(W(content_).c_str(), W(moved).c_str(), 0) != 0 &&
                 UnixCall(kLinuxSymlink, outside_, content_);
    } else {
      swapped_ = UnixCall(kLinuxRename, content_, moved) && UnixCall(kLinuxSymlink, outside_, content_);
    }
  }
  std::string content_, outside_;
  int at_, count_ = 0;
  Swapper swapper_;
  bool swapped_ = false;
};

class WindowsConfinedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (WineUnixName() == nullptr) GTEST_SKIP() << "a link to a folder is made here through Wine";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring wide = temp;
    root_ = std::string(wide.begin(), wide.end()) + "mi-confined-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) + "-" +
            std::to_string(++made_);
    Remove(root_);
    for (const char* folder : {"", "\\shell", "\\shell\\Algebra", "\\shell\\Algebra\\Content", "\\outside"}) {
      ASSERT_TRUE(CreateDirectoryW(W(root_ + folder).c_str(), nullptr)) << folder;
    }
    for (int page = 1; page <= 3; ++page) {
      ASSERT_TRUE(Put(Content() + "\\000" + std::to_string(page) + "0001.rtf", "course " + std::to_string(page)));
    }
    ASSERT_TRUE(Put(root_ + "\\outside\\00030001.rtf", "outside"));
    ASSERT_TRUE(Put(root_ + "\\package.rtf", "package"));
  }
  void TearDown() override {
    if (!root_.empty()) Remove(root_);
  }
  // Removes a tree, a link in it as the link alone.
  static void Remove(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(W(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      // A link, or one whose folder is gone already: the link alone.
      UnixName unix_name = WineUnixName();
      char* name = unix_name(W(path).c_str());
      if (name) LinuxCall(87 /* unlink */, name, nullptr);
      HeapFree(GetProcessHeap(), 0, name);
      return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      WIN32_FIND_DATAW data;
      HANDLE find = FindFirstFileW(W(path + "\\*").c_str(), &data);
      if (find != INVALID_HANDLE_VALUE) {
        do {
          const std::wstring name = data.cFileName;
          if (name != L"." && name != L"..") Remove(path + "\\" + std::string(name.begin(), name.end()));
        } while (FindNextFileW(find, &data));
        FindClose(find);
      }
      RemoveDirectoryW(W(path).c_str());
    } else {
      SetFileAttributesW(W(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(W(path).c_str());
    }
  }
  std::string Content() const { return root_ + "\\shell\\Algebra\\Content"; }
  // The folder the link leads to, with its files' content.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> found;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(root_ + "\\outside\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
      const std::wstring wide = data.cFileName;
      const std::string name(wide.begin(), wide.end());
      if (name != "." && name != "..") found[name] = Get(root_ + "\\outside\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return found;
  }
  // The changes of a renumbering, in the order a run makes them.
  std::vector<std::pair<std::string, std::function<Status(FileSystem&)>>> Changes() const {
    const std::string content = Content(), package = root_ + "\\package.rtf";
    return {
        {"rename", [=](FileSystem& fs) { return fs.Rename(content + "\\00030001.rtf", content + "\\00050001.rtf"); }},
        {"rename", [=](FileSystem& fs) { return fs.Rename(content + "\\00020001.rtf", content + "\\00040001.rtf"); }},
        {"copy", [=](FileSystem& fs) { return fs.CopyOneFile(package, content + "\\00020004.rtf"); }},
        {"write", [=](FileSystem& fs) { return fs.WriteFile(content + "\\00030001.rtf", "written"); }},
        {"delete", [=](FileSystem& fs) { return fs.DeleteFile(content + "\\00010001.rtf"); }},
        {"create a folder", [=](FileSystem& fs) { return fs.CreateFolder(content + "\\Images"); }},
    };
  }

  std::string root_;
  int made_ = 0;  // folders made by SetUp, each a new one
};

TEST_F(WindowsConfinedTest, AContentSwappedForALinkAtAnyChangeIsNeverFollowed) {
  const auto outside = Outside();
  for (const Swapper swapper : {Swapper::kWindowsProgram, Swapper::kUnixSide}) {
    for (int at = 1; at <= static_cast<int>(Changes().size()); ++at) {
      const std::string label = std::string(swapper == Swapper::kUnixSide ? "from the Unix side" : "by a program") +
                                ", before change " + std::to_string(at);
      TearDown();
      SetUp();
      WindowsFileSystem windows;
      windows.ConfineBelow(root_ + "\\shell");
      SwappingFileSystem fs(windows, Content(), root_ + "\\outside", at, swapper);
      int done = 0, refused = 0;
      for (const auto& [name, change] : Changes()) {
        const Status status = change(fs);
        if (status.ok()) {
          ++done;
          continue;
        }
        ++refused;
        if (fs.swapped()) {
          EXPECT_NE(status.error().Message().find("symbolic link or a junction"), std::string::npos)
              << label << ", " << name << ": " << status.error().Message();
        }
      }
      EXPECT_EQ(Outside(), outside) << label;
      if (fs.swapped()) {
        // Once swapped, every change from the swap on is refused.
        EXPECT_EQ(done, at - 1) << label;
        EXPECT_EQ(refused, static_cast<int>(Changes().size()) - (at - 1)) << label;
      } else {
        // The swap was refused (the folder was held): everything landed in the course's Content.
        EXPECT_EQ(swapper, Swapper::kWindowsProgram) << label;
        EXPECT_GT(at, 1) << label << ": Content is held from the first change on, not before";
        EXPECT_EQ(refused, 0) << label;
        EXPECT_EQ(Get(Content() + "\\00050001.rtf"), "course 3") << label;
        EXPECT_EQ(Get(Content() + "\\00020004.rtf"), "package") << label;
      }
      // From the Unix side the swap is always made; a program makes it only before Content is held.
      EXPECT_EQ(fs.swapped(), swapper == Swapper::kUnixSide || at == 1) << label;
    }
  }
}

// Not confined, the same change goes where the link leads: what the confinement is for.
TEST_F(WindowsConfinedTest, WithoutConfinementAChangeFollowsTheLink) {
  ASSERT_TRUE(UnixCall(kLinuxRename, Content(), Content() + ".moved"));
  ASSERT_TRUE(UnixCall(kLinuxSymlink, root_ + "\\outside", Content()));
  ASSERT_NE(GetFileAttributesW(W(Content()).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  WindowsFileSystem loose;
  ASSERT_TRUE(loose.WriteFile(Content() + "\\new.txt", "x").ok());
  EXPECT_EQ(Get(root_ + "\\outside\\new.txt"), "x");
  WindowsFileSystem confined;
  confined.ConfineBelow(root_ + "\\shell");
  EXPECT_FALSE(confined.WriteFile(Content() + "\\other.txt", "x").ok());
  EXPECT_EQ(Get(root_ + "\\outside\\other.txt"), "(none)");
  // A path that steps out with ".." is refused too.
  EXPECT_FALSE(confined.WriteFile(root_ + "\\shell\\Algebra\\..\\..\\outside\\up.txt", "x").ok());
  EXPECT_EQ(Get(root_ + "\\outside\\up.txt"), "(none)");
}

// A folder the run itself removes or renames is let go of first: its own changes never meet its hold.
TEST_F(WindowsConfinedTest, ItsOwnRemovalsAndRenamesOfHeldFoldersWork) {
  WindowsFileSystem fs;
  fs.ConfineBelow(root_ + "\\shell");
  const std::string course = root_ + "\\shell\\Algebra";
  ASSERT_TRUE(fs.CreateFolder(course + "\\Repository").ok());
  ASSERT_TRUE(fs.WriteFile(course + "\\Repository\\x.txt", "x").ok());  // Repository is held now
  ASSERT_TRUE(fs.Rename(course + "\\Repository", course + "\\Kept").ok());
  ASSERT_TRUE(fs.WriteFile(course + "\\Kept\\y.txt", "y").ok());
  ASSERT_TRUE(fs.DeleteFolder(course + "\\Kept").ok());
  EXPECT_EQ(GetFileAttributesW(W(course + "\\Kept").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(fs.CreateFolder(course + "\\Temp").ok());
  ASSERT_TRUE(fs.WriteFile(course + "\\Temp\\z.txt", "z").ok());
  ASSERT_TRUE(fs.DeleteFile(course + "\\Temp\\z.txt").ok());
  const Status removed = fs.RemoveEmptyFolder(course + "\\Temp");
  EXPECT_TRUE(removed.ok()) << removed.error().Message();
}

// A folder deleted with a link among its folders: what the link leads to stays as it was.
TEST_F(WindowsConfinedTest, ADeletedFolderNeverTakesWhatALinkInItLeadsTo) {
  ASSERT_TRUE(UnixCall(kLinuxSymlink, root_ + "\\outside", Content() + "\\Images"));
  const auto outside = Outside();
  for (const bool confined : {true, false}) {
    WindowsFileSystem fs;
    if (confined) fs.ConfineBelow(root_ + "\\shell");
    const Status status = fs.DeleteFolder(root_ + "\\shell\\Algebra");
    EXPECT_FALSE(status.ok()) << confined;
    if (!status.ok()) {
      EXPECT_NE(status.error().Message().find("symbolic link or a junction"), std::string::npos);
    }
    EXPECT_EQ(Outside(), outside) << confined;
  }
}

// A check asks the folder's access list, not only the opening (which Wine grants whatever the
// list says): a folder whose list lets everyone read it and no one add to it is refused, naming
// it. (Wine keeps such a list as the folder's Unix permissions, r-x for all.)
TEST_F(WindowsConfinedTest, AFolderWhoseAccessListDeniesAddingIsRefused) {
  WindowsFileSystem fs;
  EXPECT_TRUE(fs.CheckCanChange(Content()).ok());
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;0x1200a9;;;WD)", SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  const bool set = SetFileSecurityW(W(Content()).c_str(), DACL_SECURITY_INFORMATION, descriptor) != 0;
  LocalFree(descriptor);
  ASSERT_TRUE(set);
  const Status status = fs.CheckCanChange(Content());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind, ErrorKind::kAccessDenied);
  EXPECT_NE(status.error().Message().find(Content()), std::string::npos) << status.error().Message();
  // Its neighbour, with the list it was given, may be changed.
  EXPECT_TRUE(fs.CheckCanChange(root_ + "\\shell\\Algebra").ok());
  // Given back, so that the folder can be removed.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  SetFileSecurityW(W(Content()).c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
}

}  // namespace
}  // namespace mi
