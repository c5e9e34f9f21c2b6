// Debug output: strings a component writes for a debugger to read.
//
// Nothing is shown to the user.  The strings go to standard error when the
// environment variable WINPORT_DEBUG_OUTPUT is set, and to every live
// DebugOutputCapture, which tests use to read what was written.  Any thread
// may write; captures may be made and read from any thread.
#ifndef WINPORT_DEBUG_OUTPUT_H_
#define WINPORT_DEBUG_OUTPUT_H_

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace winport {

void OutputDebugString(std::string_view text);

// Keeps every string written while it lives.
class DebugOutputCapture {
 public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  std::vector<std::string> lines() const;

 private:
  friend void OutputDebugString(std::string_view text);
  void Add(std::string_view text);

  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace winport

#endif  // WINPORT_DEBUG_OUTPUT_H_
