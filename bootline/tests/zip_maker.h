// Builds small zip files for the tests with minizip's writer.
#ifndef BOOTLINE_TESTS_ZIP_MAKER_H_
#define BOOTLINE_TESTS_ZIP_MAKER_H_

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace bootline::testing {

// Writes a zip of (entry name, content) pairs to `file` and returns its bytes.
inline std::string MakeZip(const std::filesystem::path& file,
                           const std::vector<std::pair<std::string, std::string>>& entries) {
  std::filesystem::create_directories(file.parent_path());
  zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace bootline::testing

#endif  // BOOTLINE_TESTS_ZIP_MAKER_H_
