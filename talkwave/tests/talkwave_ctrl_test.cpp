// The control's automation surface: its members by dispatch id, its
// properties and their persistence, the interfaces it answers, and the
// registration of its server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_helpers.h"
#include "winport/com/com_registration.h"
#include "winport/os/process.h"
#include "winport/os/registry.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"

namespace talkwave {
namespace {

using namespace winport;
using testing::NewControl;

// Drives the control the way a host does, through Invoke, its typed accessors and the interfaces
// it hands out, and reads each change back through those same routes. Get expects success itself,
// while Put hands its result to the caller so that refusals can be tested. The aggregation and
// unload tests read counts of live objects and locks that outlast a single control, so a test has
// to give back what it creates or locks. The registration tests work on a loaded library instead,
// calling its exports and then reading what they left in the registry.
Variant Get(ITalkwaveCtrl& control, DISPID dispid) {
  Variant value;
  EXPECT_EQ(control.Invoke(dispid, DISPATCH_PROPERTYGET, {}, &value), S_OK);
  return value;
}

// Returns the result instead of expecting S_OK, because the caller's table holds puts that must
// fail. The value is taken by copy, so moving it into the argument array leaves the table row
// intact.
HRESULT Put(ITalkwaveCtrl& control, DISPID dispid, Variant value) {
  const Variant args[] = {std::move(value)};
  return control.Invoke(dispid, DISPATCH_PROPERTYPUT, args, nullptr);
}

TEST(TalkwaveCtrlTest, PropertiesStartAtTheirDefaults) {
  auto control = NewControl();
  struct Case {
    DISPID dispid;
    Variant value;
  };
  const Case cases[] = {
      {DISPID_SERVERPORT, std::int64_t{24531}}, {DISPID_SERVERHOST, std::string()},
      {DISPID_CONNECTTIME, std::int64_t{0}},    {DISPID_SOURCEDATA, std::int64_t{0}},
      {DISPID_CONNECTTOSERVER, std::int64_t{1}}, {DISPID_POPUPW, std::int64_t{680}},
      {DISPID_POPUPH, std::int64_t{470}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dispid);
    EXPECT_EQ(Get(*control, c.dispid), c.value);
  }
  // The typed getter fills a 16-bit port where Invoke gives a 64-bit integer; both have to show
  // the same default.
  USHORT port = 0;
  EXPECT_EQ(control->get_serverPort(&port), S_OK);
  EXPECT_EQ(port, 24531);
  EXPECT_EQ(testing::Impl(control).state(), STATE_OFF_AIR);
}

// The rows run in order on one control, so a refused put must read back what the last accepted one
// stored. After " 15001 " is taken, 65536, -1 and "80a" are each refused and the port still reads
// 15001. Moving a port row changes what the rows after it should expect.
TEST(TalkwaveCtrlTest, PutsStoreWhatTheyAreGivenAndRefuseWhatDoesNotFit) {
  auto control = NewControl();
  struct Case {
    const char* name;
    DISPID dispid;
    Variant put;
    HRESULT result;
    Variant read_back;
  };
  // A port has to fit 16 bits, so 65536 is the first value too large. Text is converted when it is
  // a number with blanks around it, and a trailing letter makes it a type mismatch rather than an
  // overflow. A put of 5 to connecttoserver reads back as 1, so the number itself is not kept.
  const Case cases[] = {
      {"port", DISPID_SERVERPORT, std::int64_t{15000}, S_OK, std::int64_t{15000}},
      {"port as text", DISPID_SERVERPORT, std::string(" 15001 "), S_OK, std::int64_t{15001}},
      {"port too large", DISPID_SERVERPORT, std::int64_t{65536}, DISP_E_OVERFLOW, std::int64_t{15001}},
      {"port negative", DISPID_SERVERPORT, std::int64_t{-1}, DISP_E_OVERFLOW, std::int64_t{15001}},
      {"port not a number", DISPID_SERVERPORT, std::string("80a"), DISP_E_TYPEMISMATCH, std::int64_t{15001}},
      {"host", DISPID_SERVERHOST, std::string("radio.example"), S_OK, std::string("radio.example")},
      {"connecttoserver 5 reads back as 1", DISPID_CONNECTTOSERVER, std::int64_t{5}, S_OK, std::int64_t{1}},
      {"connecttoserver 0", DISPID_CONNECTTOSERVER, std::int64_t{0}, S_OK, std::int64_t{0}},
      {"connecttime", DISPID_CONNECTTIME, std::int64_t{30}, S_OK, std::int64_t{30}},
      {"sourcedata", DISPID_SOURCEDATA, std::int64_t{2}, S_OK, std::int64_t{2}},
      {"popupw", DISPID_POPUPW, std::int64_t{800}, S_OK, std::int64_t{800}},
      {"popuph", DISPID_POPUPH, std::int64_t{600}, S_OK, std::int64_t{600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Put(*control, c.dispid, c.put), c.result);
    EXPECT_EQ(Get(*control, c.dispid), c.read_back);
  }
  EXPECT_EQ(testing::Impl(control).state(), STATE_OFF_AIR) << "a put does nothing else";
}

TEST(TalkwaveCtrlTest, TheHostNameCrossesAsUnicodeAndIsHeldInTheSystemCodePage) {
  auto control = NewControl();
  // Each of the two syllables takes three bytes. The dot also ends the last hex escape; a hex
  // digit in its place would be read as part of that escape.
  const std::string korean = "\xEB\xB0\xA9\xEC\x86\xA1.example";  // "방송" in UTF-8
  ASSERT_EQ(control->put_serverHost(korean), S_OK);
  std::string host;
  ASSERT_EQ(control->get_serverHost(&host), S_OK);
  EXPECT_EQ(host, korean);
  MemoryPropertyBag bag;
  ComPtr<IPersistPropertyBag> persist = ComPtr<IPersistPropertyBag>::Query(control.get(), IID_IPersistPropertyBag);
  ASSERT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);
  Variant saved;
  ASSERT_EQ(bag.Read("serverHost", &saved), S_OK);
  EXPECT_EQ(saved, Variant(korean));
  // The name survives the trip through code page 949, so a mismatch above would not come from a
  // character the code page lacks.
  EXPECT_EQ(utf8(cp949(korean)), korean);
}

TEST(TalkwaveCtrlTest, MembersAreReachedByNameAndIdOnly) {
  auto control = NewControl();
  DISPID id = 0;
  EXPECT_EQ(control->GetIDsOfNames("CloseConnect", &id), S_OK);
  EXPECT_EQ(id, DISPID_CLOSECONNECT);
  // Names are matched without regard to case.
  EXPECT_EQ(control->GetIDsOfNames("SERVERPORT", &id), S_OK);
  EXPECT_EQ(id, DISPID_SERVERPORT);
  EXPECT_EQ(control->GetIDsOfNames("play", &id), DISP_E_UNKNOWNNAME);
  Variant result;
  // An id without a member and a member invoked in the wrong way give the same error. A known
  // method called with too few arguments gives its own, so the id is recognised in that case.
  EXPECT_EQ(control->Invoke(11, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(control->Invoke(DISPID_CONNECT, DISPATCH_METHOD, {}, &result), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(control->Invoke(DISPID_DISCONNECT, DISPATCH_PROPERTYPUT, std::vector<Variant>{std::int64_t{1}}, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // connect without a window stores the server and does not connect.
  const std::vector<Variant> args = {std::string("127.0.0.1"), std::int64_t{9}};
  // S_FALSE is a success code, so a host that tests only for failure will not notice that nothing
  // was connected. The arguments stand in call order, host then port, not reversed as in a Win32
  // DISPPARAMS.
  EXPECT_EQ(control->Invoke(DISPID_CONNECT, DISPATCH_METHOD, args, &result), S_FALSE);
  EXPECT_EQ(Get(*control, DISPID_SERVERHOST), Variant(std::string("127.0.0.1")));
  EXPECT_EQ(Get(*control, DISPID_SERVERPORT), Variant(std::int64_t{9}));
}

// Each of the seven properties gets a value other than its default, so one that Save or Load left
// out would show up in the comparison.
TEST(TalkwaveCtrlTest, PropertyBagRoundTrip) {
  auto saved = NewControl();
  saved->put_serverHost("10.1.2.3");
  saved->put_serverPort(15000);
  saved->put_connecttime(12);
  saved->put_sourcedata(3);
  saved->put_connecttoserver(0);
  saved->put_popupw(700);
  saved->put_popuph(500);
  ComPtr<IOleObject> ole = ComPtr<IOleObject>::Query(saved.get(), IID_IOleObject);
  // Width and height differ so that a swap of the two would be caught.
  ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, SIZE{1000, 2000}), S_OK);
  MemoryPropertyBag bag;
  ASSERT_EQ(ComPtr<IPersistPropertyBag>::Query(saved.get(), IID_IPersistPropertyBag)->Save(&bag, TRUE, TRUE), S_OK);

  // The comparison depends on order: the extent's two entries come first, then the properties.
  std::vector<std::string> names;
  for (const auto& [name, value] : bag.entries()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"_cx", "_cy", "serverPort", "serverHost", "connecttime", "sourcedata",
                                             "connecttoserver", "popupw", "popuph"}));

  auto loaded = NewControl();
  ComPtr<IPersistPropertyBag> persist = ComPtr<IPersistPropertyBag>::Query(loaded.get(), IID_IPersistPropertyBag);
  ASSERT_EQ(persist->InitNew(), S_OK);
  ASSERT_EQ(persist->Load(&bag), S_OK);
  // A property added to this table is compared here without further work, but the check proves
  // little unless the test also puts a value other than the default into it above.
  for (const PersistedProperty& property : kPersistedProperties) {
    SCOPED_TRACE(property.name);
    EXPECT_EQ(Get(*loaded, property.dispid), Get(*saved, property.dispid));
  }
  SIZE extent;
  ASSERT_EQ(ComPtr<IOleObject>::Query(loaded.get(), IID_IOleObject)->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_EQ(extent, (SIZE{1000, 2000}));

  // An older bag without some names leaves their defaults; a value out of
  // range fails the load.
  MemoryPropertyBag partial;
  partial.Write("serverPort", std::int64_t{16000});
  auto fresh = NewControl();
  ComPtr<IPersistPropertyBag> fresh_persist = ComPtr<IPersistPropertyBag>::Query(fresh.get(), IID_IPersistPropertyBag);
  ASSERT_EQ(fresh_persist->Load(&partial), S_OK);
  EXPECT_EQ(Get(*fresh, DISPID_SERVERPORT), Variant(std::int64_t{16000}));
  EXPECT_EQ(Get(*fresh, DISPID_POPUPW), Variant(std::int64_t{680}));
  // 70000 does not fit 16 bits. The good port is still in the bag, and the one bad entry is enough
  // to fail the whole call; what the properties hold afterwards is not checked.
  partial.Write("popuph", std::int64_t{70000});
  EXPECT_EQ(fresh_persist->Load(&partial), DISP_E_OVERFLOW);
}

TEST(TalkwaveCtrlTest, InterfacesSafetyAndErrorInfo) {
  auto control = NewControl();
  // COM compares objects by their IUnknown pointer. The other interfaces may have different
  // addresses, but asking any of those listed for IUnknown must lead back to this one.
  ComPtr<IUnknown> identity = ComPtr<IUnknown>::Query(control.get(), IID_IUnknown);
  for (const IID& iid : {IID_IDispatch, IID_ITalkwaveCtrl, IID_ITalkwaveCtrlAlias, IID_IPersistPropertyBag,
                         IID_IObjectSafety, IID_ISupportErrorInfo, IID_IOleObject, IID_IOleWindow}) {
    SCOPED_TRACE(GuidToString(iid));
    ComPtr<IUnknown> answered = ComPtr<IUnknown>::Query(control.get(), iid);
    ASSERT_TRUE(answered);
    EXPECT_EQ(ComPtr<IUnknown>::Query(answered.get(), IID_IUnknown).get(), identity.get()) << "one identity";
  }
  void* none = nullptr;
  EXPECT_EQ(control->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);

  ComPtr<IObjectSafety> safety = ComPtr<IObjectSafety>::Query(control.get(), IID_IObjectSafety);
  DWORD supported = 0;
  DWORD enabled = 0;
  // The supported mask 3 holds two option bits, and a new control has neither enabled.
  ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
  EXPECT_EQ(supported, 3u);
  EXPECT_EQ(enabled, 0u);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, 3), S_OK);
  // The options were set through IDispatch and are read through IPersistPropertyBag, so the two
  // interfaces share one set.
  ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersistPropertyBag, &supported, &enabled), S_OK);
  EXPECT_EQ(enabled, 3u);
  // Bit 4 lies outside the supported mask, so the request is refused.
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 4, 4), E_FAIL);
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IClassFactory, &supported, &enabled), E_NOINTERFACE);

  ComPtr<ISupportErrorInfo> error_info = ComPtr<ISupportErrorInfo>::Query(control.get(), IID_ISupportErrorInfo);
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(IID_ITalkwaveCtrl), S_OK);
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

