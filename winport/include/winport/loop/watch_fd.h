// Watching file descriptors from a thread's loop (the socket layer's hook).
//
// The callback runs on the watching thread inside its loop when `fd` is
// ready for the poll events asked; it may change or remove its own watch.  A
// descriptor is watched by one thread at a time: watching it again moves the
// watch.
#ifndef WINPORT_WATCH_FD_H_
#define WINPORT_WATCH_FD_H_

#include <functional>
#include <memory>

namespace winport {

namespace internal {
class ThreadQueue;
}

using FdCallback = std::function<void(int fd, short revents)>;
// Watches on the calling thread.
void WatchFd(int fd, short poll_events, FdCallback callback);
void UnwatchFd(int fd);
// Changes the events of an existing watch (on whichever thread holds it).
void SetFdEvents(int fd, short poll_events);

namespace internal {
// Watches on the thread of `queue` (the window layer watches on a window's thread).
void WatchFdOn(const std::shared_ptr<ThreadQueue>& queue, int fd, short poll_events, FdCallback callback);
}  // namespace internal

}  // namespace winport

#endif  // WINPORT_WATCH_FD_H_
