/*
 * Turns a list path into the data and descriptor of a download request. The size check and the
 * encoder both use the same zip name, so a name that passes the check is exactly the one sent.
 */
#include "install/file_request.h"

#include "winport/base/text.h"

namespace bootline {

namespace {

constexpr std::size_t kZipNameOffset = 9;
// 74 - 9 leaves 65 bytes, so with the terminator a zip name may have 64 characters.
constexpr std::size_t kZipNameField = kFileDownDataSize - kZipNameOffset;

}  // namespace

std::string ZipNameOf(std::string_view file_name) {
  std::string zip(file_name.substr(0, file_name.find('.')));
  zip += ".zip";
  return winport::ToLowerAscii(zip);
}

bool FitsFileRequest(std::string_view file_name) { return ZipNameOf(file_name).size() + 1 <= kZipNameField; }

std::optional<Bytes> EncodeFileDownData(int kind, std::optional<std::uint32_t> crc, std::string_view file_name) {
  if (!FitsFileRequest(file_name) || kind < 0 || kind > 9) return std::nullopt;
  const std::string zip = ZipNameOf(file_name);
  std::string text(1, static_cast<char>('0' + kind));
  // Kind 1 with CRC 0x1A2B gives "100001A2B"; adding "mst.zip" makes 16 bytes. Blanks keep the
  // name at offset 9 when there is no CRC.
  text += crc ? winport::Format("%08X", static_cast<unsigned>(*crc)) : std::string(8, ' ');
  text += zip;
  return Bytes(text.begin(), text.end());
}

TrRequest DownloadRequest(Bytes data) {
  TrRequest request;
  request.kind = 'D';
  request.tr_flags = 0x0E;
  request.major_id = 31;
  request.minor_id = 3;
  request.SetCode("download");
  request.request_fields.fill(' ');
  request.time_out = 500;
  request.data = std::move(data);
  return request;
}

}  // namespace bootline
