#include "course/course_folder.h"

#include "course/layout.h"
#include "platform/file_ops.h"
#include "platform/names.h"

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

// The registry value's fault, said as such, with what to put there instead.
Error ShellPathRefused(const std::string& value, const std::string& fault) {
  const bool slashes = value.find('/') != std::string::npos && value.find('\\') == std::string::npos;
  std::string text = "The shell's folder cannot be found: the registry value \"path\" under HKEY_CURRENT_USER\\" +
                     std::string(kShellKey) + ", which names it, " + fault + " (it reads ";
  text += fault == "holds quotation marks" ? value + ", quotation marks and all)" : "\"" + value + "\")";
  text += ". Put the shell's folder there as it is, with nothing around it, ending in ";
  text += slashes ? "a slash" : "a backslash";
  // The value with the marks and blanks around it taken off, where that is a sound folder.
  size_t first = value.find_first_not_of(" \t\"");
  size_t last = value.find_last_not_of(" \t\"");
  const std::string cleaned = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
  if (!cleaned.empty() && ShellPathFault(cleaned).empty()) text += ": " + cleaned;
  text += "; then start the installer again. Nothing was changed.";
  return MakeMessage(ErrorKind::kInvalidInput, text);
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

}  // namespace mi
