// The application object: creation and its settings, the exports and their
// calling order, the hidden window and the settings dialog.
#include <gtest/gtest.h>

#include <string>

#include "feed_fixture.h"
#include "option_dialog.h"
#include "pulo/pulo.h"
#include "winport/os/ini.h"
#include "winport/ui/message_loop.h"
#include "winport/shell/popup_menu.h"
#include "winport/base/text.h"

namespace pulo {
namespace {

class RealtimeAppTest : public testing::FeedTest {};

TEST_F(RealtimeAppTest, CreationReadsTheConfigurationFolder) {
  // CONNECT-TYPE is given in lower case so that the change to TCP can be seen. The test does not
  // write layout.dat, so the fixture's folder has to hold it already.
  WriteHostFile("C/feed/Pulocfg.ini",
                "[PULO]\r\nCFG-FILE=layout.dat\r\nPORT=7000\r\nHOST=10.1.2.3\r\nCONNECT-TYPE=tcp\r\n");
  app_.Create();
  RealtimeWindow& window = *app_.window();
  EXPECT_EQ(window.port, "7000");
  EXPECT_EQ(window.host, "10.1.2.3");
  EXPECT_EQ(window.connection_type, "TCP") << "upper-cased once the layout is read";
  EXPECT_NE(window.layout().root.FindPacket("S01"), nullptr);
  EXPECT_TRUE(window.created());
  EXPECT_NE(window.hwnd(), 0u);
  EXPECT_FALSE(winport::IsWindowVisible(window.hwnd()));
  EXPECT_EQ(winport::GetParent(window.hwnd()), 0u);
}

TEST_F(RealtimeAppTest, DefaultsApplyWhenTheFilesAreMissing) {
  // Only the settings file goes. With no CFG-FILE entry to name layout.dat, the default layout
  // name applies, and with no file of that name the packet list stays empty. UDP is the default as
  // it stands, not the result of upper-casing.
  std::filesystem::remove(root() / "C/feed/Pulocfg.ini");
  app_.Create();
  RealtimeWindow& window = *app_.window();
  EXPECT_EQ(window.port, "5425");
  EXPECT_EQ(window.host, "127.0.0.1");
  EXPECT_EQ(window.connection_type, "UDP");
  EXPECT_TRUE(window.layout().root.packets.empty()) << "the default layout file is missing";
  EXPECT_EQ(app_.trace_flags().registration, 0);
  EXPECT_EQ(app_.trace_flags().timing, 0);
}

TEST_F(RealtimeAppTest, ConnectionTypeStaysAsWrittenWhenTheLayoutCannotBeRead) {
  WriteHostFile("C/feed/Pulocfg.ini", "[PULO]\r\nCFG-FILE=missing.dat\r\nCONNECT-TYPE=tcp\r\n");
  app_.Create();
  EXPECT_EQ(app_.window()->connection_type, "tcp");
}

TEST_F(RealtimeAppTest, AnEmptyFolderReadsFromTheDriveRoot) {
  // An empty folder leaves a path that starts at the root of the drive, so both the settings and
  // the layout they name have to be written there.
  WriteHostFile("C/Pulocfg.ini", "[PULO]\r\nCFG-FILE=layout.dat\r\nPORT=1\r\n");
  WriteHostFile("C/layout.dat", testing::kTestLayout);
  app_.SetConfigDirectory("");
  app_.Create();
  EXPECT_EQ(app_.window()->port, "1");
  EXPECT_NE(app_.window()->layout().root.FindPacket("S01"), nullptr);
}

TEST_F(RealtimeAppTest, CreationWithAHostAndPortKeepsThemOverTheFile) {
  WriteHostFile("C/feed/Pulocfg.ini",
                "[PULO]\r\nCFG-FILE=layout.dat\r\nPORT=7000\r\nHOST=10.1.2.3\r\nCONNECT-TYPE=tcp\r\n");
  // The endpoint replaces the host and the port and nothing else: the connection type and the
  // layout name still come from the file.
  app_.Create(RealtimeApp::Endpoint{"h", "1"});
  RealtimeWindow& window = *app_.window();
  EXPECT_EQ(window.host, "h");
  EXPECT_EQ(window.port, "1");
  EXPECT_EQ(window.connection_type, "TCP");
  EXPECT_NE(window.layout().root.FindPacket("S01"), nullptr) << "CFG-FILE is still read";
}

// The value is compared as text. As a number 0012 would equal 12, and 121 begins with 12, yet both
// leave the trace off. The quotes in the fourth row make the blank part of the value.
TEST_F(RealtimeAppTest, OnlyTheExactValue12TurnsATraceOn) {
  struct Case {
    const char* name;
    const char* step;
    const char* stepc;
    int registration;
    int timing;
  } cases[] = {
      {"both on", "12", "12", 1, 1},
      {"registration only", "12", "#", 1, 0},
      {"timing only", "1", "12", 0, 1},
      {"12 and a blank", "\"12 \"", "\" 12\"", 0, 0},
      {"121", "121", "0012", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flags are read during creation, so the settings must be written first. A new object is
    // needed for each row because a second Create on the same one changes nothing.
    TurnTracesOn(c.step, c.stepc);
    RealtimeApp app;
    app.SetConfigDirectory("C:\\feed");
    app.Create();
    EXPECT_EQ(app.trace_flags().registration, c.registration);
    EXPECT_EQ(app.trace_flags().timing, c.timing);
  }
}

TEST_F(RealtimeAppTest, ASecondCreationChangesNothing) {
  StartFeed();
  // One subscription is made first, so that a second creation that rebuilt the table would show as
  // size 0 instead of 1.
  app_.Advise(0x101, 1, "S01", "PRICE", "005930");
  app_.Create();
  EXPECT_EQ(app_.window()->hwnd(), hidden_);
  EXPECT_EQ(app_.comm_window(), comm_.hwnd());
  EXPECT_EQ(app_.table()->size(), 1u);
}

TEST_F(RealtimeAppTest, ANullCommunicationWindowIsRefusedAndTheEarlierOneKept) {
  StartFeed();
  // Zero is the refusal; an accepted window is answered with the hidden window's handle. The
  // application and its sender both report a communication window, so both are checked.
  EXPECT_EQ(app_.SetSocketHandle(0), 0u);
  EXPECT_EQ(app_.comm_window(), comm_.hwnd());
  EXPECT_EQ(app_.sender()->comm_window(), comm_.hwnd());
  app_.Advise(0x101, 1, "S01", "PRICE", "005930");
  EXPECT_EQ(comm_.requests.size(), 1u);
}

// The exports work on the library's own application object.
class ExportsTest : public testing::FeedTest {
 protected:
  // The object behind the exports outlives a single test, so the feed, the folder and the flag are
  // put back here. UDPDestroy may run even when the test has destroyed the feed itself.
  void TearDown() override {
    UDPDestroy();
    SetPuloIniCfgPath("");
    PuloSetFlag(0);
    FeedTest::TearDown();
  }
};

TEST_F(ExportsTest, ExportsOutsideTheFeedsLifeDoNothing) {
  ASSERT_TRUE(comm_.CreateTopLevel());
  // This answer is a guard: if a dialog did open while no feed exists, Cancel would close it and
  // the check on the dialog list at the end would fail.
  responder_->ScriptDialog(OptionDialog::kTemplateId, [](winport::Dialog& d) { d.ClickButton(winport::IDCANCEL); });
  // Used before creation and again after destruction. PuloAdvise returns 1 here although nothing
  // is registered, so its result does not tell a caller whether a subscription was made.
  const auto idle_calls = [&] {
    EXPECT_EQ(PuloSetSocketHandle(comm_.hwnd()), 0u);
    EXPECT_EQ(PuloAdvise(0, 0x101, 1, "S01", "PRICE", "005930"), 1);
    EXPECT_EQ(PuloUnadvise(0, 0x101, 1, "S01", "PRICE", "005930"), 1);
    PuloSendCode();
    PuloPropertySet();
    PuloTraceOn();
    PuloTraceOff();
  };
  idle_calls();
  SetPuloIniCfgPath("C:\\feed");
  UDPCreate();
  const winport::HWND hidden = PuloSetSocketHandle(comm_.hwnd());
  EXPECT_NE(hidden, 0u);
  EXPECT_EQ(PuloSetSocketHandle(0), 0u);
  EXPECT_EQ(PuloAdvise(0, 0x101, 1, "S01", "PRICE", "005930"), 1);
  EXPECT_EQ(PuloAdvise(0, 0x101, 1, nullptr, nullptr, nullptr), 1);
  UDPCreate2("h", "1");
  EXPECT_EQ(PuloSetSocketHandle(comm_.hwnd()), hidden) << "a second creation does nothing";
  UDPDestroy();
  EXPECT_FALSE(winport::IsWindow(hidden));
  idle_calls();
  UDPDestroy();
  // One request in all: A for add, packet S01, count 001, code 005930. It comes from the one
  // PuloAdvise with real texts made while the feed lived; the call with null texts sent nothing.
  EXPECT_EQ(comm_.requests, std::vector<std::string>{"AS01001005930"});
  EXPECT_TRUE(responder_->dialogs().empty());
}

TEST_F(ExportsTest, TheInertExportsReturnTheirFixedValues) {
  int object = 0;
  EXPECT_EQ(PuloInit(42), 42);
  EXPECT_EQ(PuloTerm(1, 2), 1);
  EXPECT_EQ(PuloConnect(1, 2, 3), 1);
  EXPECT_EQ(PuloClose(1, 2, 3), 1);
  EXPECT_EQ(PuloRequest(nullptr, 1, 2, 3, 4, 5), 0);
  EXPECT_EQ(PuloRequest(&object, 1, 2, 3, 4, 5), 1);
  // Unlike its neighbours this export keeps its argument, so TearDown has to set the flag back to
  // 0.
  EXPECT_EQ(PuloSetFlag(7), 7);
}

TEST_F(ExportsTest, PuloSetFlagSwitchesTheRegistrationTrace) {
  SetPuloIniCfgPath("C:\\feed");
  UDPCreate();
  ASSERT_TRUE(comm_.CreateTopLevel());
  PuloSetSocketHandle(comm_.hwnd());
  // The flag acts at once on the running feed. The two subscriptions use different codes so that
  // the trace text shows which of them was recorded.
  PuloSetFlag(1);
  PuloAdvise(0, 0x101, 1, "S01", "PRICE", "005930");
  PuloSetFlag(0);
  PuloAdvise(0, 0x101, 1, "S01", "PRICE", "000660");
  const std::string trace = winport::utf8(TraceFile());
  EXPECT_NE(trace.find("코드 이름: 005930"), std::string::npos);
  EXPECT_EQ(trace.find("코드 이름: 000660"), std::string::npos);
}

class SettingsDialogTest : public testing::FeedTest {
 protected:
  void SetUp() override {
    FeedTest::SetUp();
    // The file must be in place before StartFeed, because the settings are read when the
    // application is created.
    WriteHostFile("C/feed/Pulocfg.ini",
                  "[PULO]\r\nCFG-FILE=layout.dat\r\nPORT=7000\r\nHOST=10.1.2.3\r\nCONNECT-TYPE=UDP\r\n");
    StartFeed();
  }
  // A bare file name resolves to the Windows folder, not to C/feed. The default "-" stands for a
  // key that is not there.
  std::string Saved(const char* key) { return winport::GetProfileText("PULO", key, "-", "Pulocfg.ini"); }
};

TEST_F(SettingsDialogTest, OkTakesTheValuesAndSavesThemInTheWindowsFolder) {
  // Two broadcasts bring the data count shown in the dialog to 2, while the code count stays 0
  // because nothing is subscribed.
  winport::SendMessage(hidden_, UM_RT_BROADCAST, 0, 0);
  winport::SendMessage(hidden_, UM_RT_BROADCAST, 0, 0);
  // The script runs inside PropertySet while the dialog is open, so it sees the old settings
  // first; the window's new values are checked after the call returns.
  responder_->ScriptDialog(OptionDialog::kTemplateId, [&](winport::Dialog& d) {
    auto& dialog = static_cast<OptionDialog&>(d);
    EXPECT_EQ(winport::GetWindowText(dialog.hwnd()), "Option");
    EXPECT_EQ(dialog.parent(), hidden_);
    EXPECT_EQ(dialog.port_edit().text(), "7000");
    EXPECT_EQ(dialog.host_edit().text(), "10.1.2.3");
    EXPECT_TRUE(dialog.radio(0).checked);
    EXPECT_FALSE(dialog.radio(1).checked);
    EXPECT_EQ(dialog.code_count_label().text(), "0");
    EXPECT_EQ(dialog.data_count_label().text(), "2");
    EXPECT_FALSE(winport::IsWindowVisible(dialog.reset_symbols_box().hwnd()));
    EXPECT_EQ(winport::GetWindowText(winport::GetDlgItem(dialog.hwnd(), winport::IDOK)), winport::cp949(u8"적  용"));
    dialog.port_edit().set_text("9000");
    dialog.host_edit().set_text("feed.example");
    // Radio 0 stands for UDP and radio 1 for TCP, and clicking one clears the other.
    winport::Control& tcp = dialog.radio(1);
    tcp.Click();
    EXPECT_FALSE(dialog.radio(0).checked);
    dialog.ClickButton(winport::IDOK);
  });
  app_.PropertySet();
  ASSERT_EQ(responder_->dialogs(), std::vector<winport::UINT>{OptionDialog::kTemplateId});
  EXPECT_EQ(app_.window()->port, "9000");
  EXPECT_EQ(app_.window()->host, "feed.example");
  EXPECT_EQ(app_.window()->connection_type, "TCP");
  EXPECT_EQ(Saved("PORT"), "9000");
  EXPECT_EQ(Saved("HOST"), "feed.example");
  EXPECT_EQ(Saved("CONNECT-TYPE"), "TCP");
  EXPECT_NE(ReadHostFile("C/WINDOWS/Pulocfg.ini"), "");
  EXPECT_EQ(ReadHostFile("C/feed/Pulocfg.ini").find("9000"), std::string::npos);
}

TEST_F(SettingsDialogTest, CancelLeavesTheWindowAndTheFileAlone) {
  responder_->ScriptDialog(OptionDialog::kTemplateId, [](winport::Dialog& d) {
    auto& dialog = static_cast<OptionDialog&>(d);
    dialog.port_edit().set_text("9000");
    dialog.radio(1).Click();
    dialog.ClickButton(winport::IDCANCEL);
  });
  app_.PropertySet();
  EXPECT_EQ(app_.window()->port, "7000");
  EXPECT_EQ(app_.window()->connection_type, "UDP");
  EXPECT_EQ(Saved("PORT"), "-");
}

TEST_F(SettingsDialogTest, TheTrayMenuOpensTheDialogOnAButtonRelease) {
  int menus = 0;
  // The chooser plays the user: the ID it returns is the item picked, here the first one, which
  // opens the settings.
  winport::SetMenuChooser([&](winport::HWND owner, const winport::PopupMenu& menu) -> winport::UINT {
    ++menus;
    EXPECT_EQ(owner, hidden_);
    EXPECT_EQ(menu.text, "Not Used");
    EXPECT_EQ(menu.items.at(0).text, winport::cp949(u8"설정"));
    return menu.items.at(0).id;
  });
  responder_->ScriptDialog(OptionDialog::kTemplateId, [](winport::Dialog& d) { d.ClickButton(winport::IDCANCEL); });
  struct Case {
    const char* name;
    winport::UINT mouse;
    // A running total, not a count per row: 1 after the left button, 2 after the right, and still
    // 2 after the mouse move.
    int menus;
  } cases[] = {{"left button up", winport::WM_LBUTTONUP, 1},
               {"right button up", winport::WM_RBUTTONUP, 2},
               {"a mouse move", winport::WM_MOUSEMOVE, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winport::SendMessage(hidden_, UM_RT_TRAY, 0, static_cast<winport::LPARAM>(c.mouse)), 1);
    winport::PumpPending();
    EXPECT_EQ(menus, c.menus);
    EXPECT_EQ(responder_->dialogs().size(), static_cast<std::size_t>(c.menus));
  }
  // The chooser refers to the local counter, so it must be removed before the counter goes out of
  // scope.
  winport::SetMenuChooser(nullptr);
}

}  // namespace
}  // namespace pulo
