/*
 * Drives LoginForm through its methods alone, with no window: a test builds a form from
 * CommsSettings, types into edits by control id, moves the focus, and reads back the shown text,
 * the committed values and the enabled flags. Losing the focus is the step that matters. It
 * commits the typed id, masks it and compares it with the visitor credential, so tests call
 * KillFocus or focus another edit before they check the id. The order certificate test also needs
 * an ini file and runs in the sandbox.
 */
#include "app/login_form.h"

#include <gtest/gtest.h>

#include "sandbox.h"
#include "winport/os/ini.h"

namespace bootline {
namespace {

// User type 0 is set explicitly because it leaves the certificate edit enabled, while type 1
// disables it. Tests that type a certificate password rely on this.
CommsSettings Customer() {
  CommsSettings settings;
  settings.user_type = 0;
  return settings;
}

TEST(LoginFormTest, SavedIdShownMaskedAndKeptWhenLeftAlone) {
  CommsSettings settings = Customer();
  settings.user_id = "kim";
  LoginForm form(settings);
  EXPECT_EQ(form.edit(IDC_USER_ID).text, "***");
  EXPECT_EQ(form.user_id(), "kim");
  // Passing through the edit without typing must not commit the mask as the id. Taken as typed
  // text, "***" would lose its asterisks and leave the id empty.
  form.SetFocus(IDC_USER_ID);
  form.SetFocus(IDC_PASSWORD);
  EXPECT_EQ(form.user_id(), "kim");

  form.SetFocus(IDC_USER_ID);
  form.Type(IDC_USER_ID, "lee01");
  form.SetFocus(IDC_PASSWORD);
  EXPECT_EQ(form.user_id(), "lee01");
  EXPECT_EQ(form.edit(IDC_USER_ID).text, "*****");
}

TEST(LoginFormTest, TheListenerHearsEachEditTakingTheFocusAfterTheOtherLetGo) {
  LoginForm form(Customer());
  std::vector<std::pair<int, std::string>> heard;  // the edit, and the id committed by then
  // The listener reads the id at the moment it is called, so each pair shows what was committed by
  // then. The password entry must already carry "abcdefgh"; an empty id there would mean the call
  // came before the commit.
  form.SetFocusListener([&](int id) { heard.emplace_back(id, form.user_id()); });
  form.SetFocus(IDC_USER_ID);
  form.SetFocus(IDC_USER_ID);  // no change: nothing heard
  form.Type(IDC_USER_ID, "abcdefgh");  // eight characters hand the focus on
  form.SetFocus(IDC_CERT_PASSWORD);
  EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{
                       {IDC_USER_ID, ""}, {IDC_PASSWORD, "abcdefgh"}, {IDC_CERT_PASSWORD, "abcdefgh"}}));
}

TEST(LoginFormTest, AsterisksAreRemovedFromTheTypedId) {
  LoginForm form(Customer());
  form.SetFocus(IDC_USER_ID);
  form.Type(IDC_USER_ID, "**ab");
  form.KillFocus(IDC_USER_ID);
  EXPECT_EQ(form.user_id(), "ab");
}

TEST(LoginFormTest, VisitorCredentialLocksPasswordAndCertificate) {
  CommsSettings settings = Customer();
  LoginForm form(settings);
  // The certificate password is filled first, so the empty value checked below proves that the
  // visitor id clears it.
  form.SetFocus(IDC_CERT_PASSWORD);
  form.Type(IDC_CERT_PASSWORD, "secret");
  form.SetFocus(IDC_USER_ID);
  // The match ignores case: "VIMBO" is committed as "vimbo", which also becomes the password and
  // is shown unmasked.
  form.Type(IDC_USER_ID, "VIMBO");
  form.KillFocus(IDC_USER_ID);
  EXPECT_TRUE(form.visitor());
  EXPECT_EQ(form.user_id(), "vimbo");
  EXPECT_EQ(form.password(), "vimbo");
  EXPECT_EQ(form.edit(IDC_PASSWORD).text, "vimbo");
  EXPECT_FALSE(form.edit(IDC_PASSWORD).enabled);
  EXPECT_FALSE(form.edit(IDC_CERT_PASSWORD).enabled);
  EXPECT_EQ(form.cert_password(), "");

  form.SetFocus(IDC_USER_ID);
  form.Type(IDC_USER_ID, "kim");
  form.KillFocus(IDC_USER_ID);
  EXPECT_FALSE(form.visitor());
  EXPECT_TRUE(form.edit(IDC_PASSWORD).enabled);
  EXPECT_TRUE(form.edit(IDC_CERT_PASSWORD).enabled);
}

TEST(LoginFormTest, VisitorCredentialComesFromSettings) {
  CommsSettings settings = Customer();
  // This value replaces the default credential, so "vimbo" becomes an ordinary id and "Guest" now
  // matches.
  settings.visitor = "guest";
  LoginForm form(settings);
  form.Type(IDC_USER_ID, "vimbo");
  form.KillFocus(IDC_USER_ID);
  EXPECT_FALSE(form.visitor());
  form.Type(IDC_USER_ID, "Guest");
  form.KillFocus(IDC_USER_ID);
  EXPECT_TRUE(form.visitor());
  EXPECT_EQ(form.password(), "guest");
}

