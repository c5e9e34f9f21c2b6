// Reads arbitrary bytes as the code master "\System\CodeMaster.txt" of the
// run-time path (market, code and name per line, separated by tabs) through
// the look-ups the screens call.  The master must be read, count each market
// and code once, and name every code it lists with a name one of its lines
// gives that code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "fuzz_sandbox.h"
#include "terminal/codepicker/codepicker.h"
#include "terminal/linkboard/linkboard.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::UseFuzzSandbox();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    const auto file = winport::MapPath(terminal::GetRunTimePath() + "\\System\\CodeMaster.txt");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string count;
  if (terminal::CodePicker_Prepare(&count, 0, 1, 1, 0, "") != 1) std::abort();

  // The names each market and code, and each code alone, is given.
  std::map<std::pair<std::string, std::string>, std::set<std::string>> names;
  std::map<std::string, std::set<std::string>> names_of_code;
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string market, code, name;
    std::getline(fields, market, '\t');
    std::getline(fields, code, '\t');
    std::getline(fields, name);
    code = winport::Trim(code);
    if (code.empty()) continue;
    names[{winport::Trim(market), code}].insert(winport::Trim(name));
    names_of_code[code].insert(winport::Trim(name));
  }
  if (count != std::to_string(names.size())) std::abort();
  for (const auto& [key, given] : names) {
    if (!given.contains(terminal::CodePicker_GetName(key.first, key.second, 0))) std::abort();
    // Asked under a market that lists nothing, a code is still found.
    if (!names_of_code[key.second].contains(terminal::CodePicker_GetName("\x7f", key.second, 0))) std::abort();
  }
  return 0;
}
