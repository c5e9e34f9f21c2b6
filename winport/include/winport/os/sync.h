// Locks and events for threads of one process.
//
// CriticalSection is a recursive lock: the thread that holds it may enter it
// again and must leave it as often as it entered.  Event is a flag threads
// wait on, reset by hand (manual reset: every waiter goes on while it is set)
// or by the wait that sees it set (auto reset: one waiter goes on per Set).
// Timed waits read winport's clock, so a test that advances a ManualClock past
// a deadline ends the wait without real time passing.
//
// Everything here may be used from any thread.  An Event must outlive every
// wait on it.  Worker threads are winport::Thread (thread.h).
#ifndef WINPORT_SYNC_H_
#define WINPORT_SYNC_H_

#include <mutex>
#include <span>

#include "winport/base/types.h"

namespace winport {

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  // Enters only if no other thread holds the lock.
  bool TryEnter() { return mutex_.try_lock(); }

  // Holds the section for the guard's scope.
  class Lock {
   public:
    explicit Lock(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~Lock() { section_.Leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    CriticalSection& section_;
  };

 private:
  std::recursive_mutex mutex_;
};

class Event {
 public:
  enum class ResetMode { kManual, kAuto };

  explicit Event(ResetMode mode, bool initially_set = false);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when the event was (or became) set within `timeout_ms` of winport's
  // clock (INFINITE: no time-out).  An auto-reset event is reset by the wait
  // that returns true.
  bool Wait(DWORD timeout_ms);

 private:
  friend DWORD WaitForMultipleEvents(std::span<Event* const>, bool, DWORD);
  const bool auto_reset_;
  bool set_;  // guarded by the lock all events share
};

// Waits until one of `events` is set (wait_all false: returns WAIT_OBJECT_0 +
// the lowest index that is set) or all of them are set at once (wait_all true:
// returns WAIT_OBJECT_0).  Auto-reset events that end the wait are reset; with
// wait_all none is reset until all are set.  WAIT_TIMEOUT after `timeout_ms`
// of winport's clock; WAIT_FAILED for an empty list or a null event.
DWORD WaitForMultipleEvents(std::span<Event* const> events, bool wait_all, DWORD timeout_ms);

}  // namespace winport

#endif  // WINPORT_SYNC_H_