TEST(LoginFormTest, EightCharactersMoveTheFocusOn) {
  LoginForm form(Customer());
  form.SetFocus(IDC_USER_ID);
  form.Type(IDC_USER_ID, "abcdefg");
  EXPECT_EQ(form.focus(), IDC_USER_ID);
  // Type replaces the text instead of appending to it: the ten characters are cut to "abcdefgh",
  // where appending would have given "abcdefga".
  form.Type(IDC_USER_ID, "abcdefghij");
  EXPECT_EQ(form.edit(IDC_USER_ID).text, "********") << "limit 8, then committed and masked";
  EXPECT_EQ(form.user_id(), "abcdefgh");
  EXPECT_EQ(form.focus(), IDC_PASSWORD);
  form.Type(IDC_PASSWORD, "12345678");
  EXPECT_EQ(form.focus(), IDC_CERT_PASSWORD);
  EXPECT_EQ(form.password(), "12345678");
}

TEST(LoginFormTest, CertificateEditFollowsUserTypeAndInquiry) {
  struct Case {
    const char* name;
    int user_type;
    int only_inquiry;
    bool start_enabled;   // as the start-up read leaves it
    bool after_settings;  // after a settings dialog
  };
  // The constructor looks only at the user type, so the inquiry-only customer starts with the edit
  // enabled and loses it in AfterSettings. Type 7 behaves like type 0.
  const Case cases[] = {
      {"customer", 0, 0, true, true},
      {"inquiry-only customer", 0, 1, true, false},
      {"staff", 1, 0, false, false},
      {"other type", 7, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommsSettings settings;
    settings.user_type = c.user_type;
    settings.only_inquiry = c.only_inquiry;
    LoginForm form(settings);
    EXPECT_EQ(form.edit(IDC_CERT_PASSWORD).enabled, c.start_enabled);
    form.Type(IDC_CERT_PASSWORD, "x");
    form.AfterSettings();
    EXPECT_EQ(form.edit(IDC_CERT_PASSWORD).enabled, c.after_settings);
    EXPECT_EQ(form.focus(), IDC_USER_ID);
  }
}

TEST(LoginFormTest, InquiryToggle) {
  LoginForm form(Customer());
  form.Type(IDC_CERT_PASSWORD, "cert");
  form.KillFocus(IDC_CERT_PASSWORD);
  // Switching on also clears the certificate password; switching off only has to enable the edit
  // again.
  form.ToggleInquiryOnly();
  EXPECT_EQ(form.settings().only_inquiry, 1);
  EXPECT_FALSE(form.edit(IDC_CERT_PASSWORD).enabled);
  EXPECT_EQ(form.cert_password(), "");
  form.ToggleInquiryOnly();
  EXPECT_TRUE(form.edit(IDC_CERT_PASSWORD).enabled);
}

TEST(LoginFormTest, InitFocusGoesToTheFirstEmptyEdit) {
  CommsSettings settings = Customer();
  LoginForm empty(settings);
  empty.InitFocus();
  EXPECT_EQ(empty.focus(), IDC_USER_ID);
  settings.user_id = "kim";
  LoginForm saved(settings);
  saved.InitFocus();
  EXPECT_EQ(saved.focus(), IDC_PASSWORD);
}

TEST(LoginFormTest, SaveCarriesTheVisitorAndToggles) {
  LoginForm form(Customer());
  form.ToggleSaveId();
  form.Type(IDC_USER_ID, "vimbo");
  form.KillFocus(IDC_USER_ID);
  const LoginSave save = form.ToSave();
  EXPECT_TRUE(save.idsave);
  EXPECT_TRUE(save.visitor);
  EXPECT_EQ(save.user_type, 0);
}

class OrderCertToggleTest : public testing::SandboxTest {};

TEST_F(OrderCertToggleTest, OffOpensTheDialogOnWritesTheSetting) {
  LoginForm form(Customer());
  // The toggle starts on. Switching it off returns true, changes only the settings in memory and
  // leaves the ini file alone; switching it on returns false and writes "1".
  EXPECT_TRUE(form.ToggleOrderCert("C:\\App"));
  EXPECT_EQ(form.settings().use_order_cert, 0);
  // "<absent>" is the default handed to the read, so getting it back shows that the key was not
  // written.
  EXPECT_EQ(winport::GetProfileText("STARTER", "USE_ORDERCERT", "<absent>", CommsIniPath("C:\\App")), "<absent>");
  EXPECT_FALSE(form.ToggleOrderCert("C:\\App"));
  EXPECT_EQ(winport::GetProfileText("STARTER", "USE_ORDERCERT", "<absent>", CommsIniPath("C:\\App")), "1");
}

}  // namespace
}  // namespace bootline
