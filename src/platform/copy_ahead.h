// Copies written ahead, out of sight, while other changes are made first: what a file system
// that can write a file unnamed and link it in later offers the transaction, which hands it
// the copies of a plan before it renames the pages that make room for them. Only such a file
// system implements it; the transaction goes without where none is given.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mi {

class CopyAhead {
 public:
  virtual ~CopyAhead() = default;

  // The copies that CopyOneFile will be asked for next, as pairs of source and destination:
  // they may be written ahead, so that each CopyOneFile then only puts its copy in place.
  // Nothing shows before CopyOneFile, which makes a copy anew where its source changed
  // meanwhile or its destination is taken.
  virtual void WriteAhead(const std::vector<std::pair<std::string, std::string>>& copies) = 0;

  // Gives up whatever WriteAhead wrote that CopyOneFile has not taken, and the room it holds.
  virtual void DropWrittenAhead() = 0;
};

}  // namespace mi
