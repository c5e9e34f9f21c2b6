// Unpacking a downloaded zip into its folder through the outside unzip
// library UNZDLL.DLL.
//
// CUnzipDll binds the library for one extraction: Load, Extract, Unload (the
// destructor unloads too).  ZipExtract is the launcher's step around it: it
// skips the work once the downloads were cancelled, runs the library with the
// target folder as the current folder, flags a zip that yielded nothing and
// writes the version log.  It runs on the gateway socket's worker thread while
// the user interface thread waits; the current folder is process-wide, so no
// other code may rely on it during an extraction.
#ifndef BOOTLINE_ZIP_EXTRACT_H_
#define BOOTLINE_ZIP_EXTRACT_H_

#include <string>

#include "bootline/gateway_owner.h"
#include "bootline/unzdll/unzip_command_block.h"
#include "winport/process.h"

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
  // Unpacks `zip_path` into the current folder; always 1, the library's
  // result is kept in last_result().
  int Extract(const std::string& zip_path);
  void Unload();

  int GetVersion();
  int last_result() const { return last_result_; }
  int error() const { return error_; }

 private:
  int last_result_ = 0;
  int error_ = kNone;
  winport::HMODULE module_ = nullptr;
  UnzDllExecFn exec_ = nullptr;
  GetUnzDllVersionFn version_ = nullptr;
};

// The callback the library reports errors through: shows "Zip error %d:\n%s"
// for a nonzero code.  Returns 0.
int UnzipErrorCallback(UnzipCallbackRecord* record);

// Unpacks `zip_path` into `folder` (Windows paths).  1 when done or skipped
// (downloads cancelled), 0 when the library could not be loaded.
int ZipExtract(const std::string& zip_path, const std::string& folder, GatewayOwner& owner);

}  // namespace bootline

#endif  // BOOTLINE_ZIP_EXTRACT_H_
