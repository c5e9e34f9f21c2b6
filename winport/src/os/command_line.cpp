/*
 * Splits command lines by the Windows quoting rules. ParseArguments turns the text after the
 * program name into arguments, while ProgramTokens lists the possible splits between program and
 * remaining text.
 */
#include "os/command_line.h"

#include <algorithm>

namespace winport::internal {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> ParseArguments(std::string_view rest) {
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    if (i == rest.size()) return args;
    std::string arg;
    // Quotes may open and close within an argument, and an unclosed one runs to the end. A bare
    // pair of quotes gives an empty argument.
    bool quoted = false;
    while (i < rest.size() && (quoted || !IsBlank(rest[i]))) {
      if (rest[i] == '\\') {
        const std::size_t end = std::min(rest.find_first_not_of('\\', i), rest.size());
        const std::size_t slashes = end - i;
        i = end;
        if (i < rest.size() && rest[i] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote. After an even
          // run the quote is left for the next pass, which treats it as a delimiter.
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (rest[i] == '"') {
        if (quoted && i + 1 < rest.size() && rest[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += rest[i++];
      }
    }
    args.push_back(std::move(arg));
  }
}

std::vector<ProgramToken> ProgramTokens(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  if (line.empty()) return {};
  if (line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return {{line.substr(1), {}}};
    return {{line.substr(1, close - 1), line.substr(close + 1)}};
  }
  std::vector<ProgramToken> tokens;
  // An unquoted path may contain blanks, so each blank run offers a split, shortest first: "C:\My
  // App\a.exe" yields "C:\My", then the whole line.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || (IsBlank(line[i]) && !IsBlank(line[i - 1]))) {
      tokens.push_back({line.substr(0, i), line.substr(i)});
    }
  }
  return tokens;
}

}  // namespace winport::internal
