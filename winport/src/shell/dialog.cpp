/*
 * Runs dialogs on top of the window class, either modal with a nested message loop or modeless.
 * Creation sends WM_INITDIALOG synchronously, so a dialog may end before its loop begins. A modal
 * dialog finishes when EndDialog fills result_, which the loop in DoModal watches. Buttons, Enter
 * and Escape all arrive as WM_COMMAND, where OnCommand may claim them before OnOK and OnCancel.
 */
#include "winport/shell/dialog.h"

#include "winport/ui/keyboard.h"
#include "winport/ui/message_loop.h"

namespace winport {

Dialog::~Dialog() {
  if (hwnd()) DestroyWindow(hwnd());
}

bool Dialog::CreateWindowAndInit(DWORD style) {
  if (!Create("#32770", caption_, style | template_style_, RECT{0, 0, 400, 300}, 0)) return false;
  // A dialog is owned by, not a child of, its parent window; it stays a
  // top-level window but remembers its owner for the responder.
  SendMessage(hwnd(), WM_INITDIALOG, 0, 0);
  return true;
}

std::intptr_t Dialog::DoModal() {
  result_.reset();
  // Set before the window exists, so that EndDialog called from OnInitDialog stores a result
  // instead of destroying the window.
  modal_ = true;
  // An owner that was already disabled, say by an outer modal dialog, must not be enabled on the
  // way out.
  const bool owner_was_enabled = parent_ != 0 && IsWindowEnabled(parent_);
  if (owner_was_enabled) EnableWindow(parent_, FALSE);
  // Stays -1 when the window cannot be created.
  std::intptr_t result = -1;
  const HWND focus_before = GetFocus();
  if (CreateWindowAndInit(WS_POPUP | WS_VISIBLE)) {
    // Keeps a focus that OnInitDialog has put on a control of this dialog.
    if (!IsInside(GetFocus())) SetFocus(hwnd());
    // Skipped when OnInitDialog has already ended the dialog.
    if (!result_) GetResponder()->OnModalDialog(*this);
    PumpUntil([this] { return result_.has_value(); });
    result = result_.value_or(IDCANCEL);
    if (hwnd()) DestroyWindow(hwnd());
    if (GetFocus() == 0 && IsWindow(focus_before)) SetFocus(focus_before);
  }
  if (owner_was_enabled) EnableWindow(parent_, TRUE);
  modal_ = false;
  return result;
}

bool Dialog::CreateModeless() {
  modal_ = false;
  return CreateWindowAndInit(WS_POPUP | WS_VISIBLE);
}

void Dialog::EndDialog(std::intptr_t result) {
  if (modal_) {
    result_ = result;
    // Only hidden here: DoModal destroys the window once its loop sees the result.
    ShowWindow(hwnd(), SW_HIDE);
  } else if (hwnd()) {
    DestroyWindow(hwnd());
  }
}

void Dialog::ClickButton(int id) {
  SendMessage(hwnd(), WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED), static_cast<LPARAM>(GetDlgItem(hwnd(), id)));
}

bool Dialog::OnCommand(WORD, WORD, HWND) { return false; }

bool Dialog::IsInside(HWND window) const {
  for (; window != 0; window = GetParent(window)) {
    if (window == hwnd()) return true;
  }
  return false;
}

bool Dialog::PreTranslateMessage(MSG& msg) { return IsDialogMessage(hwnd(), msg) != FALSE; }

BOOL IsDialogMessage(HWND dialog, const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) return FALSE;
  auto* window = dynamic_cast<Dialog*>(FromHandle(dialog));
  if (window == nullptr || !window->IsInside(msg.hwnd)) return FALSE;
  const int id = msg.wParam == VK_RETURN ? window->GetDefID() : IDCANCEL;
  const HWND button = GetDlgItem(dialog, id);
  // A disabled button swallows the key. A missing one does not: Escape still sends IDCANCEL in a
  // dialog without a Cancel button.
  if (button == 0 || IsWindowEnabled(button)) window->ClickButton(id);
  return TRUE;
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam);
      if (OnCommand(id, HIWORD(wParam), static_cast<HWND>(lParam))) return 0;
      if (id == IDOK) OnOK();
      else if (id == IDCANCEL) OnCancel();
      return 0;
    }
    case WM_CLOSE:
      OnCancel();
      return 0;
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace winport
