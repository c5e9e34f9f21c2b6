/*
 * Routes message boxes, modal dialogs and file choices to one process-wide responder instead of
 * showing them. AutoResponder answers at once with defaults and writes boxes and file requests to
 * stderr, while ScriptedResponder takes queued answers and records what it was asked. The holder's
 * mutex covers only the swap or copy of the responder pointer and the title, so a responder runs
 * without that lock and may itself open further boxes.
 */
#include "winport/shell/message_box.h"

#include <cstdio>

#include "winport/shell/dialog.h"
#include "winport/base/text.h"

namespace winport {

namespace {

struct ResponderHolder {
  std::mutex mutex;
  std::shared_ptr<Responder> current = std::make_shared<AutoResponder>();
  std::string app_title = "Quillon";
};

ResponderHolder& Holder() {
  // Never deleted, so boxes opened by static destructors at exit still find a responder.
  static ResponderHolder* holder = new ResponderHolder;
  return *holder;
}

}  // namespace

std::vector<int> MessageBoxRecord::Buttons() const {
  // The low four bits choose the button set; the icon and default-button flags lie above them.
  switch (type & 0xF) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int MessageBoxRecord::DefaultButton() const {
  const std::vector<int> buttons = Buttons();
  std::size_t index = 0;
  if (type & MB_DEFBUTTON3) index = 2;
  else if (type & MB_DEFBUTTON2) index = 1;
  // MB_YESNOCANCEL with MB_DEFBUTTON2 gives index 1, IDNO. MB_YESNO with MB_DEFBUTTON3 gives index
  // 2, past its two buttons, and falls back to IDYES.
  return buttons[index < buttons.size() ? index : 0];
}

int AutoResponder::OnMessageBox(const MessageBoxRecord& box) {
  // The texts are CP949 bytes, converted here for a UTF-8 terminal.
  std::fprintf(stderr, "[%s] %s\n", utf8(box.caption).c_str(), utf8(box.text).c_str());
  return box.DefaultButton();
}

void AutoResponder::OnModalDialog(Dialog& dialog) { dialog.ClickButton(IDOK); }

std::optional<std::string> Responder::OnOpenFileDialog(const OPENFILENAME&) { return std::nullopt; }

std::optional<std::string> AutoResponder::OnOpenFileDialog(const OPENFILENAME& request) {
  std::fprintf(stderr, "[open file] %s: cancelled\n", utf8(request.filter).c_str());
  return std::nullopt;
}

void ScriptedResponder::QueueAnswer(int button) {
  std::lock_guard<std::mutex> guard(mutex_);
  answers_.push_back(button);
}

void ScriptedResponder::ScriptDialog(UINT template_id, std::function<void(Dialog&)> script) {
  std::lock_guard<std::mutex> guard(mutex_);
  // One script per template: a second one replaces the first, and it stays for every later dialog
  // of that template.
  scripts_[template_id] = std::move(script);
}

void ScriptedResponder::QueueFile(std::optional<std::string> path) {
  std::lock_guard<std::mutex> guard(mutex_);
  files_.push_back(std::move(path));
}

std::optional<std::string> ScriptedResponder::OnOpenFileDialog(const OPENFILENAME& request) {
  std::lock_guard<std::mutex> guard(mutex_);
  file_dialogs_.push_back(request);
  // An empty queue and a queued nullopt both cancel the dialog, but only the latter uses up an
  // entry.
  if (files_.empty()) return std::nullopt;
  std::optional<std::string> chosen = std::move(files_.front());
  files_.pop_front();
  return chosen;
}

std::vector<OPENFILENAME> ScriptedResponder::file_dialogs() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return file_dialogs_;
}

int ScriptedResponder::OnMessageBox(const MessageBoxRecord& box) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Recorded before the answer is looked up, so boxes answered by default are listed too.
  boxes_.push_back(box);
  if (answers_.empty()) return box.DefaultButton();
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void ScriptedResponder::OnModalDialog(Dialog& dialog) {
  std::function<void(Dialog&)> script;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    dialogs_.push_back(dialog.template_id());
    // Copied, so the script can still run if ScriptDialog replaces it meanwhile.
    if (auto it = scripts_.find(dialog.template_id()); it != scripts_.end()) script = it->second;
  }
  // The script runs unlocked: it may open boxes or nested dialogs.
  if (script) script(dialog);
  else dialog.ClickButton(IDOK);
}

std::vector<MessageBoxRecord> ScriptedResponder::boxes() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return boxes_;
}

std::vector<UINT> ScriptedResponder::dialogs() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return dialogs_;
}

void ScriptedResponder::Clear() {
  // Drops queued answers, queued files and records; the dialog scripts stay in place.
  std::lock_guard<std::mutex> guard(mutex_);
  answers_.clear();
  boxes_.clear();
  dialogs_.clear();
  files_.clear();
  file_dialogs_.clear();
}

void SetResponder(std::shared_ptr<Responder> responder) {
  std::lock_guard<std::mutex> guard(Holder().mutex);
  Holder().current = std::move(responder);
}

std::shared_ptr<Responder> GetResponder() {
  std::lock_guard<std::mutex> guard(Holder().mutex);
  // The returned copy keeps the responder alive through a call even if another thread replaces it.
  return Holder().current;
}

ScriptedResponder& UseScriptedResponder() {
  auto responder = std::make_shared<ScriptedResponder>();
  // Taken before the pointer is moved away. The holder owns the object, so the reference is good
  // only until another responder is set, unless someone still holds a pointer to it.
  ScriptedResponder& ref = *responder;
  SetResponder(std::move(responder));
  return ref;
}

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
  MessageBoxRecord box;
  box.owner = owner;
  box.text = text;
  box.caption = caption;
  box.type = type;
  return GetResponder()->OnMessageBox(box);
}

int AfxMessageBox(std::string_view text, UINT type) { return MessageBox(0, text, GetAppTitle(), type); }

void SetAppTitle(std::string_view title) {
  std::lock_guard<std::mutex> guard(Holder().mutex);
  Holder().app_title = title;
}

std::string GetAppTitle() {
  std::lock_guard<std::mutex> guard(Holder().mutex);
  return Holder().app_title;
}

}  // namespace winport
