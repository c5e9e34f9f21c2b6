// Message boxes and the responders that answer them.
//
// A message box or a modal dialog asks the installed Responder, which stands
// for the person in front of the screen.  Nobody answers for the user: a
// program starts with the SafeChoiceResponder, which answers as a program
// must when no person can see the box (its safe choice: nothing is agreed,
// confirmed or sent) and writes each box on the debug output as well.  The display driver, when a program has a display,
// installs the responder that shows boxes and dialogs and lets the person
// answer (SetResponder is that seam).  Only tests and the scripted demo
// install responders that answer: the ScriptedResponder answers from a
// script and records what was shown; the AutoResponder answers with the
// default button and presses OK in dialogs, printing each box, and whoever
// installs it says so.  The responder is process-wide; calls may come from
// any thread, and the responder serialises them.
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

#include "winport/base/messages.h"
#include "winport/base/types.h"
#include "winport/shell/file_dialog.h"
#include "winport/shell/responder.h"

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

struct MessageBoxRecord {
  HWND owner = 0;
  std::string text;     // CP949
  std::string caption;  // CP949
  UINT type = MB_OK;

  std::vector<int> Buttons() const;
  int DefaultButton() const;
  UINT Icon() const { return type & 0xF0; }
};

// Answers for a program without a display: a box that only informs (OK
// alone) is taken as read; a box that asks a person takes its safe choice:
// Cancel where it has one, else No, else Abort; a dialog is cancelled (its
// Cancel is pressed) and an open-file dialog chooses nothing.  Each box and
// dialog is written on standard error in UTF-8 with the answer given, and
// handed to `log` (when given), which a program points at its own log.
class SafeChoiceResponder : public Responder {
 public:
  using Log = std::function<void(const std::string& line)>;
  explicit SafeChoiceResponder(Log log = {}) : log_(std::move(log)) {}

  // The button a box that asks takes when nobody is there to answer.
  static int SafeChoice(const MessageBoxRecord& box);

  int OnMessageBox(const MessageBoxRecord& box) override;
  void OnModalDialog(Dialog& dialog) override;
  std::optional<std::string> OnOpenFileDialog(const OPENFILENAME& request) override;

 private:
  void Tell(const std::string& line) const;

  Log log_;
};

// Answers every box with its default button and presses OK in every dialog,
// printing each on standard error in UTF-8: for tests and the scripted demo.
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
