#include "status_button.h"

namespace talkwave {

void StatusButton::Create(winport::HWND, winport::UINT) {}

void StatusButton::Place() {}

void StatusButton::SetIcons(winport::UINT in_icon) { icon_ = in_icon; }

void StatusButton::SetTooltipText(winport::UINT string_id, bool) { tooltip_ = string_id; }

void StatusButton::SetCursor(winport::UINT) {}

}  // namespace talkwave
