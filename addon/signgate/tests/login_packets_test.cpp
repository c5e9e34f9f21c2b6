// The login packets: request layouts byte for byte, replies read only whole,
// and the form's own settings with their defaults.
#include "login_packets.h"

#include <gtest/gtest.h>

#include "addon_login_server.h"
#include "login_settings.h"
#include "winport/os/ini.h"
#include "winport/testing/temp_sandbox.h"

namespace signgate {
namespace {

using winport::little_endian::Load16;

// The size is passed with each expected literal that holds a zero byte, since a std::string built
// from the bare pointer would stop at that zero.
TEST(LoginRequests, AreLaidOutAsTheServerReadsThem) {
  EXPECT_EQ(PatchRequest(), std::string("\x83\x00\x00\x00\x00\xFF\r\n", 8));

  const std::string login = LoginRequest("user01", 100, true);
  // 76 is 2 bytes of code, 2 of zero, 64 of text, two 16-bit values and a 4-byte tail.
  ASSERT_EQ(login.size(), 76u);
  EXPECT_EQ(Load16(login, 0), 133);
  EXPECT_EQ(Load16(login, 2), 0);
  EXPECT_EQ(winport::FieldText(login, {4, 64}), "user01");
  // The six characters of the name fill bytes 4 to 9, so the other 58 bytes of the field, up to
  // 68, must be zero and not leftovers.
  EXPECT_EQ(login.substr(10, 58), std::string(58, '\0'));
  EXPECT_EQ(Load16(login, 68), 100);
  EXPECT_EQ(Load16(login, 70), 1);
  EXPECT_EQ(login.substr(72), std::string("\0\xFF\r\n", 4));

  const std::string force = ForceLoginRequest("SESSION-9", 3, false);
  // 68 is 2 bytes of code, 10 of zero, 48 of text, two 16-bit values and a 4-byte tail.
  ASSERT_EQ(force.size(), 68u);
  EXPECT_EQ(Load16(force, 0), 5003);
  EXPECT_EQ(force.substr(2, 10), std::string(10, '\0'));
  EXPECT_EQ(winport::FieldText(force, {12, 48}), "SESSION-9");
  EXPECT_EQ(Load16(force, 60), 3);
  EXPECT_EQ(Load16(force, 62), 0);
  // The byte before the closing FF 0D 0A is the character '1' here but a zero in the login
  // request, so the two tails can't be shared.
  EXPECT_EQ(force.substr(64), "1\xFF\r\n");
}

TEST(LoginRequests, ALongTextIsCutAndStillEndsInAZero) {
  // 80 characters go into a field of 64: 63 are kept and the last byte stays zero. The size is
  // checked first because an overlong text must not push the later fields along.
  const std::string login = LoginRequest(std::string(80, 'u'), 3, false);
  ASSERT_EQ(login.size(), 76u);
  EXPECT_EQ(winport::FieldText(login, {4, 64}), std::string(63, 'u'));
  const std::string force = ForceLoginRequest(std::string(60, 't'), 3, false);
  ASSERT_EQ(force.size(), 68u);
  EXPECT_EQ(winport::FieldText(force, {12, 48}), std::string(47, 't'));
}

TEST(LoginReplies, AreReadFieldByField) {
  addon_login_sim::ServerOptions options;
  options.message = "welcome";
  options.udp_server = "127.0.0.7";
  options.udp_port = 50777;
  const auto reply = ReadLoginReply(addon_login_sim::AddonLoginServer::LoginReply(options, 1002));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->result, 1002);
  EXPECT_EQ(reply->message, "welcome");
  // The options above don't set this text or the ones after it; they are what the simulated server
  // fills in by itself, so a change there must be matched here.
  EXPECT_EQ(reply->token, "SESSION-0001");
  EXPECT_EQ(reply->text1096, "BRANCH-SEOUL");
  EXPECT_EQ(reply->text1128, "GRADE-A");
  EXPECT_EQ(reply->server_date, 20261218);
  EXPECT_EQ(reply->value1164, 1164);
  EXPECT_EQ(reply->value1196, 1196);
  // The flags are signed bytes: an unsigned read would give 255 for the middle one.
  EXPECT_EQ(reply->flags, (std::array<std::int8_t, 3>{1, -1, 0}));
  EXPECT_EQ(reply->servers[0].first, "10.0.0.1");
  EXPECT_EQ(reply->servers[0].number, 20000);
  // The UDP address and port set in the options come back as the entry at index 4.
  EXPECT_EQ(reply->servers[4].first, "127.0.0.7");
  EXPECT_EQ(reply->servers[4].number, 50777);
  EXPECT_EQ(reply->bytes[1385], 0);

