#include "platform/posix/heap_posix.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mi {

void PrepareHeap(size_t reserve) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  // The largest block glibc takes from the heap rather than mapping it on its own: a course's
  // listings and journal are megabytes, and a block mapped on its own goes back to the system
  // when freed, to be faulted in again page by page.
  constexpr size_t kLargestFromHeap = size_t{32} << 20;  // as large as glibc takes
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestFromHeap));
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // The heap grows over the reserve and shrinks back, which keeps it mapped: marked for large
  // pages, what the run uses of it is then faulted in 2 MB at a time.
  if (reserve >= kLargestFromHeap) reserve = kLargestFromHeap - 4096;
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20, kHeaderPage = 4096;
  // The heap goes on from a page before a 2 MB boundary: the system places its start anywhere,
  // and the memory up to the first boundary would come in 4 KB pages, a megabyte on average,
  // about all that a course of a thousand pages needs. The page before the boundary takes the
  // heap's own header, which is written before the advice below can be given: a 2 MB stretch
  // with a page in it already is filled in 4 KB pages. glibc takes the space skipped as another
  // program's and goes on after it.
  void* brk_end = ::sbrk(0);
  if (brk_end != reinterpret_cast<void*>(-1)) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(brk_end);
    const uintptr_t next = ((at + kHeaderPage + kLargePage - 1) & ~(kLargePage - 1)) - kHeaderPage;
    if (next > at) (void)::sbrk(static_cast<intptr_t>(next - at));
  }
  char* block = static_cast<char*>(std::malloc(reserve));
  if (block == nullptr) return;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + reserve) & ~(kLargePage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  std::free(block);
#else
  (void)reserve;
#endif
}

}  // namespace mi
