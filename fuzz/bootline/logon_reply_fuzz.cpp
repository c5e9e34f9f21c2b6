// Splits an arbitrary TR reply with the logon TR's own descriptor and reads
// the logon record out of it, as the login window does with the reply's
// first binary block.  A record long enough for its fields must decode, a
// shorter one must not, and every text must fit its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gateway/logon.h"
#include "gateway/reply_splitter.h"

namespace {

bool FitsField(const std::string& text, std::size_t width) {
  return text.size() <= width && text.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bootline::TrRequest descriptor = bootline::LogonRequest(1, bootline::LogonFields{});
  const auto split = bootline::SplitTrReply(bootline::ByteView(data, size), descriptor);
  if (!split) return 0;
  for (const bootline::TrBlockDelivery& delivery : split->blocks) {
    // The login window reads the first binary block and nothing after it.
    if (delivery.wParam != 1) continue;
    if (delivery.info.records.empty() || delivery.info.records[0].empty()) std::abort();
    const std::string& record = delivery.info.records[0][0];
    const auto reply = bootline::DecodeLogonReply(
        bootline::ByteView(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()));
    constexpr std::size_t kFieldsEnd = 198 + 16;  // the new server address is the last field read
    if (reply.has_value() != (record.size() >= kFieldsEnd)) std::abort();
    if (reply) {
      if (!FitsField(reply->refusal_text, 60) || !FitsField(reply->menu_file, 16)) std::abort();
      if (reply->new_server.has_value() != (record[197] == 'R')) std::abort();
      if (reply->new_server && !FitsField(*reply->new_server, 16)) std::abort();
      if (reply->accepted() != (record[0] == 1)) std::abort();
    }
    break;
  }
  return 0;
}
