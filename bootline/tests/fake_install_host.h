// An install host for the list and installation steps: the sandbox's folders,
// a simulated gateway that writes the files it serves where the real
// download would unpack them, a set of running programs, and records of the
// log, the status line, the boxes and the requests.
#ifndef BOOTLINE_TESTS_FAKE_INSTALL_HOST_H_
#define BOOTLINE_TESTS_FAKE_INSTALL_HOST_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "install/install_host.h"
#include "install/resource_list.h"
#include "winport/os/file.h"

namespace bootline::testing {

class FakeInstallHost : public InstallHost {
 public:
  struct Request {
    std::string name;
    int kind;
    int progress;
    bool operator==(const Request&) const = default;
  };

  InstallFolders Folders() const override { return folders; }
  bool DownloadsCancelled() const override { return cancelled; }
  void WriteVersionLog(std::string_view text) override { log.emplace_back(text); }
  void PumpMessages() override { ++pumps; }
  void SetStatusText(const std::string& text) override { status.push_back(text); }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
  bool ProgressRunning() const override { return progress_running; }
  void StartProgress() override {
    ++progress_starts;
    progress_running = true;
  }
  void SetOverallPos(int percent) override { overall.push_back(percent); }
  void SetProgressText(int index, const std::string& text) override { progress_texts[index] = text; }
  void SetDownloadCounters(int done, int total) override { counters.emplace_back(done, total); }
  void ClearZipError() override { zip_error = false; }

  // Serves `served[name]`: each (list path, bytes) is written in place,
  // unless the request's list line describes other bytes (as the real
  // installation, it then leaves the old file).  A file that a running
  // program holds is not replaced: the request fails.
  bool RequestFile(const std::string& name, int kind, int progress, std::optional<ListEntry> listed) override {
    requests.push_back({name, kind, progress});
    const auto found = served.find(name);
    if (found == served.end()) return false;
    for (const auto& [path, bytes] : found->second) {
      if (holders.contains(path) && running.contains(holders.at(path))) return false;
      if (listed && (bytes.size() != listed->size || CrcText(PaddedCrc32(bytes)) != listed->crc)) continue;
      const std::optional<ListPlace> place = ResolveListPath(path, folders);
      if (!place || !winport::WriteFileAtomically(place->full, bytes, winport::FileMode::kShared).ok()) return false;
    }
    return true;
  }
  bool ProgramRunning(std::string_view name) const override { return running.contains(std::string(name)); }
  void EndProgram(std::string_view name, int) override {
    ended.emplace_back(name);
    running.erase(std::string(name));
  }

  InstallFolders folders{"C:\\Quillon\\Bin", "C:\\Quillon", "C:\\VelcorCommon"};
  bool cancelled = false;
  bool progress_running = false;
  bool zip_error = true;
  int progress_starts = 0;
  int pumps = 0;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> served;
  std::map<std::string, std::string> holders;  // list path -> program holding it
  std::set<std::string> running;
  std::vector<std::string> log, status, warnings, ended;
  std::vector<Request> requests;
  std::vector<int> overall;
  std::map<int, std::string> progress_texts;
  std::vector<std::pair<int, int>> counters;
};

}  // namespace bootline::testing

#endif  // BOOTLINE_TESTS_FAKE_INSTALL_HOST_H_
