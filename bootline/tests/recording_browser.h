// A browser that opens nothing and keeps every page asked for, installed for
// as long as a test lives; the browser installed before comes back after it.
#ifndef BOOTLINE_TESTS_RECORDING_BROWSER_H_
#define BOOTLINE_TESTS_RECORDING_BROWSER_H_

#include <memory>
#include <mutex>
#include <vector>

#include "app/browser.h"

namespace bootline::testing {

class RecordingBrowser final : public Browser {
 public:
  bool Open(const BrowserRequest& request) override {
    const std::lock_guard lock(mutex_);
    opened_.push_back(request);
    return true;
  }
  std::vector<BrowserRequest> opened() const {
    const std::lock_guard lock(mutex_);
    return opened_;
  }
  void Forget() {
    const std::lock_guard lock(mutex_);
    opened_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<BrowserRequest> opened_;
};

class ScopedRecordingBrowser {
 public:
  ScopedRecordingBrowser() : previous_(GetBrowser()) { SetBrowser(browser_); }
  ~ScopedRecordingBrowser() { SetBrowser(previous_); }
  ScopedRecordingBrowser(const ScopedRecordingBrowser&) = delete;
  ScopedRecordingBrowser& operator=(const ScopedRecordingBrowser&) = delete;

  RecordingBrowser* operator->() const { return browser_.get(); }

 private:
  std::shared_ptr<RecordingBrowser> browser_ = std::make_shared<RecordingBrowser>();
  std::shared_ptr<Browser> previous_;
};

}  // namespace bootline::testing

#endif  // BOOTLINE_TESTS_RECORDING_BROWSER_H_