// An outer object that aggregates the control and counts its references.
class Outer final : public IUnknown {
 public:
  // Answers IUnknown itself and passes other requests to the control. Forwarding IUnknown too
  // would expose the control's identity instead of the outer object's. The inner pointer must be
  // set before anything but IUnknown is asked for.
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (iid == IID_IUnknown) {
      *object = this;
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(iid, object);
  }
  ULONG AddRef() override { return ++references; }
  // Only counts and never deletes, because the test keeps this object on the stack.
  ULONG Release() override { return --references; }
  // Starts at one for the test itself, so a single interface pointer on the control brings it to
  // two.
  ULONG references = 1;
  IUnknown* inner = nullptr;
};

TEST(TalkwaveCtrlTest, AnAggregatedControlCountsOnItsOuterObject) {
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(CLSID_TalkwaveCtrl, IID_IClassFactory, factory.out()), S_OK);
  Outer outer;
  void* object = nullptr;
  // An aggregated object may be created only through IUnknown, since the outer object needs the
  // control's own IUnknown to manage its lifetime.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IDispatch, &object), CLASS_E_NOAGGREGATION);
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &object), S_OK);
  // This pointer carries the creation reference, which does not count on the outer object and is
  // released by hand below.
  outer.inner = static_cast<IUnknown*>(object);

  ComPtr<ITalkwaveCtrl> control = ComPtr<ITalkwaveCtrl>::Query(&outer, IID_ITalkwaveCtrl);
  ASSERT_TRUE(control);
  EXPECT_EQ(outer.references, 2u) << "the interface's reference is the outer object's";
  EXPECT_EQ(ComPtr<IUnknown>::Query(control.get(), IID_IUnknown).get(), &outer);
  // The interface has to go before the inner reference, or it would point at a destroyed control.
  // Dropping it only lowers the outer count, so the control is still alive on the next line.
  control.Reset();
  EXPECT_EQ(TalkwaveCtrl::LiveObjects(), 1);
  outer.inner->Release();
  EXPECT_EQ(TalkwaveCtrl::LiveObjects(), 0);
}

