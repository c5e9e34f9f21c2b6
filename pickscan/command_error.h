// The text by which the command dispatcher reports a command's error to the
// windows: the message of a class-library error (empty when it has none), the
// text itself of an error raised as plain text, and "알 수 없는 예외발생"
// (unknown error) for anything else.  CP949 bytes.
//
// Pure; any thread.
#ifndef PICKSCAN_COMMAND_ERROR_H_
#define PICKSCAN_COMMAND_ERROR_H_

#include <exception>
#include <string>

namespace pickscan {

std::string CommandErrorText(std::exception_ptr error);

}  // namespace pickscan

#endif  // PICKSCAN_COMMAND_ERROR_H_
