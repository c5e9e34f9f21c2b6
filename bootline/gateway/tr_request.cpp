/*
 * Turns request descriptors into one gateway packet: a single packet header, then each TR header
 * directly followed by its data.
 */
#include "gateway/tr_request.h"

#include <algorithm>

namespace bootline {

void TrRequest::SetCode(std::string_view code) {
  tr_code.fill(' ');
  // A longer code is cut to eight characters; "ABC" keeps five blanks behind it.
  std::copy_n(code.begin(), std::min(code.size(), tr_code.size()), tr_code.begin());
}

TrHeader TrHeaderOf(const TrRequest& request, int data_length) {
  TrHeader tr;
  tr.kind = request.kind;
  tr.tr_flags = request.tr_flags;
  tr.reply_flags = request.reply_flags;
  tr.copied_byte3 = request.byte3;
  tr.major_id = request.major_id;
  tr.minor_id = request.minor_id;
  tr.tr_code = request.tr_code;
  tr.request_fields = request.request_fields;
  tr.copied_byte26 = request.byte14;
  tr.data_length = data_length;
  return tr;
}

Bytes EncodeTrRequestPacket(const std::vector<TrRequest>& requests, bool compress, bool file_request) {
  std::size_t body = 0;
  // The packet header comes first and carries the total, so the sizes are summed before anything
  // is written. Two TRs with 10 and 0 data bytes give 46 + 36 = 82.
  for (const TrRequest& request : requests) body += kTrHeaderSize + request.data.size();
  GwHeader gw;
  gw.type = kTypeRequest;
  gw.sub_type = file_request ? kSubTypeFileData : kSubTypeTr;
  gw.flags = compress ? kGwCompressed : 0;
  gw.body_length = static_cast<int>(body);
  Bytes packet;
  packet.reserve(kGwHeaderSize + body);
  const auto gw_bytes = EncodeGwHeader(gw);
  packet.insert(packet.end(), gw_bytes.begin(), gw_bytes.end());
  for (const TrRequest& request : requests) {
    // The length is that of the clear data; TrRouter::BuildBody writes it anew after enciphering.
    const auto tr_bytes = EncodeTrHeader(TrHeaderOf(request, static_cast<int>(request.data.size())));
    packet.insert(packet.end(), tr_bytes.begin(), tr_bytes.end());
    packet.insert(packet.end(), request.data.begin(), request.data.end());
  }
  return packet;
}

}  // namespace bootline