TEST(TalkwaveCtrlTest, TheServerCanUnloadOnlyWithNoObjectAndNoLock) {
  // Holds only if the tests run before this one in the same process left no object and no lock
  // behind.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  {
    auto control = NewControl();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  }
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(CLSID_TalkwaveCtrl, IID_IClassFactory, factory.out()), S_OK);
  // The lock belongs to the server, not to the factory: it still holds after this factory is
  // released, and a second factory can undo it. Each lock needs its matching unlock, or the server
  // could not unload for the rest of the process.
  factory->LockServer(TRUE);
  factory.Reset();
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  ASSERT_EQ(DllGetClassObject(CLSID_TalkwaveCtrl, IID_IClassFactory, factory.out()), S_OK);
  factory->LockServer(FALSE);
  factory.Reset();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  void* object = nullptr;
  // An interface id stands in for a class id the server does not know.
  EXPECT_EQ(DllGetClassObject(IID_IDispatch, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
}

// The server as a registration tool meets it: the library loaded from
// beside the test program, its registration exports looked up by name, so
// the server names its own file.
class TalkwaveRegistrationTest : public winport::testing::TempSandboxTest {
 protected:
  using Export = HRESULT (*)();

  void SetUp() override {
    TempSandboxTest::SetUp();
    library_ = LoadLibrary("talkwave.dll");
    ASSERT_NE(library_, nullptr) << LastLoadError();
    register_server_ = reinterpret_cast<Export>(GetProcAddress(library_, "DllRegisterServer"));
    unregister_server_ = reinterpret_cast<Export>(GetProcAddress(library_, "DllUnregisterServer"));
    ASSERT_NE(register_server_, nullptr);
    ASSERT_NE(unregister_server_, nullptr);
  }
  // GoogleTest calls this even when an assertion in SetUp failed, so the library may be null here.
  void TearDown() override {
    if (library_) FreeLibrary(library_);
    TempSandboxTest::TearDown();
  }

  HMODULE library_ = nullptr;
  Export register_server_ = nullptr;
  Export unregister_server_ = nullptr;
};

TEST_F(TalkwaveRegistrationTest, TheServerRegistersItselfAndAHostCreatesItByProgId) {
  ASSERT_EQ(register_server_(), S_OK);
  const std::string clsid_key = "Software\\Classes\\CLSID\\" + GuidToString(CLSID_TalkwaveCtrl);
  const std::string typelib_key = "Software\\Classes\\TypeLib\\" + GuidToString(LIBID_TALKWAVELib);
  struct Case {
    std::string key;
    const char* name;
    std::string value;
  };
  // Read before the table is built, because the toolbox bitmap's expected value starts with this
  // path.
  const auto server = RegReadText(HKEY_LOCAL_MACHINE, clsid_key + "\\InprocServer32", "");
  ASSERT_TRUE(server);
  // The library was loaded as talkwave.dll, yet the registered path holds the name libtalkwave.
  EXPECT_NE(server->find("libtalkwave"), std::string::npos);
  const Case cases[] = {
      {"Software\\Classes\\Talkwave.TalkwaveCtrl.1", "", "TalkwaveCtrl Class"},
      {"Software\\Classes\\Talkwave.TalkwaveCtrl.1\\CLSID", "", GuidToString(CLSID_TalkwaveCtrl)},
      {"Software\\Classes\\Talkwave.TalkwaveCtrl\\CurVer", "", "Talkwave.TalkwaveCtrl.1"},
      {clsid_key, "", "TalkwaveCtrl Class"},
      {clsid_key + "\\ProgID", "", "Talkwave.TalkwaveCtrl.1"},
      {clsid_key + "\\VersionIndependentProgID", "", "Talkwave.TalkwaveCtrl"},
      {clsid_key + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {clsid_key + "\\ToolboxBitmap32", "", *server + ", 1"},
      {clsid_key + "\\MiscStatus", "", "0"},
      {clsid_key + "\\MiscStatus\\1", "", "131473"},
      {clsid_key + "\\TypeLib", "", GuidToString(LIBID_TALKWAVELib)},
      {clsid_key + "\\Version", "", "1.0"},
      {typelib_key + "\\1.0", "", "TalkwaveCtrl 1.0 Type Library"},
      {"Software\\Classes\\Interface\\" + GuidToString(IID_ITalkwaveCtrl), "", "ITalkwaveCtrl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(RegReadText(HKEY_LOCAL_MACHINE, c.key, c.name), c.value);
  }
  HKEY key = nullptr;
  // For these keys only their existence is checked, not a value.
  for (const char* subkey : {"\\Programmable", "\\Control", "\\Insertable"}) {
    SCOPED_TRACE(subkey);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, (clsid_key + subkey).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  EXPECT_NE(RegOpenKeyEx(HKEY_LOCAL_MACHINE, (clsid_key + "\\Elevation").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);

  // The ProgID without a version number must lead to the class as well.
  const std::optional<CLSID> clsid = CLSIDFromProgID("Talkwave.TalkwaveCtrl");
  ASSERT_TRUE(clsid);
  ComPtr<IDispatch> created;
  ASSERT_EQ(CoCreateInstance(*clsid, nullptr, IID_IDispatch, created.out()), S_OK);
  DISPID id = 0;
  EXPECT_EQ(created->GetIDsOfNames("popupw", &id), S_OK);
  created.Reset();

  ASSERT_EQ(unregister_server_(), S_OK);
  EXPECT_FALSE(CLSIDFromProgID("Talkwave.TalkwaveCtrl"));
  EXPECT_NE(RegOpenKeyEx(HKEY_LOCAL_MACHINE, clsid_key.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // Unregistering must remove the control's own key and leave the CLSID branch it shares with
  // other classes.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace
}  // namespace talkwave
