// The automation layer: GUID text, dispatch tables, property bags and
// persistence maps, and the registration of in-process servers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "winport/testing/temp_sandbox.h"
#include "winport/com/automation.h"
#include "winport/com/com_registration.h"
#include "winport/os/registry.h"

namespace winport {
namespace {

// Checks the automation layer at its edges: text to GUID and back, calls judged against a member
// table, properties copied between an object and a bag, and a registration table written to the
// registry and removed again. The persistence test drives a small dispatch object whose map can be
// compared before and after. Both registration tests share one table, with the server's path
// filled in on each call to RegisterServer.
TEST(GuidTest, TextRoundTripsAndMalformedTextIsRefused) {
  // The mixed-case digits show that reading accepts either case, while writing gives capitals.
  const std::optional<GUID> guid = GuidFromString("{875405d9-2716-4FF1-87DE-003190A08DFE}");
  ASSERT_TRUE(guid);
  EXPECT_EQ(guid->Data1, 0x875405D9u);
  EXPECT_EQ(guid->Data2, 0x2716);
  EXPECT_EQ(guid->Data3, 0x4FF1);
  // Data4 holds the last two groups in written order: 87 DE first, then six bytes, so FE is at
  // index 7.
  EXPECT_EQ(guid->Data4[0], 0x87);
  EXPECT_EQ(guid->Data4[7], 0xFE);
  EXPECT_EQ(GuidToString(*guid), "{875405D9-2716-4FF1-87DE-003190A08DFE}");
  EXPECT_EQ(GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
  // One defect at a time: no text, no braces, a last digit that is not hexadecimal, a plus sign
  // for a hyphen, and no closing brace.
  for (const char* bad : {"", "875405D9-2716-4FF1-87DE-003190A08DFE", "{875405D9-2716-4FF1-87DE-003190A08DFX}",
                          "{875405D9+2716-4FF1-87DE-003190A08DFE}", "{875405D9-2716-4FF1-87DE-003190A08DFE"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(GuidFromString(bad));
  }
}

// The number after the kind is the argument count. The 0 of a property counts a get; a put brings
// one argument more, the new value.
constexpr MemberInfo kMembers[] = {
    {1, "go", MemberKind::kMethod, 2, "method go"},
    {2, "level", MemberKind::kProperty, 0, "property level"},
};
constexpr InterfaceInfo kInfo = {IID_IDispatch, "ITest", "ITest Interface", kMembers};

TEST(DispatchTableTest, CallsAreCheckedAgainstTheMembers) {
  struct Case {
    const char* name;
    DISPID dispid;
    WORD flags;
    std::size_t args;
    HRESULT result;
  };
  // Id and kind are judged before the argument count: reading the method as a property with no
  // arguments gives "member not found", although the count of 2 is not met either. The flags are a
  // set, so a call that asks for method or get together succeeds when one of them fits the member.
  const Case cases[] = {
      {"method with its arguments", 1, DISPATCH_METHOD, 2, S_OK},
      {"method with one argument short", 1, DISPATCH_METHOD, 1, DISP_E_BADPARAMCOUNT},
      {"method read as a property", 1, DISPATCH_PROPERTYGET, 0, DISP_E_MEMBERNOTFOUND},
      {"property get", 2, DISPATCH_PROPERTYGET, 0, S_OK},
      {"property get as a script asks it", 2, DISPATCH_METHOD | DISPATCH_PROPERTYGET, 0, S_OK},
      {"property put", 2, DISPATCH_PROPERTYPUT, 1, S_OK},
      {"property put without a value", 2, DISPATCH_PROPERTYPUT, 0, DISP_E_BADPARAMCOUNT},
      {"property called as a method", 2, DISPATCH_METHOD, 0, DISP_E_MEMBERNOTFOUND},
      {"unknown id", 3, DISPATCH_METHOD, 0, DISP_E_MEMBERNOTFOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemberInfo* member = nullptr;
    EXPECT_EQ(CheckDispatchCall(kInfo, c.dispid, c.flags, c.args, &member), c.result);
    // The member is looked at only after a success; after a refusal the pointer may still be null.
    if (c.result == S_OK) {
      EXPECT_EQ(member->dispid, c.dispid);
    }
  }
  DISPID id = 0;
  // Names match without regard to case but only as a whole, so "lev" does not find "level".
  EXPECT_EQ(LookUpDispId(kInfo, "LEVEL", &id), S_OK);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(LookUpDispId(kInfo, "lev", &id), DISP_E_UNKNOWNNAME);
}

// A dispatch object with numbered properties that refuses negative values.
class Numbers final : public IDispatch {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  // The tests keep these objects on the stack, so the count is a constant and Release must not
  // delete anything.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  // Flags equal to a put store the first argument; any other flags count as a get and write
  // through result, which must not be null then. A get of an id never stored adds an empty entry
  // to the map.
  HRESULT Invoke(DISPID dispid, WORD flags, std::span<const Variant> args, Variant* result) override {
    if (flags == DISPATCH_PROPERTYPUT) {
      // The check comes before the store, so a refused put leaves the old value in place.
      if (VariantToInt(args[0]) < 0) return DISP_E_OVERFLOW;
      values[dispid] = args[0];
    } else {
      *result = values[dispid];
    }
    return S_OK;
  }
  std::map<DISPID, Variant> values;
};

TEST(PersistenceTest, PropertiesGoToTheBagInMapOrderAndComeBack) {
  // The order here is 7 before 3, the reverse of the id order in the object's own map. Finding
  // "width" first in the bag therefore proves that the persistence map sets the order.
  constexpr PersistedProperty kMap[] = {{"width", 7}, {"name", 3}};
  Numbers saved;
  saved.values = {{3, std::string("radio")}, {7, std::int64_t{680}}};
  MemoryPropertyBag bag;
  ASSERT_EQ(SavePropertiesToBag(saved, kMap, bag), S_OK);
  ASSERT_EQ(bag.entries().size(), 2u);
  EXPECT_EQ(bag.entries()[0].first, "width");
  EXPECT_EQ(bag.entries()[1].first, "name");

  Numbers loaded;
  ASSERT_EQ(LoadPropertiesFromBag(loaded, kMap, bag), S_OK);
  // Variants are compared with their types, so the number has to come back as a number and the
  // text as text.
  EXPECT_EQ(loaded.values, saved.values);

  MemoryPropertyBag partial;
  // The capitals show that the bag finds a name without regard to case.
  partial.Write("NAME", std::string("only"));
  Numbers kept;
  kept.values[7] = std::int64_t{1};
  ASSERT_EQ(LoadPropertiesFromBag(kept, kMap, partial), S_OK);
  EXPECT_EQ(kept.values[7], Variant(std::int64_t{1})) << "a name the bag lacks keeps its value";
  EXPECT_EQ(kept.values[3], Variant(std::string("only")));

  MemoryPropertyBag refused;
  refused.Write("width", std::int64_t{-1});
  // The object refuses -1 in its put, and the load hands that same error to its caller.
  EXPECT_EQ(LoadPropertiesFromBag(kept, kMap, refused), DISP_E_OVERFLOW);
  Variant missing;
  // A direct read of an absent name is an error, whereas the load above takes the same absence as
  // a reason to skip the property.
  EXPECT_EQ(refused.Read("height", &missing), E_INVALIDARG);
}

class ComRegistrationTest : public testing::TempSandboxTest {};

// The second entry is numeric: its text stays empty, and the 7 is what RegReadDword gets back
// below.
constexpr RegistryValueEntry kServerValues[] = {{"ThreadingModel", "Apartment"}, {"Flags", "", true, 7}};
// The fourth field marks a key that is replaced whole on registering, the fifth a shared key that
// must survive unregistering. Swapping the two flags would put every other class under CLSID at
// risk.
constexpr RegistryKeyEntry kTable[] = {
    {"Test.Thing.1", "Thing"},
    {"Test.Thing.1\\CLSID", "{11111111-2222-3333-4444-555555555555}"},
    {"CLSID", std::nullopt, {}, false, true},
    {"CLSID\\{11111111-2222-3333-4444-555555555555}", "Thing", {}, true},
    {"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", "%MODULE%", kServerValues},
    {"CLSID\\{11111111-2222-3333-4444-555555555555}\\ToolboxBitmap32", "%MODULE%, 1"},
};

TEST_F(ComRegistrationTest, TheTableIsWrittenUnderClassesRootAndRemovedAgain) {
  // The path takes the place of %MODULE% inside longer text too, so "%MODULE%, 1" becomes
  // "/opt/thing.so, 1".
  ASSERT_EQ(RegisterServer(kTable, "/opt/thing.so"), S_OK);
  const std::string server = "Software\\Classes\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32";
  EXPECT_EQ(RegReadText(HKEY_LOCAL_MACHINE, server, ""), "/opt/thing.so");
  EXPECT_EQ(RegReadText(HKEY_LOCAL_MACHINE, server, "ThreadingModel"), "Apartment");
  EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, server, "Flags"), 7u);
  EXPECT_EQ(RegReadText(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{11111111-2222-3333-4444-555555555555}\\ToolboxBitmap32", ""),
            "/opt/thing.so, 1");
  // The look-up goes through the CLSID subkey of the program's name and ignores case.
  const std::optional<CLSID> clsid = CLSIDFromProgID("test.thing.1");
  ASSERT_TRUE(clsid);
  EXPECT_EQ(GuidToString(*clsid), "{11111111-2222-3333-4444-555555555555}");
  EXPECT_FALSE(CLSIDFromProgID("Test.Other"));

  // A stale subkey of a key that is replaced whole goes with it.
  ASSERT_TRUE(RegWriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale", "", "x"));
  // A class that is not in the table, planted beside the registered one to show what the removal
  // leaves alone.
  ASSERT_TRUE(RegWriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{99999999-2222-3333-4444-555555555555}", "", "other"));
  ASSERT_EQ(RegisterServer(kTable, "/opt/thing.so"), S_OK);
  EXPECT_FALSE(RegReadText(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale", ""));

  ASSERT_EQ(UnregisterServer(kTable), S_OK);
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{11111111-2222-3333-4444-555555555555}", 0,
                         KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_FALSE(CLSIDFromProgID("Test.Thing.1"));
  EXPECT_EQ(RegReadText(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{99999999-2222-3333-4444-555555555555}", ""), "other")
      << "the shared CLSID key and other classes stay";
}

TEST_F(ComRegistrationTest, CreatingAnObjectNeedsARegisteredLoadableServer) {
  const GUID clsid = *GuidFromString("{11111111-2222-3333-4444-555555555555}");
  // Starting from a pointer that is not null proves that a failed creation clears it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // Now the class is found but its module cannot be loaded, which has to give a different error
  // from a class that is not registered.
  ASSERT_EQ(RegisterServer(kTable, (root() / "missing.so").string()), S_OK);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, IID_IUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
}

}  // namespace
}  // namespace winport
