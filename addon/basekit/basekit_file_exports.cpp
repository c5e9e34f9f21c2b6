// The exports over the add-on's files and settings: C texts in, the caller's
// lists and buffers out, each body guarded so no exception reaches the host.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "addon_settings.h"
#include "basekit/basekit.h"
#include "export_text.h"
#include "modified_price.h"
#include "portfolio.h"
#include "winport/base/vcl_exception.h"

using basekit::CopyOut;
using basekit::TextOf;

namespace {

// Lets a host pass null for a value it does not want. A bool argument arrives as 1 or 0.
void Put(std::int32_t* out, std::int32_t value) {
  if (out != nullptr) *out = value;
}

}  // namespace

WINPORT_EXPORT int LoadPortfolioValueIni(const char* folder, char* out, int out_size) {
  return winport::GuardExport("LoadPortfolioValueIni", 0, [&] {
    return CopyOut(basekit::LoadPortfolioValueIni(TextOf(folder)), out, out_size);
  });
}

// There is no result to carry a failure: the exception from a failed write ends at the guard.
WINPORT_EXPORT void SavePortfolioValueIni(const char* folder, const char* value) {
  winport::GuardExport("SavePortfolioValueIni",
                       [&] { basekit::SavePortfolioValueIni(TextOf(folder), TextOf(value)); });
}

WINPORT_EXPORT void LoadPipitIni(const char* folder, std::int32_t* kind, std::int32_t* exclude_managed,
                                 std::int32_t* exclude_preferred, std::int32_t* volume_threshold,
                                 std::int32_t* five_day_average) {
  winport::GuardExport("LoadPipitIni", [&] {
    // All settings are read before the first output is written, so if reading throws the caller's
    // variables keep their old values.
    const basekit::PipitSettings settings = basekit::LoadPipitIni(TextOf(folder));
    Put(kind, settings.kind);
    Put(exclude_managed, settings.exclude_managed);
    Put(exclude_preferred, settings.exclude_preferred);
    Put(volume_threshold, settings.volume_threshold);
    Put(five_day_average, settings.five_day_average);
  });
}

WINPORT_EXPORT void SetBackColor(const char* folder, std::int32_t colour) {
  winport::GuardExport("SetBackColor", [&] { basekit::SetBackColor(TextOf(folder), colour); });
}

// The result 0 can mean a stored 0, a missing value or a body that threw.
WINPORT_EXPORT std::int32_t GetBackGroundColor(const char* folder) {
  return winport::GuardExport("GetBackGroundColor", 0, [&] { return basekit::GetBackGroundColor(TextOf(folder)); });
}

// The lists are passed on by reference, so both must exist; if either is null the call does
// nothing and the folder is not used.
WINPORT_EXPORT void LoadPortFolioFile(const char* folder, basekit::LineList* lines, basekit::EntryList* entries) {
  winport::GuardExport("LoadPortFolioFile", [&] {
    if (lines != nullptr && entries != nullptr) basekit::LoadPortFolioFile(TextOf(folder), *lines, *entries);
  });
}

WINPORT_EXPORT void LoadPortFolioInfo(const basekit::LineList* lines, basekit::EntryList* entries) {
  winport::GuardExport("LoadPortFolioInfo", [&] {
    if (lines != nullptr && entries != nullptr) basekit::LoadPortFolioInfo(*lines, *entries);
  });
}

WINPORT_EXPORT void ParsingPortFolioData(const char* line, std::int32_t* f1, std::int32_t* f2, std::int32_t* f3,
                                         std::int32_t* f4, std::int32_t* f5) {
  winport::GuardExport("ParsingPortFolioData", [&] {
    // The line is split completely before any output is written. The outputs follow the order of
    // the entry, so f1 receives its key.
    const basekit::PortfolioEntry fields = basekit::SplitFields(TextOf(line));
    Put(f1, fields[0]);
    Put(f2, fields[1]);
    Put(f3, fields[2]);
    Put(f4, fields[3]);
    Put(f5, fields[4]);
  });
}

// Entries are the input and lines an output the caller must also supply: without it nothing is
// saved.
WINPORT_EXPORT void SavePortFolioFile(const char* folder, const basekit::EntryList* entries,
                                      basekit::LineList* lines) {
  winport::GuardExport("SavePortFolioFile", [&] {
    if (entries == nullptr || lines == nullptr) return;
    const winport::FileStatus saved = basekit::SavePortFolioFile(TextOf(folder), *entries, *lines);
    // This save reports failure through a status instead of an exception. Throwing here brings it
    // to the guard like the failures of the other exports; ignoring the status would lose the
    // error.
    if (!saved.ok()) throw winport::VclException(saved.ToString());
  });
}

