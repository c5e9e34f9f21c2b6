// The daily version log: "<application folder>\log\VerLog.YYYYMMDD", one
// line "[HH:MM:SS]:text\r\n" per call, written only while Comms.ini
// [STARTER] VERLOG is on.  The file is opened for each line and closed after
// it; a line whose file cannot be opened is dropped.  Start, at start-up,
// deletes the logs of the previous month and keeps older ones.  Dates come
// from winport's clock.  Write may be called from any thread (the gateway's
// worker logs its unzips); lines of one process never interleave.
#ifndef BOOTLINE_INSTALL_VERSION_LOG_H_
#define BOOTLINE_INSTALL_VERSION_LOG_H_

#include <mutex>
#include <string>
#include <string_view>

namespace bootline {

class VersionLog {
 public:
  VersionLog(std::string application_folder, bool enabled)
      : folder_(std::move(application_folder) + "\\log"), enabled_(enabled) {}

  bool enabled() const { return enabled_; }
  void Start();
  void Write(std::string_view text);
  // Today's file.
  std::string TodayPath() const;

 private:
  std::string folder_;
  bool enabled_;
  std::mutex mutex_;
};

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_VERSION_LOG_H_
