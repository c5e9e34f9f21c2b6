// winport's per-test sandbox (its own root in a temporary folder, drive C:
// present and current, removed afterwards) with a helper for starting the
// test helper programs that lie beside the test program.
#ifndef BOOTLINE_TESTS_SANDBOX_H_
#define BOOTLINE_TESTS_SANDBOX_H_

#include <optional>
#include <string>

#include "winport/os/process.h"
#include "winport/testing/temp_sandbox.h"

namespace bootline::testing {

class SandboxTest : public winport::testing::TempSandboxTest {
 protected:
  static std::optional<winport::ProcessId> StartHelper(const std::string& command_line) {
    winport::ProcessOptions options;
    options.command_line = command_line;
    return winport::StartProcess(options);
  }
};

}  // namespace bootline::testing

#endif  // BOOTLINE_TESTS_SANDBOX_H_
