#include "platform/posix/heap_posix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace mi {
namespace {

// The flags the system keeps for the mapping that holds `address` ("rd wr mr ... hg").
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return "";
}

// After PrepareHeap, what a run allocates lies in heap memory marked for large pages from its
// first page on (the heap starts anywhere; the stretch before its first 2 MB boundary would
// come in small pages), and a block freed is not given back to the system.
TEST(PrepareHeap, LargeBlocksComeFromAHeapMarkedForLargePages) {
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no large pages here";
  PrepareHeap(30 << 20);
  // Larger than anything freed before, so it comes from the top of the heap just prepared.
  constexpr size_t kSize = 12 << 20;
  char* block = static_cast<char*>(std::malloc(kSize));
  ASSERT_NE(block, nullptr);
  const std::string flags = MappingFlags(block + kSize / 2), first_flags = MappingFlags(block + 4096);
  const auto first = reinterpret_cast<uintptr_t>(block);
  std::free(block);
  EXPECT_NE(flags.find(" hg "), std::string::npos) << flags;
  EXPECT_NE(first_flags.find(" hg "), std::string::npos) << first_flags;
  char* again = static_cast<char*>(std::malloc(kSize));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(again), first) << "the block went back to the system";
  std::free(again);
}

}  // namespace
}  // namespace mi
