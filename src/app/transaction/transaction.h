// Carries out a run's changes whole or not at all, even across a crash. Before the first
// change, the changes and what it takes to undo them (the identity of each file that a copy
// takes the place of, copies of files that will be replaced, the registry values as they were) are
// written to a journal in the user's state folder and flushed to disk, once. A failure undoes
// everything at once; a run that was stopped is undone from its journal by the next start.
// Undoing looks at what is on disk, so it can itself be stopped and started again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "app/transaction/plan.h"

namespace mi {

// The renames in an order in which each finds its new name free: a rename into a name that
// another rename frees comes after it. Fails on a cycle.
Result<std::vector<FileTransfer>> OrderRenames(std::vector<FileTransfer> renames);

struct Journal;

class Transaction {
 public:
  Transaction(FileSystem& fs, Registry& registry, std::string journal_folder);

  // Whether a run that was stopped left its journal.
  Result<bool> Interrupted();

  // Puts back what the stopped run changed, then removes its journal.
  Status Recover();

  // Makes the plan's changes; `progress(done, total)` follows each one. On failure every change
  // is undone; `undone` says whether that worked (else the next start finishes it).
  Status Execute(InstallPlan plan, const std::function<void(size_t, size_t)>& progress, bool* undone);

 private:
  // Writes the journal, and copies of the files that will be replaced; changes nothing else.
  Status Prepare(InstallPlan plan, Journal* journal);
  // Makes the changes; on failure undoes them.
  Status Apply(const Journal& journal, const std::function<void(size_t, size_t)>& progress, bool* undone);
  Status Undo(const Journal& journal);
  Status RemoveJournal();
  std::string JournalPath() const;

  FileSystem& fs_;
  Registry& registry_;
  const std::string folder_;
};

}  // namespace mi
