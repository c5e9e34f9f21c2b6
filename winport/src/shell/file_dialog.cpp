/*
 * Lets the current responder choose the file; ofn changes only when one is chosen, and a cancel
 * returns FALSE.
 */
#include "winport/shell/file_dialog.h"

#include "winport/shell/message_box.h"

namespace winport {

BOOL GetOpenFileName(OPENFILENAME* ofn) {
  if (ofn == nullptr) return FALSE;
  std::optional<std::string> chosen = GetResponder()->OnOpenFileDialog(*ofn);
  if (!chosen) return FALSE;
  ofn->file = std::move(*chosen);
  return TRUE;
}

}  // namespace winport
