// The hidden window: where the terminal sends real-time records, and the
// holder of the packet layout and the connection settings.
//
// The window is a hidden top-level window made by UDPCreate on the calling
// thread, which then runs all of its messages: records (UM_RT_DATA and
// WM_COPYDATA) are checked and delivered under the data lock; UM_RT_BROADCAST
// hands bytes on to the window's descendants; the refresh timer sends the
// refresh request; the notification-area menu and WM_COMMAND open the
// settings dialog.  The object is owned by the application object, which
// outlives it, and is used only on the window's thread.
#ifndef PULO_REALTIME_WINDOW_H_
#define PULO_REALTIME_WINDOW_H_

#include <string>

#include "layout_parser.h"
#include "winport/os/sync.h"
#include "winport/ui/window.h"

namespace pulo {

class RealtimeApp;

class RealtimeWindow : public winport::Window {
 public:
  static constexpr winport::UINT kTrayIconId = 132;
  // UM_RT_BROADCAST copies at most this many bytes, and a terminator.
  static constexpr std::size_t kBroadcastLimit = 2047;

  explicit RealtimeWindow(RealtimeApp& app) : app_(app) {}
  ~RealtimeWindow() override;

  // Makes the hidden window; the created flag records the outcome.
  bool CreateHidden();
  bool created() const { return created_; }

  bool LoadLayoutFile(const std::string& windows_path) { return LoadLayout(windows_path, layout_); }
  const Layout& layout() const { return layout_; }

  // Connection settings: read, shown in the settings dialog and saved.
  std::string connection_type;
  std::string port;
  std::string host;

  int data_count() const { return data_count_; }
  int code_count() const { return code_count_; }
  void set_trace_switch(bool on) { trace_switch_ = on; }

  // Runs the settings dialog and, on OK, keeps and saves its values.
  void ShowSettings();

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

 private:
  int CheckIncoming(std::string_view record);
  void Broadcast(winport::WPARAM length, winport::LPARAM bytes);
  void ShowTrayMenu();

  RealtimeApp& app_;
  Layout layout_;
  bool created_ = false;
  int data_count_ = 0;
  const int code_count_ = 0;  // shown in the dialog; nothing counts codes
  bool trace_switch_ = false;  // set and cleared by the exports; nothing reads it
  winport::CriticalSection data_lock_;
};

}  // namespace pulo

#endif  // PULO_REALTIME_WINDOW_H_
