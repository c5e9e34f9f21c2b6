/*
 * Runs the automatic-order screen inside this process and takes one fill from signal to order log.
 * RunScreenFlow puts the registry entry, server address, login record, risk notice and accounts in
 * place before TerminalHost opens the screen. It then waits for the consent, stores a group and
 * strategy through the shared user data, and lets FireOneFill act as user and as TradeStation. The
 * screen's work advances while messages are pumped, so the waits use PumpUntil rather than
 * sleeping. Closing the host, flushing the log and reading it come last, in that order.
 */
#include "screen_flow.h"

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
#include "terminal_host.h"
#include "trading_server.h"
#include "winport/clock.h"
#include "winport/file.h"
#include "winport/message_loop.h"
#include "winport/path.h"
#include "winport/registry.h"
#include "winport/text.h"

namespace demo {

namespace {

using winport::cp949;
using winport::utf8;

// The send button of the screen's form (template 101).
constexpr int kSendButtonId = 15501;
constexpr char kGroup[] = "G1";
// FireOneFill puts this same name into the fill's system field, so the fill refers to the strategy
// stored by SetUpGroupAndStrategy.
constexpr char kStrategy[] = "tt";

// The password is saved with the linked accounts, while the multiplier goes into the group; the
// account number ties the two together.
struct DemoAccount {
  const char* number;
  const char* password;
  const char* multiplier;
};
constexpr DemoAccount kAccounts[] = {
    {"1111111131", "pw01", "1"}, {"2222222231", "pw02", "2"}, {"3333333331", "pw03", "1"}};

// The first window below `parent` (at any depth) of the given class.
winport::HWND FindDescendant(winport::HWND parent, const char* class_name) {
  // Searches depth first: a child's whole subtree is looked through before its next sibling. The
  // result 0 means that no window matched, which is also what lets the recursive call serve as a
  // condition.
  for (winport::HWND child : winport::GetChildWindows(parent)) {
    if (winport::EqualsNoCase(winport::GetClassName(child), class_name)) return child;
    if (winport::HWND found = FindDescendant(child, class_name)) return found;
  }
  return 0;
}

// Reads the configuration on each call instead of keeping a copy, so the value is the one current
// when the store is used.
std::string Securities() { return terminal::CConfigData::Instance().GetSecurities(); }
std::string User() { return terminal::CConfigData::Instance().GetUserId(); }

// The user's set-up on the screen's pages: a group of three accounts and an
// automatic strategy on it.
bool SetUpGroupAndStrategy() {
  terminal::CAccountData group;
  for (const DemoAccount& a : kAccounts) {
    // The fields are filled by position, so the blanks must stay for the multiplier to land in its
    // own field.
    group.AddAccount(a.number, terminal::ACCOUNT_DATA{a.number, "holder", "", "", "", "", "", "", "", a.multiplier});
  }
  auto& store = terminal::CUserDataMng::Instance();
  // The group is created before its accounts are saved under it, and the strategy is added to it
  // last. The store reports success as 1, and the first other result ends the set-up.
  if (store.AddGroup(kGroup, "", "1", Securities(), User()) != 1 ||
      store.SaveGroupAccount(kGroup, group, Securities(), User()) != 1) {
    return false;
  }
  terminal::CStrategyData strategy(kStrategy);
  strategy.Symbol = "101S3000";
  // The order types are Korean text and are converted to code page 949 before they are stored; the
  // log output converts such text back to UTF-8.
  strategy.MarketOrderType = cp949(u8"시장가");
  strategy.LimitOrderType = cp949(u8"지정가");
  strategy.LimitPriceType = "ORDERPRICE";
  return store.InsertStrategy(strategy, kGroup, cp949(u8"자동"), Securities(), User()) == 1;
}

bool QueueIdle() {
  const auto& queue = terminal::CReadyOrderInfoManager::Instance();
  // Both tests are needed: nothing is being worked on and nothing is still waiting.
  return queue.IsWorking() == 0 && queue.GetCount() == 0;
}

terminal::COrderLogList OrderLog() {
  terminal::COrderLogList entries;
  // The bounds are the lowest and highest texts of 14 digits, so the range leaves out no entry
  // with a 14-digit time.
  terminal::CUserDataMng::Instance().GetOrderLog(entries, "00000000000000", "99999999999999", Securities(), User(),
                                                 "", "", "");
  return entries;
}

// Where the screen's daily log of today is, and how many lines it holds.
void ReportScreenLog() {
  const winport::SYSTEMTIME today = winport::GetLocalTime();
  const std::string file = terminal::GetRunTimePath() + "\\user\\log\\" +
                           winport::Format("%04d%02d%02d.txt", today.wYear, today.wMonth, today.wDay);
  // A log that cannot be read counts as empty and is reported with zero lines.
  std::istringstream in(winport::ReadWholeFile(file).value_or(""));
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  std::printf("terminal: the screen logged %zu lines to %s\n", lines, winport::MapPath(file).c_str());
}

// Sending on, one fill, and the orders through to their numbers.
bool FireOneFill(winport::HWND frame, const sim::TradingServer& server) {
  const winport::HWND order_control = FindDescendant(frame, "TSOrder");
  auto* control = dynamic_cast<terminal::CTSOrder*>(winport::FromHandle(order_control));
  // The send button is looked up in the order control's parent, since both sit on the same form.
  // The casts give null for a window of another class, and both pointers are checked before use.
  auto* send = dynamic_cast<terminal::VQButton*>(
      winport::FromHandle(winport::GetDlgItem(winport::GetParent(order_control), kSendButtonId)));
  if (control == nullptr || send == nullptr) return false;
  // Sending is switched on before the fill is fired.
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

  const auto order_trs = [&server] {
    std::size_t count = 0;
    // The server also receives the consent request, so only requests with the order code are
    // counted.
    for (const auto& request : server.Requests()) count += request.tr_code == "pibofwng";
    return count;
  };
  // An idle queue alone would not do, as the queue is also idle before the fill has been taken up.
  // Requiring a received order TR first makes the idle state mean that the work is finished. The
  // wait gives up after 10 seconds, and the order log is printed either way.
  const bool answered = winport::PumpUntil([&] { return order_trs() > 0 && QueueIdle(); }, 10000);
  std::printf("terminal: %zu order TR \"pibofwng\" sent and answered\n", order_trs());
  const terminal::COrderLogList log = OrderLog();
  for (const terminal::COrderLogData& entry : log) {
    std::printf("  order log: account %s %s %s x%s, order number %s, %s\n", entry.m_strAccount.c_str(),
                utf8(entry.m_strTradeType).c_str(), entry.m_strCode.c_str(), entry.m_strQuantity.c_str(),
                entry.m_strOrderNo.c_str(), utf8(entry.m_strState).c_str());
  }
  // One fill is expected to give one log entry for each account, so three here.
  return answered && log.size() == std::size(kAccounts);
}

}  // namespace

bool RunScreenFlow(const std::filesystem::path& screen_library) {
  // TradeStation installed for this user: the screen's start-up gate asks.
  winport::RegWriteText(winport::HKEY_CURRENT_USER, "Software\\Omega Research\\Common", "Path", "C:\\TradeStation");
  sim::TradingServer server;  // agrees to the consent TR and numbers orders
  if (!server.listening()) return false;
  terminal::CommSetServer("127.0.0.1", server.port());
  std::printf("terminal: simulated trading server on 127.0.0.1:%u\n", server.port());

  vqrun::PrepareSandbox();
  // A login record that cannot be taken over only leaves out this message; the run goes on.
  if (vqrun::TakeOverLoginRecord()) {
    std::printf("terminal: login record taken over for user %s\n",
                terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "USER_ID").c_str());
  }
  // The risk notice the screen shows before the user agrees.
  const winport::FileStatus notice = winport::WriteFileAtomically(
      terminal::GetRunTimePath() + "\\System\\warning.txt",
      cp949(u8"시스템 자동주문은 전략의 신호대로 주문을 내며, 그 결과는 투자자에게 귀속됩니다."),
      winport::FileMode::kShared);
  if (!notice.ok()) {
    std::printf("terminal: the risk notice could not be written: %s\n", notice.ToString().c_str());
    return false;
  }
  // The user's accounts with their saved order passwords.
  std::vector<terminal::LinkAccount> accounts;
  for (const DemoAccount& a : kAccounts) accounts.push_back({a.number, "holder", a.password});
  terminal::SaveLinkAccounts(accounts);

