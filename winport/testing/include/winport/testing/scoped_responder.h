// A scripted responder for as long as a test (or a fixture) needs it.
//
// ScopedResponder installs a fresh ScriptedResponder when it is made and puts
// the responder that was installed before back when it dies, so the answers a
// test scripted and the boxes it saw never reach the next test.  Make and
// destroy it on the test's thread.
#ifndef WINPORT_TESTING_SCOPED_RESPONDER_H_
#define WINPORT_TESTING_SCOPED_RESPONDER_H_

#include <memory>
#include <utility>

#include "winport/shell/message_box.h"

namespace winport::testing {

class ScopedResponder {
 public:
  ScopedResponder() : responder_(std::make_shared<ScriptedResponder>()), previous_(GetResponder()) {
    SetResponder(responder_);
  }
  ~ScopedResponder() { SetResponder(std::move(previous_)); }
  ScopedResponder(const ScopedResponder&) = delete;
  ScopedResponder& operator=(const ScopedResponder&) = delete;

  ScriptedResponder& get() const { return *responder_; }
  ScriptedResponder& operator*() const { return *responder_; }
  ScriptedResponder* operator->() const { return responder_.get(); }

 private:
  std::shared_ptr<ScriptedResponder> responder_;
  std::shared_ptr<Responder> previous_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTING_SCOPED_RESPONDER_H_
