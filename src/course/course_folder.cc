#include "course/course_folder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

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
// one composed letter (as Windows and most keyboards write them). A row for each mark.
struct Composition {
  char32_t mark;
  std::string_view bases;        // the letters it goes with
  std::u32string_view composed;  // the letter each of them makes with it, in the same order
};
constexpr Composition kCompositions[] = {
    {0x300, "AEIOUaeiou", U"ÀÈÌÒÙàèìòù"},  // grave
    {0x301, "AEIOUYaeiouyCcLlNnRrSsZz", U"ÁÉÍÓÚÝáéíóúýĆćĹĺŃńŔŕŚśŹź"},  // acute
    {0x302, "AEIOUaeiouCcGgHhJjSsWwYy", U"ÂÊÎÔÛâêîôûĈĉĜĝĤĥĴĵŜŝŴŵŶŷ"},  // circumflex
    {0x303, "ANOanoIiUu", U"ÃÑÕãñõĨĩŨũ"},  // tilde
    {0x304, "AaEeIiOoUu", U"ĀāĒēĪīŌōŪū"},  // macron
    {0x306, "AaEeGgIiOoUu", U"ĂăĔĕĞğĬĭŎŏŬŭ"},  // breve
    {0x307, "CcEeGgIZz", U"ĊċĖėĠġİŻż"},  // dot above
    {0x308, "AEIOUaeiouyY", U"ÄËÏÖÜäëïöüÿŸ"},  // diaeresis
    {0x30A, "AaUu", U"ÅåŮů"},  // ring above
    {0x30C, "CcDdEeNnRrSsTtZz", U"ČčĎďĚěŇňŘřŠšŤťŽž"},  // caron
    {0x327, "CcGgKkLlNnRrSsTt", U"ÇçĢģĶķĻļŅņŖŗŞşŢţ"},  // cedilla
};
static_assert(std::all_of(std::begin(kCompositions), std::end(kCompositions),
                          [](const Composition& k) { return k.bases.size() == k.composed.size(); }),
              "a composed letter for each base");

// A name's letters with each letter and combining mark of the table as the one composed letter,
// in upper case: two spellings of one name give the same letters.
std::u32string ComparableLetters(const std::string& name) {
  std::u32string letters;
  const std::string utf8 = IsValidUtf8(name) ? name : Windows1252ToUtf8(name);
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, &i);
    if (!letters.empty() && letters.back() < 0x80 && c >= 0x300 && c <= 0x327) {
      const auto mark = std::find_if(std::begin(kCompositions), std::end(kCompositions),
                                     [&](const Composition& k) { return k.mark == c; });
      const size_t at = mark == std::end(kCompositions) ? std::string_view::npos
                                                         : mark->bases.find(static_cast<char>(letters.back()));
      if (at != std::string_view::npos) {
        letters.back() = mark->composed[at];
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

Result<std::vector<std::string>> CourseNamesIn(FileSystem& fs, const std::string& folder) {
  MI_ASSIGN_OR_RETURN(const auto entries, fs.ListEntries(folder));
  std::vector<std::string> courses;
  for (const auto& entry : entries) {
    if (entry.kind == EntryKind::kFolder && !entry.hidden && entry.name[0] != '.') courses.push_back(entry.name);
  }
  return courses;
}

}  // namespace mi
