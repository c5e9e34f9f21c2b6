// The responder: what answers message boxes, modal dialogs and file dialogs
// in place of a user.
//
// Nothing is drawn: a message box (message_box.h), a modal dialog (dialog.h)
// or an open-file dialog (file_dialog.h) asks the installed Responder.  One
// for the process, SafeChoiceResponder (message_box.h) until another is
// installed; calls may come from any thread.
#ifndef WINPORT_RESPONDER_H_
#define WINPORT_RESPONDER_H_

#include <memory>
#include <optional>
#include <string>

namespace winport {

class Dialog;
struct MessageBoxRecord;
struct OPENFILENAME;

class Responder {
 public:
  virtual ~Responder() = default;
  // The button that closes the box.
  virtual int OnMessageBox(const MessageBoxRecord& box) = 0;
  // Called once a modal dialog is initialised and shown.  It may set the
  // dialog's controls, click its buttons or end it.  A dialog left open runs
  // its own modal loop until something ends it.
  virtual void OnModalDialog(Dialog& dialog) = 0;
  // The open-file dialog (file_dialog.h): the chosen file's full path, or
  // none when the user cancels.  Cancels unless overridden.
  virtual std::optional<std::string> OnOpenFileDialog(const OPENFILENAME& request);
};

void SetResponder(std::shared_ptr<Responder> responder);
std::shared_ptr<Responder> GetResponder();

}  // namespace winport

#endif  // WINPORT_RESPONDER_H_
