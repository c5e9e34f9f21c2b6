// The error that the VCL-style pieces of winport raise, as that class
// library's exception: an object carrying a message text (CP949 bytes).
//
// Components written against that class library catch it where their Parts
// catch the library's errors (a command dispatcher that reports the text, for
// instance) and raise it themselves where their Parts raise an error with a
// fixed text.  It is an ordinary value; any thread may use it.
#ifndef WINPORT_VCL_EXCEPTION_H_
#define WINPORT_VCL_EXCEPTION_H_

#include <stdexcept>
#include <string>

namespace winport {

class VclException : public std::runtime_error {
 public:
  explicit VclException(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// Raised by List for an index outside the list.
class ListError : public VclException {
 public:
  using VclException::VclException;
};

}  // namespace winport

#endif  // WINPORT_VCL_EXCEPTION_H_
