// Every test binary that links winport_testing answers its boxes and dialogs
// with the AutoResponder (default button, OK in dialogs, each box printed)
// unless a test installs a responder of its own: the code under test is
// driven as a user who agrees would drive it.  A program on its own answers
// nothing for its user (SafeChoiceResponder); the tests of that rule install
// it themselves.
#include <gtest/gtest.h>

#include <memory>

#include "winport/shell/message_box.h"

namespace winport::testing {
namespace {

class BinaryResponder : public ::testing::Environment {
 public:
  void SetUp() override {
    previous_ = GetResponder();
    SetResponder(std::make_shared<AutoResponder>());
  }
  void TearDown() override { SetResponder(std::move(previous_)); }

 private:
  std::shared_ptr<Responder> previous_;
};

// gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const kBinaryResponder =
    ::testing::AddGlobalTestEnvironment(new BinaryResponder);

}  // namespace
}  // namespace winport::testing
