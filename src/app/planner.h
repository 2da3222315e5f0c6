// Where a command works its changes out before any is made: a staged view of the courses and of
// the registry over the real ones, and the progress shown meanwhile, kept to be shown again as
// the changes are made. The planner owns them; what they add up to is the plan.
#pragma once

#include <memory>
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
  Planner(FileSystem& fs, Registry& registry)
      : fs_(std::make_unique<StagedFileSystem>(fs)), registry_(std::make_unique<StagedRegistry>(registry)) {}
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;

  // The staged views, until Finish.
  StagedFileSystem& fs() { return *fs_; }
  StagedRegistry& registry() { return *registry_; }
  // What the work shows, for the changes to show again; kept after Finish.
  ProgressRecorder& recorder() { return recorder_; }

  // What the staged changes add up to: the files' net effect and the registry's writes, for the
  // package in `package_folder`. The staged views are let go (a large course's index is not held
  // while its changes are made), and the recorder keeps no room for frames to come; fs() and
  // registry() are not to be asked for again.
  Result<InstallPlan> Finish(const std::string& package_folder);

 private:
  std::unique_ptr<StagedFileSystem> fs_;
  std::unique_ptr<StagedRegistry> registry_;
  ProgressRecorder recorder_;
};

}  // namespace mi
