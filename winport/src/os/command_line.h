// Reading a command line: the ways it can name its program, and the
// arguments after it by the quoting rules in process.h.
#ifndef WINPORT_SRC_OS_COMMAND_LINE_H_
#define WINPORT_SRC_OS_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace winport::internal {

struct ProgramToken {
  std::string_view program;
  std::string_view rest;  // the arguments after it
};

// The ways a command line can name its program, shortest first.  A quoted
// program is the one way; an unquoted one may run up to any blank, because
// the original platform accepted unquoted paths with spaces.
std::vector<ProgramToken> ProgramTokens(std::string_view line);
// The arguments after the program.
std::vector<std::string> ParseArguments(std::string_view rest);

}  // namespace winport::internal

#endif  // WINPORT_SRC_OS_COMMAND_LINE_H_
