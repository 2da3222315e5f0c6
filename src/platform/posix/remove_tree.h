// Removal of a folder and everything in it through descriptors, never by path: each folder is
// opened beneath the one that holds it without following a link, checked by device and inode
// to be what was looked at, and emptied through that descriptor. A link met on the way is
// removed itself, never followed, so that a folder swapped for a link while the walk goes on
// leads nowhere outside the tree.
#pragma once

#include <functional>
#include <string>

namespace mi {

// Where the walk is, for a test that changes the tree under it: `kListed` once the entries of
// the folder at `relative` (slashes, "" for the top) are read and before any is removed or
// entered; `kLookedAt` once the entry at `relative` was looked at as a folder, before it is
// opened.
enum class TreeWalkPoint { kListed, kLookedAt };
using TreeWalkHook = std::function<void(TreeWalkPoint point, const std::string& relative)>;

// Whether the folder `name` in the open folder `parent_fd` holds, at any depth, an ordinary
// file its owner may not write (read-only), found by the same walk that removal takes. 0 or
// the errno value that stopped the look (ENOTDIR, ELOOP: `name` is no folder, or a link).
int TreeHoldsReadOnlyFile(int parent_fd, const std::string& name, bool* found, const TreeWalkHook& hook = nullptr);

// Removes the folder `name` in the open folder `parent_fd` (which may be an O_PATH descriptor)
// and everything in it. 0 or the errno value of the first step that failed (ENOTDIR, ELOOP:
// `name` is no folder, or a link; ESTALE: a folder was swapped for another between the look and
// the opening, and is left as it is).
int RemoveTree(int parent_fd, const std::string& name, const TreeWalkHook& hook = nullptr);

}  // namespace mi
