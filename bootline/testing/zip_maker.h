// Builds small zip files for the tests with minizip's writer (which opens the
// file itself), or byte by byte through the installed file system.
#ifndef BOOTLINE_TESTING_ZIP_MAKER_H_
#define BOOTLINE_TESTING_ZIP_MAKER_H_

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "winport/os/file_system.h"

namespace bootline::testing {

// Writes a zip of (entry name, content) pairs to `file` and returns its bytes.
inline std::string MakeZip(const std::filesystem::path& file,
                           const std::vector<std::pair<std::string, std::string>>& entries) {
  winport::GetFileSystem().CreateFolders(file.parent_path());
  zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  return winport::GetFileSystem().ReadWholeFile(file, winport::FileMode::kShared).value_or(std::string());
}

// One stored entry whose central directory record claims `declared_size`
// uncompressed bytes whatever its content (a zip64 size field when the
// claim does not fit 32 bits): for zips that announce more than they hold.
struct DeclaredEntry {
  std::string name;
  std::string content;
  std::uint64_t declared_size = 0;
};

// Writes a zip of such entries to `file`, byte by byte.
inline void MakeZipDeclaring(const std::filesystem::path& file, const std::vector<DeclaredEntry>& entries) {
  auto put = [](std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  };
  std::string locals;
  std::string directory;
  for (const DeclaredEntry& entry : entries) {
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                           static_cast<uInt>(entry.content.size()));
    const bool zip64 = entry.declared_size >= 0xFFFFFFFFu;
    const std::size_t offset = locals.size();
    put(locals, 0x04034b50, 4);
    put(locals, 45, 2);
    put(locals, 0, 4);  // flags, method: stored
    put(locals, 0x00210000, 4);  // time, date
    put(locals, crc, 4);
    put(locals, entry.content.size(), 4);
    put(locals, entry.content.size(), 4);
    put(locals, entry.name.size(), 2);
    put(locals, 0, 2);
    locals += entry.name + entry.content;

    put(directory, 0x02014b50, 4);
    put(directory, 45, 2);
    put(directory, 45, 2);
    put(directory, 0, 4);
    put(directory, 0x00210000, 4);
    put(directory, crc, 4);
    put(directory, entry.content.size(), 4);
    put(directory, zip64 ? 0xFFFFFFFFu : entry.declared_size, 4);
    put(directory, entry.name.size(), 2);
    put(directory, zip64 ? 12 : 0, 2);
    directory.append(10, '\0');  // comment length, disk, internal and external attributes
    put(directory, offset, 4);
    directory += entry.name;
    if (zip64) {
      put(directory, 0x0001, 2);
      put(directory, 8, 2);
      put(directory, entry.declared_size, 8);
    }
  }
  std::string end;
  put(end, 0x06054b50, 4);
  put(end, 0, 4);
  put(end, entries.size(), 2);
  put(end, entries.size(), 2);
  put(end, directory.size(), 4);
  put(end, locals.size(), 4);
  put(end, 0, 2);
  winport::GetFileSystem().WriteFileAtomically(file, locals + directory + end, winport::FileMode::kShared);
}

}  // namespace bootline::testing

#endif  // BOOTLINE_TESTING_ZIP_MAKER_H_
