// TalkwaveCtrl's automation surface: identity and references, the dual
// interface and its properties, persistence, safety and embedding.
#include "talkwave_ctrl.h"

#include <charconv>

#include "talkwave/talkwave_identity.h"
#include "winport/base/text.h"

namespace talkwave {

using namespace winport;

namespace {

// One control of the process is the first: it alone plays and connects.
std::atomic<bool> first_instance_exists{false};
// Counts controls from constructor to destructor; DllCanUnloadNow reads it through LiveObjects.
std::atomic<long> live_objects{0};

// 16 x 16 pixels at 96 pixels per inch, in HIMETRIC.
constexpr SIZE kDefaultExtent = {423, 423};
// The full set of options the control supports; SetInterfaceSafetyOptions refuses any bit beyond
// it.
constexpr DWORD kSafetyOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// An automation value as an unsigned short, as the interface declares its
// numbers: text must be a whole number, and the value must fit.
HRESULT ToUShort(const Variant& value, USHORT* out) {
  // Wider than the result, so values outside 0 to 65535 can be seen and refused instead of
  // wrapping.
  std::int64_t number = 0;
  if (const auto* text = std::get_if<std::string>(&value)) {
    const std::string trimmed = Trim(*text);
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    // The whole trimmed text must be consumed: " 80 " gives 80, while "80x" and an empty text are
    // a type mismatch. "65536" and "-1" parse well and fail the range check below with an
    // overflow.
    if (error != std::errc() || end != trimmed.data() + trimmed.size()) return DISP_E_TYPEMISMATCH;
  } else {
    number = VariantToInt(value);
  }
  if (number < 0 || number > 0xFFFF) return DISP_E_OVERFLOW;
  *out = static_cast<USHORT>(number);
  return S_OK;
}

// Property get and put of an unsigned short through IDispatch.
template <class Getter, class Putter>
HRESULT InvokeUShort(WORD flags, std::span<const Variant> args, Variant* result, Getter get, Putter put) {
  // args[0] is read without a size test, so the argument count must have been checked earlier, as
  // Invoke does.
  if ((flags & DISPATCH_PROPERTYPUT) != 0) {
    USHORT value = 0;
    if (const HRESULT hr = ToUShort(args[0], &value); hr != S_OK) return hr;
    return put(value);
  }
  USHORT value = 0;
  const HRESULT hr = get(&value);
  // The host may pass no result; the getter's status is returned either way.
  if (result != nullptr) *result = static_cast<std::int64_t>(value);
  return hr;
}

}  // namespace

// Without an outer object the control answers to its own inner unknown, so the delegating methods
// below need no special case.
TalkwaveCtrl::TalkwaveCtrl(IUnknown* outer) : controlling_(outer != nullptr ? outer : &inner_), extent_(kDefaultExtent) {
  ++live_objects;
  bool expected = false;
  // The exchange succeeds for one control at a time, even when two are constructed at once on
  // different threads.
  first_instance_ = first_instance_exists.compare_exchange_strong(expected, true);
}

// Shuts down the window, the connection and the player before giving up the first-instance flag
// and the live count. Otherwise another control could become the first, or the module could be
// reported as unloadable, while this one is still closing.
TalkwaveCtrl::~TalkwaveCtrl() {
  if (hwnd() != 0) DestroyWindow(hwnd());
  client_.Close();
  if (player_) {
    player_->Stop();
    player_->Close();
  }
  // The next control constructed can become the first; those already living keep the answer they
  // got.
  if (first_instance_) first_instance_exists = false;
  --live_objects;
}

long TalkwaveCtrl::LiveObjects() { return live_objects; }

HRESULT TalkwaveCtrl::InnerUnknown::QueryInterface(const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // IUnknown is answered by this inner object itself, never by the control's delegating
  // interfaces. An aggregating outer object thus holds a reference that really counts on the
  // control.
  IUnknown* answered = iid == IID_IUnknown ? this : owner_.InterfaceFor(iid);
  *object = answered;
  if (answered == nullptr) return E_NOINTERFACE;
  // The reference goes through the interface handed out, so an aggregated
  // object's interfaces count on the outer object.
  answered->AddRef();
  return S_OK;
}

ULONG TalkwaveCtrl::InnerUnknown::AddRef() { return ++owner_.references_; }

ULONG TalkwaveCtrl::InnerUnknown::Release() {
  // Kept in a local because the delete destroys the control and this inner object with it; no
  // member may be touched afterwards.
  const ULONG left = --owner_.references_;
  if (left == 0) delete &owner_;
  return left;
}

// Finds an interface without adding a reference, so the safety methods can also use it as a plain
// test. The casts choose one base each, as the control has several that derive from IUnknown.
// IUnknown is not listed, so callers handle it themselves.
IUnknown* TalkwaveCtrl::InterfaceFor(const IID& iid) {
  if (iid == IID_ITalkwaveCtrl || iid == IID_ITalkwaveCtrlAlias || iid == IID_IDispatch) {
    return static_cast<ITalkwaveCtrl*>(this);
  }
  if (iid == IID_IPersistPropertyBag) return static_cast<IPersistPropertyBag*>(this);
  if (iid == IID_IObjectSafety) return static_cast<IObjectSafety*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  if (iid == IID_IOleObject) return static_cast<IOleObject*>(this);
  if (iid == IID_IOleWindow) return static_cast<IOleWindow*>(this);
  return nullptr;
}

// These three pass through the controlling unknown, so an aggregated control shares the outer
// object's identity and reference count.
HRESULT TalkwaveCtrl::QueryInterface(const IID& iid, void** object) { return controlling_->QueryInterface(iid, object); }
ULONG TalkwaveCtrl::AddRef() { return controlling_->AddRef(); }
ULONG TalkwaveCtrl::Release() { return controlling_->Release(); }

HRESULT TalkwaveCtrl::GetIDsOfNames(std::string_view name, DISPID* dispid) {
  return LookUpDispId(kTalkwaveInterface, name, dispid);
}

HRESULT TalkwaveCtrl::Invoke(DISPID dispid, WORD flags, std::span<const Variant> args, Variant* result) {
  // Must come before InvokeMember, which indexes args without testing its size.
  if (const HRESULT hr = CheckDispatchCall(kTalkwaveInterface, dispid, flags, args.size(), nullptr); hr != S_OK) {
    return hr;
  }
  return InvokeMember(dispid, flags, args, result);
}

HRESULT TalkwaveCtrl::InvokeMember(DISPID dispid, WORD flags, std::span<const Variant> args, Variant* result) {
  // Binds a getter and putter pair to this call's flags, arguments and result, so each numeric
  // property below needs one line.
  const auto ushort_property = [&](auto get, auto put) {
    return InvokeUShort(flags, args, result, [&](USHORT* v) { return (this->*get)(v); },
                        [&](USHORT v) { return (this->*put)(v); });
  };
  switch (dispid) {
    case DISPID_CONNECT: {
      USHORT port = 0;
      // Arguments stand in declared order, host first and port second. The port is converted
      // first, so a bad one returns an error before any connecting starts.
      if (const HRESULT hr = ToUShort(args[1], &port); hr != S_OK) return hr;
      return connect(VariantToString(args[0]), port);
    }
    case DISPID_DISCONNECT:
      return disconnect();
    case DISPID_CLOSECONNECT:
      return CloseConnect();
    case DISPID_SERVERHOST:
      if ((flags & DISPATCH_PROPERTYPUT) != 0) return put_serverHost(VariantToString(args[0]));
      // A get without a place for the result still succeeds.
      if (result != nullptr) {
        std::string host;
        get_serverHost(&host);
        *result = host;
      }
      return S_OK;
    case DISPID_SERVERPORT:
      return ushort_property(&TalkwaveCtrl::get_serverPort, &TalkwaveCtrl::put_serverPort);
    case DISPID_CONNECTTIME:
      return ushort_property(&TalkwaveCtrl::get_connecttime, &TalkwaveCtrl::put_connecttime);
    case DISPID_SOURCEDATA:
      return ushort_property(&TalkwaveCtrl::get_sourcedata, &TalkwaveCtrl::put_sourcedata);
    case DISPID_CONNECTTOSERVER:
      return ushort_property(&TalkwaveCtrl::get_connecttoserver, &TalkwaveCtrl::put_connecttoserver);
    case DISPID_POPUPW:
      return ushort_property(&TalkwaveCtrl::get_popupw, &TalkwaveCtrl::put_popupw);
    case DISPID_POPUPH:
      return ushort_property(&TalkwaveCtrl::get_popuph, &TalkwaveCtrl::put_popuph);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// A get returns the stored value; a put stores it and does nothing else
// (no reconnect, no resize).
namespace {
// Shared by the numeric getters, so they treat a null pointer alike.
HRESULT ReadProperty(USHORT field, USHORT* value) {
  if (value == nullptr) return E_POINTER;
  *value = field;
  return S_OK;
}
}  // namespace

HRESULT TalkwaveCtrl::get_serverPort(USHORT* value) { return ReadProperty(server_port_, value); }
HRESULT TalkwaveCtrl::put_serverPort(USHORT value) { server_port_ = value; return S_OK; }
HRESULT TalkwaveCtrl::get_connecttime(USHORT* value) { return ReadProperty(connecttime_, value); }
HRESULT TalkwaveCtrl::put_connecttime(USHORT value) { connecttime_ = value; return S_OK; }
HRESULT TalkwaveCtrl::get_sourcedata(USHORT* value) { return ReadProperty(sourcedata_, value); }
HRESULT TalkwaveCtrl::put_sourcedata(USHORT value) { sourcedata_ = value; return S_OK; }
HRESULT TalkwaveCtrl::get_connecttoserver(USHORT* value) { return ReadProperty(connecttoserver_, value); }
// The property is a flag: any non-zero value is stored as 1.
HRESULT TalkwaveCtrl::put_connecttoserver(USHORT value) { connecttoserver_ = value != 0 ? 1 : 0; return S_OK; }
HRESULT TalkwaveCtrl::get_popupw(USHORT* value) { return ReadProperty(popupw_, value); }
HRESULT TalkwaveCtrl::put_popupw(USHORT value) { popupw_ = value; return S_OK; }
HRESULT TalkwaveCtrl::get_popuph(USHORT* value) { return ReadProperty(popuph_, value); }
HRESULT TalkwaveCtrl::put_popuph(USHORT value) { popuph_ = value; return S_OK; }

// The host's text arrives as Unicode and is held in the system's code page.
HRESULT TalkwaveCtrl::get_serverHost(std::string* value) {
  if (value == nullptr) return E_POINTER;
  *value = utf8(server_host_);
  return S_OK;
}
HRESULT TalkwaveCtrl::put_serverHost(std::string_view value) {
  // get_serverHost converts back to UTF-8, so callers never see the stored encoding.
  server_host_ = cp949(value);
  return S_OK;
}

// Nothing to set: a new control keeps the values its construction gave it.
HRESULT TalkwaveCtrl::InitNew() { return S_OK; }

HRESULT TalkwaveCtrl::Load(IPropertyBag* bag) {
  if (bag == nullptr) return E_POINTER;
  Variant width;
  Variant height;
  // The size changes only when both numbers can be read; with one missing, the present extent
  // stays and loading goes on with the properties.
  if (bag->Read(kExtentWidthName, &width) == S_OK && bag->Read(kExtentHeightName, &height) == S_OK) {
    // The cast to 32 unsigned bits mirrors the one in Save.
    extent_ = SIZE{static_cast<LONG>(static_cast<std::uint32_t>(VariantToInt(width))),
                   static_cast<LONG>(static_cast<std::uint32_t>(VariantToInt(height)))};
  }
  return LoadPropertiesFromBag(*this, kPersistedProperties, *bag);
}

HRESULT TalkwaveCtrl::Save(IPropertyBag* bag, BOOL, BOOL) {
  if (bag == nullptr) return E_POINTER;
  for (const auto& [name, value] : {std::pair{kExtentWidthName, extent_.cx}, std::pair{kExtentHeightName, extent_.cy}}) {
    // Written as an unsigned 32-bit number, so an extent of -1 is stored as 4294967295. The first
    // failed write ends the save, and what was written before it stays in the bag.
    const HRESULT hr = bag->Write(name, static_cast<std::int64_t>(static_cast<std::uint32_t>(value)));
    if (hr != S_OK) return hr;
  }
  return SavePropertiesToBag(*this, kPersistedProperties, *bag);
}

HRESULT TalkwaveCtrl::GetInterfaceSafetyOptions(const IID& iid, DWORD* supported, DWORD* enabled) {
  if (supported == nullptr || enabled == nullptr) return E_POINTER;
  // IUnknown is tested apart because InterfaceFor does not know it.
  if (iid != IID_IUnknown && InterfaceFor(iid) == nullptr) return E_NOINTERFACE;
  *supported = kSafetyOptions;
  *enabled = safety_options_;
  return S_OK;
}

HRESULT TalkwaveCtrl::SetInterfaceSafetyOptions(const IID& iid, DWORD mask, DWORD enabled) {
  if (iid != IID_IUnknown && InterfaceFor(iid) == nullptr) return E_NOINTERFACE;
  // One unsupported bit refuses the whole request and leaves the options unchanged.
  if ((mask & ~kSafetyOptions) != 0) return E_FAIL;
  // Bits outside the mask keep their value: with options 1, mask 2 and enabled 2 the result is 3;
  // a following mask 1 with enabled 0 leaves 2.
  safety_options_ = (safety_options_ & ~mask) | (enabled & mask);
  return S_OK;
}

// Compares with the main interface id alone; the alias id gets S_FALSE although QueryInterface
// answers it.
HRESULT TalkwaveCtrl::InterfaceSupportsErrorInfo(const IID& iid) { return iid == IID_ITalkwaveCtrl ? S_OK : S_FALSE; }

HRESULT TalkwaveCtrl::DoVerb(LONG verb, HWND parent, const RECT& position) {
  if (verb != OLEIVERB_INPLACEACTIVATE) return E_NOTIMPL;
  // Activating again moves the existing window to the new position and creates no second one.
  if (hwnd() != 0) {
    MoveWindow(hwnd(), position.left, position.top, position.Width(), position.Height());
    return S_OK;
  }
  return Window::Create(kCoclassName, "", WS_CHILD | WS_VISIBLE, position, parent) ? S_OK : E_FAIL;
}

HRESULT TalkwaveCtrl::Close(DWORD) {
  // Ends the window alone; the object lives on until its last reference is released.
  if (hwnd() != 0) DestroyWindow(hwnd());
  return S_OK;
}

HRESULT TalkwaveCtrl::SetExtent(DWORD aspect, const SIZE& size) {
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  // Stored for GetExtent and Save; the window is not resized, which is left to DoVerb's position.
  extent_ = size;
  return S_OK;
}

HRESULT TalkwaveCtrl::GetExtent(DWORD aspect, SIZE* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  *size = extent_;
  return S_OK;
}

HRESULT TalkwaveCtrl::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = hwnd();
  // Without a window the caller gets a zero handle along with E_FAIL.
  return hwnd() != 0 ? S_OK : E_FAIL;
}

}  // namespace talkwave
