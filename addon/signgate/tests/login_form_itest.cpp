// The login form against the simulated login server over loopback: the
// automatic login, refusals with their boxes, split, cut, trailed and
// trickled replies, the takeover, the fallback servers and the blocks the
// host gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addon_login_server.h"
#include "login_form.h"
#include "winport/base/debug_output.h"
#include "winport/os/ini.h"
#include "winport/ui/message_loop.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"

namespace signgate {
namespace {

using winport::cp949;
using winport::little_endian::Load32;

// The fixture's Set writes to this path and the host data names it, so the form loads what a test
// has set.
constexpr char kIni[] = "C:\\Host.INI";

// Plays the host's main frame: it hands the form its login blocks and records the outcomes the
// form reports. The host data points at the blocks beside it in the same object, so a copied
// MainFrame would still refer to the blocks of the one it was copied from.
class MainFrame : public addon::TPloverBaseEx {
 public:
  MainFrame() {
    data.main_config = &main_config;
    data.login_flags = &flags;
    data.connect_info = &connect_info;
    data.ini_file = kIni;
  }
  std::int32_t OnScreenMessage(addon::TPloverBaseEx*, std::int32_t code, std::int32_t p4, std::int32_t, void*,
                               void*) override {
    // Keeps p4 of each outcome in order, so a test can tell a login {1}, a close {0} and no
    // outcome at all {} apart, and would notice one reported twice.
    if (code == addon::BUS_LOGIN_DONE) done.push_back(p4);
    return 0;
  }
  addon::LoginHostData* LoginData() override { return &data; }

  addon::tagMAIN_CONFIG main_config;
  addon::tagLOGIN_FLAGS flags;
  addon::tagCONNECT_INFO connect_info;
  addon::LoginHostData data;
  std::vector<std::int32_t> done;
};

// Runs a form against a simulated server on loopback. A test calls Start first, because Start
// writes the INI keys and would overwrite earlier ones, then changes single keys with Set, then
// calls Show, and only then acts on the form.
class LoginFormTest : public winport::testing::TempSandboxTest {
 protected:
  // A server on 127.0.0.1 at the first port; the other servers refuse.
  void Start(addon_login_sim::ServerOptions options = {}) {
    server_ = std::make_unique<addon_login_sim::AddonLoginServer>(std::move(options));
    ASSERT_TRUE(server_->Listen());
    Set("SIGNGATE", "Port1", std::to_string(server_->port()));
    // The second port is one that refuses, so a login that succeeds after a plain Start went
    // through the first.
    Set("SIGNGATE", "Port2", std::to_string(ClosedPort()));
    Set("SIGNGATE", "TimeoutMs", "3000");
    for (const char* key : {"Fallback1", "Fallback2", "Fallback3"}) Set("SIGNGATE", key, "127.0.0.3");
    Set("LOGIN", cp949(u8"서버IP"), "127.0.0.1");
  }

  static void Set(const std::string& section, const std::string& key, const std::string& value) {
    // A failed ASSERT returns from this helper only; the test that called it is marked as failed
    // but runs on.
    ASSERT_TRUE(winport::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kIni));
  }

  // A port nobody listens on any more.
  std::uint16_t ClosedPort() {
    // The port number comes from a server that did listen and was then stopped. A further call
    // replaces closed_, so only the server made last is kept.
    closed_ = std::make_unique<addon_login_sim::AddonLoginServer>(addon_login_sim::ServerOptions{});
    EXPECT_TRUE(closed_->Listen());
    closed_->StopListening();
    return closed_->port();
  }

  // The default address starts with the built-in prefix "192.168.100.", which puts the form inside
  // the internal network unless a test passes another. A second call destroys the earlier form, so
  // references returned before it must not be used any more.
  TLogin& Show(std::vector<std::string> local = {"192.168.100.5"}) {
    form_ = std::make_unique<TLogin>(&frame_, [local] { return local; });
    form_->FormShow();
    return *form_;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const winport::MessageBoxRecord& box : responder_->boxes()) texts.push_back(box.text);
    return texts;
  }

