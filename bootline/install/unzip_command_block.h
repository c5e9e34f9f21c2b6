// The call block of the unzip library UNZDLL.DLL, as the launcher fills it
// and the library reads it.
//
// The block is handed over inside one process, so it keeps the launcher's
// field order with native pointers.  The library unpacks every entry of the
// zip that matches the file specification into the block's folder, creating
// the stored subfolders; it never reads or changes the process's current
// folder, so calls may come from any thread.  It refuses, writing nothing of
// them and reporting each through the callback: an entry that would land
// outside the folder, an entry whose name fills its 1024-byte name buffer, an
// entry larger than the block's bound, and the whole zip when its entries
// together need more than the folder's free space.  An empty file is an
// empty archive: nothing to write, nothing reported.  UnzDllExec returns the
// number of files written.
#ifndef BOOTLINE_INSTALL_UNZIP_COMMAND_BLOCK_H_
#define BOOTLINE_INSTALL_UNZIP_COMMAND_BLOCK_H_

#include <cstddef>
#include <cstdint>

namespace bootline {

// The record the library fills for the error callback: the error code at
// offset 20 and the zero-terminated text at offset 28, then the block's
// callback context.
struct UnzipCallbackRecord {
  std::uint32_t reserved[5];
  std::int32_t error_code;
  std::uint32_t reserved2;
  char text[256];
  void* context;
};
static_assert(offsetof(UnzipCallbackRecord, error_code) == 20);
static_assert(offsetof(UnzipCallbackRecord, text) == 28);

using UnzipCallback = int (*)(UnzipCallbackRecord* record);

// The bound on one entry's uncompressed size when the caller sets none.
inline constexpr std::uint64_t kDefaultUnzipEntryLimit = 256ull * 1024 * 1024;

struct UnzipCommandBlock {
  std::uint32_t window = 0;
  std::uint32_t reserved = 0;
  std::int32_t version = 0;  // GetUnzDllVersion's value
  UnzipCallback callback = nullptr;
  // Where the launcher's original call block had ten fields left zero, the
  // library takes its target and its bound.
  void* callback_context = nullptr;  // handed back in every callback record
  const char* folder = nullptr;      // Windows path of the target folder
  std::uint64_t max_entry_size = kDefaultUnzipEntryLimit;  // uncompressed bytes
  std::int32_t overwrite = 1;     // replace files that exist
  std::int32_t keep_folders = 1;  // recreate the stored subfolders
  std::int32_t file_spec_count = 1;
  const char* zip_path = nullptr;  // Windows path, zero-terminated
  std::int32_t report_level = 7;   // nonzero: errors go to the callback
  const char* file_specs = nullptr;  // the first of file_spec_count specs
};

// Error codes the library reports through the callback.
inline constexpr std::int32_t kUnzipErrorOpen = 1;         // the zip or the folder cannot be used
inline constexpr std::int32_t kUnzipErrorUnsafeName = 2;   // entry outside the folder, or name too long
inline constexpr std::int32_t kUnzipErrorWrite = 3;        // a file cannot be written
inline constexpr std::int32_t kUnzipErrorBadEntry = 4;     // an entry does not inflate
inline constexpr std::int32_t kUnzipErrorTooLarge = 5;     // an entry passes the bound
inline constexpr std::int32_t kUnzipErrorNoSpace = 6;      // the entries pass the free space

extern "C" {
using GetUnzDllVersionFn = int (*)();
using UnzDllExecFn = int (*)(UnzipCommandBlock* block);
}

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_UNZIP_COMMAND_BLOCK_H_
