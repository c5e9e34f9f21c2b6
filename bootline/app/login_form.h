// LoginForm: the input state of the login window — the three credential
// edits, their focus, the save-id, order-certificate and inquiry-only
// toggles and the visitor credential — kept apart from the window so that
// the rules can be driven one event at a time.
//
// The id edit shows a committed id as one "*" per character; leaving it
// commits what was typed (asterisks removed).  The visitor credential, typed
// in any case, fills and locks the password and locks the certificate
// password.  Staff users (USERTYPE 1) and inquiry-only customers never enter
// a certificate password.  Lives on the login window's thread.
#ifndef BOOTLINE_APP_LOGIN_FORM_H_
#define BOOTLINE_APP_LOGIN_FORM_H_

#include <functional>
#include <string>

#include "app/comms_settings.h"

namespace bootline {

inline constexpr int IDC_USER_ID = 154;
inline constexpr int IDC_PASSWORD = 155;
inline constexpr int IDC_CERT_PASSWORD = 159;
inline constexpr int IDC_SAVE_ID = 234;
inline constexpr int IDC_ORDER_CERT = 235;
inline constexpr int IDC_INQUIRY_ONLY = 236;

struct EditState {
  std::string text{};
  bool enabled = true;
  std::size_t limit = 0;
};

class LoginForm {
 public:
  // The state after the start-up read: the saved id shown masked, the
  // toggles and the certificate edit as the settings say.
  explicit LoginForm(const CommsSettings& settings);

  const EditState& edit(int id) const;
  int focus() const { return focus_; }
  const std::string& user_id() const { return user_id_; }
  const std::string& password() const { return password_; }
  const std::string& cert_password() const { return cert_password_; }
  bool visitor() const { return visitor_; }
  const CommsSettings& settings() const { return settings_; }
  CommsSettings& settings() { return settings_; }

  // The user typed into an edit (its update and change notifications): the
  // text is cut to the edit's limit; the id and password edits hand the
  // focus on once they hold more than 7 characters.
  void Type(int id, std::string text);
  void SetFocus(int id);
  // Called with the edit that has just taken the focus.
  void SetFocusListener(std::function<void(int id)> listener) { focus_listener_ = std::move(listener); }
  // Leaving an edit takes its text over when it changed.
  void KillFocus(int id);

  // The login flow locks the edits while it runs and unlocks them after.
  void SetEnabled(int id, bool enabled);
  // Empties both password edits and what they held.
  void ClearPasswords();
  // Forgets that the edits changed, so leaving them takes nothing over.
  void ClearDirty() { id_dirty_ = password_dirty_ = cert_dirty_ = false; }

  // The restored credentials of an automatic re-login, shown in the edits.
  void Restore(std::string user_id, std::string password, std::string cert_password);

  // The rounds of the focus message: the first empty edit of id and
  // password gets the focus (an empty password edit is cleared first).
  void InitFocus();

  void ToggleSaveId() { settings_.idsave = !settings_.idsave; }
  // True when the order-certificate dialog is to open (the setting was on
  // and is now off); turning it on writes USE_ORDERCERT "1" at once.
  bool ToggleOrderCert(std::string_view app_folder);
  void ToggleInquiryOnly();
  // After the settings dialogs: the certificate edit follows USERTYPE and
  // ONLYINQUIRY, and the focus goes to the first empty edit.
  void AfterSettings();

  // What the login saves.
  LoginSave ToSave() const;

 private:
  // The edit of a control id (the id edit for any other id).
  template <typename Self>
  static auto& EditOf(Self& self, int id) {
    if (id == IDC_PASSWORD) return self.password_edit_;
    if (id == IDC_CERT_PASSWORD) return self.cert_edit_;
    return self.id_edit_;
  }
  void ClearCertificate();
  // The certificate edit as USERTYPE and ONLYINQUIRY want it.
  void ApplyUserType();
  void CommitUserId();

  CommsSettings settings_;
  EditState id_edit_{.limit = 8};
  EditState password_edit_{.limit = 8};
  EditState cert_edit_{.limit = 30};
  int focus_ = 0;
  std::string user_id_;
  std::string password_;
  std::string cert_password_;
  bool id_dirty_ = false;
  bool password_dirty_ = false;
  bool cert_dirty_ = false;
  bool visitor_ = false;
  std::function<void(int id)> focus_listener_;
};

}  // namespace bootline

#endif  // BOOTLINE_APP_LOGIN_FORM_H_
