// Where a course lives: beneath the shell's folder, which the shell records in the current
// user's registry; the course's folder tree; and the course's module total in the registry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/status.h"

namespace mi {

inline constexpr char kShellKey[] = "Software\\Velquin\\Velquin_Package";

// Refuses a course name that could lead outside the shell's folder: empty, rooted, with a drive
// letter, with a ".." component (or an empty one), or holding "/" or a character that Windows
// forbids in names. Backslashes between plain components are allowed.
Status CheckCourseName(const std::string& course_name);

// The shell's folder ("path" under the shell's key) followed directly by the course name; empty
// text when the shell is not installed: no key, no "path", a "path" that is not a string, or an
// empty one.
// A "path" that holds quotation marks, a blank at either end or a character no folder name may
// hold is refused as the registry value's fault, saying what to put there.
Result<std::string> GetDestinationFolder(Registry& registry, const std::string& course_name);

// What is wrong with `value` as the shell's folder, in words that follow "the value ..." ("holds
// quotation marks"); empty text when nothing is.
std::string ShellPathFault(const std::string& value);

// The registry value that names the shell's folder, refused as GetDestinationFolder and
// GetCoursesFolder refuse it: the facts of their error, which the person is told with the value
// as it reads and what to put there instead.
struct ShellPathRefusal : Finding {
  std::string value;    // as the registry holds it
  std::string fault;    // ShellPathFault's words
  bool quoted = false;  // it holds quotation marks
  bool slashes = false;  // its folders are parted by slashes, as on Linux, not backslashes
  // The value without the marks and blanks around it, where that is a sound folder; else empty.
  std::string cleaned;
};

// The folder that holds every course folder: the shell's folder, or the folder above it when
// its "path" lacks a final backslash; empty text when the shell is not installed.
Result<std::string> GetCoursesFolder(Registry& registry);

// Creates whichever of the course's folders is missing: the course folder, Content,
// Content\Images, Repository and Content\Questions, in that order.
Status CreateDestFolders(FileSystem& fs, const std::string& folder_name);

// The course's module total as "TotalMods" holds it; nothing when there is no such text value.
Result<std::optional<std::string>> ReadTotalMods(Registry& registry, const std::string& course_name);

// Records the course's module total as "TotalMods" under the shell's key and the course name.
Status WriteTotalMods(Registry& registry, const std::string& course_name, const std::string& total_mods);

// A TotalMods that is a whole number (digits alone, as many as an int holds), as that number.
std::optional<int> WholeTotalMods(const std::string& total_mods);

// What this user's TotalMods becomes for a record whose module the course holds already (each
// user of a shared course has a registry, and so a TotalMods, of their own): the record's where
// this user has none, or a lower whole number; none where it stays as it is (the record's
// already, a higher whole number, or a value that is not a whole number), so that it is never
// lowered, whatever order packages are installed in.
std::optional<std::string> TotalModsForInstalledModule(const std::optional<std::string>& now,
                                                       const std::string& record);

// What a record's TotalMods calls for a note on: a value that is not a whole number ("six", an
// empty line, "-1"), which the shell cannot count by; or, where this user's TotalMods for the
// course (`now`) is a whole number, a lower one, which an installation of a new module writes
// all the same. The first of them that applies.
enum class TotalModsNote { kNone, kNotWholeNumber, kLowerThanNow };
TotalModsNote NoteOnTotalMods(const std::optional<std::string>& now, const std::string& record);

// An existing course name (of `existing`, in its order) that `name` plainly misspells: one that
// differs from it only in letter case, only in how an accented letter is written (composed, or
// as its letter and a combining mark), or by one letter (one more, one fewer, one other, or two
// side by side swapped) once case and accents are made alike. Nothing where `name` is one of
// them exactly, or none is that close. Two names of fewer than four letters each are matched
// only in case and accents, since one letter makes another short name. Of several, one that
// differs only in case or accents comes first.
std::optional<std::string> SimilarCourseName(const std::string& name, const std::vector<std::string>& existing);

// The courses in the shell's folder `folder`, as the listing and the look for a course's near
// namesake see them: the folders in it, but those hidden or named with a leading dot (the
// installer's own, a system's), in listing order.
Result<std::vector<std::string>> CourseNamesIn(FileSystem& fs, const std::string& folder);

}  // namespace mi
