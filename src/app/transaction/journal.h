// The journals of a run: what it changes and what it takes to undo it, in the order the
// changes are made. A run keeps two: the files' journal beside the courses it changes (so that
// whoever reaches them next can put them back), and the registry's journal in the user's own
// folder (registry values are the user's alone). Both carry the run's id.
//
// Their text form is one line per entry, tab-separated fields with '%', tab and line breaks
// escaped as %XX, between a first line that names the format and a last line "end" with a
// checksum of everything before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/transaction/plan.h"
#include "platform/status.h"

namespace mi {

struct Journal {
  struct Put {
    std::string from, to;
    std::string keep_id;  // the file at `to` before the run, which is not ours to delete
    std::string backup;   // where a copy of that file was kept, when the copy replaces it
  };
  struct Value {
    std::string key, name, capture, text;  // `capture` holds the value as it was
  };
  std::string id;          // the run's
  std::string files_at;    // the registry's journal: the folder of the files' journal
  std::string package;     // the package folder the run installed from
  std::vector<std::string> folders;  // created, parents first
  RenameList renames;
  std::vector<Put> copies;
  std::vector<Value> registry;
  bool legacy = false;  // one journal of everything, as earlier versions kept it
};

std::string EncodeJournal(const Journal& journal);

// The same text, handed to `write` a part at a time, each of whole lines and about
// `part_size` bytes (the last one less): a large course's journal is megabytes, which need not
// all be held at once. Stops at the first part that `write` fails, with its error.
Status EncodeJournalInParts(const Journal& journal, size_t part_size,
                            const std::function<Status(const std::string&)>& write);

struct DecodedJournal {
  enum class State {
    kComplete,
    kIncomplete,  // cut short: it was never completely written, so nothing was changed yet
    kDamaged,     // complete once, unreadable now
  };
  State state = State::kIncomplete;
  Journal journal;
  std::string problem;  // what is wrong with a damaged one
};

DecodedJournal DecodeJournal(const std::string& text);

// A new run id, unlike any other run's.
std::string NewRunId();

// When the run with id `id` began, in seconds since 1970 (UTC); none where the id does not tell.
std::optional<int64_t> RunStartTime(const std::string& id);

}  // namespace mi