  static bool Mentions(const winport::DebugOutputCapture& debug, std::string_view text) {
    const std::vector<std::string> lines = debug.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  std::int32_t Int(winport::ByteView block, std::size_t offset) const {
    // The cast lets a stored FFFFFFFF compare equal to -1, as the login flags at offset 4 need.
    return static_cast<std::int32_t>(Load32(block, offset));
  }

  winport::testing::ScopedResponder responder_;
  MainFrame frame_;
  std::unique_ptr<addon_login_sim::AddonLoginServer> closed_;
  std::unique_ptr<addon_login_sim::AddonLoginServer> server_;
  // Declared last, so it is destroyed first, while the frame it points to and the server still
  // exist.
  std::unique_ptr<TLogin> form_;
};

// Follows one automatic login from the arguments to the host's three blocks. The sequence is a
// patch request (131), then a login request (133); the blocks are then checked offset by offset,
// so a field moved by a few bytes shows up here.
TEST_F(LoginFormTest, TheCommandLineLogsInAndFillsTheHostsBlocks) {
  Start();
  Set("LOGIN", cp949(u8"서버IP"), "127.0.0.9");  // the command line's server wins
  Set("LOGIN", cp949(u8"모투"), "1");
  frame_.data.arguments = {"plover", "127.0.0.1"};
  TLogin& form = Show();
  form.FirstTimerTimer();

  EXPECT_FALSE(form.first_timer_enabled);
  EXPECT_EQ(frame_.done, std::vector<std::int32_t>{1});
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_FALSE(form.btConnect.enabled);
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].code, 131);
  EXPECT_EQ(requests[1].code, 133);
  EXPECT_EQ(requests[1].text, "plover");
  EXPECT_EQ(requests[1].connect_type, 3);
  EXPECT_EQ(requests[1].branch, 1);
  EXPECT_EQ(requests[1].bytes.find("demopw01"), std::string::npos) << "the password is never sent";

  const winport::ByteView config(frame_.main_config.bytes);
  EXPECT_EQ(Int(config, 0), 20040219);
  EXPECT_EQ(Int(config, 4), 1164);
  EXPECT_EQ(Int(config, 8), 1168);
  EXPECT_EQ(Int(config, 12), 20261218);
  EXPECT_EQ(Int(config, 372), 20261218);
  EXPECT_EQ(winport::FieldText(config, {16, 32}), "plover");
  EXPECT_EQ(winport::FieldText(config, {48, 32}), "demopw01");
  EXPECT_EQ(winport::FieldText(config, {80, 32}), "BRANCH-SEOUL");
  EXPECT_EQ(winport::FieldText(config, {112, 32}), "GRADE-A");
  EXPECT_EQ(winport::FieldText(config, {144, 16}), "10.0.0.1");
  EXPECT_EQ(winport::FieldText(config, {160, 16}), "server-1");
  // The server entries start at 144 and are 36 bytes each: address, second text at +16, number at
  // +32. Five of them end at 144 + 5 * 36 = 324, where the patch reply's text begins, with its
  // number at 340.
  EXPECT_EQ(Int(config, 144 + 32), 20000);
  EXPECT_EQ(winport::FieldText(config, {324, 16}), "PATCH-2026");
  EXPECT_EQ(Int(config, 340), 77);
  EXPECT_EQ(Int(config, 344), 3);
  EXPECT_EQ(Int(config, 348), 1188);
  // The expected numbers match the reply offsets these values are read from, which makes a
  // mixed-up copy visible. The block holds 1196 before 1192, the reverse of the reply's order.
  EXPECT_EQ(Int(config, 352), 1196);
  EXPECT_EQ(Int(config, 356), 1192);
  EXPECT_EQ(Int(config, 360), 0);

  const winport::ByteView flags(frame_.flags.bytes);
  EXPECT_EQ(Int(flags, 0), 1);
  EXPECT_EQ(Int(flags, 4), -1);
  EXPECT_EQ(Int(flags, 8), 0);

  const winport::ByteView info(frame_.connect_info.bytes);
  EXPECT_EQ(winport::FieldText(info, {20, 16}), "127.0.0.1");
  EXPECT_EQ(Int(info, 36), server_->port());
  EXPECT_EQ(info.at(40), 1);
  EXPECT_EQ(winport::FieldText(info, {41, 19}), "127.0.0.1");
  EXPECT_EQ(Int(info, 60), 50600);
  EXPECT_EQ(info.at(64), 1);
}

