// Exported entry points of a deliverable's shared library.
//
// Libraries are built with hidden visibility; only the functions a host binds
// by name carry WINPORT_EXPORT.  No exception may cross into the host (it was
// written against a C calling convention), so every exported body runs inside
// GuardExport: an exception becomes the function's failure value and a line
// on the debug output naming the export.
#ifndef WINPORT_EXPORT_H_
#define WINPORT_EXPORT_H_

#include <exception>
#include <type_traits>

#define WINPORT_EXPORT extern "C" __attribute__((visibility("default")))

namespace winport {

namespace internal {
void ReportExportFailure(const char* name, std::exception_ptr error) noexcept;
}  // namespace internal

// Runs `body()` and returns what it returns; when it throws, tells the debug
// output and returns `on_failure`.
template <typename Body, typename Result = std::invoke_result_t<Body&>>
  requires(!std::is_void_v<Result>)
Result GuardExport(const char* name, Result on_failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    internal::ReportExportFailure(name, std::current_exception());
    return on_failure;
  }
}

// The same for an export that returns nothing.
template <typename Body>
  requires std::is_void_v<std::invoke_result_t<Body&>>
void GuardExport(const char* name, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    internal::ReportExportFailure(name, std::current_exception());
  }
}

}  // namespace winport

#endif  // WINPORT_EXPORT_H_
