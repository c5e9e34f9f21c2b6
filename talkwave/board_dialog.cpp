#include "board_dialog.h"

namespace talkwave {

void BoardDialog::Create(winport::DWORD) {}

void BoardDialog::Show() {}

void BoardDialog::Clear() {}

void BoardDialog::Hide() {}

void BoardDialog::Destroy() {}

void BoardDialog::AppendFragment(std::span<const std::uint8_t>) {}

}  // namespace talkwave