TEST_F(LoginFormTest, TheFirstTimerStartsTheAutomaticLoginOnce) {
  Start();
  // The manual clock has to be in place before Show, so that the form's timer is measured on it
  // and fires only when the test advances the time.
  winport::testing::ScopedManualClock clock;
  frame_.data.arguments = {"plover"};
  TLogin& form = Show();
  winport::PumpPending();
  EXPECT_TRUE(frame_.done.empty()) << "not before its 100 ms";
  clock->Advance(TLogin::kFirstTimerMs);
  winport::PumpPending();
  EXPECT_EQ(frame_.done, std::vector<std::int32_t>{1});
  EXPECT_FALSE(form.first_timer_enabled);
  clock->Advance(10 * TLogin::kFirstTimerMs);
  winport::PumpPending();
  // One login makes two requests, patch and login. A timer that fired again in the further 1000 ms
  // could add to them.
  EXPECT_EQ(server_->requests().size(), 2u) << "it runs once";
}

// The counterpart of the command line test: the third argument replaces the address at offset 41,
// and the port at offset 60 becomes 50510 instead of 50600.
TEST_F(LoginFormTest, AThirdArgumentIsTheUdpServerOnItsOwnPort) {
  Start();
  frame_.data.arguments = {"plover", "", "127.0.0.5"};
  Show().FirstTimerTimer();
  ASSERT_EQ(frame_.done, std::vector<std::int32_t>{1});
  const winport::ByteView info(frame_.connect_info.bytes);
  EXPECT_EQ(winport::FieldText(info, {41, 19}), "127.0.0.5");
  EXPECT_EQ(Int(info, 60), 50510);
}

TEST_F(LoginFormTest, OnlyTheDemoIdGetsTheDemoPassword) {
  Start();
  frame_.data.arguments = {"someone"};
  TLogin& form = Show();
  // Emptied after Show, so a password found by the timer could come only from the demo account.
  // "someone" is not that ID, and the attempt stops at the password box.
  form.editPW.text.clear();
  form.FirstTimerTimer();
  EXPECT_TRUE(frame_.done.empty());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"사용자 비밀번호를 입력하여 주십시오.")});
  EXPECT_TRUE(form.editPW.focused);
  EXPECT_TRUE(form.btConnect.enabled);
  EXPECT_TRUE(server_->requests().empty()) << "no connection without a password";
}

TEST_F(LoginFormTest, TheDemoAccountIsASettingAndItsPasswordIsNeverWrittenOut) {
  addon_login_sim::ServerOptions options;
  // A refused login makes the form show the server's message, so there is more output in which the
  // password could turn up.
  options.results = {4242};
  Start(options);
  Set("SIGNGATE", "DemoID", "tester");
  Set("SIGNGATE", "DemoPassword", "secret77");
  frame_.data.arguments = {"tester"};
  // Starts before Show, so that whatever the form writes while it loads its settings is searched
  // too.
  const winport::DebugOutputCapture debug;
  TLogin& form = Show();
  form.FirstTimerTimer();

  EXPECT_EQ(form.editPW.text, "secret77");
  ASSERT_EQ(server_->requests().size(), 2u);
  EXPECT_EQ(server_->requests()[1].text, "tester");
  // Gathers the debug lines, the status line, the box texts and the raw request bytes; the
  // password may be in none of them, though it does stand in the password edit.
  std::vector<std::string> shown = debug.lines();
  shown.push_back(form.StatusBar);
  for (const std::string& box : BoxTexts()) shown.push_back(box);
  for (const addon_login_sim::ReceivedRequest& request : server_->requests()) shown.push_back(request.bytes);
  for (const std::string& text : shown) EXPECT_EQ(text.find("secret77"), std::string::npos) << text;
}

