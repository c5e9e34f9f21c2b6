// A screen package for the form loader's tests: two form classes, one with a
// class name longer than 31 characters.  Each form tells its owner when it is
// destroyed (code 0), so a test sees it go while the package is still there.
#include <cstring>

#include "addon/form_package.h"
#include "winport/base/export.h"

namespace {

class TestForm : public addon::TPloverBaseEx {
 public:
  explicit TestForm(addon::TPloverBaseEx* owner) : owner_(owner) {}
  ~TestForm() override { owner_->OnScreenMessage(this, 0, 0, 0, nullptr, nullptr); }
  std::int32_t OnScreenMessage(addon::TPloverBaseEx*, std::int32_t, std::int32_t, std::int32_t, void*, void*) override {
    return 0;
  }

 private:
  addon::TPloverBaseEx* owner_;
};

}  // namespace

WINPORT_EXPORT addon::TPloverBaseEx* CreateForm(const char* class_name, addon::TPloverBaseEx* owner) {
  return winport::GuardExport("CreateForm", static_cast<addon::TPloverBaseEx*>(nullptr),
                              [&]() -> addon::TPloverBaseEx* {
                                if (std::strcmp(class_name, "TTestChartForm") == 0 ||
                                    std::strcmp(class_name, "TTestChartFormWithAClassNameOfFortyBytes") == 0) {
                                  return new TestForm(owner);
                                }
                                return nullptr;
                              });
}
