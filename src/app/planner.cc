/*
 * Turns the staged views into a plan, then destroys them.
 */
#include "app/planner.h"

#include <utility>

namespace mi {

Result<InstallPlan> Planner::Finish(const std::string& package_folder) {
  recorder_.Compact();
  InstallPlan plan;
  plan.package_folder = package_folder;
  auto effect = fs_->GetNetEffect();
  plan.registry = registry_->writes();
  fs_.reset();
  registry_.reset();
  // Checked only after the resets, so a failure frees the views too.
  if (!effect.ok()) return effect.error();
  plan.files = std::move(effect.value());
  return plan;
}

}  // namespace mi
