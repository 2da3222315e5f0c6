// What every file system shares: the errors of a read refused, and where a copy is written first.
#include "platform/file_system.h"

#include "platform/names.h"

namespace mi {

std::string PartialCopyPath(const std::string& destination) {
  const SplitPath split = SplitLast(destination);
  return JoinPath(split.folder, "." + split.name + ".mi-partial");
}

bool IsPartialCopyName(std::string_view name) {
  constexpr std::string_view kEnd = ".mi-partial";
  return name.size() > kEnd.size() + 1 && name.front() == '.' && name.ends_with(kEnd);
}

Error NotAnOrdinaryFile(const std::string& shown) {
  return MakeError(ErrorKind::kInvalidInput, "read the file", shown, "it is not an ordinary file");
}

Error TooLarge(const std::string& shown, uint64_t max_size) {
  const std::string limit = max_size >= (1u << 20) && max_size % (1u << 20) == 0
                                ? std::to_string(max_size >> 20) + " MB"
                                : std::to_string(max_size) + " bytes";
  return MakeError(ErrorKind::kTooLarge, "read the file", shown, "it is larger than " + limit);
}

}  // namespace mi
