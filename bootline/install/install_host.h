// What the list, download and installation steps ask of the window that runs
// them (the login window).
//
// The steps run on that window's thread; every call here is made on it.  The
// host owns the gateway connection, the status line, the progress display,
// the version log and the message boxes, so the steps hold no window state of
// their own and a test can run them against a plain object.
#ifndef BOOTLINE_INSTALL_INSTALL_HOST_H_
#define BOOTLINE_INSTALL_INSTALL_HOST_H_

#include <optional>
#include <string>
#include <string_view>

#include "gateway/gateway_owner.h"

namespace bootline {

class InstallHost {
 public:
  virtual ~InstallHost() = default;

  virtual InstallFolders Folders() const = 0;
  // True when the user cancelled the downloads or the login flow.
  virtual bool DownloadsCancelled() const = 0;
  // A line for the version log (written only when the log is switched on).
  virtual void WriteVersionLog(std::string_view text) = 0;
  // Lets the window's queued messages run.
  virtual void PumpMessages() = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // A warning box owned by the window; returns when the user closed it.
  virtual void ShowWarning(const std::string& text) = 0;

  // The download progress display.
  virtual bool ProgressRunning() const = 0;
  virtual void StartProgress() = 0;
  virtual void SetOverallPos(int percent) = 0;
  virtual void SetProgressText(int index, const std::string& text) = 0;
  // The gateway's counters of files done and files to download.
  virtual void SetDownloadCounters(int done, int total) = 0;

  // Asks the gateway for one file (kind and progress word as the request
  // carries them) and waits until it arrived or the wait ended.  True when
  // the file arrived.  A file that `listed` describes is put in place only
  // when it matches that line; nothing for the lists and the menu file.
  virtual bool RequestFile(const std::string& name, int kind, int progress, std::optional<ListEntry> listed) = 0;
  // Cleared before the user's files are fetched; set by a failed unzip.
  virtual void ClearZipError() = 0;

  // The terminal's programs, by executable name ("VQRun").
  virtual bool ProgramRunning(std::string_view name) const = 0;
  // Asks the program to end and waits up to `wait_ms` for it.
  virtual void EndProgram(std::string_view name, int wait_ms) = 0;
};

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_INSTALL_HOST_H_
