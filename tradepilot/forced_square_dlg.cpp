/*
 * Stores the two texts, titles the dialog from the member because the parameter was already moved
 * from, and destroys a remaining window.
 */
#include "forced_square_dlg.h"

namespace tradepilot {

ForcedSquareDlg::ForcedSquareDlg(winport::HWND parent, std::string strategy, std::string caption)
    : winport::Dialog(kTemplateId, parent), strategy_(std::move(strategy)), caption_(std::move(caption)) {
  set_caption(caption_);
}

ForcedSquareDlg::~ForcedSquareDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

}  // namespace tradepilot
