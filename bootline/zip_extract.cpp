/*
 * Binds the unzip library at run time and runs it once per zip with the target folder as the
 * current folder. ZipExtract loads the library, enters the folder, extracts, then restores the
 * earlier folder before judging the outcome. Errors come back on two paths: the callback shows
 * them at once, and the stored result tells ZipExtract whether anything was written.
 */
#include "bootline/zip_extract.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "winport/message_box.h"
#include "winport/path.h"
#include "winport/text.h"

namespace bootline {

using namespace winport;

CUnzipDll::~CUnzipDll() { Unload(); }

// Starts with Unload so that a repeated call does not leak the earlier module handle. If either
// export is missing the module is released again, leaving both pointers null; Unload leaves error_
// alone, so the reason survives.
bool CUnzipDll::Load() {
  Unload();
  module_ = LoadLibrary("UNZDLL.DLL");
  if (module_ == nullptr) {
    error_ = kNotLoaded;
    return false;
  }
  exec_ = reinterpret_cast<UnzDllExecFn>(GetProcAddress(module_, "UnzDllExec"));
  version_ = reinterpret_cast<GetUnzDllVersionFn>(GetProcAddress(module_, "GetUnzDllVersion"));
  if (exec_ == nullptr || version_ == nullptr) {
    error_ = kExportMissing;
    Unload();
    return false;
  }
  error_ = kNone;
  return true;
}

int CUnzipDll::GetVersion() {
  if (version_ == nullptr) {
    error_ = kVersionWhileUnloaded;
    return 0;
  }
  return version_();
}

int CUnzipDll::Extract(const std::string& zip_path) {
  // The launcher owns both strings for the length of the call.
  const std::string zip_copy = zip_path;
  // The remaining elements are zero, which terminates the pattern; the block's default count of
  // one spec matches it.
  std::array<char, 261> file_spec{'*', '.', '*'};
  UnzipCommandBlock block;
  block.version = GetVersion();
  block.callback = &UnzipErrorCallback;
  block.zip_path = zip_copy.c_str();
  block.file_specs = file_spec.data();
  last_result_ = exec_ != nullptr ? exec_(&block) : 0;
  return 1;
}

// Clearing the handle makes a second call harmless, as when ZipExtract unloads and the destructor
// follows.
void CUnzipDll::Unload() {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
  exec_ = nullptr;
  version_ = nullptr;
}

int UnzipErrorCallback(UnzipCallbackRecord* record) {
  if (record != nullptr && record->error_code != 0) {
    // Text filling all 256 bytes would have no terminator, and %s would read past the record.
    record->text[sizeof record->text - 1] = '\0';
    AfxMessageBox(Format("Zip error %d:\n%s", record->error_code, record->text));
  }
  return 0;
}

int ZipExtract(const std::string& zip_path, const std::string& folder, GatewayOwner& owner) {
  if (owner.DownloadsCancelled()) return 1;
  std::error_code error;
  const auto size = std::filesystem::file_size(MapPath(zip_path), error);
  const long zip_size = error ? 0 : static_cast<long>(size);
  const int counter = owner.CountExtraction();
  owner.WriteVersionLog(Format("ZipExtract BEFORE [%d]", counter));
  CUnzipDll unzip;
  if (!unzip.Load()) {
    AfxMessageBox("Must be initialized");
    return 0;
  }
  // A folder that cannot be entered is not extracted into: the library would
  // otherwise unpack into whatever folder was current.
  const std::string saved = GetCurrentDirectory();
  bool extracted = false;
  if (SetCurrentDirectory(folder)) {
    unzip.Extract(zip_path);
    SetCurrentDirectory(saved);
    extracted = true;
  }
  // A zip with bytes in it that yields no files, or whose folder cannot be entered, is flagged; an
  // empty or missing one has size 0 and is not.
  if (zip_size > 0 && (!extracted || unzip.last_result() == 0)) {
    owner.SetZipError();
    owner.WriteVersionLog(Format("ZipExtract Error [%d]", counter));
  }
  unzip.Unload();
  owner.WriteVersionLog(
      Format("ZipExtract AFTER [%d] FileSize[%ld] Name[%s]", counter, zip_size, folder.c_str()));
  return 1;
}

}  // namespace bootline
