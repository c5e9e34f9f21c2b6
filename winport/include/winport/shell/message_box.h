// Message boxes and the responder that answers them.
//
// Nothing is drawn: a message box or a modal dialog asks the installed
// Responder.  Tests install a ScriptedResponder that answers from a script and
// records what was shown; the default AutoResponder answers with the default
// button (and presses OK in dialogs) and prints each box on standard error, as
// the demo shows it.  The responder is process-wide; calls may come from any
// thread, and the responder serialises them.
#ifndef WINPORT_MESSAGE_BOX_H_
#define WINPORT_MESSAGE_BOX_H_

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winport/shell/file_dialog.h"
#include "winport/base/types.h"

namespace winport {

class Dialog;

// Buttons, icons and default button of a box, with the platform's values.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRecord {
  HWND owner = 0;
  std::string text;     // CP949
  std::string caption;  // CP949
  UINT type = MB_OK;

  std::vector<int> Buttons() const;
  int DefaultButton() const;
  UINT Icon() const { return type & 0xF0; }
};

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

// Answers every box with its default button and presses OK in every dialog,
// printing each on standard error in UTF-8.
class AutoResponder : public Responder {
 public:
  int OnMessageBox(const MessageBoxRecord& box) override;
  void OnModalDialog(Dialog& dialog) override;
  // Prints the request and cancels: the demo chooses no files.
  std::optional<std::string> OnOpenFileDialog(const OPENFILENAME& request) override;
};

// Answers boxes from a queue of answers (the default button once the queue is
// empty), dialogs from scripts by template id (OK when none is given) and
// open-file dialogs from a queue of files (cancel once it is empty), and
// records everything shown.
class ScriptedResponder : public Responder {
 public:
  void QueueAnswer(int button);
  void ScriptDialog(UINT template_id, std::function<void(Dialog&)> script);
  // The next open-file dialog chooses `path`; none cancels it.
  void QueueFile(std::optional<std::string> path);

  int OnMessageBox(const MessageBoxRecord& box) override;
  void OnModalDialog(Dialog& dialog) override;
  std::optional<std::string> OnOpenFileDialog(const OPENFILENAME& request) override;

  std::vector<MessageBoxRecord> boxes() const;
  std::vector<UINT> dialogs() const;  // template ids in the order shown
  std::vector<OPENFILENAME> file_dialogs() const;  // requests in the order shown
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::deque<std::optional<std::string>> files_;
  std::vector<OPENFILENAME> file_dialogs_;
  std::map<UINT, std::function<void(Dialog&)>> scripts_;
  std::vector<MessageBoxRecord> boxes_;
  std::vector<UINT> dialogs_;
};

void SetResponder(std::shared_ptr<Responder> responder);
std::shared_ptr<Responder> GetResponder();
// Installs a fresh ScriptedResponder and returns it (tests).
ScriptedResponder& UseScriptedResponder();

// Shows a box (asks the responder) and returns the button pressed.
int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type = MB_OK);
// A box captioned with the application's title.
int AfxMessageBox(std::string_view text, UINT type = MB_OK);
void SetAppTitle(std::string_view title);
std::string GetAppTitle();

}  // namespace winport

#endif  // WINPORT_MESSAGE_BOX_H_
