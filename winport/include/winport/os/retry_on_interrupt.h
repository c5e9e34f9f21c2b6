// Calling a system call again when a signal interrupts it.
#ifndef WINPORT_RETRY_ON_INTERRUPT_H_
#define WINPORT_RETRY_ON_INTERRUPT_H_

#include <cerrno>

namespace winport {

// Calls `call` (a system call that answers -1 with errno on failure) again
// for as long as it fails with EINTR, and returns its last answer.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace winport

#endif  // WINPORT_RETRY_ON_INTERRUPT_H_
