// Where a command works its changes out before any is made: a staged view of the courses and of
// the registry over the real ones, and the progress shown meanwhile, kept to be shown again as
// the changes are made. The planner owns them; what they add up to is the plan.
#pragma once

#include <string>

#include "app/progress_recorder.h"
#include "app/transaction/plan.h"
#include "app/transaction/staged_file_system.h"
#include "app/transaction/staged_registry.h"
#include "platform/file_system.h"
#include "platform/registry.h"

namespace mi {

class Planner {
 public:
  Planner(FileSystem& fs, Registry& registry) : fs_(fs), registry_(registry) {}
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;

  StagedFileSystem& fs() { return fs_; }
  StagedRegistry& registry() { return registry_; }
  // What the work shows, for the changes to show again.
  ProgressRecorder& recorder() { return recorder_; }

  // What the staged changes add up to: the files' net effect and the registry's writes, for the
  // package in `package_folder`. The recorder keeps no room for frames to come.
  Result<InstallPlan> Finish(const std::string& package_folder);

 private:
  StagedFileSystem fs_;
  StagedRegistry registry_;
  ProgressRecorder recorder_;
};

}  // namespace mi
