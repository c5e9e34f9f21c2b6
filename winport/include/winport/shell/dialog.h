// Dialogs as headless window models.
//
// A Dialog is a window of class "#32770" whose controls are child windows
// (usually Control models) created in OnInitDialog.  DoModal disables the
// owner, initialises and shows the dialog, hands it to the responder
// (message_box.h), then keeps pumping the thread's messages until EndDialog
// is called, as a modal loop does.  A modal dialog takes the keyboard focus
// while it runs (unless its initialisation put it on one of its controls)
// and gives it back to the window that had it.  Enter and Escape pressed in
// a dialog press its default button and Cancel (IsDialogMessage).  The
// Dialog object is owned by its creator.
#ifndef WINPORT_DIALOG_H_
#define WINPORT_DIALOG_H_

#include <cstdint>
#include <optional>
#include <string>

#include "winport/shell/message_box.h"
#include "winport/ui/window.h"

namespace winport {

class Dialog : public Window {
 public:
  explicit Dialog(UINT template_id, HWND parent = 0) : template_id_(template_id), parent_(parent) {}
  ~Dialog() override;

  // Runs the dialog modally and returns the value given to EndDialog, or -1
  // when the dialog could not be created.
  std::intptr_t DoModal();
  // Creates and initialises the dialog without a modal loop.
  bool CreateModeless();
  // Ends a modal dialog (the loop returns `result`) or destroys a modeless one.
  void EndDialog(std::intptr_t result);

  UINT template_id() const { return template_id_; }
  HWND parent() const { return parent_; }
  bool is_modal() const { return modal_; }
  // The caption the dialog is created with.
  void set_caption(std::string caption) { caption_ = std::move(caption); }
  // Style bits of the dialog's template (a title bar, a border), added to
  // WS_POPUP when the dialog is created.
  void set_template_style(DWORD style) { template_style_ = style; }

  // Presses a button as the user would: WM_COMMAND (BN_CLICKED) to the dialog.
  void ClickButton(int id);

  // The button Enter presses; IDOK unless set.
  void SetDefID(int id) { default_id_ = id; }
  int GetDefID() const { return default_id_; }

  // Enter and Escape, through IsDialogMessage.
  bool PreTranslateMessage(MSG& msg) override;

  // The dialog itself or one of its descendants.
  bool IsInside(HWND window) const;

  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // WM_COMMAND other than IDOK and IDCANCEL; true when handled.
  virtual bool OnCommand(WORD id, WORD code, HWND control);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool CreateWindowAndInit(DWORD style);

  const UINT template_id_;
  const HWND parent_;
  std::string caption_;
  DWORD template_style_ = 0;
  bool modal_ = false;
  int default_id_ = IDOK;
  std::optional<std::intptr_t> result_;
};

// Takes the dialog keys of `dialog`: a WM_KEYDOWN of Enter in the dialog or
// one of its controls sends it WM_COMMAND (BN_CLICKED) of its default button
// (nothing when that button is disabled), Escape sends IDCANCEL.  TRUE when it
// took the message; other messages are left for normal dispatch.
BOOL IsDialogMessage(HWND dialog, const MSG& msg);

}  // namespace winport

#endif  // WINPORT_DIALOG_H_
