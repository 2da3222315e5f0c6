// How the program's heap takes memory from the system on Linux.
#pragma once

#include <cstddef>

namespace mi {

// Readies the heap for a run that works a large course out in memory: memory freed is kept for
// what comes next instead of being given back and asked for again, large blocks come from the
// heap too, and the heap's next `reserve` bytes are taken from the system in 2 MB pages where
// it gives them. A run on a course of ten thousand pages touches about ten megabytes, and each
// 4 KB page handed out costs a fault, which on a virtual machine takes longer than a rename;
// memory only reserved costs nothing. Does nothing where the C library or the system cannot.
void PrepareHeap(size_t reserve);

}  // namespace mi
