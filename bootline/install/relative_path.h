// The rule that keeps names given by the server inside the install folders.
//
// A name from the gateway or from a downloaded zip is used only as a path
// below a folder the launcher chose.  It is refused when it is absolute
// (starts with a separator), names a drive or stream (holds a ':'), or has a
// ".." component anywhere.  "/" and "\" are both separators.  Pure; any
// thread.
#ifndef BOOTLINE_INSTALL_RELATIVE_PATH_H_
#define BOOTLINE_INSTALL_RELATIVE_PATH_H_

#include <string_view>

namespace bootline {

// True when `name` stays below the folder it is joined to.  An empty name
// (the folder itself) is safe.
bool IsSafeRelativePath(std::string_view name);

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_RELATIVE_PATH_H_
