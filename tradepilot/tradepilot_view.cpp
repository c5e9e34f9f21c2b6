/*
 * Runs the automatic-order screen from one window procedure, which hands window messages, server
 * replies, live data and page commands to a method for each. Start-up has two stages: OnCreate
 * makes the controls, log and user data, and OnInitialUpdate then sets up accounts, pages and
 * consent. A signal that must wait is kept in m_mapSignalWait under its timer id, so timer and
 * entry belong together. OnDestroy ends the subscriptions, timers and extra windows before it
 * releases the user data and the helper objects.
 */
#include "tradepilot_view.h"

#include "bootline/tradestation_check.h"
#include "consent_tr.h"
#include "order_sender.h"
#include "page_command.h"
#include "quote_tr.h"
#include "screen_log.h"
#include "terminal/commgate/commgate.h"
#include "terminal/hostshare/hostshare.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/logbook/logbook.h"
#include "terminal/messages.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/util.h"
#include "winport/os/file.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"

namespace tradepilot {

using winport::cp949;
using winport::LPARAM;
using winport::LRESULT;
using winport::UINT;
using winport::WPARAM;

TradepilotView::TradepilotView()
    // The id is asked for before the window exists, so with a null window.
    : m_nMajorID(terminal::VQLink_GetNewMajorID(hwnd())), m_strMediaCode(terminal::VQLink_GetMaeCheGB(1)) {}

TradepilotView::~TradepilotView() {
  TP_LOG(u8"TradepilotView 소멸자");
  // Destroying an open window sends WM_DESTROY, so OnDestroy runs now, while the members it clears
  // are still alive.
  if (hwnd()) winport::DestroyWindow(hwnd());
}

LRESULT TradepilotView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case winport::WM_CREATE:
      return OnCreate();
    case WM_INITIALUPDATE:
      OnInitialUpdate();
      return 0;
    case winport::WM_DESTROY:
      OnDestroy();
      return 0;
    case winport::WM_SIZE:
      OnSize(winport::LOWORD(static_cast<std::uintptr_t>(lParam)), winport::HIWORD(static_cast<std::uintptr_t>(lParam)));
      return 0;
    case winport::WM_ERASEBKGND:
      // Reports the background as already erased, so no default erase takes place.
      return 1;
    case winport::WM_TIMER:
      OnTimer(wParam);
      return 0;
    case terminal::UM_TRDATA:
      return OnGetData(wParam, reinterpret_cast<const terminal::TR_REPLY_INFO*>(lParam));
    case terminal::UM_TRMSG:
      OnGetMsg(reinterpret_cast<const terminal::TR_MSG_INFO*>(lParam));
      return 0;
    case terminal::UM_QUICKORDER_RESULT:
      return OnQuickOrderResult(reinterpret_cast<const winport::BYTE*>(lParam));
    case terminal::UM_REALDATA:
      // The data pointer comes in wParam here, while the reply, message and order notices carry
      // theirs in lParam.
      return OnRealData(reinterpret_cast<const char*>(wParam));
    case terminal::UM_REALORDER:
      return OnRealOrder(wParam, reinterpret_cast<const terminal::RealDataRecord*>(lParam));
    case UM_PAGE_COMMAND:
      if (wParam == kPageSendReadyOrders) SendQueuedOrders();
      // The answer is 1 for any page command, including one that is not acted on.
      return 1;
    case UM_VIEW_PING:
      return 1;
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

void TradepilotView::OnControlEvent(UINT control_id, int dispid, std::vector<winport::Variant>& args) {
  // An event without arguments gives -1, so the tab handlers must cope with an index that names no
  // tab.
  const auto first_index = [&args] { return args.empty() ? -1 : static_cast<int>(winport::VariantToInt(args[0])); };
  switch (control_id) {
    case kManualOrderButtonId:
      if (dispid == terminal::dispid::kClick) OnManualOrder();
      break;
    case kSendButtonId:
      if (dispid == terminal::dispid::kClick) OnToggleSend();
      break;
    case kAccountStatusButtonId:
      if (dispid == terminal::dispid::kClick) OnAccountStatus();
      break;
    case kTSMatchingButtonId:
      if (dispid == terminal::dispid::kClick) OnTSMatchingButton();
      break;
    case kTestButtonId:
      if (dispid == terminal::dispid::kClick) OnSignalTest();
      break;
    case kOrderControlId:
      if (dispid == terminal::dispid::kTSOrderFilled) OnFilledOrder(args);
      break;
    case kTabId:
      if (dispid == terminal::dispid::kTabSelected) OnTabSelected(first_index());
      if (dispid == terminal::dispid::kTabChanging) OnTabChanging(first_index());
      break;
    default:
      break;
  }
}

int TradepilotView::OnCreate() {
  // Returning -1 from WM_CREATE makes the creation of the window fail, and nothing below has been
  // opened by then.
  if (!CreateControls()) return -1;
  const std::string log_folder = terminal::GetRunTimePath() + "\\user\\log\\";
  winport::CreateFolders(log_folder);  // the daily log reports a folder it cannot use
  terminal::FCreateDailyFile(log_folder.c_str(), "%s", cp949(u8"자동주문시작").c_str());
  terminal::CUserDataMng::Instance().Init("TSAutoOrder_QZ");
  // The order matters: the strategy list is loaded with the securities and user id held by
  // CConfigData, so the user's configuration comes first.
  LoadUserConfig();
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  terminal::CUserDataMng::Instance().LoadStrategyList(config.GetSecurities(), config.GetUserId());
  return 0;
}

void TradepilotView::OnInitialUpdate() {
  m_hFrameWnd = terminal::GetFrameWnd(hwnd());
  // Without TradeStation the set-up stops here, with no accounts, pages or consent request. The
  // close is posted, not sent, so this method returns before the frame handles it.
  if (bootline::IsTradeStationInstalled() == 0) {
    winport::AfxMessageBox(cp949(u8"TradeStation이 설치된 PC에서만 이용하실 수 있습니다.\n"));
    if (m_hFrameWnd) winport::PostMessage(m_hFrameWnd, winport::WM_CLOSE);
    return;
  }
  LoadAccounts();
  RegisterControls();
  CreatePages();
  RegisterStrategySymbols();
  terminal::CUtil::s_InstanceUtil.m_pMessageLabel = &message_label_;
  UpdateSendState();
  SetTabTexts();
  AskConsent();
  ShowTestButton();
}

void TradepilotView::OnDestroy() {
  TP_LOG(u8"자동주문 종료");
  if (m_nTSMatchingTimer > 0) winport::KillTimer(hwnd(), static_cast<std::uintptr_t>(m_nTSMatchingTimer));
  terminal::CommRemoveBrod(hwnd());
  terminal::CommRemoveContract(hwnd(), terminal::kRealOrderNotice, {"ALL"}, {"0"});
  m_vecSiseCodes.clear();
  // Waiting orders are dropped at shutdown, not sent. Each timer is stopped before the map is
  // cleared, which frees the signals; otherwise a timer could fire for an entry that is gone.
  for (const auto& [timer_id, signal] : m_mapSignalWait) {
    TP_LOG(u8"<<< 시스템 종료에 의해 대기된 주문정보 삭제 >> nTimerKey:[%d]", timer_id);
    winport::KillTimer(hwnd(), static_cast<std::uintptr_t>(timer_id));
  }
  m_mapSignalWait.clear();
  for (winport::HWND window : forced_square_windows_) {
    // A window in this list may have been closed earlier, so its handle is checked before it is
    // destroyed.
    if (winport::IsWindow(window)) winport::DestroyWindow(window);
  }
  forced_square_windows_.clear();
  terminal::CUserDataMng::DestroyInstance();
  m_pOrderLogManager.reset();
  m_pConfigDlg.reset();
  m_pStrategyManager.reset();
  TP_LOG(u8"자동주문 종료 end");
}

void TradepilotView::WaitSignal(int timer_id, UINT wait_ms, std::unique_ptr<terminal::FilledOrderSignal> signal) {
  // Timer and entry share one id. Using an id again restarts its timer and frees the signal stored
  // before: id 7 with 500 ms and then again with 900 ms leaves only the second signal, due after
  // 900 ms.
  winport::SetTimer(hwnd(), static_cast<std::uintptr_t>(timer_id), wait_ms);
  m_mapSignalWait[timer_id] = std::move(signal);
}

// Lends the stored signal, or gives null for an id that is not waiting. The map keeps ownership,
// so the pointer holds only until that entry is replaced or removed.
const terminal::FilledOrderSignal* TradepilotView::waiting_signal(int timer_id) const {
  const auto found = m_mapSignalWait.find(timer_id);
  return found == m_mapSignalWait.end() ? nullptr : found->second.get();
}

LRESULT TradepilotView::OnGetData(WPARAM, const terminal::TR_REPLY_INFO* reply) {
  TP_LOG(u8"OnGetData");
  if (!hwnd() || !reply) return 0;
  // The request kind tells which request is being answered: a consent reply goes to SetWarning, an
  // order reply to SetOrder, a quote reply to OnQuoteReply. Other kinds are ignored.
  switch (reply->request_kind) {
    case kConsentRequestKind:
      SetWarning(reply);
      break;
    case kOrderRequestKind:
      SetOrder(reply);
      break;
    case kQuoteRequestKind:
      OnQuoteReply(reply);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace tradepilot
