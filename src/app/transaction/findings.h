// What the transaction finds that stops it or holds up a start, as facts: which journal, whose,
// which folder, what was left as it is. The transaction says none of it in words; each travels as
// the finding of the error that reports it (Error::Found), whose operation, path and reason name
// it shortly, and the code that speaks to the person says it (msg::InWords). Paths are as the
// person sees them (FileSystem::DisplayPath).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace mi {

// A journal of a stopped run that is not followed, kept for a person to look at.
struct JournalNotFollowed : Finding {
  enum class Why {
    // Cut short (never completely written), yet what it lists was changed already: damaged after
    // its run began. Kept at its name, which holds installations there until someone removes it.
    kCutShortWithChanges,
    // Damaged: what it says cannot be trusted to put anything back. Set aside at `kept`.
    kDamaged,
    // Beside the courses, naming what lies outside them (or of the older kind, which is followed
    // only from the user's own folder). Set aside at `kept`; nothing it names was changed.
    kUntrusted,
  };
  Why why = Why::kDamaged;
  std::string journal;
  // What is wrong with it; for one cut short, what of it is seen changed in the courses.
  std::string problem;
  // The folder of the courses it concerns; empty for a damaged journal of the user's own, which
  // concerns the courses it changed.
  std::string courses;
  std::string kept;  // the name it was set aside at
};

// A journal folder beside the courses that this start neither follows nor removes.
struct JournalFolderRefused : Finding {
  enum class Why {
    kOthersRun,     // another user's stopped run, which only its writer (or an administrator) puts back
    kOthersFolder,  // a folder another user made there, which holds no run that could be put back
    kNotAFolder,    // a link, a file or anything else but a folder at its name
  };
  Why why = Why::kNotAFolder;
  std::string folder;   // the journal folder
  std::string courses;  // the folder of the courses beside it
  std::string user;     // whose it is (kOthersRun, kOthersFolder)
  std::optional<int64_t> began;  // when that user's run began, seconds since 1970, where told
  std::string what;     // kNotAFolder: what stands there, in the system's words
};

// A folder a stopped run changed that cannot be reached now (is its drive or share away?).
struct FolderOutOfReach : Finding {
  std::string folder;
  // Met while putting the run back (the rest was put back); else before anything was, and
  // nothing was.
  bool undoing = false;
};

// What an undoing left as it is because someone changed it after the run stopped.
struct ChangesLeft : Finding {
  struct Left {
    std::string file;
    // Where a page renamed by the run was not renamed back to, because another file stands
    // there now; empty for a copy's name, at which stands a file the run did not write.
    std::string old_name;
  };
  std::vector<Left> left;
};

// A run that failed or was stopped, whose changes could not all be put back yet: they are when
// the installer next starts. The error that carries it is the run's own.
struct NotPutBack : Finding {
  bool stopped = false;  // the run was stopped (else it failed)
  Error undo;            // why they could not be put back
};

}  // namespace mi
