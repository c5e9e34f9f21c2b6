// The file request TR "download": its data (FileDownData) and descriptor.
// Pure functions; safe from any thread.
//
// Data: kind digit (1), CRC-32 of the local copy as "%08X" or eight blanks
// (8), then the file name up to its first "." with ".zip", its ASCII letters
// lower-cased (double-byte characters kept as they are) and zero-terminated,
// in a field of 65 bytes.  The length sent is the text length (kind + 8 + zip
// name).
#ifndef BOOTLINE_INSTALL_FILE_REQUEST_H_
#define BOOTLINE_INSTALL_FILE_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

#include "gateway/tr_request.h"

namespace bootline {

inline constexpr std::size_t kFileDownDataSize = 74;

// The zip name of a list path ("mst.lst" -> "mst.zip").
std::string ZipNameOf(std::string_view file_name);

// Whether the zip name of `file_name` fits its field with its terminator.
bool FitsFileRequest(std::string_view file_name);

// Nothing when the zip name does not fit its field with its terminator: such
// a name is never requested, neither overflowing nor cut to a wrong name.
std::optional<Bytes> EncodeFileDownData(int kind, std::optional<std::uint32_t> crc, std::string_view file_name);

TrRequest DownloadRequest(Bytes data);

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_FILE_REQUEST_H_
