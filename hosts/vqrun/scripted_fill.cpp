/*
 * Drives the terminal through one automatic order without anyone at the screen. RunScriptedFill
 * waits for the risk notice to be agreed, stores an account group and a strategy, switches sending
 * on, fires one fill at the order control and pumps messages until the order log shows a number
 * for each scripted account. It then closes the host and reports the day's log. The steps share
 * the terminal's singletons for configuration, user data and waiting orders, so their order
 * matters.
 */
#include "scripted_fill.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "terminal/commgate/commgate.h"
#include "terminal/controls/ts_order.h"
#include "terminal/controls/vq_controls.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/logbook/logbook.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_log.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/strategy_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/os/clock.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/ui/message_loop.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

namespace vqrun {

namespace {

using winport::cp949;
using winport::utf8;

// The send button of the screen's form (template 101).
constexpr int kSendButtonId = 15501;
constexpr char kGroup[] = "G1";
// The strategy is stored under this name, and the fill carries the same name as its system.
constexpr char kStrategy[] = "tt";
// Applies to each wait separately, so the agreement and the order answer may take up to 10 s each.
constexpr winport::DWORD kStepWaitMs = 10000;

// The first window below `parent` (at any depth) of the given class.
winport::HWND FindDescendant(winport::HWND parent, const char* class_name) {
  // Depth first: a child is tested before its own children, and its whole subtree before the next
  // sibling. Returns 0 when nothing matches.
  for (winport::HWND child : winport::GetChildWindows(parent)) {
    if (winport::EqualsNoCase(winport::GetClassName(child), class_name)) return child;
    if (winport::HWND found = FindDescendant(child, class_name)) return found;
  }
  return 0;
}

std::string Securities() { return terminal::CConfigData::Instance().GetSecurities(); }
std::string User() { return terminal::CConfigData::Instance().GetUserId(); }

// The group and its accounts are stored before the strategy, which is inserted under that group's
// name. The store's calls count as done only when they return 1, and the first failure skips the
// rest.
bool SetUpGroupAndStrategy() {
  terminal::CAccountData group;
  for (const ScriptAccount& a : kScriptAccounts) {
    group.AddAccount(a.number, terminal::ACCOUNT_DATA{a.number, "holder", "", "", "", "", "", "", "", a.multiplier});
  }
  auto& store = terminal::CUserDataMng::Instance();
  if (store.AddGroup(kGroup, "", "1", Securities(), User()) != 1 ||
      store.SaveGroupAccount(kGroup, group, Securities(), User()) != 1) {
    return false;
  }
  terminal::CStrategyData strategy(kStrategy);
  strategy.Symbol = "101S3000";
  // The order type names are written as UTF-8 here and converted, as the terminal holds its Korean
  // text in code page 949.
  strategy.MarketOrderType = cp949(u8"시장가");
  strategy.LimitOrderType = cp949(u8"지정가");
  strategy.LimitPriceType = "ORDERPRICE";
  return store.InsertStrategy(strategy, kGroup, cp949(u8"자동"), Securities(), User()) == 1;
}

// Both tests are needed: an empty queue alone does not show that the manager has finished working.
bool QueueIdle() {
  const auto& queue = terminal::CReadyOrderInfoManager::Instance();
  return queue.IsWorking() == 0 && queue.GetCount() == 0;
}

terminal::COrderLogList OrderLog() {
  terminal::COrderLogList entries;
  // The two bounds are the lowest and highest 14-digit stamps, so the time range leaves no entry
  // out.
  terminal::CUserDataMng::Instance().GetOrderLog(entries, "00000000000000", "99999999999999", Securities(), User(),
                                                 "", "", "");
  return entries;
}

bool AllNumbered(const terminal::COrderLogList& log) {
  // Without the size test an empty log would pass, as the loop would find nothing wrong. Fewer or
  // more entries than scripted accounts also give false.
  if (log.size() != std::size(kScriptAccounts)) return false;
  for (const terminal::COrderLogData& entry : log) {
    if (winport::Trim(entry.m_strOrderNo).empty()) return false;
  }
  return true;
}

// Where the screen's daily log of today is, and how many lines it holds.
void ReportScreenLog() {
  const winport::SYSTEMTIME today = winport::GetLocalTime();
  const std::string file = terminal::GetRunTimePath() + "\\user\\log\\" +
                           winport::Format("%04d%02d%02d.txt", today.wYear, today.wMonth, today.wDay);
  // A file that cannot be read counts as 0 lines, so the report is printed either way.
  std::istringstream in(winport::ReadWholeFile(file).value_or(""));
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  std::printf("terminal: the screen logged %zu lines to %s\n", lines, winport::MapPath(file).c_str());
}

// Sending on, one fill, and the orders through to their numbers.
bool FireOneFill(winport::HWND frame) {
  const winport::HWND order_control = FindDescendant(frame, "TSOrder");
  auto* control = dynamic_cast<terminal::CTSOrder*>(winport::FromHandle(order_control));
  auto* send = dynamic_cast<terminal::VQButton*>(
      winport::FromHandle(winport::GetDlgItem(winport::GetParent(order_control), kSendButtonId)));
  // The casts give null for a window of another class as well, so this one test covers a missing
  // and an unexpected control. The button is looked up under the order control's parent.
  if (control == nullptr || send == nullptr) return false;
  // The click comes before the fill, which has to meet a screen that is already sending.
  send->UserClick();
  std::printf("terminal: sending switched on (button now \"%s\")\n", utf8(send->text()).c_str());

  terminal::FilledOrderSignal fill;
  fill.symbol = "/KS9Z";
  fill.order_type = "LE";
  fill.order = "Buy 1 at Market";
  fill.fill_price = 25635;
  fill.system = kStrategy;
  fill.signal = "Entry";
  std::printf("tradestation: strategy %s filled \"%s\"\n", kStrategy, fill.order.c_str());
  control->FireFilledOrder(fill);

  // Messages are pumped while waiting, so the screen can go on working. The queue is also idle
  // before the fill has been taken up, so the log must hold its numbered entries too.
  const bool answered = winport::PumpUntil([] { return QueueIdle() && AllNumbered(OrderLog()); }, kStepWaitMs);
  std::printf("terminal: order TR \"pibofwng\" %s\n", answered ? "sent and answered" : "not answered");
  // Read again after the wait, so that entries are printed even when it timed out.
  const terminal::COrderLogList log = OrderLog();
  for (const terminal::COrderLogData& entry : log) {
    std::printf("  order log: account %s %s %s x%s, order number %s, %s\n", entry.m_strAccount.c_str(),
                utf8(entry.m_strTradeType).c_str(), entry.m_strCode.c_str(), entry.m_strQuantity.c_str(),
                entry.m_strOrderNo.c_str(), utf8(entry.m_strState).c_str());
  }
  return answered;
}

}  // namespace

bool ScriptedFillWanted() {
  // A missing file or key gives 0, so the script runs only when the setting is exactly 1.
  return winport::GetPrivateProfileInt("VQRUN", "SCRIPTED_FILL", 0, TerminalIniPath().c_str()) == 1;
}

// Returns true only when each step succeeded. A failed step still goes through the close and the
// report below.
bool RunScriptedFill(TerminalHost& host) {
  const auto agreed = [] { return terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "TRADESTATION") == "1"; };
  const bool started = winport::PumpUntil(agreed, kStepWaitMs);
  std::printf("terminal: risk notice %s, automatic ordering %s\n", started ? "agreed" : "not agreed",
              started ? "started" : "not started");
  bool numbered = false;
  if (started && SetUpGroupAndStrategy()) {
    std::printf("terminal: group %s of %zu accounts, strategy %s automatic\n", kGroup, std::size(kScriptAccounts),
                kStrategy);
    numbered = FireOneFill(host.hwnd());
  }
  host.Journal(numbered ? "scripted fill: orders numbered" : "scripted fill: orders not numbered");
  // Posted rather than sent, so the close waits in the message queue until host.Run() takes it.
  winport::PostMessage(host.hwnd(), winport::WM_CLOSE);
  host.Run();
  // The report reads the log back from disk, so it has to come after the flush.
  terminal::FFlushLog();
  terminal::CommShutdown();
  ReportScreenLog();
  return numbered;
}

}  // namespace vqrun
