/*
 * Readies the registry, folders and link tags the terminal relies on, and links it to the launcher
 * that started it. PrepareSandbox fills in defaults and keeps values already set. The other two
 * entry points each read the launcher's login record from shared memory: one copies the user into
 * the shared link tags, the other uses the window handle in it to report back.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "bootline/login_record.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal_host.h"
#include "winport/os/file.h"
#include "winport/os/process.h"
#include "winport/os/registry.h"
#include "winport/os/shared_memory.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace vqrun {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";

// A tag that is missing and one that is empty are treated alike; any other value is kept.
void SetTagWhenEmpty(std::string_view key, std::string_view value) {
  if (terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, key).empty()) {
    terminal::VQLink_SetLinkTagData(terminal::kSharedMainKey, key, value);
  }
}

// Opens the shared memory anew on each call, so a caller sees the record as it stands then, and
// nullopt when there is none.
std::optional<bootline::LoginShareRecord> ReadLoginRecord() {
  auto shared = winport::SharedMemory::Open(bootline::kShareMemName);
  if (!shared) return std::nullopt;
  return bootline::DecodeLoginRecord(std::span(static_cast<const std::uint8_t*>(shared->data()), shared->size()));
}

}  // namespace

void PrepareSandbox() {
  winport::CreateFolders("C:\\");
  if (!winport::RegReadText(winport::HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir")) {
    winport::RegWriteText(winport::HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir", "C:\\Program Files");
  }
  // The registration tool the screens start from the common folder.
  const std::string program_files =
      winport::RegReadText(winport::HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir").value_or("C:\\Program Files");
  const std::string common = program_files + "\\VelcorCommon";
  winport::CreateFolders(common);
  // The tool is taken from beside the running program, read as plain data and written as a program
  // so it can be started. Without such a file the step is skipped.
  const fs::path tool = fs::path(winport::GetModuleFileName()).parent_path() / "Regsvr32";
  if (const auto program = winport::GetFileSystem().ReadWholeFile(tool, winport::FileMode::kShared); program.ok()) {
    winport::WriteFileAtomically(common + "\\Regsvr32", *program, winport::FileMode::kProgram);
  }
  SetTagWhenEmpty("LOCAL_IP", "127.0.0.1");
  SetTagWhenEmpty("PUBLIC_IP", "127.0.0.1");
}

// Returns false, with no tag touched, when there is no record or the id is unusable.
bool TakeOverLoginRecord() {
  const std::optional<bootline::LoginShareRecord> record = ReadLoginRecord();
  if (!record) return false;
  // The id is text typed at the login: a control byte, a line break above
  // all, would end its line in the link file and set tags of its own.
  const std::string& user_id = record->szUserId;
  // The cast matters where char is signed: byte 0xB0 of a Korean character would be -80 there and
  // count as a control byte, but as unsigned it is 176 and passes.
  const auto is_control = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
  if (user_id.empty() || std::any_of(user_id.begin(), user_id.end(), is_control)) return false;
  // The record's passwords are not taken: the terminal keeps none of them.
  terminal::VQLink_SetLinkTagData(terminal::kSharedMainKey, "USER_ID", record->szUserId);
  terminal::VQLink_SetLinkTagData(terminal::kSharedMainKey, "USER_TYPE", std::to_string(record->cUserType));
  return true;
}

// True means the message was posted, not that the launcher has handled it. A registered message
// name gives the same number in both processes, so the name must match the launcher's exactly.
bool TellLauncherItIsUp() {
  const std::optional<bootline::LoginShareRecord> record = ReadLoginRecord();
  if (!record || record->hLoginWnd == 0) return false;
  return winport::PostMessage(record->hLoginWnd, winport::RegisterWindowMessage("BOOTLINE_CLOSE_VQRUNFRM")) != 0;
}

}  // namespace vqrun