  const auto patch = ReadPatchReply(addon_login_sim::AddonLoginServer::PatchReply(options));
  ASSERT_TRUE(patch.has_value());
  EXPECT_EQ(patch->text, "PATCH-2026");
  EXPECT_EQ(patch->number, 77);
}

TEST(LoginReplies, AShortReplyOrAnotherCodeIsNotRead) {
  const std::string login = addon_login_sim::AddonLoginServer::LoginReply({}, 0);
  // One byte less than the full size is enough to refuse the reply; no partly filled result is
  // handed out.
  EXPECT_FALSE(ReadLoginReply(winport::ByteView(login).sub(0, kLoginReplySize - 1)).has_value());
  EXPECT_FALSE(ReadLoginReply(addon_login_sim::AddonLoginServer::PatchReply({})).has_value());
  EXPECT_FALSE(ReadPatchReply(login).has_value());
  // A request code has no stored reply, and its size is reported as 0.
  EXPECT_EQ(StoredReplySize(PT_LOGIN_REQ), 0u);
}

TEST(LoginReplies, AMessageWithoutItsZeroStopsAtTheNextField) {
  std::string login = addon_login_sim::AddonLoginServer::LoginReply({}, 5);
  // The message takes bytes 8 to 1031, so this fills all 1024 of them and leaves no zero to end
  // the text. The reader must stop at the field's width, and the token must still read as before.
  std::fill(login.begin() + 8, login.begin() + 1032, 'm');
  const auto reply = ReadLoginReply(login);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->message, std::string(1024, 'm'));
  EXPECT_EQ(reply->token, "SESSION-0001");
}

class LoginSettingsTest : public winport::testing::TempSandboxTest {};

TEST_F(LoginSettingsTest, DefaultsHoldTheKnownPortsAndTheDemoAccount) {
  // Nothing is written to the ini first, so this holds only while no settings from another test
  // are left in place.
  const LoginSettings settings = LoginSettings::Load("C:\\Host.INI");
  EXPECT_EQ(settings.first_port, 14000);
  EXPECT_EQ(settings.second_port, 14001);
  EXPECT_EQ(settings.demo_id, "plover");
  EXPECT_EQ(settings.demo_password, "demopw01");
  // Only the sign is checked, so the default timeout can be tuned without touching this test.
  EXPECT_GT(settings.timeout.count(), 0);
}

TEST_F(LoginSettingsTest, TheSectionOverridesEachValue) {
  const char* ini = "C:\\Host.INI";
  // Each port, the demo account's two values and the addresses are given as text, and the ports
  // differ from their defaults, so a key that is not read shows up as a mismatch.
  for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
           {"Port1", "15500"}, {"Port2", "15501"}, {"DemoID", "tester"}, {"DemoPassword", "abcdef12"},
           {"Fallback2", "127.0.0.3"}, {"TimeoutMs", "250"}, {"IP_2", "127.0.0.4"}}) {
    ASSERT_TRUE(winport::WritePrivateProfileString("SIGNGATE", key, value, ini));
  }
  const LoginSettings settings = LoginSettings::Load(ini);
  EXPECT_EQ(settings.first_port, 15500);
  EXPECT_EQ(settings.second_port, 15501);
  EXPECT_EQ(settings.demo_id, "tester");
  EXPECT_EQ(settings.demo_password, "abcdef12");
  // The key counts from one and the array from zero: Fallback2 lands at index 1.
  EXPECT_EQ(settings.fallback_servers[1], "127.0.0.3");
  EXPECT_EQ(settings.alternative2, "127.0.0.4");
  EXPECT_EQ(settings.timeout.count(), 250);
}

TEST_F(LoginSettingsTest, APortOutOfRangeKeepsItsDefault) {
  // 70000 is above 65535, the highest port. Cut to 16 bits it would become 4464, so the test also
  // tells a range check from a silent wrap.
  ASSERT_TRUE(winport::WritePrivateProfileString("SIGNGATE", "Port1", "70000", "C:\\Host.INI"));
  EXPECT_EQ(LoginSettings::Load("C:\\Host.INI").first_port, 14000);
}

}  // namespace
}  // namespace signgate
