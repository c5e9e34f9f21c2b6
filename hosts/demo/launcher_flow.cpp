/*
 * Plays a whole update and restart with the built programs running as real processes in the
 * sandbox. RunUserFlow starts both simulated servers first, because InstallTerminal writes their
 * ports into the settings the programs read. ServeUpdate then packs what the gateway offers, and
 * the launcher is started with the user's credentials in its environment. The servers are locals
 * of RunUserFlow, so they keep answering until it returns. Success is judged afterwards from the
 * files and logs the programs leave behind, not from their exit codes.
 */
#include "launcher_flow.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/login_dlg.h"
#include "bootline/install_place.h"
#include "install/resource_list.h"
#include "install/version_log.h"
#include "scripted_fill.h"
#include "sim_gateway.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal_host.h"
#include "testing/zip_maker.h"
#include "trading_server.h"
#include "winport/base/text.h"
#include "winport/os/file.h"
#include "winport/os/file_system.h"
#include "winport/os/ini.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/os/registry.h"

namespace demo {

namespace {

namespace fs = std::filesystem;
using winport::cp949;
using winport::Format;

// The id and password go into both the gateway's user file and the launcher's environment, and the
// id also names the user's menu and list archives. Taking them from one place keeps the logon and
// the downloads in agreement.
constexpr char kUser[] = "hong01";
constexpr char kPassword[] = "pw1234";
// This limit applies to each call of WaitUntilEnded, not to the whole flow.
constexpr auto kProgramsWait = std::chrono::seconds(120);
const std::string kApp = bootline::kApplicationFolder;

// Makes one fixed-width list line: the path padded to 64 columns, the checksum text, then the
// unpacked size right-aligned in 12. For "data/master.dat" with its 30 bytes of content, 49 blanks
// follow the path and 10 precede the "30". The precision argument is needed because a string_view
// need not end in a null.
std::string ListLine(std::string_view path, std::string_view content) {
  return Format("%-64.*s%s%12zu\r\n", static_cast<int>(path.size()), path.data(),
                bootline::CrcText(bootline::PaddedCrc32(content)).c_str(), content.size());
}

// A file that cannot be read comes back as empty text. InstallTerminal relies on this to notice
// that the launcher has not been built.
std::string ReadHost(const fs::path& file) {
  return winport::GetFileSystem().ReadWholeFile(file, winport::FileMode::kShared).value_or(std::string());
}

// Reports a failure itself, so callers only have to pass the false on.
bool Put(const std::string& windows_path, std::string_view bytes, winport::FileMode mode) {
  const winport::FileStatus status = winport::WriteFileAtomically(windows_path, bytes, mode);
  if (!status.ok()) std::printf("setup: %s not written: %s\n", windows_path.c_str(), status.ToString().c_str());
  return status.ok();
}

// The terminal as installed before the update: the launcher's older version
// with its libraries and updater, the main program in the common folder with
// the screen it hosts, and their settings.
bool InstallTerminal(const fs::path& build, std::uint16_t gateway_port, std::uint16_t trading_port) {
  vqrun::PrepareSandbox();
  const std::string common = bootline::FoldersOf(kApp).common;
  const std::string built_launcher = ReadHost(build / "bootline");
  // The added text makes the installed launcher differ from the build the gateway serves, which
  // lets RunUserFlow prove the update by comparing bytes. The program still runs, as the loader
  // ignores bytes after the executable's own image.
  bool ok = !built_launcher.empty() && Put(kApp + "\\Bootline.exe", built_launcher + "\n(older version)\n",
                                           winport::FileMode::kProgram);
  // The first element fixes the pair type for the braces that follow. Once ok is false, the &&
  // skips every later write.
  for (auto [built, installed] : {std::pair{"Patchwell", "\\Patchwell.exe"}, {"libunzdll.so", "\\libunzdll.so"},
                                  {"libkdfapi2.so", "\\libkdfapi2.so"}, {"libnetprobe.so", "\\libnetprobe.so"}}) {
    ok = ok && Put(kApp + installed, ReadHost(build / built), winport::FileMode::kProgram);
  }
  ok = ok && Put(common + "\\VQRun.exe", ReadHost(build / "VQRun"), winport::FileMode::kProgram);
  if (!ok) return false;

  const std::string comms = bootline::CommsIniPath(kApp);
  // The tuple's third member is a std::string because of to_string in the first row, and the
  // literals below convert to it. A new first row must keep that type.
  for (auto [section, key, value] : {std::tuple{"PORTINFO", "PORT", std::to_string(gateway_port)},
                                     {"DEBUG", "ENCRYPTION", "1"},
                                     {"STARTER", "VERLOG", "1"},
                                     {"STARTER", "USERTYPE", "1"},
                                     {"COMM", "RETRYCOUNT", "3"}}) {
    winport::WritePrivateProfileString(section, key, value.c_str(), comms.c_str());
  }
  winport::CreateFolders(kApp + "\\only4u\\" + kUser);

  // The main program: its screen, the trading server, the scripted session,
  // TradeStation installed for this user, the risk notice and the user's
  // accounts with their saved order passwords.
  const std::string terminal_ini = vqrun::TerminalIniPath();
  // The screen is named by its host path in the build folder, so it is not copied into the
  // installation like the programs above.
  for (auto [section, key, value] : {std::tuple{"VQRUN", "SCREEN", (build / "libtradepilot.so").string()},
                                     {"VQRUN", "SCRIPTED_FILL", std::string("1")},
                                     {"VQRUN", "SCRIPTED_ANSWERS", std::string("1")},
                                     {"TRADING", "IP", std::string("127.0.0.1")},
                                     {"TRADING", "PORT", std::to_string(trading_port)}}) {
    winport::WritePrivateProfileString(section, key, value.c_str(), terminal_ini.c_str());
  }
  winport::RegWriteText(winport::HKEY_CURRENT_USER, "Software\\Omega Research\\Common", "Path", "C:\\TradeStation");
  if (!Put(terminal::GetRunTimePath() + "\\System\\warning.txt",
           cp949(u8"시스템 자동주문은 전략의 신호대로 주문을 내며, 그 결과는 투자자에게 귀속됩니다."),
           winport::FileMode::kShared)) {
    return false;
  }
  std::vector<terminal::LinkAccount> accounts;
  // The accounts come from the list in vqrun rather than a local one, so the saved passwords
  // cannot drift from those of the scripted session.
  for (const vqrun::ScriptAccount& a : vqrun::kScriptAccounts) accounts.push_back({a.number, "holder", a.password});
  return terminal::SaveLinkAccounts(accounts);
}

// What the gateway serves: the lists, a new master file, the new launcher
// (under the name its updater looks for), the user's menu and lists.
void ServeUpdate(const fs::path& folder, const std::string& new_launcher) {
  using bootline::testing::MakeZip;
  // The list line carries the checksum and size of the master file, so its content here must stay
  // identical to the content packed on the next line.
  MakeZip(folder / "mst.zip", {{"_mst.lst", ListLine("data/master.dat", "KOSPI200 futures master, today")}});
  MakeZip(folder / "data/master.zip", {{"master.dat", "KOSPI200 futures master, today"}});
  // The list names the installed file, while the archive below holds it under a leading
  // underscore. Both use the same bytes, so the listed checksum fits the packed launcher.
  MakeZip(folder / "initrsc.zip", {{"$initrsc.lst", ListLine("bootline.exe", new_launcher)}});
  MakeZip(folder / "bootline.zip", {{"_Bootline.exe", new_launcher}});
  MakeZip(folder / "menu" / (std::string(kUser) + ".zip"), {{std::string(kUser) + ".mnu", "menu"}});
  const std::string only4u = std::string("only4u/") + kUser + "/only4u_" + kUser;
  // This list and the three after it are present but empty: they can be fetched, yet name no file
  // to download.
  MakeZip(folder / (only4u + ".zip"), {{std::string("_only4u_") + kUser + ".lst", ""}});
  MakeZip(folder / "allrsc.zip", {{"$allrsc.lst", ""}});
  MakeZip(folder / "imgrsc.zip", {{"$imgrsc.lst", ""}});
  MakeZip(folder / "commrsc.zip", {{"$commrsc.lst", ""}});
}

// Waits until no program of that name runs; false when one still runs
// after the wait.
bool WaitUntilEnded(const char* name) {
  // Looks for the name instead of a process id, since the restarted launcher and the main program
  // are started by other programs and their ids are unknown here. The steady clock keeps the limit
  // unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + kProgramsWait;
  while (!winport::FindProcessesByName(name).empty()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Counts log entries whose message is exactly `text`. The "]:" before it and the line end after it
// keep "VQRun After" from matching a longer message that begins the same way.
std::size_t CountLines(const std::string& log, const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = log.find("]:" + text + "\r\n"); at != std::string::npos; at = log.find("]:" + text + "\r\n", at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

bool RunUserFlow(const fs::path& build_folder) {
  const fs::path root = winport::SandboxRoot();
  const fs::path files = root / "gateway-files";
  const fs::path users = root / "gateway-users.txt";
  // The user file must exist before EnableLogon is given its path. It holds a password, hence the
  // owner-only mode.
  if (!winport::GetFileSystem()
           .WriteFileAtomically(users, std::string(kUser) + '|' + kPassword + "|1|\n", winport::FileMode::kOwnerOnly)
           .ok()) {
    std::printf("gateway: the users could not be written\n");
    return false;
  }
  gateway_sim::SimGateway gateway(files);
  gateway.EnableLogon(users);
  gateway.EnableKeyExchange();
  sim::TradingServer trading;
  if (!gateway.ok() || !trading.listening()) {
    std::printf("the simulated servers could not listen\n");
    return false;
  }
  std::printf("gateway: simulated gateway on 127.0.0.1:%u, trading server on 127.0.0.1:%u\n", gateway.port(),
              trading.port());
  if (!InstallTerminal(build_folder, gateway.port(), trading.port())) return false;
  // These are the build's bytes without the added text, used both as the served version and as the
  // yardstick for the update check below.
  const std::string new_launcher = ReadHost(build_folder / "bootline");
  ServeUpdate(files, new_launcher);
  std::printf("gateway: serves a new master file and a new launcher version\n");

  winport::ProcessOptions options;
  options.command_line = "\"" + kApp + "\\Bootline.exe\"";
  options.current_directory = kApp;
  options.environment_overrides = {{"QUILLON_LOGIN", std::string(kUser) + " " + kPassword}};
  std::printf("user: starts the launcher and logs in as %s\n", kUser);
  const std::optional<winport::ProcessId> launcher = winport::StartProcess(options);
  if (!launcher) {
    std::printf("launcher: could not be started\n");
    return false;
  }
  // This is only the first launcher process; its end does not end the flow, because the restarted
  // launcher is a process of its own. The code prints as -1 when none was obtained within the 120
  // seconds.
  const std::optional<int> first_exit = winport::WaitForProcess(*launcher, 120000);
  std::printf("launcher: handed over to Patchwell, closed by the restarted launcher (exit code %d)\n",
              first_exit.value_or(-1));
  // The launcher is waited for first because it starts VQRun before it ends. In the opposite
  // order, the wait for VQRun could succeed before VQRun had been started. If the first wait
  // fails, the second is skipped.
  const bool ended = WaitUntilEnded("Bootline") && WaitUntilEnded("VQRun");
  if (!ended) {
    // Nothing of a failed run stays behind: the sandbox's programs are ours.
    for (const char* name : {"Bootline", "Patchwell", "VQRun"}) {
      for (const winport::ProcessId pid : winport::FindProcessesByName(name)) winport::TerminateProcess(pid, 1);
    }
    std::printf("launcher: the programs did not end in time\n");
  }

  // The log is read once the programs have ended or been told to terminate. A missing log reads as
  // empty text, so the counts below become zero and the flow is reported as failed.
  const std::string log = winport::ReadWholeFile(bootline::VersionLog(kApp, false).TodayPath()).value_or("");
  const bool updated = winport::ReadWholeFile(kApp + "\\Bootline.exe").value_or("") == new_launcher;
  const bool master = winport::IsFile(kApp + "\\data\\master.dat");
  const std::size_t logins = CountLines(log, "********************** Start **********************");
  // Both lines must appear exactly once although the launcher runs twice: only the run after the
  // restart is expected to reach the main program and the normal end.
  const bool main_started = CountLines(log, "VQRun After") == 1 &&
                            CountLines(log, "********************** END **********************") == 1;
  // The main program runs in another process, so its log file is how the outcome of the scripted
  // fill becomes known here.
  const bool numbered = winport::ReadWholeFile(terminal::GetRunTimePath() + "\\System\\VQRun.log")
                            .value_or("")
                            .find("scripted fill: orders numbered") != std::string::npos;
  std::printf("launcher: new master file %s, launcher %s, %zu logins (before and after the restart with /R)\n",
              master ? "installed" : "missing", updated ? "updated by Patchwell" : "not updated", logins);
  std::printf("launcher: main program %s, then the launcher ended\n",
              main_started ? "started" : "not started");
  // Each check is worked out and the launcher's results printed before they are combined, so a
  // failed run still shows how far it got.
  return ended && updated && master && logins == 2 && main_started && numbered;
}

}  // namespace demo
