// The in-process server: its exports, the class factory and the registry
// script the server writes about itself.
#include <dlfcn.h>

#include <atomic>
#include <string>

#include "talkwave/talkwave_exports.h"
#include "talkwave/talkwave_identity.h"
#include "talkwave_ctrl.h"
#include "winport/com/com_registration.h"
#include "winport/base/export.h"

namespace talkwave {

using namespace winport;

namespace {

// Factory references and LockServer locks share this one count. DllCanUnloadNow needs it to be
// zero, together with the number of live controls.
std::atomic<long> server_locks{0};

// The class factory lives as long as the module; its references only keep
// the module from unloading.
class TalkwaveClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // An unsupported interface leaves the caller's pointer null and the count unchanged.
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++server_locks); }
  // Reaching zero deletes nothing, because the factory is a static object.
  ULONG Release() override { return static_cast<ULONG>(--server_locks); }

  // Makes a new control for each call and answers with the requested interface, or passes on the
  // error of the query.
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // An aggregating outer object may ask just for IUnknown: that is the control's own inner
    // unknown, while the other interfaces pass their reference calls on to the outer object.
    if (outer != nullptr && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    auto* control = new TalkwaveCtrl(outer);
    // Held while asking, so an unanswered interface frees the object.
    IUnknown* inner = control->inner_unknown();
    inner->AddRef();
    // A successful query adds the caller's reference, so the Release below drops the count from 2
    // to 1 and the control lives on. A failed one leaves the count at 1, and the same Release
    // deletes the control.
    const HRESULT hr = inner->QueryInterface(iid, object);
    inner->Release();
    return hr;
  }
  HRESULT LockServer(BOOL lock) override {
    // Locks must be paired: each FALSE takes back one earlier TRUE, or one factory reference if
    // there was no such lock.
    lock ? ++server_locks : --server_locks;
    return S_OK;
  }
};

TalkwaveClassFactory class_factory;

// The server's own file, for InprocServer32.
std::string ModulePath() {
  Dl_info info{};
  // Looks up the loaded file that contains this function's own address, which gives the server's
  // file and not the host program's. An unsuccessful lookup gives an empty path.
  if (dladdr(reinterpret_cast<const void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

// The registry script, with the type library's registration beside it.
// The keys that let the control ask for elevation are left out: nothing
// here elevates.
#define TALKWAVE_CLSID "{875405D9-2716-4FF1-87DE-003190A08DFE}"
#define TALKWAVE_LIBID "{A4660020-8241-4D55-B5EA-0A4D3EE0B69C}"
#define TALKWAVE_IID "{9FBC3D02-209B-4D52-9616-6F04C5592A3F}"
constexpr RegistryValueEntry kThreadingModel[] = {{"ThreadingModel", "Apartment"}};
constexpr RegistryValueEntry kTypeLibVersion[] = {{"Version", "1.0"}};
// Registration and unregistration both read this table, so a key added here takes part in both.
// The id macros are string literals that the compiler joins to their neighbours, as in "CLSID\\"
// TALKWAVE_CLSID "\\ProgID", which forms one path. The class id is written out here as text and
// must agree with CLSID_TalkwaveCtrl, which DllGetClassObject compares against.
constexpr RegistryKeyEntry kRegistration[] = {
    {"Talkwave.TalkwaveCtrl.1", "TalkwaveCtrl Class"},
    {"Talkwave.TalkwaveCtrl.1\\CLSID", TALKWAVE_CLSID},
    {"Talkwave.TalkwaveCtrl", "TalkwaveCtrl Class"},
    {"Talkwave.TalkwaveCtrl\\CLSID", TALKWAVE_CLSID},
    {"Talkwave.TalkwaveCtrl\\CurVer", "Talkwave.TalkwaveCtrl.1"},
    {"CLSID", std::nullopt, {}, false, true},
    {"CLSID\\" TALKWAVE_CLSID, "TalkwaveCtrl Class", {}, true},
    {"CLSID\\" TALKWAVE_CLSID "\\ProgID", "Talkwave.TalkwaveCtrl.1"},
    {"CLSID\\" TALKWAVE_CLSID "\\VersionIndependentProgID", "Talkwave.TalkwaveCtrl"},
    {"CLSID\\" TALKWAVE_CLSID "\\Programmable"},
    {"CLSID\\" TALKWAVE_CLSID "\\Control"},
    {"CLSID\\" TALKWAVE_CLSID "\\Insertable"},
    {"CLSID\\" TALKWAVE_CLSID "\\InprocServer32", "%MODULE%", kThreadingModel},
    {"CLSID\\" TALKWAVE_CLSID "\\ToolboxBitmap32", "%MODULE%, 1"},
    {"CLSID\\" TALKWAVE_CLSID "\\MiscStatus", "0"},
    {"CLSID\\" TALKWAVE_CLSID "\\MiscStatus\\1", "131473"},
    {"CLSID\\" TALKWAVE_CLSID "\\TypeLib", TALKWAVE_LIBID},
    {"CLSID\\" TALKWAVE_CLSID "\\Version", "1.0"},
    {"TypeLib", std::nullopt, {}, false, true},
    {"TypeLib\\" TALKWAVE_LIBID, std::nullopt, {}, true},
    {"TypeLib\\" TALKWAVE_LIBID "\\1.0", "TalkwaveCtrl 1.0 Type Library"},
    {"TypeLib\\" TALKWAVE_LIBID "\\1.0\\0\\win32", "%MODULE%"},
    {"TypeLib\\" TALKWAVE_LIBID "\\1.0\\FLAGS", "0"},
    {"Interface", std::nullopt, {}, false, true},
    {"Interface\\" TALKWAVE_IID, "ITalkwaveCtrl", {}, true},
    {"Interface\\" TALKWAVE_IID "\\TypeLib", TALKWAVE_LIBID, kTypeLibVersion},
};
#undef TALKWAVE_CLSID
#undef TALKWAVE_LIBID
#undef TALKWAVE_IID

}  // namespace

}  // namespace talkwave

// Each export answers its own failure value should anything throw: no
// exception may reach the host.

winport::HRESULT DllGetClassObject(const winport::CLSID& clsid, const winport::IID& iid, void** object) {
  return winport::GuardExport("DllGetClassObject", winport::E_UNEXPECTED, [&] {
    if (object == nullptr) return winport::E_POINTER;
    *object = nullptr;
    // The factory makes one class, so any other class id is refused before the factory is asked.
    if (clsid != talkwave::CLSID_TalkwaveCtrl) return winport::CLASS_E_CLASSNOTAVAILABLE;
    return talkwave::class_factory.QueryInterface(iid, object);
  });
}

winport::HRESULT DllCanUnloadNow() {
  // S_FALSE is the fallback here, so an exception keeps the module loaded.
  return winport::GuardExport("DllCanUnloadNow", winport::S_FALSE, [] {
    return talkwave::TalkwaveCtrl::LiveObjects() == 0 && talkwave::server_locks == 0 ? winport::S_OK
                                                                                     : winport::S_FALSE;
  });
}

winport::HRESULT DllRegisterServer() {
  return winport::GuardExport("DllRegisterServer", winport::SELFREG_E_CLASS, [] {
    // The path is looked up at each registration, so a moved server registers its present place.
    return winport::RegisterServer(talkwave::kRegistration, talkwave::ModulePath());
  });
}

winport::HRESULT DllUnregisterServer() {
  return winport::GuardExport("DllUnregisterServer", winport::SELFREG_E_CLASS,
                              [] { return winport::UnregisterServer(talkwave::kRegistration); });
}
