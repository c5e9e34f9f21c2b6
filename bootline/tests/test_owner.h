// Test doubles around the gateway socket: the socket events a recording
// window was sent, and a GatewayOwner (with a login window and a debug viewer
// window that record what they are sent) that keeps every flag and call where
// a test can read it.
#ifndef BOOTLINE_TESTS_TEST_OWNER_H_
#define BOOTLINE_TESTS_TEST_OWNER_H_

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gateway/gateway_owner.h"
#include "winport/ui/message_loop.h"
#include "winport/testing/recording_window.h"
#include "winport/ui/window.h"

namespace bootline::testing {

using winport::testing::kTestWindowClass;
using winport::testing::Received;
using winport::testing::RecordingWindow;

// The event codes of UM_SOCKETEVENT (0x4CA) `window` received, in order.
inline std::vector<int> SocketEvents(const RecordingWindow& window) {
  std::vector<int> out;
  for (const Received& r : window.UserMessages()) {
    // The event code is the low word of lParam; the high word is ignored. For example, an lParam
    // of 0x00050010 is listed as 16.
    if (r.message == 0x4CA) out.push_back(winport::LOWORD(static_cast<std::uintptr_t>(r.lParam)));
  }
  return out;
}

// Builds the list afresh on every call, so a test can ask repeatedly while it waits for an event
// to arrive.
inline bool HasSocketEvent(const RecordingWindow& window, int code) {
  for (int event : SocketEvents(window)) {
    if (event == code) return true;
  }
  return false;
}

// Simple flags and counters are atomic, and the message boxes, progress texts and version log are
// written under the mutex, so gateway threads may call in while a test watches. The folders, the
// file list, the decipher function and the key replies have no such guard: fill or read them only
// while no other thread uses them.
class TestOwner : public GatewayOwner {
 public:
  TestOwner() {
    folders.application = "C:\\Program Files\\Quillon\\Bin";
    folders.parent = "C:\\Program Files\\Quillon";
    folders.common = "C:\\Program Files\\VelcorCommon";
  }

  // Links a debug viewer window so that log lines and packets are recorded.
  void LinkViewer() {
    // A second call replaces the earlier viewer window, and the lines recorded by that one are
    // lost with it.
    viewer.emplace("_CommsDbgClass");
    // The control value packs 3 into the low word and 1 into the high word, 0x00010003, with the
    // viewer's window handle as lParam.
    debug_link.OnHandleControl(winport::MAKELONG(3, 1), static_cast<winport::LPARAM>(viewer->hwnd()));
  }
  std::vector<std::string> ViewerLines() const {
    std::vector<std::string> out;
    // Without a linked viewer the result is empty, the same as for a viewer that got nothing.
    if (!viewer) return out;
    for (const Received& r : viewer->UserMessages()) {
      // Only copy blocks of kind 1 are taken as lines; blocks of other kinds are passed over.
      if (r.message == winport::WM_COPYDATA && r.copy_kind == 1) out.push_back(r.copy_data);
    }
    return out;
  }

  winport::HWND LoginWindow() const override { return login_window.hwnd(); }
  CRequestDataObList& RequestTable() override { return requests; }
  const CommsDebugLink& DebugLink() const override { return debug_link; }
  void ClearHello0Sent() override { ++hello0_cleared; }
  void PostMessageBox(std::string text) override {
    std::lock_guard lock(mutex);
    posted_boxes.push_back(std::move(text));
  }
  // Returns a copy made under the lock, so the caller can go through it while further boxes are
  // posted.
  std::vector<std::string> PostedBoxes() const {
    std::lock_guard lock(mutex);
    return posted_boxes;
  }

  bool EncryptionOn() const override { return encryption; }
  // The data is recorded before the verdict, so refused replies can be inspected too. Only a minor
  // id of 1 is accepted.
  bool OnKeyReply(const TrHeader& header, ByteView data) override {
    key_replies.emplace_back(data.begin(), data.end());
    return header.minor_id == 1;
  }
  // With no function set, the data comes back unchanged. A test plays a failed decipherment by
  // setting one that returns nullopt.
  std::optional<Bytes> DecipherTrData(ByteView data) override {
    if (decipher) return decipher(data);
    return Bytes(data.begin(), data.end());
  }

  bool ProgressEnabled() const override { return progress_enabled; }
  bool ProgressRunning() const override { return progress_running; }
  // The running flag is set before the count goes up, so a thread that sees the count rise also
  // finds progress running.
  void StartProgress() override {
    progress_running = true;
    ++progress_started;
  }
  void SetOverallPos(int percent) override { overall_pos = percent; }
  // The index must be 0, 1 or 2, the entries of progress_texts; it is not checked here.
  void SetProgressText(int index, const std::string& text) override {
    std::lock_guard lock(mutex);
    progress_texts[static_cast<std::size_t>(index)] = text;
  }
  void SetFilePos(int percent) override { file_pos = percent; }

  InstallFolders Folders() const override { return folders; }
  bool DownloadsCancelled() const override { return cancelled; }
  // The returned number includes the current call, so the first extraction gets 1.
  int CountExtraction() override { return ++extractions; }
  void SetZipError() override { zip_error = true; }
  void WriteVersionLog(std::string_view text) override {
    std::lock_guard lock(mutex);
    version_log.emplace_back(text);
  }
  // The name must match a key of the list exactly, upper and lower case included; otherwise there
  // is no entry.
  std::optional<ListEntry> ListedFile(std::string_view zip_name) const override {
    const auto found = listed.find(std::string(zip_name));
    if (found == listed.end()) return std::nullopt;
    return found->second;
  }
  void SetFilesReceived() override { files_received = true; }
  // Counted instead of flagged, so that a second completion signal shows.
  void SignalDownloadComplete() override { ++downloads_completed; }

  RecordingWindow login_window{"LoginWnd"};
  std::optional<RecordingWindow> viewer;
  CRequestDataObList requests;
  CommsDebugLink debug_link;
  InstallFolders folders;
  std::atomic<int> hello0_cleared{0};
  std::vector<std::string> posted_boxes;
  std::atomic<bool> encryption{false};
  std::function<std::optional<Bytes>(ByteView)> decipher;
  std::vector<Bytes> key_replies;
  std::atomic<bool> progress_enabled{false};
  std::atomic<bool> progress_running{false};
  std::atomic<int> progress_started{0};
  // A value of -1 means that no position has been set yet, which differs from a reported 0
  // percent.
  std::atomic<int> overall_pos{-1};
  std::atomic<int> file_pos{-1};
  std::string progress_texts[3];
  std::atomic<bool> cancelled{false};
  std::atomic<int> extractions{0};
  std::atomic<bool> zip_error{false};
  std::vector<std::string> version_log;
  std::map<std::string, ListEntry> listed;  // zip name -> the list line its file must match
  std::atomic<bool> files_received{false};
  std::atomic<int> downloads_completed{0};
  // Mutable so that const members can lock it, and public because progress_texts and version_log
  // have no locking getter: a test takes the lock itself while other threads may still write.
  mutable std::mutex mutex;
};

}  // namespace bootline::testing

#endif  // BOOTLINE_TESTS_TEST_OWNER_H_
