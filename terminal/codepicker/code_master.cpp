/*
 * Looks up item names in a tab-separated table of market, code and name. The first lookup loads
 * the table, and CodePicker_Prepare reads it afresh on each call. Both hold the mutex throughout,
 * because Load clears and refills the maps in place.
 */
#include <map>
#include <mutex>
#include <sstream>

#include "terminal/codepicker/codepicker.h"
#include "terminal/linkboard/linkboard.h"
#include "winport/os/file.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

struct CodeMaster {
  std::mutex mutex;
  bool loaded = false;
  std::map<std::pair<std::string, std::string>, std::string> names;  // (market, code) -> name
  std::map<std::string, std::string> by_code;

  bool Load() {
    names.clear();
    by_code.clear();
    // Set before the read, so a missing file is not tried again on every lookup; only
    // CodePicker_Prepare retries.
    loaded = true;
    const winport::FileResult<std::string> file = winport::ReadWholeFile(GetRunTimePath() + "\\System\\CodeMaster.txt");
    if (!file.ok()) return false;
    std::istringstream in(*file);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string market, code, name;
      std::getline(fields, market, '\t');
      std::getline(fields, code, '\t');
      std::getline(fields, name);
      code = winport::Trim(code);
      if (code.empty()) continue;
      name = winport::Trim(name);
      // For a repeated pair the last name wins, while by_code keeps the first: rows A/100/X and
      // B/100/Y leave 100 as X there.
      names[{winport::Trim(market), code}] = name;
      by_code.emplace(code, name);
    }
    return true;
  }
};

CodeMaster& Master() {
  static CodeMaster master;
  return master;
}

}  // namespace

std::string CodePicker_GetName(std::string_view market, std::string_view code, int) {
  CodeMaster& master = Master();
  std::lock_guard<std::mutex> lock(master.mutex);
  if (!master.loaded) master.Load();
  const std::string wanted = winport::Trim(code);
  auto exact = master.names.find({winport::Trim(market), wanted});
  if (exact != master.names.end()) return exact->second;
  auto any = master.by_code.find(wanted);
  return any == master.by_code.end() ? std::string() : any->second;
}

int CodePicker_Prepare(std::string* out, int, int, int, int, std::string_view) {
  CodeMaster& master = Master();
  std::lock_guard<std::mutex> lock(master.mutex);
  const bool read = master.Load();
  // Counts distinct (market, code) pairs, not lines; 0 when the file could not be read.
  if (out) *out = std::to_string(master.names.size());
  return read ? 1 : 0;
}

}  // namespace terminal
