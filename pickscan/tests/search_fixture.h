// What the search client's tests share: a sandbox root of their own (the
// settings file lives in its Windows folder), a manual clock (nothing waits
// on real time), windows that keep what the client sends them, and helpers
// to build registration records.
#ifndef PICKSCAN_TESTS_SEARCH_FIXTURE_H_
#define PICKSCAN_TESTS_SEARCH_FIXTURE_H_

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pickscan/search_common.h"
#include "search_settings.h"
#include "winport/base/bytes.h"
#include "winport/os/clock.h"
#include "winport/os/ini.h"
#include "winport/ui/message_loop.h"
#include "winport/os/path.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/ui/window.h"

namespace pickscan::testing {

// One message as a window got it; the data behind lParam is copied, because
// it is valid only during the call.
struct Got {
  winport::UINT message = 0;
  winport::WPARAM wParam = 0;
  winport::LPARAM lParam = 0;
  std::vector<std::uint8_t> data;
};

class SearchWindow : public winport::Window {
 public:
  SearchWindow() { Create("SearchTestWnd", "", 0, winport::RECT{}); }
  ~SearchWindow() override {
    if (hwnd()) winport::DestroyWindow(hwnd());
  }

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (message < winport::WM_USER) return Window::WindowProc(message, wParam, lParam);
    Got got{message, wParam, lParam, {}};
    if (message == UM_SEARCH_RESULT || message == UM_SEARCH_EXCEPTION) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(lParam);
      got.data.assign(bytes, bytes + wParam);
    }
    received.push_back(got);
    if (on_message) on_message(message, wParam, lParam);
    return 0;
  }

  std::size_t Count(winport::UINT message) const {
    return static_cast<std::size_t>(
        std::count_if(received.begin(), received.end(), [&](const Got& got) { return got.message == message; }));
  }
  std::vector<winport::UINT> Messages() const {
    std::vector<winport::UINT> messages;
    for (const Got& got : received) messages.push_back(got.message);
    return messages;
  }
  std::vector<std::vector<std::uint8_t>> Results() const {
    std::vector<std::vector<std::uint8_t>> results;
    for (const Got& got : received) {
      if (got.message == UM_SEARCH_RESULT) results.push_back(got.data);
    }
    return results;
  }
  const Got* Last(winport::UINT message) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it) {
      if (it->message == message) return &*it;
    }
    return nullptr;
  }

  std::vector<Got> received;
  std::function<void(winport::UINT, winport::WPARAM, winport::LPARAM)> on_message;
};

// The 9-byte registration record of SC_REGIST and SC_UNREGIST.
inline std::array<std::uint8_t, 9> RegistrationRecord(winport::HWND window, std::int32_t code, char market) {
  std::array<std::uint8_t, 9> record{};
  winport::little_endian::Store32(record, 0, window);
  winport::little_endian::Store32(record, 4, static_cast<std::uint32_t>(code));
  record[8] = static_cast<std::uint8_t>(market);
  return record;
}

// A fresh sandbox root and a manual clock for each test.
class SearchSandboxTest : public winport::testing::TempSandboxTest {
 protected:
  // Writes one value of the client's settings file.
  static void SetSetting(const char* key, const std::string& value) {
    ASSERT_TRUE(winport::WritePrivateProfileString("Gateway", key, value.c_str(), kSettingsFile));
  }

  winport::testing::ScopedManualClock clock_;
};

}  // namespace pickscan::testing

#endif  // PICKSCAN_TESTS_SEARCH_FIXTURE_H_
