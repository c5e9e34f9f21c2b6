/*
 * Writes a captured exception to the debug output as one line, the given name first.
 */
#include "winport/base/export.h"

#include <string>

#include "winport/base/debug_output.h"

namespace winport::internal {

void ReportExportFailure(const char* name, std::exception_ptr error) noexcept {
  try {
    // An exception_ptr hides its type, so rethrowing lets the handlers below sort it.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    OutputDebugString(std::string(name) + ": " + e.what());
  } catch (...) {
    OutputDebugString(std::string(name) + ": unknown exception");
  }
}

}  // namespace winport::internal
