// Creating the control the way a COM host does, through the server's class
// factory, for the control's tests.
#ifndef TALKWAVE_TESTS_CONTROL_HELPERS_H_
#define TALKWAVE_TESTS_CONTROL_HELPERS_H_

#include <gtest/gtest.h>

#include "talkwave/talkwave_exports.h"
#include "talkwave/talkwave_identity.h"
#include "talkwave_ctrl.h"
#include "winport/com/automation.h"

namespace talkwave::testing {

inline winport::ComPtr<ITalkwaveCtrl> NewControl() {
  winport::ComPtr<winport::IClassFactory> factory;
  EXPECT_EQ(DllGetClassObject(CLSID_TalkwaveCtrl, winport::IID_IClassFactory, factory.out()), winport::S_OK);
  winport::ComPtr<ITalkwaveCtrl> control;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITalkwaveCtrl, control.out()), winport::S_OK);
  return control;
}

// The object behind the interface, for what only tests and the host read.
inline TalkwaveCtrl& Impl(const winport::ComPtr<ITalkwaveCtrl>& control) {
  return static_cast<TalkwaveCtrl&>(*control.get());
}

}  // namespace talkwave::testing

#endif  // TALKWAVE_TESTS_CONTROL_HELPERS_H_
