// Test doubles around the gateway socket: a window that records what it is
// sent (copying WM_COPYDATA blocks, which live only during the call), a debug
// viewer window, and a GatewayOwner that keeps every flag and call where a
// test can read it.
#ifndef BOOTLINE_TESTS_TEST_OWNER_H_
#define BOOTLINE_TESTS_TEST_OWNER_H_

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bootline/gateway_owner.h"
#include "winport/message_loop.h"
#include "winport/window.h"

namespace bootline::testing {

struct Received {
  winport::UINT message = 0;
  winport::WPARAM wParam = 0;
  winport::LPARAM lParam = 0;
  std::uintptr_t copy_kind = 0;  // dwData of WM_COPYDATA
  std::string copy_data;         // the WM_COPYDATA bytes
};

class RecordingWindow : public winport::Window {
 public:
  explicit RecordingWindow(const char* class_name = "TestWnd") { Create(class_name, "", 0, winport::RECT{}); }
  ~RecordingWindow() override {
    if (hwnd() != 0) winport::DestroyWindow(hwnd());
  }

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (message == winport::WM_COPYDATA || message >= winport::WM_USER) {
      Received r{message, wParam, lParam, 0, {}};
      if (message == winport::WM_COPYDATA) {
        const auto* block = reinterpret_cast<const winport::COPYDATASTRUCT*>(lParam);
        r.copy_kind = block->dwData;
        r.copy_data.assign(static_cast<const char*>(block->lpData), block->cbData);
      }
      {
        std::lock_guard lock(mutex_);
        received_.push_back(r);
      }
      if (on_message) on_message(r);
      return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }

  std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // The WM_COPYDATA blocks received, in order.
  std::vector<std::string> CopyData() const {
    std::vector<std::string> out;
    for (const Received& r : received()) {
      if (r.message == winport::WM_COPYDATA) out.push_back(r.copy_data);
    }
    return out;
  }
  // The event codes of UM_SOCKETEVENT (0x4CA) received, in order.
  std::vector<int> SocketEvents() const {
    std::vector<int> out;
    for (const Received& r : received()) {
      if (r.message == 0x4CA) out.push_back(winport::LOWORD(static_cast<std::uintptr_t>(r.lParam)));
    }
    return out;
  }
  bool HasSocketEvent(int code) const {
    for (int event : SocketEvents()) {
      if (event == code) return true;
    }
    return false;
  }

  std::function<void(const Received&)> on_message;

 private:
  mutable std::mutex mutex_;
  std::vector<Received> received_;
};

class TestOwner : public GatewayOwner {
 public:
  TestOwner() {
    folders.application = "C:\\Program Files\\Quillon\\Bin";
    folders.parent = "C:\\Program Files\\Quillon";
    folders.common = "C:\\Program Files\\VelcorCommon";
  }

  // Links a debug viewer window so that log lines and packets are recorded.
  void LinkViewer() {
    viewer.emplace("_CommsDbgClass");
    debug_link.OnHandleControl(winport::MAKELONG(3, 1), static_cast<winport::LPARAM>(viewer->hwnd()));
  }
  std::vector<std::string> ViewerLines() const {
    std::vector<std::string> out;
    if (!viewer) return out;
    for (const Received& r : viewer->received()) {
      if (r.message == winport::WM_COPYDATA && r.copy_kind == 1) out.push_back(r.copy_data);
    }
    return out;
  }

  winport::HWND LoginWindow() const override { return login_window.hwnd(); }
  CRequestDataObList& RequestTable() override { return requests; }
  const CommsDebugLink& DebugLink() const override { return debug_link; }
  void ClearHello0Sent() override { ++hello0_cleared; }

  bool EncryptionOn() const override { return encryption; }
  bool OnKeyReply(const TrHeader& header, ByteView data) override {
    key_replies.emplace_back(data.begin(), data.end());
    return header.minor_id == 1;
  }
  std::optional<Bytes> DecipherTrData(ByteView data) override {
    if (decipher) return decipher(data);
    return Bytes(data.begin(), data.end());
  }

  bool ProgressEnabled() const override { return progress_enabled; }
  bool ProgressRunning() const override { return progress_running; }
  void StartProgress() override {
    progress_running = true;
    ++progress_started;
  }
  void SetOverallPos(int percent) override { overall_pos = percent; }
  void SetProgressText(int index, const std::string& text) override {
    std::lock_guard lock(mutex);
    progress_texts[static_cast<std::size_t>(index)] = text;
  }
  void SetFilePos(int percent) override { file_pos = percent; }

  InstallFolders Folders() const override { return folders; }
  bool DownloadsCancelled() const override { return cancelled; }
  int CountExtraction() override { return ++extractions; }
  void SetZipError() override { zip_error = true; }
  void WriteVersionLog(std::string_view text) override {
    std::lock_guard lock(mutex);
    version_log.emplace_back(text);
  }
  void SetFilesReceived() override { files_received = true; }
  void SignalDownloadComplete() override { ++downloads_completed; }

  RecordingWindow login_window{"LoginWnd"};
  std::optional<RecordingWindow> viewer;
  CRequestDataObList requests;
  CommsDebugLink debug_link;
  InstallFolders folders;
  std::atomic<int> hello0_cleared{0};
  std::atomic<bool> encryption{false};
  std::function<std::optional<Bytes>(ByteView)> decipher;
  std::vector<Bytes> key_replies;
  std::atomic<bool> progress_enabled{false};
  std::atomic<bool> progress_running{false};
  std::atomic<int> progress_started{0};
  std::atomic<int> overall_pos{-1};
  std::atomic<int> file_pos{-1};
  std::string progress_texts[3];
  std::atomic<bool> cancelled{false};
  std::atomic<int> extractions{0};
  std::atomic<bool> zip_error{false};
  std::vector<std::string> version_log;
  std::atomic<bool> files_received{false};
  std::atomic<int> downloads_completed{0};
  mutable std::mutex mutex;
};

}  // namespace bootline::testing

#endif  // BOOTLINE_TESTS_TEST_OWNER_H_
