/*
 * Turns one environment string into a login typed by the program: the parser splits it, and only a
 * successful split installs the responder that later fills in and submits the login window.
 */
#include "app/typed_login.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/login_dlg.h"
#include "winport/shell/responder.h"

namespace bootline {

std::optional<TypedCredentials> ParseTypedCredentials(std::string_view text) {
  const std::size_t blank = text.find(' ');
  // Only the first blank separates, so "ann b c" gives the id "ann" and the password "b c"; " x"
  // and "ann " give nothing.
  if (blank == std::string_view::npos || blank == 0 || blank + 1 == text.size()) return std::nullopt;
  return TypedCredentials{std::string(text.substr(0, blank)), std::string(text.substr(blank + 1))};
}

void TypedLoginResponder::OnModalDialog(winport::Dialog& dialog) {
  auto* login = dynamic_cast<CLoginDlg*>(&dialog);
  if (login == nullptr || login->form() == nullptr) {
    // A login window that has no form yet gets the default answer too, since there are no fields
    // to type into.
    AutoResponder::OnModalDialog(dialog);
    return;
  }
  LoginForm& form = *login->form();
  form.SetFocus(IDC_USER_ID);
  form.Type(IDC_USER_ID, credentials_.user_id);
  form.SetFocus(IDC_PASSWORD);
  form.Type(IDC_PASSWORD, credentials_.password);
  login->ClickButton(winport::IDOK);
}

void UseTypedLoginFromEnvironment() {
  const char* text = std::getenv("QUILLON_LOGIN");
  if (text == nullptr) return;
  if (std::optional<TypedCredentials> credentials = ParseTypedCredentials(text)) {
    std::fprintf(stderr, "Bootline: unattended run: the login is typed for %s, and every box and dialog is "
                 "answered with its default button\n", credentials->user_id.c_str());
    winport::SetResponder(std::make_shared<TypedLoginResponder>(std::move(*credentials)));
  }
}

}  // namespace bootline
