/*
 * Checks that FormMgr creates forms by class name from a shared library and keeps that library
 * loaded while it is needed. The tests load a real package, count its entries and forms, and ask
 * the dynamic loader whether the package is still in the process. The recording application screen
 * counts the messages sent as forms go away.
 */
#include "form_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "screen_bus.h"
#include "winport/base/vcl_exception.h"

namespace quotehub {
namespace {

using testing::RecordingScreen;

constexpr char kPackage[] = "quotehub_test_forms.dll";

// Whether the test package is in this process now (asked without loading it).
bool PackageIsLoaded() {
  // The package is looked for beside the running program: /x/y/test gives
  // /x/y/libquotehub_test_forms.so.
  const std::string path = winport::GetModuleFileName();
  const std::string beside = path.substr(0, path.rfind('/') + 1) + "libquotehub_test_forms.so";
  // RTLD_NOLOAD yields a handle only if the library is already loaded, but that handle still adds
  // a reference. Without the dlclose the check itself would keep the package loaded.
  void* handle = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) ::dlclose(handle);
  return handle != nullptr;
}

TEST(FormMgrTest, AClassLoadsItsPackageOnceAndEveryCallMakesANewForm) {
  RecordingScreen application;
  {
    // Lives in an inner scope so that its destructor runs before the last two checks.
    FormMgr forms(&application);
    addon::TPloverBaseEx* first = forms.FormLoad(kPackage, "TTestChartForm");
    addon::TPloverBaseEx* second = forms.ChartLoad(kPackage, "TTestChartForm");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(forms.LoadedCount(), 1);
    EXPECT_TRUE(forms.FormClose(first));
    EXPECT_FALSE(forms.FormClose(first));
    EXPECT_EQ(application.messages.size(), 1u);
    EXPECT_TRUE(PackageIsLoaded());
  }
  // The remaining form went before its package.
  EXPECT_EQ(application.messages.size(), 2u);
  EXPECT_FALSE(PackageIsLoaded());
}

TEST(FormMgrTest, ALongClassNameIsKeptWhole) {
  RecordingScreen application;
  FormMgr forms(&application);
  const std::string long_name = "TTestChartFormWithAClassNameOfFortyBytes";
  ASSERT_EQ(long_name.size(), 40u);
  forms.FormLoad(kPackage, long_name);
  forms.FormLoad(kPackage, long_name);
  EXPECT_EQ(forms.LoadedCount(), 1);
  // The first 31 characters name no class. Were names cut to that length, this call would match
  // the entry already loaded and not raise.
  EXPECT_THROW(forms.FormLoad(kPackage, long_name.substr(0, 31)), winport::VclException);
  EXPECT_EQ(forms.LoadedCount(), 1);
}

TEST(FormMgrTest, AnUnknownClassUnloadsItsPackageAndRaises) {
  RecordingScreen application;
  FormMgr forms(&application);
  try {
    forms.FormLoad(kPackage, "TNoSuchForm");
    FAIL() << "no error raised";
  } catch (const winport::VclException& error) {
    EXPECT_EQ(error.Message(), "Class TNoSuchForm not found");
  }
  EXPECT_EQ(forms.LoadedCount(), 0);
  EXPECT_FALSE(PackageIsLoaded());
  EXPECT_THROW(forms.FormLoad("no_such_package.dll", "TTestChartForm"), winport::VclException);
  EXPECT_EQ(forms.FormCount(), 0);
}

}  // namespace
}  // namespace quotehub