// One refused login and what the user sees of it. The boxes are those expected before the closing
// "[1080]" box, and "*" stands for the message the server sends.
struct Refusal {
  std::int32_t result;
  int setting;  // "접속설정"
  std::vector<std::u8string> boxes;
  bool status_shows_message;
  bool id_selected;
  bool pw_selected;
};

class LoginRefusalTest : public LoginFormTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LoginRefusalTest, EveryNonZeroResultIsARefusal) {
  const Refusal& refusal = GetParam();
  addon_login_sim::ServerOptions options;
  options.results = {refusal.result};
  options.message = "server says no";
  Start(options);
  Set("LOGIN", cp949(u8"접속설정"), std::to_string(refusal.setting));
  // Only result 1000 asks a question. Answering No declines the takeover, so that row ends as a
  // refusal like the others.
  responder_->QueueAnswer(winport::IDNO);
  TLogin& form = Show();
  form.btConnectClick();

  EXPECT_TRUE(frame_.done.empty());
  std::vector<std::string> expected;
  for (const std::u8string& box : refusal.boxes) expected.push_back(box == u8"*" ? "server says no" : cp949(box));
  expected.push_back(cp949(u8"[1080] 로그인에 실패하였습니다."));
  EXPECT_EQ(BoxTexts(), expected);
  // Compares two truths, so the message must be in the status line when the row says so and must
  // be absent from it when the row does not.
  EXPECT_EQ(form.StatusBar == "server says no", refusal.status_shows_message);
  EXPECT_EQ(form.editID.all_selected, refusal.id_selected);
  EXPECT_EQ(form.editPW.all_selected, refusal.pw_selected);
  EXPECT_TRUE(form.btConnect.enabled) << "ready for another attempt";
  // The first field of the main configuration is still zero: a refusal must not fill the host's
  // block.
  EXPECT_EQ(Load32(frame_.main_config.bytes, 0), 0u);
}

// Result 1001 selects the ID and 1003 the password, while 1002 selects neither. 1003 runs with the
// setting at 1 and at 0 to show that the outcome is the same. 4242 and -1 are codes without a box
// of their own, whose message goes to the status line.
INSTANTIATE_TEST_SUITE_P(
    Codes, LoginRefusalTest,
    ::testing::Values(
        Refusal{1000, 1, {u8"이미 다른 사용자가 동일한 아이디로 접속하였습니다.\r\n끊고 접속하시겠습까?"}, false, false, false},
        Refusal{1001, 1, {u8"*"}, false, true, false}, Refusal{1002, 1, {u8"*"}, false, false, false},
        Refusal{1003, 1, {u8"*"}, false, false, true}, Refusal{1003, 0, {u8"*"}, false, false, true},
        Refusal{4242, 1, {}, true, false, false}, Refusal{-1, 0, {}, true, false, false}));

TEST_F(LoginFormTest, AReplySplitIntoSmallPiecesIsReadWhole) {
  addon_login_sim::ServerOptions options;
  // In pieces of 7 the 49-byte patch reply takes 7 arrivals and the 1385-byte login reply 198, the
  // last one of 6 bytes.
  options.piece = 7;
  Start(options);
  Show().btConnectClick();
  EXPECT_EQ(frame_.done, std::vector<std::int32_t>{1});
  EXPECT_EQ(winport::FieldText(frame_.main_config.bytes, {324, 16}), "PATCH-2026");
}

TEST_F(LoginFormTest, AReplyFollowedByMoreBytesInTheSameArrivalIsReadWithoutThem) {
  addon_login_sim::ServerOptions options;
  // Left in the stream after the patch reply, these bytes would open the next one: FF 0D reads as
  // code 3583, not 134. ReceiveReply cuts what arrives together with the reply, and DropArrived
  // discards what comes later but before the next request.
  options.reply_trailer = "\xFF\r\n";
  Start(options);
  Show().btConnectClick();
  EXPECT_EQ(frame_.done, std::vector<std::int32_t>{1});
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(server_->requests().size(), 2u);
}

