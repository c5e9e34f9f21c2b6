// The call block of the unzip library UNZDLL.DLL, as the launcher fills it
// and the library reads it.
//
// The block is handed over inside one process, so it keeps the launcher's
// field order with native pointers.  The library unpacks every entry of the
// zip that matches the file specification into the current folder (winport's
// current folder), creating the stored subfolders; entries that would land
// outside that folder are refused and reported through the callback.
// UnzDllExec returns the number of files written.  Calls may come from any
// thread; one call at a time, since the current folder is process-wide.
#ifndef BOOTLINE_UNZDLL_UNZIP_COMMAND_BLOCK_H_
#define BOOTLINE_UNZDLL_UNZIP_COMMAND_BLOCK_H_

#include <cstddef>
#include <cstdint>

namespace bootline {

// The record the library fills for the error callback: the error code at
// offset 20 and the zero-terminated text at offset 28.
struct UnzipCallbackRecord {
  std::uint32_t reserved[5];
  std::int32_t error_code;
  std::uint32_t reserved2;
  char text[256];
};
static_assert(offsetof(UnzipCallbackRecord, error_code) == 20);
static_assert(offsetof(UnzipCallbackRecord, text) == 28);

using UnzipCallback = int (*)(UnzipCallbackRecord* record);

struct UnzipCommandBlock {
  std::uint32_t window = 0;
  std::uint32_t reserved = 0;
  std::int32_t version = 0;  // GetUnzDllVersion's value
  UnzipCallback callback = nullptr;
  std::uint32_t unused[10] = {};
  std::int32_t overwrite = 1;     // replace files that exist
  std::int32_t keep_folders = 1;  // recreate the stored subfolders
  std::int32_t file_spec_count = 1;
  const char* zip_path = nullptr;  // Windows path, zero-terminated
  std::int32_t report_level = 7;   // nonzero: errors go to the callback
  const char* file_specs = nullptr;  // the first of file_spec_count specs
};

// Error codes the library reports through the callback.
inline constexpr std::int32_t kUnzipErrorOpen = 1;         // the zip cannot be read
inline constexpr std::int32_t kUnzipErrorUnsafeName = 2;   // entry outside the folder
inline constexpr std::int32_t kUnzipErrorWrite = 3;        // a file cannot be written
inline constexpr std::int32_t kUnzipErrorBadEntry = 4;     // an entry does not inflate

extern "C" {
using GetUnzDllVersionFn = int (*)();
using UnzDllExecFn = int (*)(UnzipCommandBlock* block);
}

}  // namespace bootline

#endif  // BOOTLINE_UNZDLL_UNZIP_COMMAND_BLOCK_H_
