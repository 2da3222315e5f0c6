// The names of one folder, each kept once as it is spelt and found in any letter case. A folder
// of a large course holds tens of thousands of names and a renumbering looks three of them up
// for each file it renames, right after the system call has cooled the caches: the names are
// kept in one array and found through one flat table of their hashes, so that a look-up touches
// two places in memory, and a rename respells a name where it lies without allocating.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mi {

class NameSet {
 public:
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  void Reserve(size_t names);

  // What a name is found by, the same in every letter case: for a caller that looks a name up
  // and then renames to it, to work it out once.
  static uint32_t HashOf(std::string_view name);

  // The spelling kept for `name` in any letter case, or nullptr. Only another spelling of the
  // same name may be written through the mutable one.
  const std::string* Find(std::string_view name) const { return Find(name, HashOf(name)); }
  std::string* Find(std::string_view name) { return Find(name, HashOf(name)); }
  const std::string* Find(std::string_view name, uint32_t hash) const;
  std::string* Find(std::string_view name, uint32_t hash);

  // Adds `name` unless it is kept already in some letter case; whether it was added.
  bool Insert(std::string_view name);
  // Takes away the name kept for `name`; whether there was one.
  bool Erase(std::string_view name);
  // After a rename within the folder: `from` goes, and `to` is kept unless it is already in
  // some letter case (which the caller may vouch for with `to_is_free`). The entry `from` leaves
  // takes `to`, so that a renaming never allocates.
  void Rename(std::string_view from, std::string_view to, bool to_is_free) { Rename(from, to, to_is_free, HashOf(to)); }
  void Rename(std::string_view from, std::string_view to, bool to_is_free, uint32_t to_hash);

 private:
  // A slot holds 32 bits of a name's hash and its place in `names_` plus one (0: empty).
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = 0;
  };
  // The slot holding `name`, or the size of the table.
  size_t FindSlot(std::string_view name, uint32_t hash) const;
  // Puts entry `entry` (0-based) with `hash` into a free slot.
  void Place(uint32_t hash, uint32_t entry);
  // Empties slot `at`, moving later slots of its run back so that no search stops short.
  void Vacate(size_t at);
  // Gives entry `entry` (0-based), no longer in any slot, back for a name to come.
  void Release(uint32_t entry);
  void Grow();

  std::vector<Slot> slots_;         // a power of two, at most half full
  std::vector<std::string> names_;  // entries; a free one is empty and listed in `free_`
  std::vector<uint32_t> free_;
  size_t count_ = 0;
};

}  // namespace mi
