// File systems and registries that fail on purpose: the Nth operation, or every operation from
// the Nth on, fails as a full disk would; or the process "stops" there (an exception that
// nothing in the installer catches), leaving everything as it was at that moment.
#pragma once

#include <string>

#include "platform/file_system_wrapper.h"
#include "platform/registry.h"
#include "platform/stop.h"

namespace mi::testing {

// Derives from nothing, so a handler for std::exception lets it pass; a test that uses kCrash has
// to catch this type by name.
struct SimulatedCrash {};

// The count is kept outside the doubles that use it: a file system and a registry given the same
// Faults share one numbering, so `at` can fall on either. The count rises under kNever too, so a
// run without faults tells how many positions there are to try.
struct Faults {
  // kStop: the operation succeeds, and a stop is asked for in `stop` just before it, as
  // Ctrl-C pressed at that moment would.
  enum class Mode { kNever, kOnce, kFromThen, kCrash, kStop };
  Mode mode = Mode::kNever;
  // With the default 0, kOnce, kCrash and kStop hit nothing, as the first operation is number 1.
  int at = 0;     // the operation, counted from 1, that fails first
  int count = 0;  // operations so far
  // Has to be set before a kStop hit, since Next calls through it without a check.
  StopRequest* stop = nullptr;
  int stop_status = 130;

  // Counts one operation; the error it should fail with, if any.
  Status Next(const std::string& what, const std::string& path) {
    ++count;
    // With `at` 3, kOnce fails operation 3 and lets 4 through, while kFromThen fails 3, 4 and all
    // that follow.
    const bool hit = (mode == Mode::kOnce && count == at) || (mode == Mode::kFromThen && count >= at) ||
                     ((mode == Mode::kCrash || mode == Mode::kStop) && count == at);
    if (!hit) return Status::Ok();
    // Leaves before the caller reaches its target, so the operation hit is not carried out, while
    // those before it stand.
    if (mode == Mode::kCrash) throw SimulatedCrash{};
    if (mode == Mode::kStop) {
      stop->Request(stop_status);
      // Ok lets the caller go on to its target, which then runs with the stop already requested.
      return Status::Ok();
    }
    return MakeError(ErrorKind::kNoSpace, what, path, "There is not enough space on the disk");
  }
  // Goes by the count, not by whether an error was returned, so it holds after a crash or a stop
  // too. A test that raises `at` run by run can end at the first run where this is false.
  bool reached() const { return mode != Mode::kNever && count >= at; }
};

// Each override counts its operation first and returns the error, if there is one, with the target
// untouched. Adding or dropping an override shifts the numbers of the operations that come after
// it in a run.
class FaultyFileSystem : public FileSystemWrapper {
 public:
  FaultyFileSystem(FileSystem& target, Faults& faults) : FileSystemWrapper(target), faults_(faults) {}

  Result<EntryKind> Stat(const std::string& path) override {
    MI_RETURN_IF_ERROR(faults_.Next("look at", path));
    return target_.Stat(path);
  }
  Result<std::vector<DirEntry>> ListEntries(const std::string& folder) override {
    MI_RETURN_IF_ERROR(faults_.Next("read the folder", folder));
    return target_.ListEntries(folder);
  }
  Result<std::string> ReadFileAtMost(const std::string& path, uint64_t max_size) override {
    MI_RETURN_IF_ERROR(faults_.Next("read the file", path));
    return target_.ReadFileAtMost(path, max_size);
  }
  Status WriteFile(const std::string& path, const std::string& data) override {
    MI_RETURN_IF_ERROR(faults_.Next("write the file", path));
    return target_.WriteFile(path, data);
  }
  Status AppendFile(const std::string& path, const std::string& data) override {
    MI_RETURN_IF_ERROR(faults_.Next("write to the file", path));
    return target_.AppendFile(path, data);
  }
  Status CopyOneFile(const std::string& source, const std::string& destination) override {
    MI_RETURN_IF_ERROR(faults_.Next("copy to", destination));
    return target_.CopyOneFile(source, destination);
  }
  Status CreateFolder(const std::string& path) override {
    MI_RETURN_IF_ERROR(faults_.Next("create the folder", path));
    return target_.CreateFolder(path);
  }
  Status CreatePrivateFolder(const std::string& path) override {
    MI_RETURN_IF_ERROR(faults_.Next("create the folder", path));
    return target_.CreatePrivateFolder(path);
  }
  Status DeleteFile(const std::string& path) override {
    MI_RETURN_IF_ERROR(faults_.Next("delete the file", path));
    return target_.DeleteFile(path);
  }
  Status DeleteFolder(const std::string& path) override {
    MI_RETURN_IF_ERROR(faults_.Next("delete the folder", path));
    return target_.DeleteFolder(path);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    MI_RETURN_IF_ERROR(faults_.Next("rename the file", from));
    return target_.Rename(from, to);
  }
  Status RemoveEmptyFolder(const std::string& path) override {
    MI_RETURN_IF_ERROR(faults_.Next("remove the folder", path));
    return target_.RemoveEmptyFolder(path);
  }
  Result<std::string> FileId(const std::string& path) override {
    MI_RETURN_IF_ERROR(faults_.Next("look at", path));
    return target_.FileId(path);
  }
  Status Flush(const std::string& path) override {
    MI_RETURN_IF_ERROR(faults_.Next("flush to disk", path));
    return target_.Flush(path);
  }

 private:
  // A reference, so a new `mode` or `at` set between two calls counts from the next one.
  Faults& faults_;
};

// Capture is counted as a read and Restore as a write, so putting old values back can be made to
// fail as well.
class FaultyRegistry : public Registry {
 public:
  FaultyRegistry(Registry& target, Faults& faults) : target_(target), faults_(faults) {}

  Result<std::optional<RegistryValue>> Read(const std::string& key, const std::string& name) override {
    MI_RETURN_IF_ERROR(faults_.Next("read the registry key", key));
    return target_.Read(key, name);
  }
  Status WriteString(const std::string& key, const std::string& name, const std::string& text) override {
    MI_RETURN_IF_ERROR(faults_.Next("write to the registry key", key));
    return target_.WriteString(key, name, text);
  }
  Result<std::string> Capture(const std::string& key, const std::string& name) override {
    MI_RETURN_IF_ERROR(faults_.Next("read the registry key", key));
    return target_.Capture(key, name);
  }
  Status Restore(const std::string& key, const std::string& name, const std::string& capture) override {
    MI_RETURN_IF_ERROR(faults_.Next("write to the registry key", key));
    return target_.Restore(key, name, capture);
  }

 private:
  Registry& target_;
  Faults& faults_;
};

}  // namespace mi::testing
