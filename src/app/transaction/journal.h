// The journals of a run: what it changes and what it takes to undo it, in the order the
// changes are made. A run keeps two: the files' journal beside the courses it changes (so that
// whoever reaches them next can put them back), and the registry's journal in the user's own
// folder (registry values are the user's alone). Both carry the run's id.
//
// Their text form is one line per entry, tab-separated fields with '%', tab and line breaks
// escaped as %XX, between a first line that names the format and a line "end" with a checksum
// of everything before it. The files' journal is written whole before the first change; after
// its end line come the records the run appends as it goes, each checked on its own: how many
// of its renames are made ("renamed"), which of them an undoing put back ("undone"), and the
// file each copy made ("made", its file id), so
// that undoing tells the run's own files from those someone put at their names since.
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
    std::string attributes = {};  // that file's mode and owner (FileSystem::Attributes), with the backup
    std::string made_id = {};     // the file the copy made, once it is made (a record after the end line)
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
  // How many renames, from the first, are made for certain (a record after the end line): the
  // renames are made in order, so these are.
  size_t renames_made = 0;
  std::vector<bool> renames_undone;  // by index, those an undoing put back (a record each); may be short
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

// The records appended to the files' journal of `journal` as its run goes on: that its first
// `count` renames are made; that undoing put rename `index` back; that its copy `index` made the file `id`. A record cut short by a
// stop, or whose check fails, is not taken.
std::string RenamesMadeRecord(const Journal& journal, size_t count);
std::string RenameUndoneRecord(const Journal& journal, size_t index);
std::string CopyMadeRecord(const Journal& journal, size_t index, const std::string& id);

// A new run id, unlike any other run's.
std::string NewRunId();

// When the run with id `id` began, in seconds since 1970 (UTC); none where the id does not tell.
std::optional<int64_t> RunStartTime(const std::string& id);

}  // namespace mi
