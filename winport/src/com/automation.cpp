/*
 * Holds the helpers of COM automation: GUIDs to and from text, a property bag in memory, checks of
 * dispatch calls against an interface's member table, and the saving and loading of an object's
 * properties. Saving reads each mapped property through Invoke and writes it to a bag; loading
 * goes the other way. Failures come back as HRESULTs or an empty optional.
 */
#include "winport/com/automation.h"

#include <algorithm>

#include "winport/base/text.h"

namespace winport {

std::optional<GUID> GuidFromString(std::string_view text) {
  // {8-4-4-4-12}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-') {
    return std::nullopt;
  }
  // The fourth and fifth groups aren't numbers of their own in a GUID but the eight bytes of
  // Data4, so they are parsed whole and split below.
  const auto data1 = ParseHex(text.substr(1, 8));
  const auto data2 = ParseHex(text.substr(10, 4));
  const auto data3 = ParseHex(text.substr(15, 4));
  const auto head = ParseHex(text.substr(20, 4));
  const auto tail = ParseHex(text.substr(25, 12));
  if (!data1 || !data2 || !data3 || !head || !tail) return std::nullopt;
  GUID guid{static_cast<std::uint32_t>(*data1), static_cast<std::uint16_t>(*data2),
            static_cast<std::uint16_t>(*data3), {}};
  guid.Data4[0] = static_cast<std::uint8_t>(*head >> 8);
  guid.Data4[1] = static_cast<std::uint8_t>(*head);
  // The highest byte comes first: i = 0 shifts by 40 bits for Data4[2], i = 5 by 0 for Data4[7].
  for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<std::uint8_t>(*tail >> (8 * (5 - i)));
  return guid;
}

std::string GuidToString(const GUID& guid) {
  const auto& d = guid.Data4;
  return Format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3, d[0],
                d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

HRESULT MemoryPropertyBag::Read(std::string_view name, Variant* value) {
  const auto it = std::ranges::find_if(entries_, [&](const auto& entry) { return EqualsNoCase(entry.first, name); });
  if (it == entries_.end() || value == nullptr) return E_INVALIDARG;
  *value = it->second;
  return S_OK;
}

// Names match without regard to case, so a second write replaces the value and keeps the first
// spelling of the name.
HRESULT MemoryPropertyBag::Write(std::string_view name, const Variant& value) {
  const auto it = std::ranges::find_if(entries_, [&](const auto& entry) { return EqualsNoCase(entry.first, name); });
  if (it != entries_.end()) {
    it->second = value;
  } else {
    entries_.emplace_back(std::string(name), value);
  }
  return S_OK;
}

// A method takes its declared argument count, a property put exactly one argument and a property
// get none. With both property flags set the call counts as a put.
HRESULT CheckDispatchCall(const InterfaceInfo& info, DISPID dispid, WORD flags, std::size_t arg_count,
                          const MemberInfo** member) {
  const auto it = std::ranges::find_if(info.members, [&](const MemberInfo& m) { return m.dispid == dispid; });
  if (it == info.members.end()) return DISP_E_MEMBERNOTFOUND;
  std::size_t expected = 0;
  if (it->kind == MemberKind::kMethod) {
    if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    expected = it->arg_count;
  } else if ((flags & DISPATCH_PROPERTYPUT) != 0) {
    expected = 1;
  } else if ((flags & DISPATCH_PROPERTYGET) == 0) {
    return DISP_E_MEMBERNOTFOUND;
  }
  if (arg_count != expected) return DISP_E_BADPARAMCOUNT;
  // Points into info.members, so it is valid just as long as that table is unchanged.
  if (member != nullptr) *member = &*it;
  return S_OK;
}

HRESULT LookUpDispId(const InterfaceInfo& info, std::string_view name, DISPID* dispid) {
  const auto it = std::ranges::find_if(info.members, [&](const MemberInfo& m) { return EqualsNoCase(m.name, name); });
  if (it == info.members.end()) return DISP_E_UNKNOWNNAME;
  if (dispid != nullptr) *dispid = it->dispid;
  return S_OK;
}

// Stops at the first failure; properties written before it stay in the bag.
HRESULT SavePropertiesToBag(IDispatch& object, std::span<const PersistedProperty> map, IPropertyBag& bag) {
  for (const PersistedProperty& property : map) {
    Variant value;
    if (const HRESULT hr = object.Invoke(property.dispid, DISPATCH_PROPERTYGET, {}, &value); hr != S_OK) return hr;
    if (const HRESULT hr = bag.Write(property.name, value); hr != S_OK) return hr;
  }
  return S_OK;
}

HRESULT LoadPropertiesFromBag(IDispatch& object, std::span<const PersistedProperty> map, IPropertyBag& bag) {
  for (const PersistedProperty& property : map) {
    Variant value;
    // A property the bag can't supply is skipped, so the object keeps its current value for it.
    if (bag.Read(property.name, &value) != S_OK) continue;
    const Variant args[] = {value};
    if (const HRESULT hr = object.Invoke(property.dispid, DISPATCH_PROPERTYPUT, args, nullptr); hr != S_OK) return hr;
  }
  return S_OK;
}

}  // namespace winport
