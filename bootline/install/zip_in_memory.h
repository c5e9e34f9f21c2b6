// A zip held in memory, read by minizip.
//
// The unzip stand-in reads a zip whole through winport's file layer, so the
// file system a test installs sees that read (and can refuse it), and then
// lets minizip read the bytes through its file-function hooks instead of
// opening the file itself.  A ZipInMemory must outlive every unzFile opened
// on it; one thread at a time.
#ifndef BOOTLINE_INSTALL_ZIP_IN_MEMORY_H_
#define BOOTLINE_INSTALL_ZIP_IN_MEMORY_H_

#include <unzip.h>

#include <string>

namespace bootline {

class ZipInMemory {
 public:
  explicit ZipInMemory(std::string bytes);
  ZipInMemory(const ZipInMemory&) = delete;
  ZipInMemory& operator=(const ZipInMemory&) = delete;

  // The zip opened for reading (close it with unzClose); null when minizip
  // cannot read it.
  unzFile Open();

 private:
  std::string bytes_;
  zlib_filefunc64_def hooks_{};
};

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_ZIP_IN_MEMORY_H_
