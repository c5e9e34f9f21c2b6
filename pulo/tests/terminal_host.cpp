/*
 * Plays the two kinds of window that surround the feed in the tests. Records go to the hidden
 * window as window messages, the feed's requests come back to the communication window, and
 * deliveries reach the component windows, whose lists the tests then read. SendMessage returns
 * after the receiver has finished, so pointers in a message need to last only for the call, and
 * the handlers copy what they keep. A window has to be created before it can take part.
 */
#include "terminal_host.h"

#include "pulo/pulo.h"
#include "winport/base/text.h"

namespace pulo::testing {

// The length counts the data and a fixed three for the packet name, not the four digits
// themselves: S01 with "abcd" gives "0007S01abcd".
std::string MakeRecord(std::string_view packet, std::string_view data) {
  return winport::ZeroFill(static_cast<std::int64_t>(data.size() + 3), 4) + std::string(packet) + std::string(data);
}

// Destroying the window here, before the members go, lets messages sent during destruction still
// reach this class.
CommunicationWindow::~CommunicationWindow() {
  if (hwnd() != 0) winport::DestroyWindow(hwnd());
}

bool CommunicationWindow::CreateTopLevel() { return Create("TerminalComm", "comm", 0, winport::RECT{}); }

void CommunicationWindow::SendByCopyData(winport::HWND hidden, std::string_view record) {
  winport::COPYDATASTRUCT data{0, static_cast<winport::DWORD>(record.size()), record.data()};
  winport::SendMessage(hidden, winport::WM_COPYDATA, hwnd(), reinterpret_cast<winport::LPARAM>(&data));
}

// The address travels in wParam and the length in lParam, the reverse of UM_RT_REQUEST.
void CommunicationWindow::SendByMessage(winport::HWND hidden, std::string_view record) {
  winport::SendMessage(hidden, UM_RT_DATA, reinterpret_cast<winport::WPARAM>(record.data()),
                       static_cast<winport::LPARAM>(record.size()));
}

winport::LRESULT CommunicationWindow::WindowProc(winport::UINT message, winport::WPARAM wParam,
                                                 winport::LPARAM lParam) {
  if (message == UM_RT_REQUEST) {
    const char* text = reinterpret_cast<const char*>(lParam);
    requests.emplace_back(text, wParam);
    // Reads one character past the given length, so a sender must supply the closing zero. One bad
    // request leaves the flag false for good.
    if (text[wParam] != '\0') requests_well_formed = false;
    return 0;
  }
  return Window::WindowProc(message, wParam, lParam);
}

ComponentWindow::~ComponentWindow() {
  if (hwnd() != 0) winport::DestroyWindow(hwnd());
}

bool ComponentWindow::CreateTopLevel() { return Create("Component", "", 0, winport::RECT{}); }

bool ComponentWindow::CreateChildOf(winport::HWND parent) {
  return Create("Component", "", winport::WS_CHILD, winport::RECT{}, parent);
}

winport::LRESULT ComponentWindow::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case winport::WM_COPYDATA: {
      const auto* data = reinterpret_cast<const winport::COPYDATASTRUCT*>(lParam);
      auto block = data->dwData == RT_COPYDATA_ID
                       ? DecodeDeliveryBlock(std::string_view(static_cast<const char*>(data->lpData), data->cbData))
                       : std::nullopt;
      if (!block) {
        ++bad_blocks;
        return winport::TRUE;
      }
      // The block is stored before the callback runs. The callback gets the local copy, which
      // stays valid even if a nested delivery makes the list grow.
      blocks.push_back(*block);
      entry_ids.push_back(wParam);
      if (on_block) on_block(*block);
      return winport::TRUE;
    }
    case UM_RT_DELIVERED:
      delivered.push_back({reinterpret_cast<const char*>(wParam), reinterpret_cast<const char*>(lParam)});
      return 0;
    case UM_RT_CHILD_DATA:
      child_data.emplace_back(reinterpret_cast<const char*>(lParam), wParam);
      return 0;
    // The close is counted and then still handled by the base class.
    case winport::WM_CLOSE:
      ++closes;
      break;
    default:
      break;
  }
  return Window::WindowProc(message, wParam, lParam);
}

}  // namespace pulo::testing
