/*
 * Checks that GuardExport returns its body's result, or the given failure value if the body
 * throws, and reports the exception as one debug line after the name.
 */
#include "winport/base/export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "winport/base/debug_output.h"

namespace winport {
namespace {

using ::testing::ElementsAre;

TEST(ExportTest, AnExceptionBecomesTheFailureValueAndALine) {
  DebugOutputCapture capture;
  EXPECT_EQ(GuardExport("Answer", -1, [] { return 42; }), 42);
  EXPECT_EQ(GuardExport("Thrower", -1, []() -> int { throw std::runtime_error("bad input"); }), -1);
  bool ran = false;
  GuardExport("Void", [&] { ran = true; });
  // An int carries no message, hence the line "unknown exception".
  GuardExport("VoidThrower", [] { throw 7; });
  EXPECT_TRUE(ran);
  EXPECT_THAT(capture.lines(), ElementsAre("Thrower: bad input", "VoidThrower: unknown exception"));
}

}  // namespace
}  // namespace winport