// Both ways of losing the rest of a login reply end in the same box. A close ends the wait at
// once; silence ends it when the time-out runs out.
TEST_F(LoginFormTest, AReplyCutShortFailsWithTheReceiveMessage) {
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "server closes" : "server falls silent");
    addon_login_sim::ServerOptions options;
    options.login_reply_cut = 1000;
    options.close_after_cut = close;
    Start(options);
    // Has to follow Start, which sets 3000; the short time-out keeps the silent case quick.
    Set("SIGNGATE", "TimeoutMs", "200");
    // The responder outlives the loop's passes, so the boxes of the pass before must go first.
    responder_->Clear();
    const winport::DebugOutputCapture debug;
    TLogin& form = Show();
    form.btConnectClick();
    EXPECT_TRUE(frame_.done.empty());
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{cp949(u8"로그인 패킷을 수신하지 못했습니다.(2)\n\n재접속 하시기 바랍니다.")});
    EXPECT_TRUE(Mentions(debug, "1000 of 1385")) << "the socket layer's account goes to the debug output";
    EXPECT_EQ(form.StatusBar, "");
    EXPECT_TRUE(form.btConnect.enabled);
  }
}

// The pauses all draw on the same 200 ms, so the wait ends inside the patch reply although no
// single pause exceeds the time-out. If the time-out started afresh with each arrival, the reply
// would be read whole and the login would go on.
TEST_F(LoginFormTest, AServerThatTricklesItsReplyIsGivenOneDeadlineForIt) {
  winport::testing::ScopedManualClock clock;
  clock->SetAutoAdvance(true);  // the server's pauses pass without real waiting
  addon_login_sim::ServerOptions options;
  options.trickle_ms = 10;  // each pause well inside the time-out, the 49-byte reply far beyond it
  Start(options);
  Set("SIGNGATE", "TimeoutMs", "200");
  const winport::DebugOutputCapture debug;
  TLogin& form = Show();
  form.btConnectClick();
  EXPECT_TRUE(frame_.done.empty());
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{cp949(u8"패치수신 패킷을 받지 못했습니다.\n\n재접속 하시기 바랍니다.")});
  EXPECT_TRUE(Mentions(debug, "in time"));
  EXPECT_TRUE(form.btConnect.enabled);
  // The one request is the patch request; the login request goes only after a whole patch reply.
  EXPECT_EQ(server_->requests().size(), 1u) << "no login request after a late patch reply";
}

// Result 1000 with the answer Yes leads to a third request, 5003, after 131 and 133. It carries
// the token from the refused login's reply, not the user ID, and its own reply completes the
// login.
TEST_F(LoginFormTest, ATakeoverSendsTheTokenBackAndLogsIn) {
  addon_login_sim::ServerOptions options;
  options.results = {1000};
  Start(options);
  Set("LOGIN", cp949(u8"접속설정"), "1");
  responder_->QueueAnswer(winport::IDYES);
  Show().btConnectClick();

  EXPECT_EQ(frame_.done, std::vector<std::int32_t>{1});
  const auto boxes = responder_->boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, cp949(u8"동시접속"));
  EXPECT_EQ(boxes[0].Icon(), winport::MB_ICONWARNING);
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].code, 5003);
  EXPECT_EQ(requests[2].text, "SESSION-0001");
  // With the connection setting at 1 the forced request goes out as type 100, where the command
  // line test, which leaves the setting alone, sees 3. The same value reaches the main
  // configuration at offset 344.
  EXPECT_EQ(requests[2].connect_type, 100);
  EXPECT_EQ(Load32(frame_.main_config.bytes, 344), 100u);
}

