/*
 * Binds UNZDLL.DLL at run time, unpacks one zip through it and turns the errors it reports into
 * log lines and message boxes. ZipExtract drives one CUnzipDll through load, extract and unload.
 * While the library's call runs, it reports to UnzipErrorCallback, which appends to the object's
 * error_boxes_ through the context pointer in the command block; ZipExtract reads that list once
 * the call has returned.
 */
#include "install/zip_extract.h"

#include <algorithm>
#include <array>

#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/base/text.h"

namespace bootline {

using namespace winport;

namespace {

// The bound on one entry's uncompressed size: [STARTER] UNZIP_LIMIT_MB of
// Comms.ini, the default when missing or not above 0.
std::uint64_t UnzipEntryLimit(const InstallFolders& folders) {
  const auto megabytes =
      static_cast<int>(GetPrivateProfileInt("STARTER", "UNZIP_LIMIT_MB", 0, folders.CommsIni().c_str()));
  // Widened before the shift, so 4096 MB becomes 4294967296 bytes instead of overflowing an int.
  return megabytes > 0 ? static_cast<std::uint64_t>(megabytes) << 20 : kDefaultUnzipEntryLimit;
}

}  // namespace

CUnzipDll::~CUnzipDll() { Unload(); }

bool CUnzipDll::Load() {
  // Releases the module of an earlier Load, whose handle would otherwise be overwritten and leak.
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
    // Unload leaves error_ alone, so the code set just above survives for the caller.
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

int CUnzipDll::Extract(const std::string& zip_path, const std::string& folder, std::uint64_t entry_limit) {
  // The launcher owns the strings for the length of the call.
  const std::string zip_copy = zip_path;
  const std::string folder_copy = folder;
  // The rest of the array is zero, which terminates the single spec that the block's default count
  // of 1 announces.
  std::array<char, 261> file_spec{'*', '.', '*'};
  error_boxes_.clear();
  UnzipCommandBlock block;
  block.version = GetVersion();
  block.callback = &UnzipErrorCallback;
  block.callback_context = &error_boxes_;
  block.folder = folder_copy.c_str();
  block.max_entry_size = entry_limit;
  block.zip_path = zip_copy.c_str();
  block.file_specs = file_spec.data();
  // Without a loaded library the result is 0, and GetVersion above has already set
  // kVersionWhileUnloaded.
  last_result_ = exec_ != nullptr ? exec_(&block) : 0;
  return 1;
}

// Nulling the pointers makes a repeated call harmless and lets GetVersion and Extract see that
// nothing is loaded.
void CUnzipDll::Unload() {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
  exec_ = nullptr;
  version_ = nullptr;
}

int UnzipErrorCallback(UnzipCallbackRecord* record) {
  if (record != nullptr && record->error_code != 0 && record->context != nullptr) {
    // Ends the text inside its array, since "%s" would read on past a record without a zero.
    record->text[sizeof record->text - 1] = '\0';
    static_cast<std::vector<std::string>*>(record->context)
        ->push_back(Format("Zip error %d:\n%s", record->error_code, record->text));
  }
  return 0;
}

int ZipExtract(const std::string& zip_path, const std::string& folder, GatewayOwner& owner) {
  if (owner.DownloadsCancelled()) return 1;
  const auto zip_size = static_cast<long>(FileSize(zip_path).value_or(0));
  const int counter = owner.CountExtraction();
  owner.WriteVersionLog(Format("ZipExtract BEFORE [%d]", counter));
  CUnzipDll unzip;
  if (!unzip.Load()) {
    owner.PostMessageBox("Must be initialized");
    return 0;
  }
  unzip.Extract(zip_path, folder, UnzipEntryLimit(owner.Folders()));
  for (const std::string& box : unzip.error_boxes()) {
    // What the library refused (an entry outside the folder, too long a
    // name, past the size bound) is logged as refused list paths are.
    std::string line = box;
    std::replace(line.begin(), line.end(), '\n', ' ');
    owner.DebugLink().Log(line);
    owner.WriteVersionLog(line);
    owner.PostMessageBox(box);
  }
  // An empty zip, or one whose size could not be read, counts as 0 and is not flagged.
  if (zip_size > 0 && unzip.last_result() == 0) {
    owner.SetZipError();
    owner.WriteVersionLog(Format("ZipExtract Error [%d]", counter));
  }
  unzip.Unload();
  owner.WriteVersionLog(
      Format("ZipExtract AFTER [%d] FileSize[%ld] Name[%s]", counter, zip_size, folder.c_str()));
  return 1;
}

}  // namespace bootline
