// The view's start-up steps: settings and the order-log clean-up, the form's
// controls, accounts and the password warning, the registration tool, the
// pages, the send state, the tab texts and the test button.
#include <optional>

#include "order_log_cleanup.h"
#include "screen_log.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/window_registry.h"
#include "tradepilot_view.h"
#include "winport/os/clock.h"
#include "winport/os/ini.h"
#include "winport/shell/message_box.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/os/registry.h"

namespace tradepilot {

using winport::cp949;
using winport::RECT;

namespace {

// Colour indexes of the send state.
constexpr int kSendingColour = 152;
constexpr int kStoppedColour = 176;
constexpr int kButtonStyleValue = 25;

// Where the template places the form's controls.
constexpr RECT kTitleRect{0, 0, 800, 24};
constexpr RECT kGroupBoxRect{0, 24, 800, 64};
constexpr RECT kSendButtonRect{8, 32, 88, 56};
constexpr RECT kStateLabelRect{96, 32, 400, 56};
constexpr RECT kTSMatchingRect{410, 32, 500, 56};
constexpr RECT kAccountStatusRect{505, 32, 585, 56};
constexpr RECT kManualOrderRect{590, 32, 670, 56};
constexpr RECT kTestButtonRect{675, 32, 735, 56};
constexpr RECT kOrderControlRect{740, 32, 760, 56};
constexpr RECT kTabRect{0, 70, 800, 94};
// Rectangles read left, top, right, bottom. The pages start at y 94, where the tab strip ends, and
// stop at 580, where the message line begins, so moving one edge means moving its neighbour as
// well.
constexpr RECT kPageRect{0, 94, 800, 580};
constexpr RECT kMessageRect{0, 580, 800, 600};

// The common folder of the terminal, where the registration tool lives.
std::string CommonFolder() {
  constexpr const char* kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";
  // The x86 value exists only on a 64-bit Windows, so it is asked for first and the plain value
  // serves where it is missing.
  std::optional<std::string> program_files =
      winport::RegReadText(winport::HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir (x86)");
  if (!program_files) program_files = winport::RegReadText(winport::HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir");
  // Only the registry value is cut, to 259 bytes; the subfolder is added after the cut and so
  // stays whole.
  if (program_files) return program_files->substr(0, 259) + "\\VelcorCommon";
  // The drive root of the system folder.
  const std::string system_folder = winport::GetWindowsDirectory();
  // Three characters hold the drive and its backslash: "D:\Windows" gives "D:\Program
  // Files/VelcorCommon". A shorter text has no drive root, and C: is assumed.
  if (system_folder.size() >= 3) return system_folder.substr(0, 3) + "Program Files/VelcorCommon";
  return "C:\\Program Files/VelcorCommon";
}

}  // namespace

// The && chain stops at the first control that cannot be created: the ones after it are not
// attempted, the ones before it are left in place, and the caller gets false.
bool TradepilotView::CreateControls() {
  const winport::HWND self = hwnd();
  return title_label_.CreateChild("VQLabel", self, kTitleLabelId, kTitleRect) &&
         group_box_.CreateChild("VQGroupBox", self, kGroupBoxId, kGroupBoxRect) &&
         send_button_.CreateChild("VQButton", self, kSendButtonId, kSendButtonRect, cp949(u8"전송중단")) &&
         state_label_.CreateChild("VQLabel", self, kStateLabelId, kStateLabelRect) &&
         ts_matching_button_.CreateChild("VQButton", self, kTSMatchingButtonId, kTSMatchingRect,
                                         cp949(u8"TS계좌 매칭")) &&
         account_status_button_.CreateChild("VQButton", self, kAccountStatusButtonId, kAccountStatusRect,
                                            cp949(u8"계좌현황")) &&
         manual_order_button_.CreateChild("VQButton", self, kManualOrderButtonId, kManualOrderRect,
                                          cp949(u8"수동주문")) &&
         test_button_.CreateChild("VQButton", self, kTestButtonId, kTestButtonRect, "Test") &&
         order_control_.CreateChild("TSOrder", self, kOrderControlId, kOrderControlRect) &&
         tab_.CreateChild("VQTab", self, kTabId, kTabRect) &&
         message_label_.CreateChild("VQLabel", self, kMessageLabelId, kMessageRect);
}

// The user id and the securities name go into the shared configuration first, since the clean-up
// reads them back from there to limit which log entries it deletes.
void TradepilotView::LoadUserConfig() {
  const std::string user_id = terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "USER_ID");
  TP_LOG(u8"User ID : [%s]", user_id.c_str());
  terminal::CConfigData& config = terminal::CConfigData::Instance();
  config.SetUserId(user_id);
  config.SetSecurities(cp949(u8"Velcor증권"));
  terminal::CUserDataMng& store = terminal::CUserDataMng::Instance();
  store.LoadOrderConfigData();
  // Read after LoadOrderConfigData, so that stored settings decide. Any value but 1 leaves the
  // order log untouched.
  if (config.GetAutoDelete() == 1) {
    const DeletionRange range = OrderLogDeletionRange(winport::GetLocalTime(), config.GetPreserveTerm());
    store.DeleteOrderLog(range.from, range.to, config.GetSecurities(), config.GetUserId());
  }
}

// Accounts are added whether or not a password is saved for them; a missing password only adds a
// line to the warning.
void TradepilotView::LoadAccounts() {
  std::string warning;
  const int count = terminal::VQLink_GetAccountCount();
  for (int i = 0; i < count; ++i) {
    const std::string account = terminal::VQLink_GetAccount(i);
    // Only accounts ending in "31" are taken: "1234567831" passes, "1234567801" and the bare
    // "12345678" do not. The length test has to come first, because size() - 2 would wrap round on
    // a text shorter than two characters.
    if (account.size() < 9 || account.compare(account.size() - 2, 2, "31") != 0) continue;
    const std::string name = terminal::VQLink_GetAccountName(account, 1);
    terminal::CAccountData::s_InstanceAccount.AddAccount(account, name, "", cp949(u8"코스피선물"), "", "", "", "",
                                                         "###-##-######", "1");
    const std::string password = terminal::VQLink_GetAccountSavePassword(account);
    // Both an empty text and "0" count as no saved password. The line shows the first eight
    // characters, without the "31" ending.
    if (password.empty() || password == "0") warning += "[ " + account.substr(0, 8) + " ]\n";
  }
  // The lines are gathered over the whole loop so that the user gets one message for all the
  // accounts, and none when every password is there.
  if (!warning.empty()) {
    winport::MessageBox(hwnd(), cp949(u8"'기능->계좌비밀번호 관리' 메뉴에서 다음 계좌의 비밀번호를 저장하세요.\n\n") + warning,
                        cp949(u8"비밀번호"), winport::MB_ICONEXCLAMATION);
  }
}

// Gives 1 once the tool has run and ended, whatever its exit code, and -1 after a message when it
// could not be started.
int TradepilotView::RegisterControls() {
  const std::string folder = CommonFolder();
  winport::ProcessOptions tool;
  // The path is quoted because the folder usually contains a blank, as in "Program Files", which
  // would otherwise split the command. /s keeps the tool from showing its own message boxes.
  tool.command_line = "\"" + folder + "\\Regsvr32.exe\" /s SPR32X60.ocx TSOrder.ocx";
  // The two OCX files are named without a path, so the tool has to run in the folder that holds
  // them.
  tool.current_directory = folder;
  if (const std::optional<winport::ProcessId> pid = winport::StartProcess(tool)) {
    // Blocks without a time limit, so the caller goes on only after the registration attempt is
    // over.
    winport::WaitForProcess(*pid, winport::INFINITE);
    return 1;
  }
  winport::AfxMessageBox(cp949(u8"OCX 파일을 등록할 수 없습니다.\r\n우선 TradeStation이 설치되었는지 확인해 주십시오.\r\n\r\n"
                               u8"가입 문의: Velcor증권 고객센터"));
  return -1;
}

void TradepilotView::CreatePages() {
  // Makes one page and stores it in the given member. On failure the member is set back to null,
  // so a non-null page pointer means a page whose window was created.
  const auto create = [this]<typename Page>(std::unique_ptr<Page>& page, std::u8string_view failure) {
    page = std::make_unique<Page>();
    if (page->CreatePage(hwnd(), kPageRect)) return true;
    page.reset();
    winport::AfxMessageBox(cp949(failure));
    return false;
  };
  const std::u8string_view balance_failure = u8"그룹잔고내역을 생성하는데 실패 했습니다.";
  // The || chain ends at the first failure. Pages made before it stay alive in their members, but
  // none is registered or shown.
  if (!create(m_pOrderLogManager, balance_failure) ||
      !create(m_pStrategyManager, u8"전략/계좌관리를 생성하는데 실패 했습니다.") ||
      !create(m_pConfigDlg, balance_failure)) {
    return;
  }
  // The registry gets plain pointers, while the unique_ptr members go on owning the pages.
  // Registration waits until all three exist.
  terminal::FRegWindow("OrderLogManager", m_pOrderLogManager.get());
  terminal::FRegWindow("StrategyManager", m_pStrategyManager.get());
  terminal::FRegWindow("ConfigDlg", m_pConfigDlg.get());
  winport::ShowWindow(m_pOrderLogManager->hwnd(), winport::SW_SHOW);
}

// Button and label are both derived from m_bSending, so call this after each change of the flag to
// keep them in agreement.
void TradepilotView::UpdateSendState() {
  const bool sending = m_bSending != 0;
  const int colour = sending ? kSendingColour : kStoppedColour;
  send_button_.set_text(cp949(sending ? u8"전송중" : u8"전송중단"));
  state_label_.set_text(cp949(sending ? u8"자동주문이 \"전송\" 상태입니다." : u8"자동주문이 \"전송중단\" 상태입니다."));
  send_button_.SetProperty(terminal::dispid::kButtonStyle, std::int64_t{kButtonStyleValue});
  send_button_.SetProperty(terminal::dispid::kButtonColour, std::int64_t{colour});
  state_label_.SetProperty(terminal::dispid::kLabelColour, std::int64_t{colour});
}

void TradepilotView::SetTabTexts() {
  static const char8_t* const kCaptions[] = {u8"주문진행현황", u8"전략/계좌 관리", u8"환경설정"};
  // The index doubles as the tab number passed to the control, so the captions must keep the order
  // of the tabs, and the limit 3 must match the array.
  for (std::int64_t i = 0; i < 3; ++i) tab_.Invoke(terminal::dispid::kTabSetCaption, {i, cp949(kCaptions[i])});
  // The same two texts UpdateSendState uses for the stopped state; change them in both places.
  // Colours are not touched here.
  send_button_.set_text(cp949(u8"전송중단"));
  state_label_.set_text(cp949(u8"자동주문이 \"전송중단\" 상태입니다."));
}

void TradepilotView::ShowTestButton() {
  // A missing file or key falls back to "0", so the button stays hidden unless the value is
  // exactly "1".
  const std::string value = winport::GetProfileText(
      "TEST_ENV", "TEST_DLG_ON", "0", terminal::GetRunTimePath() + "\\System\\TSOrderConfig.ini", 1024);
  winport::ShowWindow(test_button_.hwnd(), value == "1" ? winport::SW_SHOW : winport::SW_HIDE);
}

}  // namespace tradepilot
