/*
 * Opens the automatic-order screen in this process and checks only that it gets through its
 * start-up; no order is sent. RunScreenStart prepares the registry, server address, notice and
 * login record before the host opens the screen, then pumps messages until the consent shows in
 * the link data. The window is then closed and the log flushed, so that PrintScreenLog can read
 * the finished file.
 */
#include "screen_road.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/logbook/logbook.h"
#include "terminal_host.h"
#include "trading_server.h"
#include "winport/clock.h"
#include "winport/message_loop.h"
#include "winport/path.h"
#include "winport/registry.h"
#include "winport/text.h"

namespace demo {

namespace {

// The screen's daily log of today: "index\ttime\tkind\ttext\tsource:line"
// lines; prints the text of each.
void PrintScreenLog() {
  const winport::SYSTEMTIME today = winport::GetLocalTime();
  const std::string file = terminal::GetRunTimePath() + "\\user\\log\\" +
                           winport::Format("%04d%02d%02d.txt", today.wYear, today.wMonth, today.wDay);
  std::ifstream in(winport::MapPath(file));
  for (std::string line; std::getline(in, line);) {
    std::size_t start = 0;
    // Skips three tabs to reach the text. In "7\t10:15:02\tI\tstarted\tmain:12" start becomes 2,
    // 11 and then 13. A line without tabs gives npos + 1, which wraps to 0 and is skipped below.
    for (int column = 0; column < 3 && start != std::string::npos; ++column) start = line.find('\t', start) + 1;
    if (start == 0) continue;
    // The text ends at the next tab, so the example gives 7 characters from 13, "started". With no
    // further tab the length is huge and substr stops at the line's end.
    const std::string text = line.substr(start, line.find('\t', start) - start);
    std::printf("  screen log: %s\n", winport::utf8(text).c_str());
  }
}

}  // namespace

bool RunScreenStart(const std::filesystem::path& screen_library) {
  // TradeStation installed for this user: the screen's start-up gate asks.
  winport::RegWriteText(winport::HKEY_CURRENT_USER, "Software\\Omega Research\\Common", "Path", "C:\\TradeStation");
  sim::TradingServer server;  // answers the consent TR with "agreed"
  if (!server.listening()) return false;
  terminal::CommSetServer("127.0.0.1", server.port());
  std::printf("terminal: simulated trading server on 127.0.0.1:%u\n", server.port());

  vqrun::PrepareSandbox();
  // The risk notice the screen shows before the user agrees.
  const std::filesystem::path notice = winport::MapPath(terminal::GetRunTimePath() + "\\System\\warning.txt");
  // An ofstream does not create missing folders, so they are made first.
  std::filesystem::create_directories(notice.parent_path());
  std::ofstream(notice, std::ios::binary)
      << winport::cp949(u8"시스템 자동주문은 전략의 신호대로 주문을 내며, 그 결과는 투자자에게 귀속됩니다.");
  if (vqrun::TakeOverLoginRecord()) {
    std::printf("terminal: login record taken over for user %s\n",
                terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "USER_ID").c_str());
  }
  vqrun::TerminalHost host;
  if (!host.Open(screen_library.string())) return false;
  const auto agreed = [] { return terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "TRADESTATION") == "1"; };
  // Gives up after 10 seconds; the screen is then still closed and its log printed, which helps to
  // show why it did not start.
  const bool started = winport::PumpUntil(agreed, 10000);
  std::printf("terminal: risk notice %s, automatic ordering %s\n", started ? "agreed" : "not agreed",
              started ? "started" : "not started");
  winport::PostMessage(host.hwnd(), winport::WM_CLOSE);
  host.Run();
  terminal::FFlushLog();
  terminal::CommShutdown();
  PrintScreenLog();
  return started;
}

}  // namespace demo
