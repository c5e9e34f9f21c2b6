/*
 * Opens a balloon at the password edit when Caps Lock is toggled on, and does nothing otherwise.
 */
#include "app/caps_lock_warning.h"

#include "app/login_form.h"
#include "app/skin/balloon_help.h"
#include "winport/gfx/icon.h"
#include "winport/ui/keyboard.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace bootline {

namespace {

constexpr int kPixelsPerCharacter = 7;

}  // namespace

void WarnIfCapsLockOn(winport::HWND login_window, std::size_t typed) {
  // The low bit of the key state is the toggle; the high bit would only tell whether the key is
  // held down.
  if ((winport::GetKeyState(winport::VK_CAPITAL) & 1) == 0) return;
  const winport::RECT edit = winport::GetWindowRect(winport::GetDlgItem(login_window, IDC_PASSWORD));
  // The text width is estimated, not measured: with the edit's left edge at 300 and 5 characters
  // typed, the pin is at x = 335. The cast keeps size_t out of the braces, which would reject the
  // narrowing.
  const winport::POINT pin{edit.left + kPixelsPerCharacter * static_cast<winport::LONG>(typed), edit.bottom};
  CBalloonHelp::PopUpTip(winport::cp949(u8"<Caps Lock>이 켜져 있습니다."),
                         winport::cp949(u8"<Caps Lock>이 켜져 있으면 암호를 올바르게 입력하지 \n"
                                        u8"못할 수 있습니다.\n\n"
                                        u8"암호를 입력하기 전에 <Caps Lock>을 꺼야 합니다.\n"),
                         pin, winport::IDI_EXCLAMATION, BTO_DISMISS_KEY, 0, "", 0);
}

}  // namespace bootline
