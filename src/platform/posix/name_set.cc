/*
 * An open-addressing hash table over an array of strings. A search hashes the name, walks the
 * slots from its home position and compares spellings only where the stored hash agrees. Insert,
 * Erase and Rename first search, then change slots through Place and Vacate, while entries given
 * up wait in `free_` for the next new name. Place checks neither for duplicates nor for room, so
 * its callers must have done both.
 */
#include "platform/posix/name_set.h"

#include "platform/names.h"

namespace mi {

uint32_t NameSet::HashOf(std::string_view name) {
  const uint64_t h = HashNoCase(name);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void NameSet::Reserve(size_t names) {
  names_.reserve(names);
  // The size stays a power of two so that `hash & mask` can pick a slot: Reserve(100) doubles 16
  // up to 256, the first size not below 200.
  size_t wanted = 16;
  while (wanted < 2 * names) wanted *= 2;
  if (wanted <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(wanted, Slot{});
  // Slots hold hashes and indices, so the names are neither hashed again nor renumbered.
  for (const Slot& slot : old) {
    if (slot.entry != 0) Place(slot.hash, slot.entry - 1);
  }
}

// Passing the slot count as a number of names doubles the table: 16 slots become 32, and an empty
// table gets 16.
void NameSet::Grow() { Reserve(slots_.empty() ? 8 : slots_.size()); }

size_t NameSet::FindSlot(std::string_view name, uint32_t hash) const {
  // Zero is also the table's size here, so it reads as "not found"; an empty table has no slot to
  // probe.
  if (slots_.empty()) return 0;
  const size_t mask = slots_.size() - 1;
  // Ends because at least half the slots are empty.
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == 0) return slots_.size();
    if (slot.hash == hash && EqualsNoCase(names_[slot.entry - 1], name)) return at;
  }
}

void NameSet::Place(uint32_t hash, uint32_t entry) {
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  while (slots_[at].entry != 0) at = (at + 1) & mask;
  slots_[at] = Slot{hash, entry + 1};
}

void NameSet::Vacate(size_t at) {
  const size_t mask = slots_.size() - 1;
  // Linear probing without tombstones: a later slot of the run moves into the hole unless its
  // own home lies cyclically between the hole and it.
  for (size_t next = (at + 1) & mask; slots_[next].entry != 0; next = (next + 1) & mask) {
    const size_t home = slots_[next].hash & mask;
    // With 16 slots, the hole at 14 and a name at 1: home 15 stays, since a search from 15 never
    // crosses the hole; home 14 must move.
    const bool stays = at <= next ? (at < home && home <= next) : (at < home || home <= next);
    if (stays) continue;
    slots_[at] = slots_[next];
    at = next;
  }
  slots_[at] = Slot{};
}

const std::string* NameSet::Find(std::string_view name, uint32_t hash) const {
  const size_t at = FindSlot(name, hash);
  return at == slots_.size() ? nullptr : &names_[slots_[at].entry - 1];
}

std::string* NameSet::Find(std::string_view name, uint32_t hash) {
  const size_t at = FindSlot(name, hash);
  return at == slots_.size() ? nullptr : &names_[slots_[at].entry - 1];
}

bool NameSet::Insert(std::string_view name) {
  const uint32_t hash = HashOf(name);
  if (FindSlot(name, hash) != slots_.size()) return false;
  // Counts the name to come: 16 slots take eight names, and the ninth (18 > 16) doubles the table
  // before Place needs a slot.
  if (2 * (count_ + 1) > slots_.size()) Grow();
  uint32_t entry;
  if (!free_.empty()) {
    entry = free_.back();
    free_.pop_back();
    names_[entry].assign(name);
  } else {
    entry = static_cast<uint32_t>(names_.size());
    names_.emplace_back(name);
  }
  Place(hash, entry);
  ++count_;
  return true;
}

bool NameSet::Erase(std::string_view name) {
  const size_t at = FindSlot(name, HashOf(name));
  if (at == slots_.size()) return false;
  // Read before Vacate, which overwrites the slot.
  const uint32_t entry = slots_[at].entry - 1;
  Vacate(at);
  Release(entry);
  return true;
}

void NameSet::Release(uint32_t entry) {
  names_[entry].clear();
  // The array keeps its length, so the indices in other slots stay valid.
  free_.push_back(entry);
  --count_;
}

void NameSet::Rename(std::string_view from, std::string_view to, bool to_is_free, uint32_t to_hash) {
  // `from` goes first: a new spelling of the same name finds it gone and takes its entry.
  const size_t at = FindSlot(from, HashOf(from));
  if (at == slots_.size()) {
    Insert(to);
    return;
  }
  const uint32_t entry = slots_[at].entry - 1;
  Vacate(at);
  // A caller's `to_is_free` skips this search, so it must be true, or the name would be held
  // twice.
  if (!to_is_free && FindSlot(to, to_hash) != slots_.size()) {
    Release(entry);
    return;
  }
  names_[entry].assign(to);
  // Needs no Grow: Vacate has just emptied a slot and the count is unchanged.
  Place(to_hash, entry);
}

}  // namespace mi