  vqrun::TerminalHost host;
  if (!host.Open(screen_library.string())) return false;
  // The screen runs in this process and marks the consent in the shared link data, so this tag is
  // polled while messages are pumped.
  const auto agreed = [] { return terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "TRADESTATION") == "1"; };
  const bool started = winport::PumpUntil(agreed, 10000);
  std::printf("terminal: risk notice %s, automatic ordering %s\n", started ? "agreed" : "not agreed",
              started ? "started" : "not started");
  bool numbered = false;
  // The group and strategy are stored only once ordering has started. If either step fails, no
  // fill is fired, but the shutdown below still runs.
  if (started && SetUpGroupAndStrategy()) {
    std::printf("terminal: group %s of %zu accounts, strategy %s automatic\n", kGroup, std::size(kAccounts), kStrategy);
    numbered = FireOneFill(host.hwnd(), server);
  }
  // The close message is queued first and handled inside Run, which therefore ends without a user
  // closing the window.
  winport::PostMessage(host.hwnd(), winport::WM_CLOSE);
  host.Run();
  // The log is flushed before ReportScreenLog counts its lines; otherwise the last entries could
  // be absent from the file.
  terminal::FFlushLog();
  terminal::CommShutdown();
  ReportScreenLog();
  return numbered;
}

}  // namespace demo
