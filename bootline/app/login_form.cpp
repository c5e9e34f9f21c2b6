/*
 * Keeps each credential twice: the text its edit shows and the committed value the login uses.
 * Typing changes the text and sets a dirty flag; KillFocus, also reached through SetFocus, copies
 * dirty text to the value. Committing the id also decides whether the user is a visitor and which
 * password edits are open. A caller must therefore leave the focused edit before it reads or saves
 * the credentials. Restore and ClearPasswords set both copies directly.
 */
#include "app/login_form.h"

#include <algorithm>

#include "winport/os/ini.h"
#include "winport/base/text.h"

namespace bootline {

namespace {

// The id and password edits hold at most 8 characters, so the focus moves on with the eighth.
constexpr std::size_t kAdvanceAfter = 7;

std::string Masked(const std::string& text) { return std::string(text.size(), '*'); }

}  // namespace

LoginForm::LoginForm(const CommsSettings& settings) : settings_(settings) {
  if (!settings_.user_id.empty()) {
    user_id_ = settings_.user_id;
    id_edit_.text = Masked(user_id_);
  }
  if (settings_.user_type == 0 && settings_.only_inquiry != 1) cert_edit_.enabled = true;
  if (settings_.user_type == 1) cert_edit_.enabled = false;
}

const EditState& LoginForm::edit(int id) const { return EditOf(*this, id); }

void LoginForm::Type(int id, std::string text) {
  EditState& edit = EditOf(*this, id);
  if (!edit.enabled) return;
  if (text.size() > edit.limit) text.resize(edit.limit);
  edit.text = std::move(text);
  if (id == IDC_USER_ID) {
    // Set before the focus can move, because SetFocus leaves this edit at once and commits it only
    // if it is dirty.
    id_dirty_ = true;
    if (edit.text.size() > kAdvanceAfter) SetFocus(IDC_PASSWORD);
  } else if (id == IDC_PASSWORD) {
    password_dirty_ = true;
    if (edit.text.size() > kAdvanceAfter) SetFocus(IDC_CERT_PASSWORD);
  } else {
    cert_dirty_ = true;
  }
}

// Asking for the edit that already has the focus does nothing, not even a commit; CheckInput calls
// KillFocus for that.
void LoginForm::SetFocus(int id) {
  if (focus_ == id) return;
  const int leaving = focus_;
  focus_ = id;
  if (leaving != 0) KillFocus(leaving);
  if (focus_listener_ && focus_ == id) focus_listener_(id);
}

void LoginForm::KillFocus(int id) {
  if (id == IDC_USER_ID) {
    // An untouched id must not be committed: "abc" is shown as "***", and with the asterisks
    // removed it would become empty.
    if (id_dirty_) CommitUserId();
  } else if (id == IDC_PASSWORD) {
    if (password_dirty_) password_ = password_edit_.text;
    password_dirty_ = false;
  } else if (id == IDC_CERT_PASSWORD) {
    if (cert_dirty_) cert_password_ = cert_edit_.text;
    cert_dirty_ = false;
  }
}

void LoginForm::CommitUserId() {
  std::string text = id_edit_.text;
  std::erase(text, '*');
  if (winport::ToLowerAscii(text) == settings_.visitor) {
    visitor_ = true;
    password_ = settings_.visitor;
    password_edit_.text = settings_.visitor;
    ClearCertificate();
    password_edit_.enabled = false;
    cert_edit_.enabled = false;
    text = winport::ToLowerAscii(text);
  } else {
    visitor_ = false;
    password_edit_.enabled = true;
    ApplyUserType();
  }
  user_id_ = text;
  id_edit_.text = Masked(user_id_);
  id_dirty_ = false;
}

void LoginForm::ClearCertificate() {
  cert_password_.clear();
  cert_edit_.text.clear();
}

// User types other than 0 and 1 leave the certificate edit as it is.
void LoginForm::ApplyUserType() {
  if (settings_.user_type == 1 || (settings_.user_type == 0 && settings_.only_inquiry)) {
    ClearCertificate();
    cert_edit_.enabled = false;
  } else if (settings_.user_type == 0) {
    cert_edit_.enabled = true;
  }
}

void LoginForm::SetEnabled(int id, bool enabled) { EditOf(*this, id).enabled = enabled; }

void LoginForm::ClearPasswords() {
  password_edit_.text.clear();
  cert_edit_.text.clear();
  password_.clear();
  cert_password_.clear();
}

// The dirty flags stay as they are, since the values are set here and need no commit.
void LoginForm::Restore(std::string user_id, std::string password, std::string cert_password) {
  user_id_ = std::move(user_id);
  password_ = std::move(password);
  cert_password_ = std::move(cert_password);
  id_edit_.text = user_id_;
  password_edit_.text = password_;
  cert_edit_.text = cert_password_;
}

void LoginForm::InitFocus() {
  if (user_id_.empty()) {
    SetFocus(IDC_USER_ID);
  } else if (password_.empty()) {
    password_edit_.text.clear();
    SetFocus(IDC_PASSWORD);
  }
}

bool LoginForm::ToggleOrderCert(std::string_view app_folder) {
  if (settings_.use_order_cert) {
    settings_.use_order_cert = 0;
    return true;
  }
  settings_.use_order_cert = 1;
  winport::WritePrivateProfileString("STARTER", "USE_ORDERCERT", "1", CommsIniPath(app_folder).c_str());
  return false;
}

// Switching to inquiry-only also throws away a certificate password that was already entered.
void LoginForm::ToggleInquiryOnly() {
  settings_.only_inquiry = !settings_.only_inquiry;
  if (!settings_.only_inquiry && settings_.user_type == 0) {
    cert_edit_.enabled = true;
  } else {
    ClearCertificate();
    cert_edit_.enabled = false;
  }
}

void LoginForm::AfterSettings() {
  // Runs before the visitor test because it can open the certificate edit for a customer, which a
  // visitor must have locked again.
  ApplyUserType();
  if (visitor_) {
    SetFocus(IDC_USER_ID);
    ClearCertificate();
    cert_edit_.enabled = false;
  } else if (user_id_.empty()) {
    SetFocus(IDC_USER_ID);
  } else if (password_.empty()) {
    SetFocus(IDC_PASSWORD);
  } else {
    SetFocus(IDC_CERT_PASSWORD);
  }
}

LoginSave LoginForm::ToSave() const {
  return LoginSave{.idsave = settings_.idsave != 0,
                   .visitor = visitor_,
                   .only_inquiry = settings_.only_inquiry != 0,
                   .user_type = settings_.user_type,
                   .user_id = user_id_};
}

}  // namespace bootline
