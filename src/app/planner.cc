#include "app/planner.h"

#include <utility>

namespace mi {

Result<InstallPlan> Planner::Finish(const std::string& package_folder) {
  recorder_.Compact();
  InstallPlan plan;
  plan.package_folder = package_folder;
  MI_ASSIGN_OR_RETURN(plan.files, fs_.GetNetEffect());
  plan.registry = registry_.writes();
  return plan;
}

}  // namespace mi
