// Automation: COM-style objects an outside host creates and drives.
//
// An object answers interfaces by id (QueryInterface) and lives as long as
// its references (AddRef/Release).  IDispatch calls a member by its dispatch
// id with Variant arguments in their natural order (first argument first);
// an object describes its members in an InterfaceInfo table, and
// CheckDispatchCall and LookUpDispId answer from that table the way a type
// library does.  Text crosses these interfaces as UTF-8, standing for the
// platform's 16-bit strings.
//
// A property bag is the host's store of an object's named values;
// SavePropertiesToBag and LoadPropertiesFromBag move a persistence map of
// (name, dispatch id) pairs through IDispatch.  IOleObject and IOleWindow are
// cut down to what a headless host does with a control: activate it in a
// parent window, size it, close it and ask for its window.
//
// Objects follow the apartment rule of the controls they stand for: an
// object is called on the thread that created it.  GUID helpers and the
// memory property bag may be used from any thread.
#ifndef WINPORT_AUTOMATION_H_
#define WINPORT_AUTOMATION_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winport/base/types.h"
#include "winport/base/variant.h"

namespace winport {

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};
  friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either case);
// nothing when the text is not one.
std::optional<GUID> GuidFromString(std::string_view text);
// The same form, upper case.
std::string GuidToString(const GUID& guid);

using ULONG = std::uint32_t;
using DISPID = LONG;

constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

// IObjectSafety options.
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;

// IOleObject verbs, aspects and close options.
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

// The platform's interface ids.
namespace internal {
constexpr GUID OleGuid(std::uint32_t data1) {
  return GUID{data1, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}
}  // namespace internal
inline constexpr IID IID_IUnknown = internal::OleGuid(0x00000000);
inline constexpr IID IID_IClassFactory = internal::OleGuid(0x00000001);
inline constexpr IID IID_IOleObject = internal::OleGuid(0x00000112);
inline constexpr IID IID_IOleWindow = internal::OleGuid(0x00000114);
inline constexpr IID IID_IDispatch = internal::OleGuid(0x00020400);
inline constexpr IID IID_IPersistPropertyBag = {
    0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IObjectSafety = {0xCB5BDC81, 0x93C1, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
inline constexpr IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID* dispid) = 0;
  // `flags`: DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT.
  // A put takes the new value as its one argument.  `result` may be null.
  virtual HRESULT Invoke(DISPID dispid, WORD flags, std::span<const Variant> args, Variant* result) = 0;

 protected:
  ~IDispatch() = default;
};

// The host's store of named values.
class IPropertyBag {
 public:
  // E_INVALIDARG when the bag has no value of that name.
  virtual HRESULT Read(std::string_view name, Variant* value) = 0;
  virtual HRESULT Write(std::string_view name, const Variant& value) = 0;

 protected:
  ~IPropertyBag() = default;
};

// A property bag in memory, keeping the names in the order first written.
class MemoryPropertyBag final : public IPropertyBag {
 public:
  HRESULT Read(std::string_view name, Variant* value) override;
  HRESULT Write(std::string_view name, const Variant& value) override;
  const std::vector<std::pair<std::string, Variant>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, Variant>> entries_;
};

class IPersistPropertyBag : public IUnknown {
 public:
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag) = 0;
  virtual HRESULT Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};

class IObjectSafety : public IUnknown {
 public:
  virtual HRESULT GetInterfaceSafetyOptions(const IID& iid, DWORD* supported, DWORD* enabled) = 0;
  virtual HRESULT SetInterfaceSafetyOptions(const IID& iid, DWORD mask, DWORD enabled) = 0;

 protected:
  ~IObjectSafety() = default;
};

class ISupportErrorInfo : public IUnknown {
 public:
  // S_OK when the interface reports rich errors, S_FALSE otherwise.
  virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

class IOleWindow : public IUnknown {
 public:
  virtual HRESULT GetWindow(HWND* window) = 0;

 protected:
  ~IOleWindow() = default;
};

class IOleObject : public IUnknown {
 public:
  // OLEIVERB_INPLACEACTIVATE creates the object's window in `parent` at
  // `position` (parent's client coordinates).
  virtual HRESULT DoVerb(LONG verb, HWND parent, const RECT& position) = 0;
  // Deactivates the object and destroys its window.
  virtual HRESULT Close(DWORD save_option) = 0;
  // Extents are in HIMETRIC units (0.01 mm).
  virtual HRESULT SetExtent(DWORD aspect, const SIZE& size) = 0;
  virtual HRESULT GetExtent(DWORD aspect, SIZE* size) = 0;

 protected:
  ~IOleObject() = default;
};

class IClassFactory : public IUnknown {
 public:
  // With `outer`, the object is aggregated and `iid` must be IID_IUnknown.
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Holds one reference and releases it.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // For calls that hand out a reference: QueryInterface(iid, ptr.out()).
  void** out() {
    Reset();
    return reinterpret_cast<void**>(&object_);
  }
  void Reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }
  // Asks `from` for this interface.
  static ComPtr Query(IUnknown* from, const IID& iid) {
    ComPtr result;
    if (from != nullptr && from->QueryInterface(iid, result.out()) != S_OK) result.Reset();
    return result;
  }

 private:
  T* object_ = nullptr;
};

// An interface's members, as its type library lists them.
enum class MemberKind { kMethod, kProperty };
struct MemberInfo {
  DISPID dispid;
  std::string_view name;
  MemberKind kind;
  std::size_t arg_count;  // a method's arguments; a property's put takes one
  std::string_view help;
};
struct InterfaceInfo {
  IID iid;
  std::string_view name;
  std::string_view help;
  std::span<const MemberInfo> members;
};

// The member a call reaches: DISP_E_MEMBERNOTFOUND for an unknown id or a
// kind the member does not have (a put of a method), DISP_E_BADPARAMCOUNT
// for the wrong number of arguments.
HRESULT CheckDispatchCall(const InterfaceInfo& info, DISPID dispid, WORD flags, std::size_t arg_count,
                          const MemberInfo** member);
// The id of a member name, without regard to case; DISP_E_UNKNOWNNAME.
HRESULT LookUpDispId(const InterfaceInfo& info, std::string_view name, DISPID* dispid);

// A persisted property: its name in the bag and its dispatch id.
struct PersistedProperty {
  std::string_view name;
  DISPID dispid;
};
// Writes each property's current value under its name, in the map's order.
HRESULT SavePropertiesToBag(IDispatch& object, std::span<const PersistedProperty> map, IPropertyBag& bag);
// Puts each value the bag holds; a name the bag lacks keeps its current
// value.  The first value a property refuses ends the load with its error.
HRESULT LoadPropertiesFromBag(IDispatch& object, std::span<const PersistedProperty> map, IPropertyBag& bag);

}  // namespace winport

#endif  // WINPORT_AUTOMATION_H_
