// The version steps of the login flow: fetching the resource lists, comparing
// them with the files on disk or with the previous copy of the same list,
// checking that no terminal program holds what is to be replaced, fetching
// the files that differ and checking what arrived.
//
// AnalyseList compares every entry with the local file by size and file CRC;
// DiffLists compares a new list with the old one by CRC text only.  Both
// queue what differs, once per path, in list order.  A list path that would
// lead outside its base folder is refused and logged, never queued.  A file
// is taken as arrived only when its size and CRC match its list line
// (VerifyDownloads); the registration and user-screen lists keep only such
// files.  All calls belong to the host window's thread.
#ifndef BOOTLINE_INSTALL_LIST_STEPS_H_
#define BOOTLINE_INSTALL_LIST_STEPS_H_

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "install/install_host.h"
#include "install/resource_list.h"

namespace bootline {

class ListSteps {
 public:
  explicit ListSteps(InstallHost& host) : host_(host) {}

  // From a restart count of 2 on, an existing launcher program is never
  // queued by AnalyseList (the updater replaces it).
  void set_restart_count(int count) { restart_count_ = count; }
  // Full analysis instead of list comparisons.
  void set_download_all(bool on) { download_all_ = on; }

  // The steps of the login flow, in the order it runs them.
  void StepMasterList();
  bool StepInitList();
  // Only when the logon allowed per-user lists.  The received list replaces
  // the old one with the other lists, once their files arrived
  // (ReplaceUserList).
  void StepUserList(std::string_view user_id);
  void StepAllList();
  void StepImgList();
  void StepCommList();
  // The in-use checks before the launcher's own files and after the user's
  // lists, each fetching the queue when nothing holds its files.  False
  // when the update was refused (the host showed why and "$initrsc.lst" is
  // gone, so the next start asks for the launcher's list again).  After
  // CheckInUse2 the flow checks the files (VerifyDownloads), then registers
  // controls and deletes the user's screen copies (installer.h).
  bool CheckInUse1();
  bool CheckInUse2();

  // False when the list cannot be opened.
  bool AnalyseList(std::string_view list_name);
  // False when the new list cannot be opened.
  bool DiffLists(std::string_view old_name, std::string_view new_name, bool old_in_common);
  // Mode -1: the status line shows the file; 0 or more: the progress display.
  void DownloadQueuedFiles(int mode);
  // Checks every queued file that a list line describes against its size and
  // CRC.  A file that does not match is logged and dropped from the
  // registration and user-screen lists; a "_" copy that does not match is
  // removed, an installed file is left as it was (the download put nothing
  // in its place).  False when any did not match: the lists must then not be
  // replaced, so the next run fetches it again.  A path too long to be asked
  // for is not checked.
  bool VerifyDownloads();
  // Moves a received list over the one it replaces, with the retries of a
  // file that may still be open.
  void ReplaceListFile(std::string_view received, std::string_view replaced, bool replaced_in_common);
  // Replaces the user's list by the one StepUserList received, if any.
  void ReplaceUserList();

  CLocalFileList& queue() { return queue_; }
  bool common_update() const { return common_update_; }
  bool module_update() const { return module_update_; }
  // Downloaded controls and libraries to register, and screens whose user
  // copies are to be deleted, in order of arrival.
  const std::vector<std::string>& registrations() const { return registrations_; }
  const std::vector<std::string>& user_screens() const { return user_screens_; }

 private:
  bool Cancelled() const { return host_.DownloadsCancelled(); }
  bool Queue(const ListEntry& entry, const ListPlace& place, bool with_crc);
  void ShowAnalysis(std::size_t lines, std::size_t expected, const ListEntry& entry);
  void StartProgressOnce();
  bool ListPresent(std::string_view name) const;
  bool AnalyseOrDiff(std::string_view arrival, std::string_view old_name);
  void RefuseUpdate(const std::string& message);
  void LogQueue(std::string_view list, bool refused_modules);

  InstallHost& host_;
  CLocalFileList queue_;
  int restart_count_ = 0;
  bool download_all_ = false;
  bool common_update_ = false;
  bool module_update_ = false;
  bool progress_started_ = false;
  std::string user_list_arrival_;
  std::string user_list_old_;
  std::vector<std::string> registrations_;
  std::vector<std::string> user_screens_;
  // Queued paths too long to be asked for: logged once, never checked.
  std::unordered_set<std::string> unrequested_;
};

// The end of every notice of an update that could not be applied: close the
// running terminal programs and connect again.
const std::string& CloseAndReconnectNotice();

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_LIST_STEPS_H_