// The counterpart of SavePortFolioFile that takes no folder and works on the two lists only.
WINPORT_EXPORT void SavePortFolioInfo(const basekit::EntryList* entries, basekit::LineList* lines) {
  winport::GuardExport("SavePortFolioInfo", [&] {
    if (entries != nullptr && lines != nullptr) basekit::SavePortFolioInfo(*entries, *lines);
  });
}

// The two source lists are read-only here and the outcome goes to the third. Entry lists hold
// pointers, so the caller has to keep track of which lists share an entry before freeing one.
WINPORT_EXPORT void InsertPortFolio(const basekit::EntryList* old_list, const basekit::EntryList* added,
                                    basekit::EntryList* result) {
  winport::GuardExport("InsertPortFolio", [&] {
    if (old_list != nullptr && added != nullptr && result != nullptr) {
      basekit::InsertPortFolio(*old_list, *added, *result);
    }
  });
}

// The old list is not const, unlike in InsertPortFolio, so the caller must not count on it staying
// unchanged.
WINPORT_EXPORT void DeletePortFolio(basekit::EntryList* old_list, const basekit::EntryList* removed,
                                    basekit::EntryList* result) {
  winport::GuardExport("DeletePortFolio", [&] {
    if (old_list != nullptr && removed != nullptr && result != nullptr) {
      basekit::DeletePortFolio(*old_list, *removed, *result);
    }
  });
}

WINPORT_EXPORT void ProcessModifyJuga(const basekit::LineList* lines, std::int32_t acode,
                                      basekit::CandleList* candles) {
  winport::GuardExport("ProcessModifyJuga", [&] {
    // Only the candles are checked. The lines go on as a pointer, so a null reaches the called
    // function instead of ending the call here.
    if (candles != nullptr) basekit::ProcessModifyJuga(lines, acode, *candles);
  });
}

// The acode comes last here but second in ProcessModifyJuga; take care when changing one call into
// the other.
WINPORT_EXPORT void LoadModifyInfo(const basekit::LineList* lines, basekit::ModifyList* entries, std::int32_t acode) {
  winport::GuardExport("LoadModifyInfo", [&] {
    if (lines != nullptr && entries != nullptr) basekit::LoadModifyInfo(*lines, *entries, acode);
  });
}

WINPORT_EXPORT void ApplyModifiedPrice(basekit::CandleList* candles, const basekit::ModifyList* entries) {
  winport::GuardExport("ApplyModifiedPrice", [&] {
    if (candles != nullptr && entries != nullptr) basekit::ApplyModifiedPrice(*candles, *entries);
  });
}

// The outputs follow the field order of ModifyEntry, in which second stands before first: c
// receives second and d receives first.
WINPORT_EXPORT void ParsingModifyData(const char* line, std::int32_t* a, std::int32_t* b, std::int32_t* c,
                                      std::int32_t* d, std::int32_t* e) {
  winport::GuardExport("ParsingModifyData", [&] {
    const basekit::ModifyEntry entry = basekit::SplitModifyLine(TextOf(line));
    Put(a, entry.acode);
    Put(b, entry.kind);
    Put(c, entry.second);
    Put(d, entry.first);
    Put(e, entry.date);
  });
}

// The host sees -1 for both kinds of bad date. 18991231 is out of range and returns -1 directly,
// while 20230230 throws inside and gets the guard's -1.
WINPORT_EXPORT std::int32_t ChangeDate(std::int32_t yyyymmdd) {
  return winport::GuardExport("ChangeDate", -1, [&] { return basekit::ChangeDate(yyyymmdd); });
}

WINPORT_EXPORT bool GetLocalIP(std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3, std::uint8_t* b4) {
  return winport::GuardExport("GetLocalIP", false, [&] {
    const auto address = basekit::GetLocalIP();
    if (!address) return false;
    // Collecting the pointers in order lets one loop skip the null ones. The bytes are written
    // only once an address is known, so a false result leaves them untouched.
    std::uint8_t* outs[] = {b1, b2, b3, b4};
    for (std::size_t i = 0; i < 4; ++i) {
      if (outs[i] != nullptr) *outs[i] = (*address)[i];
    }
    return true;
  });
}

// A missing or empty value gives the text of def and its length. A value of another type throws,
// so the result is 0 and the buffer is not written; a host that wants to tell this from an empty
// text should set the buffer beforehand.
WINPORT_EXPORT int GetRegValue1(const char* subkey, const char* name, const char* def, char* out, int out_size) {
  return winport::GuardExport("GetRegValue1", 0, [&] {
    return CopyOut(basekit::GetRegValue1(TextOf(subkey), TextOf(name), TextOf(def)), out, out_size);
  });
}

// A null value is stored as an empty text, which GetRegValue1 then reads as its default.
WINPORT_EXPORT void SetRegValue1(const char* subkey, const char* name, const char* value) {
  winport::GuardExport("SetRegValue1", [&] { basekit::SetRegValue1(TextOf(subkey), TextOf(name), TextOf(value)); });
}
