// Feeds arbitrary bytes to the incoming-record check as the terminal would
// send them, once as they are and once with a length field that matches, so
// the fuzzer reaches the key look-up and the delivery.  Every block a
// subscriber receives must decode, and its payload must fit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "delivery_block.h"
#include "fuzz_sandbox.h"
#include "layout_parser.h"
#include "pulo/pulo.h"
#include "record_check.h"
#include "request_sender.h"
#include "subscription_table.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace {

// Item lengths add up to the offsets: in S01 price starts at 6, volume at 12 and the data ends at
// 20, while A01 has a 4-character key and 2104 bytes of data.
constexpr char kLayout[] =
    "BEGIN_DATA_MAP\nS01,Stock quote\nKEY_BEGIN\ncode,CODE,char,6\nKEY_END\n"
    "DATA_BEGIN\ncode,CODE,char,6\nprice,PRICE,num,6\nvolume,VOLUME,num,8\nDATA_END\nEND_DATA_MAP\n"
    "BEGIN_DATA_MAP\nA01,With attributes,ATTR\nKEY_BEGIN\ncode,CODE,char,4\nKEY_END\n"
    "DATA_BEGIN\ncode,CODE,char,4\nblob,BLOB,char,2100\nDATA_END\nEND_DATA_MAP\n";

class CheckingWindow : public winport::Window {
 public:
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (message == winport::WM_COPYDATA) {
      const auto* data = reinterpret_cast<const winport::COPYDATASTRUCT*>(lParam);
      // The view takes its length from cbData, so a zero byte inside the block does not cut it
      // short.
      const auto block = pulo::DecodeDeliveryBlock(
          std::string_view(static_cast<const char*>(data->lpData), data->cbData));
      if (!block || block->payload.size() > pulo::kDeliveryPayloadSize) std::abort();
    }
    return Window::WindowProc(message, wParam, lParam);
  }
};

struct Feed {
  Feed() : layout(pulo::ParseLayout(kLayout)), sender(flags), table(layout.root, sender, flags) {
    winport::SetResponder(std::make_shared<fuzzing::SilentResponder>());
    window.Create("FuzzComponent", "", 0, winport::RECT{});
    // Advising needs the window's handle, so Create comes first. The code list mixes full
    // six-character codes with an empty entry and a short one.
    table.Advise(window.hwnd(), 1, "S01", "*", "005930,000660,,ABC");
    table.Advise(window.hwnd(), 2, "S01", "PRICE", "005930,000660,,ABC");
    table.Advise(window.hwnd(), 3, "A01", "*", "0059,1234");
    table.Advise(window.hwnd(), 4, "A01", "BLOB", "0059,1234");
  }
  // Members are built in declaration order: table takes layout.root, sender and flags, and sender
  // takes flags, so these must stay above it.
  pulo::TraceFlags flags;
  pulo::Layout layout;
  pulo::RequestSender sender;
  pulo::SubscriptionTable table;
  CheckingWindow window;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and never deleted, so the window and its subscriptions serve every
  // later input.
  static Feed* feed = new Feed;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  pulo::CheckRecord(feed->layout.root, feed->table, feed->flags, 0, bytes);
  // Below 4 bytes there is no length field to overwrite, and above 9999 + 4 the length would need
  // a fifth digit.
  if (size >= 4 && size <= 9999 + 4) {
    std::string fixed(bytes);
    // The field counts the bytes after itself: a 24-byte input gets 0020, and its total size stays
    // the same.
    fixed.replace(0, 4, winport::ZeroFill(static_cast<std::int64_t>(size - 4), 4));
    pulo::CheckRecord(feed->layout.root, feed->table, feed->flags, 0, fixed);
  }
  return 0;
}
