/*
 * Registers descriptor watches with a thread's queue and keeps a process-wide map from descriptor
 * to queue, so that later changes from any thread reach the right one. Registration records the
 * queue in the map before adding the watch; removal erases the entry first and then tells the
 * queue.
 */
#include "winport/loop/watch_fd.h"

#include <map>
#include <mutex>

#include "loop/thread_queue.h"

namespace winport {

namespace {

using internal::ThreadQueue;

// Which queue watches each descriptor, so a watch can be changed from any
// thread.
struct FdOwners {
  std::mutex mutex;
  std::map<int, std::weak_ptr<ThreadQueue>> owners;
};

FdOwners& Owners() {
  static FdOwners* owners = new FdOwners;
  return *owners;
}

std::shared_ptr<ThreadQueue> OwnerOf(int fd) {
  FdOwners& o = Owners();
  std::lock_guard<std::mutex> guard(o.mutex);
  auto it = o.owners.find(fd);
  return it == o.owners.end() ? nullptr : it->second.lock();
}

}  // namespace

namespace internal {

void WatchFdOn(const std::shared_ptr<ThreadQueue>& queue, int fd, short poll_events, FdCallback callback) {
  // A descriptor that moves to another queue loses its old watch first.
  if (auto old = OwnerOf(fd); old && old != queue) old->Unwatch(fd);
  {
    FdOwners& o = Owners();
    std::lock_guard<std::mutex> guard(o.mutex);
    o.owners[fd] = queue;
  }
  queue->Watch(fd, poll_events, std::move(callback));
}

}  // namespace internal

void WatchFd(int fd, short poll_events, FdCallback callback) {
  internal::WatchFdOn(ThreadQueue::Current(), fd, poll_events, std::move(callback));
}

void SetFdEvents(int fd, short poll_events) {
  if (auto queue = OwnerOf(fd)) queue->SetFdEvents(fd, poll_events);
}

void UnwatchFd(int fd) {
  std::shared_ptr<ThreadQueue> queue;
  {
    FdOwners& o = Owners();
    std::lock_guard<std::mutex> guard(o.mutex);
    auto it = o.owners.find(fd);
    if (it == o.owners.end()) return;
    queue = it->second.lock();
    o.owners.erase(it);
  }
  // Called outside the map's lock, so this path does not enter the queue while holding the map's
  // mutex.
  if (queue) queue->Unwatch(fd);
}

}  // namespace winport
