#include "course/course_folder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "course/layout.h"
#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/text.h"

namespace mi {

namespace {

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any letter case, also with an extension.
bool IsReservedDeviceName(const std::string& part) {
  std::string stem = FoldedName(part.substr(0, part.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

}  // namespace

Status CheckCourseName(const std::string& course_name) {
  auto refuse = [&](const std::string& why) {
    return MakeError(ErrorKind::kInvalidInput, "install into the course", course_name, why);
  };
  if (course_name.empty()) return refuse("the module list gives no course name");
  if (course_name[0] == '\\') return refuse("the course name must not start with a backslash");
  if (course_name.size() >= 2 && course_name[1] == ':') return refuse("the course name must not hold a drive letter");
  for (char c : course_name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || std::string("<>:\"/|?*").find(c) != std::string::npos) {
      return refuse(u < 32 ? "the course name holds a control character"
                           : std::string("the course name holds the character ") + c +
                                 ", which a folder name cannot hold");
    }
  }
  size_t pos = 0;
  while (pos <= course_name.size()) {
    size_t end = course_name.find('\\', pos);
    if (end == std::string::npos) end = course_name.size();
    const std::string part = course_name.substr(pos, end - pos);
    // Windows drops trailing dots and blanks, so "..", ". ." and "..." all lead upwards.
    if (part.find_first_not_of(". ") == std::string::npos) {
      return refuse(part.find('.') == std::string::npos ? "the course name has an empty folder name in it"
                                 : "the course name must not lead to a parent folder");
    }
    // A name that begins with a dot is hidden on Linux and is how the installer's own entries
    // beside the courses are named (.velquin-journal, .velquin-lock): no course is called so.
    if (part[0] == '.') {
      return refuse("the course name begins with a full stop, as the installer's own hidden folders beside the "
                    "courses do: remove it from the module list");
    }
    // ... and "Algebra." or "Algebra " is the folder "Algebra" there, though not its registry key.
    if (part.back() == '.' || part.back() == ' ') {
      return refuse(std::string("the course name ends with ") + (part.back() == '.' ? "a full stop" : "a blank") +
                    ", which Windows drops from a folder name: remove it from the module list");
    }
    if (IsReservedDeviceName(part)) {
      return refuse("\"" + part + "\" is the name of a device on Windows, which no folder can have");
    }
    pos = end + 1;
  }
  return Status::Ok();
}

std::string ShellPathFault(const std::string& value) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (value.find('"') != std::string::npos) return "holds quotation marks";
  if (blank(value.front())) return "begins with a blank";
  if (blank(value.back())) return "ends with a blank";
  // "\\?\C:\..." is a whole path as Windows writes one: its question mark and colon are its own.
  const size_t from = value.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
  for (size_t i = from; i < value.size(); ++i) {
    const auto u = static_cast<unsigned char>(value[i]);
    if (u < 32) return "holds a control character";
    const bool drive_colon = value[i] == ':' && i == from + 1;
    if (std::string("<>|?*:").find(value[i]) != std::string::npos && !drive_colon) {
      return std::string("holds the character ") + value[i] + ", which no folder name may hold";
    }
  }
  return std::string();
}

namespace {

// The registry value's fault, with what the person is told to put there instead.
Error ShellPathRefused(const std::string& value, const std::string& fault) {
  ShellPathRefusal refusal;
  refusal.value = value;
  refusal.fault = fault;
  refusal.quoted = value.find('"') != std::string::npos;
  refusal.slashes = value.find('/') != std::string::npos && value.find('\\') == std::string::npos;
  // The value with the marks and blanks around it taken off, where that is a sound folder.
  size_t first = value.find_first_not_of(" \t\"");
  size_t last = value.find_last_not_of(" \t\"");
  const std::string cleaned = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
  if (!cleaned.empty() && ShellPathFault(cleaned).empty()) refusal.cleaned = cleaned;
  return Carrying(MakeError(ErrorKind::kInvalidInput, "find the shell's folder in",
                            "HKEY_CURRENT_USER\\" + std::string(kShellKey) + "\\path", "the value " + fault),
                  std::move(refusal));
}

}  // namespace

Result<std::string> GetDestinationFolder(Registry& registry, const std::string& course_name) {
  MI_ASSIGN_OR_RETURN(auto value, registry.Read(kShellKey, "path"));
  if (!value || value->type != ValueType::kString || value->text.empty()) return std::string();
  // Pasted with its quotation marks, or with a blank after it, the folder would be another.
  const std::string fault = ShellPathFault(value->text);
  if (!fault.empty()) return ShellPathRefused(value->text, fault);
  return value->text + course_name;
}

Result<std::string> GetCoursesFolder(Registry& registry) {
  // Course names hold no leading separator, so each course folder lies where this one would.
  MI_ASSIGN_OR_RETURN(const std::string any_course, GetDestinationFolder(registry, "x"));
  if (any_course.empty()) return std::string();
  return SplitLast(any_course).folder;
}

Status CreateDestFolders(FileSystem& fs, const std::string& folder_name) {
  const std::string folders[] = {folder_name, ContentFolder(folder_name), ImagesFolder(folder_name),
                                 RepositoryFolder(folder_name), QuestionsFolder(folder_name)};
  for (const auto& folder : folders) {
    MI_ASSIGN_OR_RETURN(const bool exists, FolderExists(fs, folder));
    if (!exists) MI_RETURN_IF_ERROR(fs.CreateFolder(folder));
  }
  return Status::Ok();
}

namespace {

std::string CourseKey(const std::string& course_name) { return std::string(kShellKey) + "\\" + course_name; }

}  // namespace

Result<std::optional<std::string>> ReadTotalMods(Registry& registry, const std::string& course_name) {
  MI_ASSIGN_OR_RETURN(auto value, registry.Read(CourseKey(course_name), "TotalMods"));
  if (!value || value->type != ValueType::kString) return std::optional<std::string>();
  return std::optional<std::string>(value->text);
}

Status WriteTotalMods(Registry& registry, const std::string& course_name, const std::string& total_mods) {
  return registry.WriteString(CourseKey(course_name), "TotalMods", total_mods);
}

std::optional<int> WholeTotalMods(const std::string& total_mods) {
  if (total_mods.empty() || total_mods.size() > 9 || total_mods.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(total_mods);
}

std::optional<std::string> TotalModsForInstalledModule(const std::optional<std::string>& now,
                                                       const std::string& record) {
  if (!now || now->empty()) return record;
  if (*now == record) return std::nullopt;
  const auto had = WholeTotalMods(*now), wanted = WholeTotalMods(record);
  if (had && wanted && *had < *wanted) return record;
  return std::nullopt;
}

TotalModsNote NoteOnTotalMods(const std::optional<std::string>& now, const std::string& record) {
  const std::optional<int> wanted = WholeTotalMods(record);
  if (!wanted) return TotalModsNote::kNotWholeNumber;
  const std::optional<int> had = now ? WholeTotalMods(*now) : std::nullopt;
  if (had && *wanted < *had) return TotalModsNote::kLowerThanNow;
  return TotalModsNote::kNone;
}

namespace {

// The accented Latin letters that a name typed on one system and copied from another may hold
// in either form: the letter alone followed by a combining mark (as macOS writes names), or the
// one composed letter (as Windows and most keyboards write them).
struct Composition {
  char32_t mark;
  char base;
  char32_t composed;
};
constexpr Composition kCompositions[] = {
    // grave
    {0x300, 'A', 0xC0}, {0x300, 'E', 0xC8}, {0x300, 'I', 0xCC}, {0x300, 'O', 0xD2}, {0x300, 'U', 0xD9},
    {0x300, 'a', 0xE0}, {0x300, 'e', 0xE8}, {0x300, 'i', 0xEC}, {0x300, 'o', 0xF2}, {0x300, 'u', 0xF9},
    // acute
    {0x301, 'A', 0xC1}, {0x301, 'E', 0xC9}, {0x301, 'I', 0xCD}, {0x301, 'O', 0xD3}, {0x301, 'U', 0xDA},
    {0x301, 'Y', 0xDD}, {0x301, 'a', 0xE1}, {0x301, 'e', 0xE9}, {0x301, 'i', 0xED}, {0x301, 'o', 0xF3},
    {0x301, 'u', 0xFA}, {0x301, 'y', 0xFD}, {0x301, 'C', 0x106}, {0x301, 'c', 0x107}, {0x301, 'L', 0x139},
    {0x301, 'l', 0x13A}, {0x301, 'N', 0x143}, {0x301, 'n', 0x144}, {0x301, 'R', 0x154}, {0x301, 'r', 0x155},
    {0x301, 'S', 0x15A}, {0x301, 's', 0x15B}, {0x301, 'Z', 0x179}, {0x301, 'z', 0x17A},
    // circumflex
    {0x302, 'A', 0xC2}, {0x302, 'E', 0xCA}, {0x302, 'I', 0xCE}, {0x302, 'O', 0xD4}, {0x302, 'U', 0xDB},
    {0x302, 'a', 0xE2}, {0x302, 'e', 0xEA}, {0x302, 'i', 0xEE}, {0x302, 'o', 0xF4}, {0x302, 'u', 0xFB},
    {0x302, 'C', 0x108}, {0x302, 'c', 0x109}, {0x302, 'G', 0x11C}, {0x302, 'g', 0x11D}, {0x302, 'H', 0x124},
    {0x302, 'h', 0x125}, {0x302, 'J', 0x134}, {0x302, 'j', 0x135}, {0x302, 'S', 0x15C}, {0x302, 's', 0x15D},
    {0x302, 'W', 0x174}, {0x302, 'w', 0x175}, {0x302, 'Y', 0x176}, {0x302, 'y', 0x177},
    // tilde
    {0x303, 'A', 0xC3}, {0x303, 'N', 0xD1}, {0x303, 'O', 0xD5}, {0x303, 'a', 0xE3}, {0x303, 'n', 0xF1},
    {0x303, 'o', 0xF5}, {0x303, 'I', 0x128}, {0x303, 'i', 0x129}, {0x303, 'U', 0x168}, {0x303, 'u', 0x169},
    // macron
    {0x304, 'A', 0x100}, {0x304, 'a', 0x101}, {0x304, 'E', 0x112}, {0x304, 'e', 0x113}, {0x304, 'I', 0x12A},
    {0x304, 'i', 0x12B}, {0x304, 'O', 0x14C}, {0x304, 'o', 0x14D}, {0x304, 'U', 0x16A}, {0x304, 'u', 0x16B},
    // breve
    {0x306, 'A', 0x102}, {0x306, 'a', 0x103}, {0x306, 'E', 0x114}, {0x306, 'e', 0x115}, {0x306, 'G', 0x11E},
    {0x306, 'g', 0x11F}, {0x306, 'I', 0x12C}, {0x306, 'i', 0x12D}, {0x306, 'O', 0x14E}, {0x306, 'o', 0x14F},
    {0x306, 'U', 0x16C}, {0x306, 'u', 0x16D},
    // dot above
    {0x307, 'C', 0x10A}, {0x307, 'c', 0x10B}, {0x307, 'E', 0x116}, {0x307, 'e', 0x117}, {0x307, 'G', 0x120},
    {0x307, 'g', 0x121}, {0x307, 'I', 0x130}, {0x307, 'Z', 0x17B}, {0x307, 'z', 0x17C},
    // diaeresis
    {0x308, 'A', 0xC4}, {0x308, 'E', 0xCB}, {0x308, 'I', 0xCF}, {0x308, 'O', 0xD6}, {0x308, 'U', 0xDC},
    {0x308, 'a', 0xE4}, {0x308, 'e', 0xEB}, {0x308, 'i', 0xEF}, {0x308, 'o', 0xF6}, {0x308, 'u', 0xFC},
    {0x308, 'y', 0xFF}, {0x308, 'Y', 0x178},
    // ring above
    {0x30A, 'A', 0xC5}, {0x30A, 'a', 0xE5}, {0x30A, 'U', 0x16E}, {0x30A, 'u', 0x16F},
    // caron
    {0x30C, 'C', 0x10C}, {0x30C, 'c', 0x10D}, {0x30C, 'D', 0x10E}, {0x30C, 'd', 0x10F}, {0x30C, 'E', 0x11A},
    {0x30C, 'e', 0x11B}, {0x30C, 'N', 0x147}, {0x30C, 'n', 0x148}, {0x30C, 'R', 0x158}, {0x30C, 'r', 0x159},
    {0x30C, 'S', 0x160}, {0x30C, 's', 0x161}, {0x30C, 'T', 0x164}, {0x30C, 't', 0x165}, {0x30C, 'Z', 0x17D},
    {0x30C, 'z', 0x17E},
    // cedilla
    {0x327, 'C', 0xC7}, {0x327, 'c', 0xE7}, {0x327, 'G', 0x122}, {0x327, 'g', 0x123}, {0x327, 'K', 0x136},
    {0x327, 'k', 0x137}, {0x327, 'L', 0x13B}, {0x327, 'l', 0x13C}, {0x327, 'N', 0x145}, {0x327, 'n', 0x146},
    {0x327, 'R', 0x156}, {0x327, 'r', 0x157}, {0x327, 'S', 0x15E}, {0x327, 's', 0x15F}, {0x327, 'T', 0x162},
    {0x327, 't', 0x163},
};

// A name's letters with each letter and combining mark of the table as the one composed letter,
// in upper case: two spellings of one name give the same letters.
std::u32string ComparableLetters(const std::string& name) {
  std::u32string letters;
  const std::string utf8 = IsValidUtf8(name) ? name : Windows1252ToUtf8(name);
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, &i);
    if (!letters.empty() && letters.back() < 0x80 && c >= 0x300 && c <= 0x327) {
      const auto found = std::find_if(std::begin(kCompositions), std::end(kCompositions), [&](const Composition& k) {
        return k.mark == c && static_cast<char32_t>(k.base) == letters.back();
      });
      if (found != std::end(kCompositions)) {
        letters.back() = found->composed;
        continue;
      }
    }
    letters.push_back(c);
  }
  std::string composed;
  for (char32_t c : letters) AppendUtf8(composed, c);
  const std::string folded = FoldedName(composed);
  letters.clear();
  for (size_t i = 0; i < folded.size();) letters.push_back(NextCodePoint(folded, &i));
  return letters;
}

// Whether one letter more, one fewer, one other or two neighbours swapped make `a` into `b`.
bool OneLetterApart(const std::u32string& a, const std::u32string& b) {
  if (a == b) return false;
  const std::u32string& shorter = a.size() <= b.size() ? a : b;
  const std::u32string& longer = a.size() <= b.size() ? b : a;
  if (longer.size() - shorter.size() > 1) return false;
  size_t head = 0;  // letters alike from the start
  while (head < shorter.size() && shorter[head] == longer[head]) ++head;
  if (shorter.size() != longer.size()) return shorter.compare(head, std::u32string::npos, longer, head + 1) == 0;
  if (shorter.compare(head + 1, std::u32string::npos, longer, head + 1) == 0) return true;  // one other
  return head + 1 < shorter.size() && shorter[head] == longer[head + 1] && shorter[head + 1] == longer[head] &&
         shorter.compare(head + 2, std::u32string::npos, longer, head + 2) == 0;  // two swapped
}

}  // namespace

std::optional<std::string> SimilarCourseName(const std::string& name, const std::vector<std::string>& existing) {
  if (std::find(existing.begin(), existing.end(), name) != existing.end()) return std::nullopt;
  const std::u32string letters = ComparableLetters(name);
  std::optional<std::string> one_apart;
  for (const std::string& course : existing) {
    const std::u32string theirs = ComparableLetters(course);
    if (theirs == letters) return course;  // only case or accents differ
    constexpr size_t kShortest = 4;
    if (!one_apart && std::max(letters.size(), theirs.size()) >= kShortest && OneLetterApart(letters, theirs)) {
      one_apart = course;
    }
  }
  return one_apart;
}

}  // namespace mi
