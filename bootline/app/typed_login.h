// Unattended runs of the launcher program (the demo): a responder that types
// a user id and password into the login window and presses its login
// button, as a user at the keyboard would; every other box and dialog is
// answered as winport's AutoResponder answers it (default button, OK),
// printed on standard error.  The credentials come from the environment
// variable QUILLON_LOGIN, "<id> <password>"; without it the program keeps
// the platform's responder.
#ifndef BOOTLINE_APP_TYPED_LOGIN_H_
#define BOOTLINE_APP_TYPED_LOGIN_H_

#include <optional>
#include <string>
#include <string_view>

#include "winport/shell/message_box.h"

namespace bootline {

struct TypedCredentials {
  std::string user_id;
  std::string password;
};

// "<id> <password>" split at its first blank; nothing for an empty id or
// password.
std::optional<TypedCredentials> ParseTypedCredentials(std::string_view text);

class TypedLoginResponder : public winport::AutoResponder {
 public:
  explicit TypedLoginResponder(TypedCredentials credentials) : credentials_(std::move(credentials)) {}
  void OnModalDialog(winport::Dialog& dialog) override;

 private:
  TypedCredentials credentials_;
};

// Installs the responder when QUILLON_LOGIN holds credentials.
void UseTypedLoginFromEnvironment();

}  // namespace bootline

#endif  // BOOTLINE_APP_TYPED_LOGIN_H_
