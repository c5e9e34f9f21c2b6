#include "winport/os/sync.h"

#include <algorithm>
#include <memory>

#include "winport/os/clock.h"

namespace winport {

namespace {

// Every event shares one lock and one condition.  Waits are few in this
// system, and a single lock makes a wait on several events — including the
// reset of the auto-reset ones that end it — one atomic step.
ClockCondition& EventCondition() {
  static auto* condition = new std::shared_ptr<ClockCondition>(ClockCondition::Create());
  return **condition;
}

}  // namespace

Event::Event(ResetMode mode, bool initially_set)
    : auto_reset_(mode == ResetMode::kAuto), set_(initially_set) {}

void Event::Set() {
  ClockCondition& condition = EventCondition();
  std::lock_guard lock(condition.mutex());
  set_ = true;
  condition.NotifyAll();
}

void Event::Reset() {
  std::lock_guard lock(EventCondition().mutex());
  set_ = false;
}

bool Event::Wait(DWORD timeout_ms) {
  Event* const self = this;
  return WaitForMultipleEvents(std::span(&self, 1), false, timeout_ms) == WAIT_OBJECT_0;
}

DWORD WaitForMultipleEvents(std::span<Event* const> events, bool wait_all, DWORD timeout_ms) {
  if (events.empty() || std::ranges::find(events, nullptr) != events.end()) return WAIT_FAILED;
  const std::int64_t deadline = DeadlineAfter(timeout_ms);
  ClockCondition& condition = EventCondition();
  std::unique_lock lock(condition.mutex());
  DWORD result = WAIT_TIMEOUT;
  // Runs under the lock and takes what it reports, so the events that end a
  // wait are reset before any other waiter can see them.
  const auto take = [&] {
    if (wait_all) {
      const auto is_set = [](const Event* event) { return event->set_; };
      if (!std::ranges::all_of(events, is_set)) return false;
      for (Event* event : events) {
        if (event->auto_reset_) event->set_ = false;
      }
      result = WAIT_OBJECT_0;
      return true;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (!events[i]->set_) continue;
      if (events[i]->auto_reset_) events[i]->set_ = false;
      result = WAIT_OBJECT_0 + static_cast<DWORD>(i);
      return true;
    }
    return false;
  };
  condition.WaitUntil(lock, deadline, take);
  return result;
}

}  // namespace winport
