// A fresh folder of its own under the system's temporary folder, for tests on the real POSIX
// file system; it goes, with everything in it, when the object does.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mi::testing {

class TempFolder {
 public:
  explicit TempFolder(const std::string& stem = "mi-test") {
    std::string made = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (::mkdtemp(made.data()) != nullptr) path_ = made;
  }
  ~TempFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty where no folder could be made.
  const std::string& path() const { return path_; }
  std::string At(const std::string& relative) const { return path_ + "/" + relative; }
  // Writes `data` as the whole content of the file at `relative` in it.
  void Write(const std::string& relative, const std::string& data) const {
    std::ofstream(At(relative), std::ios::binary) << data;
  }
  // The whole content of a file in it; empty when there is none.
  std::string Read(const std::string& relative) const {
    std::ifstream in(At(relative), std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
  }

 private:
  std::string path_;
};

}  // namespace mi::testing
