// Hands arbitrary registration records to the search client as a caller
// does through SearchControl.  The input is a run of commands: a command byte
// (bit 0 unregisters; bit 1 passes no record), the length the caller gives,
// then that many bytes of record, which is all the caller owns.  Registering
// and unregistering must read only the record given, answer with a result
// SearchControl documents, and report any error it raises as a whole text to
// the windows of the window list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "fuzz_sandbox.h"
#include "pickscan/search_common.h"
#include "search_client.h"
#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace {

// A window of the window list: every error text must arrive whole.
class Listener : public winport::Window {
 public:
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (message == pickscan::UM_SEARCH_EXCEPTION &&
        std::strlen(reinterpret_cast<const char*>(lParam)) != static_cast<std::size_t>(wParam)) {
      std::abort();
    }
    return Window::WindowProc(message, wParam, lParam);
  }
};

// Every result SearchControl documents.
constexpr std::int32_t kResults[] = {pickscan::kResultOk,         pickscan::kResultAlready,
                                     pickscan::kResultNotListed,  pickscan::kResultFailed,
                                     pickscan::kResultRaised,     pickscan::kResultBadUsername,
                                     pickscan::kResultBadPassword, pickscan::kResultNoRecord};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Listener* listener = [] {
    fuzzing::UseFuzzSandbox();
    auto* made = new Listener;
    if (!made->Create("FuzzSearchCaller", "", 0, winport::RECT{})) std::abort();
    return made;
  }();
  // A fresh client per input, so subscriptions do not pile up across inputs.
  pickscan::TVLSearchClient::DestroyInstance();
  pickscan::TVLSearchClient* client = pickscan::TVLSearchClient::CreateInstance();
  if (client == nullptr) std::abort();
  client->Perform(pickscan::SC_REG_HANDLE, 0, static_cast<std::intptr_t>(listener->hwnd()));
  for (std::size_t at = 0; at + 2 <= size;) {
    const std::uint8_t command = data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
    // The record lives in its own allocation of exactly the given length.
    const std::unique_ptr<std::uint8_t[]> record(new std::uint8_t[length]);
    std::memcpy(record.get(), data + at + 2, length);
    at += 2 + length;
    const std::int32_t code = (command & 1) ? pickscan::SC_UNREGIST : pickscan::SC_REGIST;
    const std::intptr_t pointer = (command & 2) ? 0 : reinterpret_cast<std::intptr_t>(record.get());
    const std::int32_t result = client->Perform(code, static_cast<std::int32_t>(length), pointer);
    if (std::find(std::begin(kResults), std::end(kResults), result) == std::end(kResults)) std::abort();
  }
  winport::PumpPending();
  return 0;
}
