// Every test binary that links winport_testing runs in a sandbox of its own:
// a temporary folder made before the first test and removed after the last
// (once per repetition), so a test without a sandbox fixture of its own
// never writes into the user's data folder.
#include <gtest/gtest.h>

#include <optional>

#include "winport/testing/temp_sandbox.h"

namespace winport::testing {
namespace {

class BinarySandbox : public ::testing::Environment {
 public:
  void SetUp() override {
    sandbox_.emplace();
    ASSERT_TRUE(sandbox_->ok()) << "no temporary folder for the test binary's sandbox";
  }
  void TearDown() override { sandbox_.reset(); }

 private:
  std::optional<ScopedSandbox> sandbox_;
};

// gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const kBinarySandbox =
    ::testing::AddGlobalTestEnvironment(new BinarySandbox);

}  // namespace
}  // namespace winport::testing