// The first login is answered with 1000 and the takeover accepted, then the forced login is
// refused as well. A second 1000 is not asked about again but treated like 4242, with its text in
// the status line, while 1002 still gets its box.
TEST_F(LoginFormTest, ARefusedTakeoverSaysOnlyWhatItsReplySays) {
  struct Case {
    std::int32_t force_result;
    bool boxed;  // the reply's text in a box, else in the status line
  };
  for (const Case& c : std::vector<Case>{{1000, false}, {1002, true}, {4242, false}}) {
    SCOPED_TRACE(c.force_result);
    addon_login_sim::ServerOptions options;
    options.results = {1000};
    options.force_result = c.force_result;
    options.message = "server says no";
    Start(options);
    responder_->Clear();
    responder_->QueueAnswer(winport::IDYES);
    TLogin& form = Show();
    form.btConnectClick();

    EXPECT_TRUE(frame_.done.empty());
    std::vector<std::string> expected{
        cp949(u8"이미 다른 사용자가 동일한 아이디로 접속하였습니다.\r\n끊고 접속하시겠습까?")};
    if (c.boxed) expected.push_back("server says no");
    EXPECT_EQ(BoxTexts(), expected) << "no second question and no box of its own";
    EXPECT_EQ(form.StatusBar, c.boxed ? "" : "server says no");
    EXPECT_TRUE(form.btConnect.enabled);
    // Patch, login and one forced login: a second takeover attempt would make a fourth request.
    EXPECT_EQ(server_->requests().size(), 3u);
  }
}

TEST_F(LoginFormTest, ServerEntryTextsEndAtTheirZeroAndInsideTheirField) {
  struct Case {
    std::string raw;       // the 16 bytes the server sends
    std::string expected;  // the 16 bytes the block holds
  };
  for (const Case& c : std::vector<Case>{
           {"ABCDEFGHIJKLMNOP", std::string("ABCDEFGHIJKLMNO\0", 16)},
           {std::string("srv\0junk-junk-ju", 16), std::string("srv") + std::string(13, '\0')},
           // Eight Korean characters fill 16 bytes; the seventh and eighth do not fit before the zero.
           {cp949(u8"가나다라마바사아"), cp949(u8"가나다라마바사") + std::string(2, '\0')}}) {
    addon_login_sim::ServerOptions options;
    options.raw_server_text = c.raw;
    Start(options);
    Show().btConnectClick();
    ASSERT_EQ(frame_.done.size(), 1u);
    // The frame is shared by the passes, so without this the next one would find two outcomes.
    frame_.done.clear();
    for (std::size_t i = 0; i < 5; ++i) {
      const std::size_t at = 144 + i * 36;
      SCOPED_TRACE(at);
      // FieldBytes compares all 16 bytes, padding included; a comparison of the texts alone would
      // miss bytes left behind the zero.
      EXPECT_EQ(winport::FieldBytes(frame_.main_config.bytes, {at + 16, 16}), c.expected);
      EXPECT_EQ(winport::FieldText(frame_.main_config.bytes, {at, 16}), i == 4 ? "127.0.0.1" : "10.0.0." + std::to_string(i + 1));
      EXPECT_EQ(Int(frame_.main_config.bytes, at + 32), i == 4 ? 50600 : 20000 + static_cast<int>(i));
    }
  }
}

TEST_F(LoginFormTest, TheFirstFallbackOnTheSecondPortIsWhereTheLoginGoes) {
  Start();
  // Only 127.0.0.1 at the second port answers.
  const std::uint16_t open = server_->port();
  // Start had put the working port first. After these two lines the first port refuses and the
  // second is the server's, so both the address and the port have to change before anything
  // answers.
  Set("SIGNGATE", "Port1", std::to_string(ClosedPort()));
  Set("SIGNGATE", "Port2", std::to_string(open));
  Set("SIGNGATE", "Fallback1", "127.0.0.1");
  Set("LOGIN", cp949(u8"서버IP"), "127.0.0.2");
  const winport::DebugOutputCapture debug;
  TLogin& form = Show();
  form.btConnectClick();

  ASSERT_EQ(frame_.done, std::vector<std::int32_t>{1});
  EXPECT_EQ(form.StatusBar, "") << "the failed attempts are no news to the user";
  EXPECT_TRUE(Mentions(debug, "127.0.0.2"));
  const winport::ByteView info(frame_.connect_info.bytes);
  EXPECT_EQ(winport::FieldText(info, {20, 16}), "127.0.0.1");
  EXPECT_EQ(Int(info, 36), open);
}

