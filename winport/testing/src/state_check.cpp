// Every test must leave winport's process-wide state as it found it: no
// manual clock or scripted responder of its own left installed, the sandbox
// root, the current folder and the key state as they were.  A test that does not fails by
// its own name, and the state is put back, so one forgotten restore cannot
// turn into failures of whichever test runs next when the binary runs whole
// and shuffled.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "winport/os/clock.h"
#include "winport/ui/keyboard.h"
#include "winport/shell/message_box.h"
#include "winport/os/path.h"

namespace winport::testing {
namespace {

class StateCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    manual_clock_ = GetClock().IsManual();
    responder_ = GetResponder();
    root_ = SandboxRoot();
    current_ = GetCurrentDirectory();
    keys_ = GetKeyStates();
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    if (GetClock().IsManual() && !manual_clock_) {
      ADD_FAILURE() << "the test leaves a manual clock installed (use ScopedManualClock)";
      UseRealClock();
    }
    if (GetResponder() != responder_ && dynamic_cast<ScriptedResponder*>(GetResponder().get()) != nullptr) {
      ADD_FAILURE() << "the test leaves a scripted responder installed (use ScopedResponder)";
      SetResponder(responder_);
    }
    if (SandboxRoot() != root_) {
      ADD_FAILURE() << "the test leaves the sandbox root at " << SandboxRoot() << " (use ScopedSandbox)";
      SetSandboxRoot(root_);
    }
    if (GetCurrentDirectory() != current_) {
      ADD_FAILURE() << "the test leaves the current folder at " << GetCurrentDirectory() << " (use ScopedSandbox)";
      SetCurrentDirectory(current_);
    }
    if (GetKeyStates() != keys_) {
      ADD_FAILURE() << "the test leaves a key down or toggled (use ScopedKeyState)";
      SetKeyStates(keys_);
    }
    responder_.reset();
  }

 private:
  bool manual_clock_ = false;
  std::shared_ptr<Responder> responder_;
  std::filesystem::path root_;
  std::string current_;
  KeyStates keys_{};
};

bool Install() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StateCheck);  // gtest owns it
  return true;
}

[[maybe_unused]] const bool kStateCheck = Install();

}  // namespace
}  // namespace winport::testing
