/*
 * Compares each resource list with the disk or with its previous copy, and downloads what differs.
 * List text is parsed line by line; an entry that differs goes into queue_, and its place may set
 * module_update_ or common_update_. The in-use checks read the queue and these flags to refuse the
 * update or start the download, so the list steps must run before them. The download notes
 * controls and screens by their endings, and VerifyDownloads then takes out those whose file does
 * not match, so both lists are final only after it. A cancel ends the loops early but counts as
 * success, because false is kept for real failures and refusals.
 */
#include "install/list_steps.h"

#include <algorithm>
#include <unordered_map>

#include "app/picture_format.h"
#include "install/file_helpers.h"
#include "install/file_request.h"
#include "winport/base/text.h"
#include "winport/os/clock.h"
#include "winport/os/file.h"

namespace bootline {

namespace {

using winport::cp949;
using winport::Format;

// Size of one list line with its line end: the expected line count of a
// list is its size over this.
constexpr std::uint64_t kListLineBytes = 85;
constexpr int kNoProgress = -1;

std::string Picture(std::string_view picture, std::uint64_t value) {
  return winport::TrimLeft(FormatPicture(picture, std::to_string(value)));
}

// The path's part after its last "/".
std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The endings are compared without a dot and in lower case. That is enough for list paths, because
// ParseListLine has already lower-cased them.
bool EndsWithAny(std::string_view path, std::initializer_list<std::string_view> endings) {
  return std::any_of(endings.begin(), endings.end(), [&](std::string_view end) { return path.ends_with(end); });
}

const std::string kStillRunningPrefix = cp949(u8"Quillon이 실행중인 상태에서 \n");

// `list` is 1 or 2 and tells which of the two in-use checks refused the update.
std::string RunningMessage(int list) {
  return kStillRunningPrefix + Format(u8"버전처리를 받을 수 없습니다.(%d)\n\n", list) + CloseAndReconnectNotice();
}

const std::string kBuilderMessage = cp949(
    u8"Quillon Builder가 실행중인 상태에서 \n\n버전처리를 받을 수 없습니다.\n\n버전처리를 받으시려면 현재 실행 중인\n"
    u8"Quillon Builder를 종료하신 후\n재접속하여 주시기바랍니다.");
const std::string kMiniMessage = cp949(
    u8"Linnet가 실행중인 상태에서 \n\n버전처리를 받을 수 없습니다.\n\n버전처리를 받으시려면 현재 실행 중인\n"
    u8"Linnet를 모두 종료하신 후 \n재접속하여 주시기바랍니다.");

// Each attempt to end VQRun may wait one second, and new attempts start for 20 seconds. The clock
// is read only between attempts, so the last one can run past the limit.
constexpr int kEndProgramWaitMs = 1000;
constexpr std::int64_t kEndProgramsMs = 20000;

}  // namespace

// Built on the first call, so code in another file that runs during static initialisation still
// gets a finished string.
const std::string& CloseAndReconnectNotice() {
  static const std::string notice = cp949(
      u8"버전처리를 받으시려면 현재 실행 중인\nQuillon을 모두 종료하신 후 \n재접속하여 주시기바랍니다.");
  return notice;
}

// A name that ResolveListPath refuses counts as not present, so callers need no check of their
// own.
bool ListSteps::ListPresent(std::string_view name) const {
  const std::optional<ListPlace> place = ResolveListPath(name, host_.Folders());
  return place && winport::IsFile(place->full);
}

void ListSteps::StartProgressOnce() {
  if (progress_started_) return;
  progress_started_ = true;
  host_.StartProgress();
}

// A path that is already queued returns false before the flags are touched. The CRC is stored
// twice: `crc` is the text LogQueue writes and is empty for entries from DiffLists, while
// `listed_crc` is always filled, because VerifyDownloads needs it whichever comparison queued the
// file.
bool ListSteps::Queue(const ListEntry& entry, const ListPlace& place, bool with_crc) {
  CLocalFileInfo info{entry.path, with_crc ? entry.crc : std::string(), std::string(), entry.crc, entry.size};
  if (queue_.AddLocalFileinfo(std::move(info)) == 0) return false;
  if (place.common) common_update_ = true;
  if (place.module) module_update_ = true;
  return true;
}

void ListSteps::ShowAnalysis(std::size_t lines, std::size_t expected, const ListEntry& entry) {
  if (!host_.ProgressRunning()) return;
  // A list shorter than one full line gives an expected count of 0, and 100 is shown instead of
  // dividing by it. Otherwise 30 lines of 120 give 25. The product is formed in 64 bits so that it
  // cannot overflow where size_t has 32.
  host_.SetOverallPos(expected < 1 ? 100 : static_cast<int>(static_cast<std::uint64_t>(lines) * 100 / expected));
  host_.SetProgressText(0, Picture("Z,ZZ9", lines));
  host_.SetProgressText(1, Picture("Z,ZZ9", expected));
  host_.SetProgressText(2, Picture("ZZ,ZZZ,ZZ9", entry.size));
  host_.SetProgressText(3, std::string(FileNameOf(entry.path)) + cp949(u8" 파일 분석중 "));
  host_.PumpMessages();
}

bool ListSteps::AnalyseList(std::string_view list_name) {
  if (Cancelled()) return true;
  const InstallFolders folders = host_.Folders();
  const std::string list_path = folders.application + "\\" + std::string(list_name);
  const winport::FileResult<std::string> text = winport::ReadWholeFile(list_path);
  if (!text.ok()) {
    host_.WriteVersionLog(Format("%s Open Error.", list_path.c_str()));
    return false;
  }
  // Only an estimate for the display: 10200 bytes give 120 lines. The loop itself runs over the
  // real lines.
  const std::size_t expected = static_cast<std::size_t>(text->size() / kListLineBytes);
  std::size_t lines = 0;
  for (const std::string_view line : SplitListLines(*text)) {
    if (Cancelled()) break;
    // Counted before parsing, so comments and short lines move the progress on too.
    ++lines;
    const std::optional<ListEntry> entry = ParseListLine(line);
    // The common list is not queued as an ordinary file, since StepCommList requests it by itself.
    if (!entry || entry->path.find("commrsc.lst") != std::string::npos) continue;
    const std::optional<ListPlace> place = ResolveListPath(entry->path, folders);
    if (!place) {
      host_.WriteVersionLog(Format("Refused list path [%s]", entry->path.c_str()));
      continue;
    }
    // Starts as true, so a file that is missing or has another size is queued without reading its
    // content. A folder of that name is left alone.
    bool outdated = true;
    const winport::FileResult<std::uint64_t> size = winport::FileSize(place->full);
    if (winport::IsFolder(place->full)) {
      outdated = false;
    } else if (size.ok() && *size == entry->size) {
      const winport::FileResult<std::uint32_t> crc = ReadFileCrc(place->full, entry->size);
      if (!crc.ok()) {
        // Unreadable: queued, as its CRC counts as 0.
        host_.WriteVersionLog(
            Format("CLocalFileList::AddLocalFileinfo : FILE EXCEPTION => %d", crc.status().error_number()));
        host_.WriteVersionLog(Format("FilePath = %s", place->full.c_str()));
      }
      // Compared as text: CrcText writes lower-case digits and the list's column is taken as it
      // stands, so upper-case digits in a list would count as a difference.
      outdated = CrcText(crc.value_or(0)) != entry->crc;
    }
    // The updater replaces the launcher itself once it restarted.
    if (outdated && size.ok() && restart_count_ >= 2 && entry->path.find("bootline.exe") != std::string::npos) {
      outdated = false;
    }
    if (outdated) Queue(*entry, *place, true);
    ShowAnalysis(lines, expected, *entry);
  }
  return true;
}

// The disk is not looked at when the old list can be read: a file that was deleted or changed
// locally is not queued as long as both lists give it the same CRC. A path that only the old list
// names is ignored, and its file stays.
bool ListSteps::DiffLists(std::string_view old_name, std::string_view new_name, bool old_in_common) {
  if (Cancelled()) return true;
  const InstallFolders folders = host_.Folders();
  const std::string old_path =
      (old_in_common ? folders.common : folders.application) + "\\" + std::string(old_name);
  const winport::FileResult<std::string> old_text = winport::ReadWholeFile(old_path);
  if (!old_text.ok()) {
    // Without the old list there is nothing to compare with, so every entry is checked against the
    // disk instead.
    AnalyseList(new_name);
    return true;
  }
  std::unordered_map<std::string, std::string> old_crcs;
  for (const std::string_view line : SplitListLines(*old_text)) {
    // When the old list names a path twice, the CRC of its last line counts.
    if (std::optional<ListEntry> entry = ParseListLine(line)) old_crcs[entry->path] = entry->crc;
  }
  const std::string new_path = folders.application + "\\" + std::string(new_name);
  const winport::FileResult<std::string> new_text = winport::ReadWholeFile(new_path);
  if (!new_text.ok()) {
    host_.WriteVersionLog(Format("%s Open Error.", new_path.c_str()));
    return false;
  }
  const std::size_t expected = static_cast<std::size_t>(new_text->size() / kListLineBytes);
  std::size_t lines = 0;
  for (const std::string_view line : SplitListLines(*new_text)) {
    if (Cancelled()) break;
    ++lines;
    const std::optional<ListEntry> entry = ParseListLine(line);
    if (!entry || entry->path.find("commrsc.lst") != std::string::npos) continue;
    const auto old = old_crcs.find(entry->path);
    // A new path or a changed CRC text queues the entry, for example "1a2b3c4d" before and
    // "1a2b3c4e" now. A different size alone does not.
    if (old == old_crcs.end() || old->second != entry->crc) {
      const std::optional<ListPlace> place = ResolveListPath(entry->path, folders);
      if (place) {
        Queue(*entry, *place, false);
      } else {
        host_.WriteVersionLog(Format("Refused list path [%s]", entry->path.c_str()));
      }
    }
    ShowAnalysis(lines, expected, *entry);
  }
  return true;
}

void ListSteps::StepMasterList() {
  module_update_ = false;
  if (host_.RequestFile("mst.lst", 0, kNoProgress, std::nullopt) && ListPresent("_mst.lst")) AnalyseList("_mst.lst");
}

// The list is requested as "initrsc.lst" but read under its arrival name. The request's own result
// is not used: what counts is whether the arrival can be opened.
bool ListSteps::StepInitList() {
  host_.RequestFile("initrsc.lst", 0, kNoProgress, std::nullopt);
  return AnalyseList("$initrsc.lst");
}

// Takes the arrival first, while DiffLists takes the old list first. The old list is looked for in
// the application folder.
bool ListSteps::AnalyseOrDiff(std::string_view arrival, std::string_view old_name) {
  StartProgressOnce();
  return download_all_ ? AnalyseList(arrival) : DiffLists(old_name, arrival, false);
}

void ListSteps::StepUserList(std::string_view user_id) {
  const auto names = UserListNames(user_id);
  if (!names) {
    host_.WriteVersionLog(Format("Refused user list id [%s]", std::string(user_id).c_str()));
    return;
  }
  if (host_.RequestFile(names->first, 3, kNoProgress, std::nullopt) && ListPresent(names->second)) {
    AnalyseOrDiff(names->second, names->first);
    // Only remembered here. If the new list took the old one's place before its files arrived, a
    // failed download would leave two equal lists on the next run, and the missing files would not
    // be queued again.
    user_list_arrival_ = names->second;
    user_list_old_ = names->first;
  }
}

void ListSteps::StepAllList() {
  module_update_ = false;
  host_.RequestFile("allrsc.lst", 1, kNoProgress, std::nullopt);
  if (ListPresent("$allrsc.lst")) AnalyseOrDiff("$allrsc.lst", "allrsc.lst");
}

void ListSteps::StepImgList() {
  module_update_ = false;
  host_.RequestFile("imgrsc.lst", 1, kNoProgress, std::nullopt);
  if (ListPresent("$imgrsc.lst")) AnalyseOrDiff("$imgrsc.lst", "imgrsc.lst");
}

// The common list is compared with the files on disk whether or not download_all_ is set.
void ListSteps::StepCommList() {
  host_.RequestFile("commrsc.lst", 0, kNoProgress, std::nullopt);
  if (!ListPresent("$commrsc.lst")) return;
  StartProgressOnce();
  AnalyseList("$commrsc.lst");
}

// Requests the queue in order until it ends or the user cancels. The result of a request is not
// looked at; VerifyDownloads later judges by the files on disk.
void ListSteps::DownloadQueuedFiles(int mode) {
  const std::vector<CLocalFileInfo>& files = queue_.files();
  for (std::size_t i = 0; i < files.size() && !Cancelled(); ++i) {
    const std::string& path = files[i].path;
    const std::string text = std::string(FileNameOf(path)) + cp949(u8" 파일 수신중 ");
    if (mode == kNoProgress) {
      host_.SetStatusText(text);
    } else {
      host_.SetProgressText(3, text);
      host_.SetDownloadCounters(static_cast<int>(i + 1), static_cast<int>(files.size()));
    }
    const int kind = path.find("only4u/") != std::string::npos ? 2 : 0;
    const bool last = i + 1 == files.size();
    if (!FitsFileRequest(path)) {
      // Never asked for, so never checked: the lists that name it go on.
      host_.WriteVersionLog(Format("File name too long for a request [%s]", path.c_str()));
      unrequested_.insert(path);
      continue;
    }
    // With the progress display the last file is requested with mode 1 and the others with the
    // caller's mode: three files in mode 0 go out as 0, 0, 1. Mode -1 stays the same for all.
    host_.RequestFile(path, kind, mode >= 0 && last ? 1 : mode, ListEntry{path, files[i].listed_crc, files[i].listed_size});
    if (EndsWithAny(path, {"ocx", "dll", "exe", "tlb"})) {
      registrations_.push_back(path);
    } else if (path.ends_with("vqs")) {
      user_screens_.push_back(path);
    }
  }
}

// Goes on after a mismatch, so that each damaged file is logged and dropped in one pass.
bool ListSteps::VerifyDownloads() {
  const InstallFolders folders = host_.Folders();
  bool all_match = true;
  for (const CLocalFileInfo& file : queue_.files()) {
    const std::optional<ListPlace> place = ResolveListPath(file.path, folders);
    if (!place || unrequested_.contains(file.path)) continue;
    // The launcher's own files arrive as "_" copies and are put in place
    // later: the copy is what arrived.
    const std::string copy = OwnFileCopyPath(place->full);
    const bool copy_arrived = winport::IsFile(copy);
    // A "_" copy is checked in preference to the installed file, which may still be the old
    // version and would fail although the download was good.
    const std::string& arrived = copy_arrived ? copy : place->full;
    if (FileMatchesListing(arrived, file.listed_size, file.listed_crc)) continue;
    all_match = false;
    host_.WriteVersionLog(Format("File check failed [%s] CRC[%s]", file.path.c_str(), file.listed_crc.c_str()));
    // A copy that does not match is never handed over; the installed file
    // stays as it was (a damaged download never reached it).
    if (copy_arrived) DeleteIfFile(copy);
    // std::erase removes every equal element, so a path that was noted twice is gone completely.
    std::erase(registrations_, file.path);
    std::erase(user_screens_, file.path);
  }
  return all_match;
}

// Nothing is touched unless the received list exists, so a failed download keeps the old list.
// Removing and renaming are each tried twice, with waits of at most 50 + 50 + 300 + 300 = 700 ms.
// If the rename fails both times the old list is already gone, and DiffLists then falls back to
// comparing with the disk.
void ListSteps::ReplaceListFile(std::string_view received, std::string_view replaced, bool replaced_in_common) {
  const InstallFolders folders = host_.Folders();
  const std::optional<ListPlace> from = ResolveListPath(received, folders);
  // The "vqcommon/" prefix makes ResolveListPath place the name in the common folder.
  const std::optional<ListPlace> to =
      replaced_in_common ? ResolveListPath("vqcommon/" + std::string(replaced), folders)
                         : ResolveListPath(replaced, folders);
  if (!from || !to || !winport::IsFile(from->full)) return;
  winport::Sleep(50);
  if (winport::IsFile(to->full) && !winport::RemoveFile(to->full).ok()) {
    winport::Sleep(50);
    winport::RemoveFile(to->full);
  }
  winport::Sleep(300);
  if (!RenameFile(from->full, to->full)) {
    winport::Sleep(300);
    RenameFile(from->full, to->full);
  }
}

void ListSteps::ReplaceUserList() {
  if (user_list_arrival_.empty()) return;
  ReplaceListFile(user_list_arrival_, user_list_old_, false);
  // Cleared so that a second call does nothing.
  user_list_arrival_.clear();
  user_list_old_.clear();
}

void ListSteps::RefuseUpdate(const std::string& message) {
  host_.ShowWarning(message);
  DeleteFileRetry(host_.Folders().application + "\\$initrsc.lst");
}

void ListSteps::LogQueue(std::string_view list, bool refused_modules) {
  const std::string begin = refused_modules
      ? Format(u8"===== Quillon 실행중으로 버젼처리 실패 실행모듈 List(%s) Begin====", std::string(list).c_str())
      : Format(u8"===== Quillon 실행중 버젼처리된 파일 List(%s) Begin====", std::string(list).c_str());
  host_.WriteVersionLog(begin);
  for (const CLocalFileInfo& file : queue_.files()) {
    host_.WriteVersionLog(Format("FName[%s] CRC[%s]", file.path.c_str(), file.crc.c_str()));
  }
  // The two lists end their lines differently.
  if (list == "1") {
    host_.WriteVersionLog(refused_modules ? cp949(u8"===== Quillon 실행중으로 버젼처리 실패 실행모듈 List(1) End====")
                                          : cp949(u8"===== Quillon 실행중 버젼처리된 파일 List(1) END===="));
  } else {
    host_.WriteVersionLog(refused_modules ? cp949(u8"===== Quillon 실행중으로 버젼처리 실패 실핼모듈 List(2) END====")
                                          : cp949(u8"===== Quillon 실행중 버젼처리된 파일 List(2) END===="));
  }
}

// With VQComms running, a queued module is refused while VQRun or VQBuilder runs, but other files
// are still fetched. Without VQComms only VQBuilder leads to a refusal, and VQRun is asked to end
// instead. VQMini matters only when a common file was queued.
bool ListSteps::CheckInUse1() {
  if (!queue_.empty() && host_.ProgramRunning("VQComms")) {
    if (host_.ProgramRunning("VQRun")) {
      // Logged before the decision, so the log names the files in both cases; the flag chooses the
      // wording.
      LogQueue("1", module_update_);
      if (module_update_) {
        RefuseUpdate(RunningMessage(1));
        return false;
      }
    }
    if (host_.ProgramRunning("VQBuilder") && module_update_) {
      RefuseUpdate(kBuilderMessage);
      return false;
    }
  } else if (!queue_.empty()) {
    if (host_.ProgramRunning("VQBuilder") && module_update_) {
      RefuseUpdate(kBuilderMessage);
      return false;
    }
    const std::int64_t start = winport::GetClock().NowMs();
    // Messages are pumped on each turn so that the window keeps responding, and the loop ends as
    // soon as VQRun is gone.
    while (winport::GetClock().NowMs() - start < kEndProgramsMs) {
      host_.PumpMessages();
      if (!host_.ProgramRunning("VQRun")) break;
      host_.EndProgram("VQRun", kEndProgramWaitMs);
    }
  }
  if (host_.ProgramRunning("VQMini") && common_update_) {
    RefuseUpdate(kMiniMessage);
    return false;
  }
  DownloadQueuedFiles(kNoProgress);
  return true;
}

// VQRun counts here even without VQComms, and it is not asked to end. Files that are not modules
// are fetched while it runs.
bool ListSteps::CheckInUse2() {
  if (host_.ProgramRunning("VQRun") && !queue_.empty()) {
    LogQueue("2", module_update_);
    if (module_update_) {
      RefuseUpdate(RunningMessage(2));
      return false;
    }
  }
  if (host_.ProgramRunning("VQMini") && common_update_) {
    RefuseUpdate(kMiniMessage);
    return false;
  }
  host_.ClearZipError();
  DownloadQueuedFiles(0);
  // A cancel still returns true, because false tells the caller that the update was refused.
  if (Cancelled()) host_.SetStatusText(cp949(u8"파일받기를 취소하고 종료합니다."));
  return true;
}

}  // namespace bootline
