// Unpacking a downloaded zip into its folder through the outside unzip
// library UNZDLL.DLL.
//
// CUnzipDll binds the library for one extraction: Load, Extract, Unload (the
// destructor unloads too).  ZipExtract is the launcher's step around it: it
// skips the work once the downloads were cancelled, hands the library the
// target folder and the bound on one entry's size (Comms.ini [STARTER]
// UNZIP_LIMIT_MB, in megabytes, default 256), flags a zip that yielded
// nothing and writes the version log.  It runs on the gateway socket's worker
// thread while the user interface thread waits, so it never touches the
// process's current folder and never shows a box itself: the boxes go to the
// login window's thread through the owner.
#ifndef BOOTLINE_INSTALL_ZIP_EXTRACT_H_
#define BOOTLINE_INSTALL_ZIP_EXTRACT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "gateway/gateway_owner.h"
#include "install/unzip_command_block.h"
#include "winport/os/process.h"

namespace bootline {

class CUnzipDll {
 public:
  enum Error { kNone = 0, kNotLoaded = 1, kExportMissing = 2, kVersionWhileUnloaded = 3 };

  CUnzipDll() = default;
  virtual ~CUnzipDll();
  CUnzipDll(const CUnzipDll&) = delete;
  CUnzipDll& operator=(const CUnzipDll&) = delete;

  // True when the library and both exports are there.
  bool Load();
  // Unpacks `zip_path` into `folder` (Windows paths), refusing entries larger
  // than `entry_limit` bytes; always 1, the library's result is kept in
  // last_result().
  int Extract(const std::string& zip_path, const std::string& folder,
              std::uint64_t entry_limit = kDefaultUnzipEntryLimit);
  void Unload();

  int GetVersion();
  int last_result() const { return last_result_; }
  int error() const { return error_; }
  // The boxes the library asked for ("Zip error %d:\n%s"), in order.
  const std::vector<std::string>& error_boxes() const { return error_boxes_; }

 private:
  int last_result_ = 0;
  int error_ = kNone;
  std::vector<std::string> error_boxes_;
  winport::HMODULE module_ = nullptr;
  UnzDllExecFn exec_ = nullptr;
  GetUnzDllVersionFn version_ = nullptr;
};

// The callback the library reports errors through: for a nonzero code, adds
// the box "Zip error %d:\n%s" to the list the record's context points to (a
// std::vector<std::string>).  Returns 0.
int UnzipErrorCallback(UnzipCallbackRecord* record);

// Unpacks `zip_path` into `folder` (Windows paths).  1 when done or skipped
// (downloads cancelled), 0 when the library could not be loaded.
int ZipExtract(const std::string& zip_path, const std::string& folder, GatewayOwner& owner);

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_ZIP_EXTRACT_H_
