/*
 * Finishes an installation on the window's thread after the downloads: puts new copies of the
 * launcher's own files in place, moves the check folder, registers controls and deletes user
 * copies of screens. List names are turned into full paths by ResolveListPath, and a name it
 * refuses is never touched. The steps wait by sleeping, so the loops over files pump the window's
 * messages after the files they handle. Most problems go to the version log or are passed over,
 * and the remaining files are still handled.
 */
#include "install/installer.h"

#include <algorithm>
#include <array>

#include "install/file_helpers.h"
#include "install/resource_list.h"
#include "winport/base/text.h"
#include "winport/com/com_registration.h"
#include "winport/os/clock.h"
#include "winport/os/file.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/os/registry.h"

namespace bootline {

namespace {

using winport::Format;

// Bounds each of the two loops in ReplaceOwnFile to 20 waits of 100 ms, so one stubborn file can
// hold the window for about 2 s while deleting and 2 s more while renaming.
constexpr int kOwnFileAttempts = 20;
constexpr winport::DWORD kOwnFileWaitMs = 100;
constexpr winport::DWORD kListFileWaitMs = 50;
constexpr winport::DWORD kErrorFileNotFound = 2;
// The platform's code for a file that is no library it can load.
constexpr winport::DWORD kErrorBadExeFormat = 193;

// Names in "$initrsc.lst" that the updater replaces or that are handled
// elsewhere.
constexpr std::array<std::string_view, 10> kNotOwnFiles = {
    "initrsc.lst", "bootline.exe", "allrsc.lst", "commrsc.lst", "imgrsc.lst",
    "keyseal.dll", "unzdll.dll",   "zipdll.dll", "kdfapi2.dll", "mst.lst"};

// Compared with the list path exactly, including case and the forward slash.
constexpr std::string_view kSelfCheckName = "velcorcheck/vqselfcheck.exe";

// Puts the "_" copy of one own file in place; false when that failed.
bool ReplaceOwnFile(InstallHost& host, const ListEntry& entry, const std::string& target) {
  const std::string source = OwnFileCopyPath(target);
  // No waiting copy means there is nothing to replace, which counts as success.
  if (!winport::IsFile(source)) return true;
  // Checked before the installed file is touched, so a copy with the wrong size or CRC is dropped
  // and the old file stays usable.
  if (!FileMatchesListing(source, entry.size, entry.crc)) {
    host.WriteVersionLog(Format("[%s]File Check Fail", source.c_str()));
    DeleteIfFile(source);
    return false;
  }
  // The running self-check program keeps its file; its new copy goes.
  const bool self_check_running = entry.path == kSelfCheckName && host.ProgramRunning("vqselfcheck");
  int attempts = 0;
  // The file may still be held open, so each try waits first and the loop condition then shows
  // whether the last removal worked. That is why a failure is logged only from the second try on.
  while (winport::IsFile(target) && attempts < kOwnFileAttempts) {
    ++attempts;
    winport::Sleep(kOwnFileWaitMs);
    if (attempts > 1) host.WriteVersionLog(Format("[%s]File ReMove Fail", target.c_str()));
    host.WriteVersionLog(Format("SetStatus [%s]", target.c_str()));
    if (self_check_running) {
      winport::RemoveFile(source);
      return true;
    }
    winport::RemoveFile(target);
  }
  // RenameFile refuses an existing target, so the second loop could not succeed while the old file
  // is still there.
  if (winport::IsFile(target)) return false;
  attempts = 0;
  while (winport::IsFile(source) && attempts < kOwnFileAttempts) {
    ++attempts;
    winport::Sleep(kOwnFileWaitMs);
    if (attempts > 1) host.WriteVersionLog(Format("[%s]File ReName Fail", source.c_str()));
    if (self_check_running) return true;
    RenameFile(source, target);
  }
  return !winport::IsFile(source);
}

// Loads the control as a library and lets it register itself, from the
// folder it lies in when its list path names one.
void RegisterOneControl(InstallHost& host, std::string_view list_path, const std::string& file) {
  if (!winport::IsFile(file)) {
    host.WriteVersionLog(Format("Error Code=%u", unsigned{kErrorFileNotFound}));
    return;
  }
  // The current folder belongs to the whole process, so it is saved here and set back after both
  // the loaded and the failed case.
  const std::string saved_folder = winport::GetCurrentDirectory();
  if (list_path.find('/') != std::string_view::npos) {
    // Windows can look in the current folder for the libraries a control depends on, so those
    // lying beside it can be found.
    winport::SetCurrentDirectory(file.substr(0, file.find_last_of("/\\")));
  }
  if (winport::HMODULE library = winport::LoadLibrary(file.c_str())) {
    using RegisterServer = winport::HRESULT (*)();
    const auto register_server = reinterpret_cast<RegisterServer>(winport::GetProcAddress(library, "DllRegisterServer"));
    // A negative HRESULT means failure. The library is unloaded afterwards in either case.
    if (register_server != nullptr && register_server() < 0) host.WriteVersionLog("Error");
    winport::FreeLibrary(library);
  } else {
    host.WriteVersionLog(Format("Error Code=%u", unsigned{kErrorBadExeFormat}));
  }
  winport::SetCurrentDirectory(saved_folder);
}

}  // namespace

// Gives 0 only when at least one file could not be replaced; a cancelled run or an unreadable list
// gives 1. One failed file does not stop the others.
int InstallOwnFiles(InstallHost& host) {
  if (host.DownloadsCancelled()) return 1;
  const InstallFolders folders = host.Folders();
  const std::string list_path = folders.application + "\\$initrsc.lst";
  const winport::FileResult<std::string> text = winport::ReadWholeFile(list_path);
  if (!text.ok()) {
    host.WriteVersionLog(Format("%s Open Error.", list_path.c_str()));
    return 1;
  }
  int result = 1;
  for (const std::string_view line : SplitListLines(*text)) {
    // Cancelling takes effect between files, never halfway through a replacement, and keeps the
    // result reached so far.
    if (host.DownloadsCancelled()) break;
    const std::optional<ListEntry> entry = ParseListLine(line);
    if (!entry || std::find(kNotOwnFiles.begin(), kNotOwnFiles.end(), entry->path) != kNotOwnFiles.end()) continue;
    const std::optional<ListPlace> place = ResolveListPath(entry->path, folders);
    if (!place) {
      host.WriteVersionLog(Format("Refused list path [%s]", entry->path.c_str()));
      continue;
    }
    if (!ReplaceOwnFile(host, *entry, place->full)) result = 0;
    host.PumpMessages();
  }
  return result;
}

// An existing destination wins: the folder under the application folder is then deleted with its
// contents, not merged. Otherwise one rename moves it whole.
void MoveCheckFolder(const InstallFolders& folders) {
  const std::string source = folders.application + "\\VelcorCheck";
  const std::string destination = folders.parent + "\\VelcorCheck";
  if (!winport::IsFolder(destination)) {
    if (winport::IsFolder(source)) RenameFile(source, destination);
  } else if (winport::IsFolder(source)) {
    DeleteFolderTree(source);
  }
}

int RegisterControls(InstallHost& host, const std::vector<std::string>& files, bool tradestation_installed) {
  if (!files.empty()) host.SetStatusText(winport::cp949(u8"파일을 등록하고 있습니다."));
  const InstallFolders folders = host.Folders();
  for (const std::string& path : files) {
    const bool tradestation_control =
        path.find("spr32x60.ocx") != std::string::npos || path.find("tsorder.ocx") != std::string::npos;
    if (tradestation_control && !tradestation_installed) continue;
    // The min keeps the start position from wrapping below zero for paths shorter than three
    // characters; such a path is taken whole and matches no extension.
    const std::string extension = winport::ToLowerAscii(path.substr(path.size() - std::min<std::size_t>(3, path.size())));
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    // "lib/PaintX.dll" gives "PaintX.dll".
    const std::string name(path.substr(path.rfind('/') + 1));
    const bool registered_library = winport::EqualsNoCase(name, "VQServerps.dll") ||
                                    winport::EqualsNoCase(name, "PaintX.dll") ||
                                    winport::EqualsNoCase(name, "VQExcelCom.dll");
    const std::optional<ListPlace> place = ResolveListPath(path, folders);
    if ((extension == "ocx" || extension == "tlb" || registered_library) && place) {
      RegisterOneControl(host, path, place->full);
    }
    host.PumpMessages();
  }
  return 1;
}

int DeleteUserScreens(InstallHost& host, const std::vector<std::string>& screens) {
  if (!screens.empty()) host.SetStatusText(winport::cp949(u8"사용자 정의 파일을 삭제중"));
  const InstallFolders folders = host.Folders();
  for (const std::string& screen : screens) {
    std::string user_copy = winport::ToLowerAscii(screen);
    // "Main.vqs" becomes "main.vqs" and then "main_u.vqs", so the screen itself is not the file
    // deleted. A name without ".vqs" is passed on unchanged.
    if (const std::size_t at = user_copy.find(".vqs"); at != std::string::npos) user_copy.replace(at, 4, "_u.vqs");
    DeleteListFile(folders, user_copy);
    host.PumpMessages();
  }
  return 1;
}

// Makes two tries, each after a 50 ms wait, and ignores a second failure. A path that is refused
// or is no file returns at once without waiting.
void DeleteListFile(const InstallFolders& folders, std::string_view list_path) {
  const std::optional<ListPlace> place = ResolveListPath(list_path, folders);
  if (!place || !winport::IsFile(place->full)) return;
  winport::Sleep(kListFileWaitMs);
  if (winport::RemoveFile(place->full).ok()) return;
  winport::Sleep(kListFileWaitMs);
  winport::RemoveFile(place->full);
}

}  // namespace bootline
