/*
 * Carries out a splice on the staged view. The outgoing pages are deleted first, the pages behind
 * them are then renumbered to leave exactly the room needed, and the package's pages are numbered
 * into that room. A failing step returns its error at once, and what was staged before it stays
 * staged.
 */
#include "app/page_splice.h"

#include <cstdint>

#include "course/layout.h"
#include "pages/page_check.h"
#include "pages/page_names.h"
#include "pages/renumber.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {

namespace {

// Deletes the splice's pages, bodies and text files.
Status DeletePages(StagedFileSystem& fs, UserInterface& ui, const PageSplice& splice) {
  const std::string content = ContentFolder(splice.course_folder);
  fs.AllowRemovingIn(content);
  for (const PageBody& page : splice.removed) {
    MI_RETURN_IF_ERROR(fs.DeleteFile(JoinPath(content, page.name)));
    // The text file is found by the page's four-digit number, not by the body's name; a page
    // without one is no error.
    MI_ASSIGN_OR_RETURN(const std::string companion, FindFile(fs, content + "\\" + Get4DigitNum(page.page) + "*.txt"));
    if (!companion.empty()) MI_RETURN_IF_ERROR(fs.DeleteFile(JoinPath(content, companion)));
    if (!splice.show_removed) continue;
    ui.SetDetail(page.name);
    ui.Repaint();
  }
  return Status::Ok();
}

}  // namespace

int SpliceMovedFrom(const PageSplice& splice) {
  // With after = 4 and pages 5 to 7 going, this gives 8; with none going, 5.
  return (splice.removed.empty() ? splice.after : splice.removed.back().page) + 1;
}

int SpliceMovedBy(const PageSplice& splice) {
  // The cast keeps the subtraction signed: one page in for three out gives -2, so page 8 becomes
  // 6.
  return splice.incoming_count - static_cast<int>(splice.removed.size());
}

Result<SpliceDone> ApplySplice(StagedFileSystem& fs, UserInterface& ui, const PageSplice& splice) {
  SpliceDone done;
  MI_RETURN_IF_ERROR(DeletePages(fs, ui, splice));
  const auto last_kept = static_cast<int16_t>(SpliceMovedFrom(splice) - 1);
  const int by = SpliceMovedBy(splice);
  // Equal counts move nothing, and done.moved stays 0.
  if (by > 0) {
    MI_ASSIGN_OR_RETURN(done.moved, RenumberCurrentPages(fs, ui, splice.course_folder, static_cast<int16_t>(by), last_kept));
  } else if (by < 0) {
    MI_ASSIGN_OR_RETURN(done.moved, RenumberPagesDown(fs, ui, splice.course_folder, static_cast<int16_t>(-by), last_kept));
  }
  if (splice.incoming_count > 0) {
    // Runs after the move, when the numbers from after + 1 are free.
    MI_ASSIGN_OR_RETURN(done.module, RenumberNewPage(fs, ui, splice.course_folder, splice.package_folder,
                                                     static_cast<int16_t>(splice.incoming_first),
                                                     static_cast<int16_t>(splice.incoming_count),
                                                     static_cast<int16_t>(splice.after)));
  }
  const std::string content = ContentFolder(splice.course_folder);
  MI_RETURN_IF_ERROR(CheckPageNumbers(fs, content, fs.RealPath(content),
                                      [&fs](const std::string& path) { return fs.SourceOf(path); }));
  return done;
}

}  // namespace mi
