// The journal of a run: what it changes and what it takes to undo it, in the order the changes
// are made. Its text form is one line per entry, tab-separated fields with '%', tab and line
// breaks escaped as %XX, between a first line that names the format and a last line "end";
// a journal without that last line was never completely written.
#pragma once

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
  std::vector<std::string> folders;  // created, parents first
  std::vector<FileTransfer> renames;
  std::vector<Put> copies;
  std::vector<Value> registry;
};

std::string EncodeJournal(const Journal& journal);

// The journal written as `text`; `shown` names its file in the message when it is damaged.
Result<Journal> DecodeJournal(const std::string& text, const std::string& shown);

}  // namespace mi
