#include "test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pages/page_names.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi::testing {

std::string PageBody(int page, int module, const std::string& origin) {
  return "{\\rtf1 page " + std::to_string(page) + " of module " + std::to_string(module) + " (" + origin + ")}";
}

std::string PageCompanion(int page, int module, const std::string& origin) {
  return "notes " + std::to_string(page) + "/" + std::to_string(module) + " " + origin;
}

void MakeFolders(FileSystem& fs, const std::string& path) {
  if (path.empty()) return;
  ASSERT_TRUE(CreateMissingFolders(fs, path).ok()) << path;
}

void AddPages(FileSystem& fs, const std::string& content, int first, int last, int module,
              const std::string& origin) {
  MakeFolders(fs, content);
  for (int page = first; page <= last; ++page) {
    const std::string stem = content + "\\" + Get4DigitNum(page) + Get4DigitNum(module);
    ASSERT_TRUE(fs.WriteFile(stem + ".rtf", PageBody(page, module, origin)).ok());
    ASSERT_TRUE(fs.WriteFile(stem + ".txt", PageCompanion(page, module, origin)).ok());
  }
}

std::map<std::string, std::string> SnapshotTree(const std::string& folder) {
  std::map<std::string, std::string> out;
  namespace fs = std::filesystem;
  if (!fs::exists(folder)) return out;
  // Each entry's path begins with the folder's own, as the walk builds it; cutting that off,
  // rather than asking fs::relative, spares a look at every step of every path, which costs
  // the tests that snapshot a large course again and again most of their time.
  const fs::path root(folder);
  const size_t cut = (root / "").string().size();
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string relative = entry.path().string().substr(cut);
    for (char& c : relative) {
      if (c == '/') c = '\\';
    }
    // A link or a pipe is shown as what it is, never read through: a test that plants one
    // must not hang on it.
    if (entry.is_symlink()) {
      out[relative] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      out[relative + "\\"] = "";
    } else if (!entry.is_regular_file()) {
      out[relative] = "<not an ordinary file>";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream data;
      data << in.rdbuf();
      out[relative] = data.str();
    }
  }
  return out;
}

std::vector<std::string> PageLayout(const std::map<std::string, std::string>& content) {
  std::vector<std::string> layout;
  for (const auto& [name, data] : content) {
    if (name.size() < 12 || name.substr(name.size() - 4) != ".rtf") continue;
    const int page = std::stoi(name.substr(0, 4));
    const int module = std::stoi(name.substr(4, 4));
    // The body's content names the page and module it was created as.
    const size_t of = data.find(" of module ");
    const size_t open = data.find('(');
    const std::string origin = data.substr(open + 1, data.find(')') - open - 1);
    const int old_page = std::stoi(data.substr(data.find("page ") + 5));
    const int old_module = std::stoi(data.substr(of + 11));
    EXPECT_EQ(old_module, module) << name;
    const std::string companion = name.substr(0, name.size() - 4) + ".txt";
    auto it = content.find(companion);
    if (it == content.end()) {
      ADD_FAILURE() << "no companion for " << name;
    } else {
      EXPECT_EQ(it->second, PageCompanion(old_page, old_module, origin)) << companion;
    }
    layout.push_back(std::to_string(page) + "/" + std::to_string(module) + ":" + origin + std::to_string(old_page));
  }
  return layout;
}

void AddWorkedExample(MemoryFileSystem& fs) {
  AddPages(fs, "C:\\Shell\\Algebra\\Content", 1, 4, 1, "course");
  AddPages(fs, "C:\\Shell\\Algebra\\Content", 5, 9, 2, "course");
  AddPages(fs, "C:\\Shell\\Algebra\\Content", 10, 12, 3, "course");
  fs.AddFile("C:\\Shell\\Algebra\\Content\\Questions\\q.xml", "old question");
  AddPages(fs, "D:\\Package\\Content", 1, 3, 4, "package");
  fs.AddFile("D:\\Package\\Questions\\q.xml", "new question");
  fs.AddFile("D:\\Package\\info.txt", "Algebra\r\n1\r\n2\r\n3\r\n4\r\n");
}

}  // namespace mi::testing
