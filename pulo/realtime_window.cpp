/*
 * Turns the hidden window's messages into work. Records arrive as UM_RT_DATA or WM_COPYDATA,
 * become views over the sender's bytes and pass through CheckIncoming to CheckRecord, together
 * with the layout held here and the application's subscription table. Broadcast bytes take a
 * separate path: they are copied once and sent to the descendant windows without a layout check.
 * Both paths hold the data lock while they send, so a receiver that sends something back re-enters
 * it on the same thread.
 */
#include "realtime_window.h"

#include <algorithm>
#include <array>

#include "option_dialog.h"
#include "pulo/pulo.h"
#include "realtime_app.h"
#include "record_check.h"
#include "winport/os/ini.h"
#include "winport/ui/message_loop.h"
#include "winport/shell/popup_menu.h"
#include "winport/base/text.h"

namespace pulo {

namespace {

constexpr char kWindowClass[] = "PuloRealtimeWindow";
constexpr char kSettingsFile[] = "Pulocfg.ini";  // a bare name: the Windows folder's file

// Every window below `parent`, parents before their children.
void CollectDescendants(winport::HWND parent, std::vector<winport::HWND>& out) {
  for (const winport::HWND child : winport::GetChildWindows(parent)) {
    out.push_back(child);
    CollectDescendants(child, out);
  }
}

std::vector<winport::HWND> Descendants(winport::HWND parent) {
  std::vector<winport::HWND> out;
  CollectDescendants(parent, out);
  return out;
}

}  // namespace

RealtimeWindow::~RealtimeWindow() {
  // The window goes while the members are still alive, because WM_DESTROY comes back through
  // WindowProc, which writes created_.
  if (hwnd() != 0) winport::DestroyWindow(hwnd());
}

bool RealtimeWindow::CreateHidden() {
  created_ = Create(kWindowClass, "", winport::WS_VISIBLE, winport::RECT{});
  // The style includes WS_VISIBLE, so the window has to be hidden explicitly once creation
  // succeeds.
  if (created_) winport::ShowWindow(hwnd(), winport::SW_HIDE);
  return created_;
}

int RealtimeWindow::CheckIncoming(std::string_view record) {
  const SubscriptionTable* table = app_.table();
  if (table == nullptr) return 0;
  winport::CriticalSection::Lock lock(data_lock_);
  return CheckRecord(layout_.root, *table, app_.trace_flags(), hwnd(), record);
}

void RealtimeWindow::Broadcast(winport::WPARAM length, winport::LPARAM bytes) {
  winport::CriticalSection::Lock lock(data_lock_);
  if (static_cast<winport::LPARAM>(length) >= 1 && bytes != 0) {
    const std::size_t n = std::min<std::size_t>(length, kBroadcastLimit);
    // The extra byte stays zero, so even a cut text is terminated: of 5000 bytes 2047 are copied,
    // and the children are told 2047.
    std::array<char, kBroadcastLimit + 1> buffer{};
    std::copy_n(reinterpret_cast<const char*>(bytes), n, buffer.data());
    for (const winport::HWND child : Descendants(hwnd())) {
      winport::SendMessage(child, UM_RT_CHILD_DATA, n, reinterpret_cast<winport::LPARAM>(buffer.data()));
    }
  }
  // Rises for an empty broadcast too, but not for records that go through CheckIncoming.
  ++data_count_;
}

void RealtimeWindow::ShowTrayMenu() {
  const winport::PopupMenu menu{"Not Used", {{ID_PULO_SETTINGS, winport::cp949(u8"설정")}}};
  winport::TrackPopupMenu(menu, hwnd());
}

void RealtimeWindow::ShowSettings() {
  OptionDialog dialog(hwnd());
  dialog.port = port;
  dialog.host = host;
  dialog.code_count = code_count_;
  dialog.data_count = data_count_;
  // Only the exact text UDP maps to 0; any other setting, an empty one included, shows as 1 and is
  // saved as TCP if the user just presses OK.
  dialog.connection = connection_type == "UDP" ? 0 : 1;
  dialog.reset_symbols = false;
  if (dialog.DoModal() != winport::IDOK) return;
  port = dialog.port;
  host = dialog.host;
  connection_type = dialog.connection == 1 ? "TCP" : "UDP";
  winport::WritePrivateProfileString("PULO", "PORT", port.c_str(), kSettingsFile);
  winport::WritePrivateProfileString("PULO", "HOST", host.c_str(), kSettingsFile);
  winport::WritePrivateProfileString("PULO", "CONNECT-TYPE", connection_type.c_str(), kSettingsFile);
}

winport::LRESULT RealtimeWindow::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case UM_RT_DATA:
      // Here wParam is the address and lParam the length, the reverse of UM_RT_BROADCAST. A
      // negative length would become a huge size, so it is refused.
      if (wParam != 0 && lParam >= 0) {
        CheckIncoming(std::string_view(reinterpret_cast<const char*>(wParam), static_cast<std::size_t>(lParam)));
      }
      break;
    case winport::WM_COPYDATA: {
      // The record is checked where it stands, within cbData, so a record of
      // any size is read without a copy buffer to overrun.
      const auto* data = reinterpret_cast<const winport::COPYDATASTRUCT*>(lParam);
      if (data != nullptr && (data->lpData != nullptr || data->cbData == 0)) {
        CheckIncoming(std::string_view(static_cast<const char*>(data->lpData), data->cbData));
      }
      return winport::TRUE;
    }
    case winport::WM_TIMER:
      // A window timer repeats until it is killed, so this makes each one fire once; another
      // refresh needs the timer set again.
      winport::KillTimer(hwnd(), wParam);
      if (wParam == RT_REFRESH_TIMER) {
        if (SubscriptionTable* table = app_.table()) table->RefreshRequest();
      }
      break;
    case UM_RT_TRAY:
      if (lParam == winport::WM_LBUTTONUP || lParam == winport::WM_RBUTTONUP) ShowTrayMenu();
      return 1;
    case winport::WM_COMMAND:
      if (winport::LOWORD(wParam) == ID_PULO_SETTINGS) {
        ShowSettings();
        return 0;
      }
      break;
    case UM_RT_BROADCAST:
      Broadcast(wParam, lParam);
      return 0;
    case winport::WM_DESTROY:
      // No notification-area icon is ever added here, so there is none to remove.
      for (const winport::HWND child : Descendants(hwnd())) {
        // Closing one window may destroy others later in the list, hence the test before each
        // send.
        if (winport::IsWindow(child)) winport::SendMessage(child, winport::WM_CLOSE);
      }
      created_ = false;
      break;
    default:
      break;
  }
  return Window::WindowProc(message, wParam, lParam);
}

}  // namespace pulo
