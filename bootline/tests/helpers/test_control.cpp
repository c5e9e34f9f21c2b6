// A control for the registration tests: its DllRegisterServer records, under
// HKEY_LOCAL_MACHINE "Software\QuillonTest\Registered", a value named after
// its own file whose data is the current folder it was registered from.
// Built twice: the refusing build records as well and then fails.
#include <dlfcn.h>

#include <filesystem>

#include "winport/com/automation.h"
#include "winport/base/export.h"
#include "winport/os/path.h"
#include "winport/os/registry.h"

WINPORT_EXPORT winport::HRESULT DllRegisterServer() {
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &self) == 0 || self.dli_fname == nullptr) {
    return winport::E_FAIL;
  }
  const std::string name = std::filesystem::path(self.dli_fname).filename().string();
  if (!winport::RegWriteText(winport::HKEY_LOCAL_MACHINE, "Software\\QuillonTest\\Registered", name,
                             winport::GetCurrentDirectory())) {
    return winport::E_FAIL;
  }
#ifdef REFUSE_REGISTRATION
  return winport::SELFREG_E_CLASS;
#else
  return winport::S_OK;
#endif
}