TEST_F(LoginFormTest, NoServerAnsweringFailsWithTheNetworkMessage) {
  Start();
  // The server from Start still listens, but neither port setting names its port any more.
  Set("SIGNGATE", "Port1", std::to_string(ClosedPort()));
  TLogin& form = Show();
  form.btConnectClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"서버에 접속하지 못했습니다.\n\n네트웍을 점검해주시기 바랍니다.")});
  EXPECT_TRUE(form.btConnect.enabled);
}

TEST_F(LoginFormTest, TheSecondAlternativeIsUsedOnce) {
  Start();
  Set("SIGNGATE", "IP_2", "127.0.0.1");
  Set("LOGIN", cp949(u8"서버IP"), "127.0.0.9");
  Set("LOGIN", cp949(u8"다중접속"), "IP_2");
  TLogin& form = Show();
  EXPECT_EQ(form.current_server(), "127.0.0.1");
  // Read before the click: showing the form already uses up the key, whether or not a login
  // follows.
  EXPECT_EQ(winport::GetProfileText("LOGIN", cp949(u8"다중접속"), "unset", kIni), "");
  form.btConnectClick();
  EXPECT_EQ(frame_.done, std::vector<std::int32_t>{1});
  EXPECT_EQ(Show().current_server(), "127.0.0.9") << "the next start uses the configured server";
}

TEST_F(LoginFormTest, TheBranchFlagHoldsOnlyInsideTheInternalNetwork) {
  struct Case {
    std::string local;
    std::string key;
    bool branch;
  };
  for (const Case& c : std::vector<Case>{{"192.168.100.5", "1", true}, {"192.168.100.5", "0", false},
                                        {"203.0.113.9", "1", false}}) {
    SCOPED_TRACE(c.local + " / " + c.key);
    // A fresh server for each case, so the request count of 2 starts from zero every time.
    Start();
    Set("LOGIN", cp949(u8"지점UDP"), c.key);
    TLogin& form = Show({c.local});
    form.btConnectClick();
    ASSERT_EQ(server_->requests().size(), 2u);
    EXPECT_EQ(server_->requests()[1].branch, c.branch ? 1 : 0);
    // The host's connect block has to agree with what the login request told the server.
    EXPECT_EQ(frame_.connect_info.bytes[64], c.branch ? 1 : 0);
  }
}

TEST_F(LoginFormTest, TheCloseButtonAndTheBusReachTheForm) {
  Start();
  TLogin& form = Show();
  EXPECT_EQ(form.caption, cp949(u8"Plover차트 2.0 로그인"));
  EXPECT_EQ(form.editPW.max_length, 10u);
  form.editIDKeyDown(kVkReturn);
  EXPECT_TRUE(form.editPW.focused);
  char status[] = "status text";
  int pointer = 0;
  EXPECT_EQ(form.OnScreenMessage(&frame_, addon::BUS_STATUS_TEXT, 0, 0, status, nullptr), 1);
  EXPECT_EQ(form.StatusBar, "status text");
  EXPECT_EQ(form.OnScreenMessage(&frame_, addon::BUS_SET_POINTER, 0, 0, &pointer, nullptr), 1);
  // A null pointer is still answered with 1 but leaves the pointer kept before in place.
  EXPECT_EQ(form.OnScreenMessage(&frame_, addon::BUS_SET_POINTER, 0, 0, nullptr, nullptr), 1);
  EXPECT_EQ(form.kept_pointer(), &pointer);
  form.btCloseClick();
  // Closing reports 0 once, and without a login attempt the server has seen no request.
  EXPECT_EQ(frame_.done, std::vector<std::int32_t>{0});
  EXPECT_TRUE(server_->requests().empty());
}

}  // namespace
}  // namespace signgate
