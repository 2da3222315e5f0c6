// Helpers shared by the tests: courses and packages laid out in a file system, and a user
// interface that records what it was asked to show.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory_file_system.h"
#include "platform/user_interface.h"

namespace mi::testing {

// The content a test gives page `page` of module `module`; `origin` tells course pages
// ("course") from a package's ("package").
std::string PageBody(int page, int module, const std::string& origin);
std::string PageCompanion(int page, int module, const std::string& origin);

// Creates a folder and any missing folder above it.
void MakeFolders(FileSystem& fs, const std::string& path);

// Adds pages first..last of `module` to `content`, creating the folder where needed:
// "PPPPMMMM.rtf" and "PPPPMMMM.txt".
void AddPages(FileSystem& fs, const std::string& content, int first, int last, int module,
              const std::string& origin);

// Every entry below a folder on disk as "relative\path" (folders end with a backslash) mapped
// to the file's content, like MemoryFileSystem::Snapshot.
std::map<std::string, std::string> SnapshotTree(const std::string& folder);

// The pages of a Content folder snapshot, as "page/module:origin" for each body, in name
// order, checking along the way that every body has its companion with matching content.
std::vector<std::string> PageLayout(const std::map<std::string, std::string>& content_snapshot);

class RecordingUi : public UserInterface {
 public:
  void SetHeading(const std::string& text) override { heading_ = text; }
  void SetDetail(const std::string& text) override { detail_ = text; }
  void Repaint() override { repaints.emplace_back(heading_, detail_); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

  std::vector<std::pair<std::string, std::string>> repaints;  // heading and detail at each repaint
  std::vector<std::string> messages;

 private:
  std::string heading_, detail_;
};

}  // namespace mi::testing
