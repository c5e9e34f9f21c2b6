/*
 * Keeps single text values in the COMMON section of an ini file below the run-time path; a write
 * returns 1 on success and 0 on failure.
 */
#include "terminal/linkboard/linkboard.h"
#include "terminal/utilbox/util.h"
#include "winport/os/ini.h"

namespace terminal {
namespace {

std::string CommonDataFile() { return GetRunTimePath() + "\\System\\CommonData.ini"; }

}  // namespace

std::string CCommonData::GetCommonData(std::string_view key) {
  return winport::GetProfileText("COMMON", key, "", CommonDataFile());
}

int CCommonData::SetCommonData(std::string_view key, std::string_view value) {
  // The copies supply the terminating zero that a string_view lacks.
  const std::string k(key), v(value);
  return winport::WritePrivateProfileString("COMMON", k.c_str(), v.c_str(), CommonDataFile().c_str()) ? 1 : 0;
}

}  // namespace terminal
