// The exports over the look-ups: C text in, the caller's buffer out, each
// body guarded so no exception reaches the host.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "basekit/basekit.h"
#include "chart_request.h"
#include "export_text.h"
#include "master_lookup.h"

using basekit::CopyOut;
using basekit::TextOf;

namespace {

// Turns a search result into the C form shared by the three record exports. Without a hit it
// returns null and leaves the caller's kind as it was; a null kind is accepted when the caller
// does not want it. The record is not copied, so the caller must not free it.
const unsigned char* Found(const std::optional<basekit::MasterHit>& hit, std::int16_t* kind) {
  if (!hit) return nullptr;
  if (kind != nullptr) *kind = hit->kind();
  return hit->record;
}

}  // namespace

WINPORT_EXPORT const unsigned char* FindMasterByCode(const addon::tagMasterCode* master, const char* code,
                                                     std::int16_t* kind) {
  // The second argument is the result the host gets if the body throws; the cast gives the null
  // the pointer type that the body returns. A null code is searched as an empty text, which can
  // match only a record whose code is empty.
  return winport::GuardExport("FindMasterByCode", static_cast<const unsigned char*>(nullptr),
                              [&] { return Found(basekit::FindMasterByCode(master, TextOf(code)), kind); });
}

WINPORT_EXPORT const unsigned char* FindMasterByACode(const addon::tagMasterCode* master, std::int32_t acode,
                                                      std::int16_t* kind) {
  return winport::GuardExport("FindMasterByACode", static_cast<const unsigned char*>(nullptr),
                              [&] { return Found(basekit::FindMasterByACode(master, acode), kind); });
}

// The name must equal the stored one exactly, including case and blanks; ACodeByNameTrim is the
// more lenient search.
WINPORT_EXPORT const unsigned char* FindMasterByName(const addon::tagMasterCode* master, const char* name,
                                                     std::int16_t* kind) {
  return winport::GuardExport("FindMasterByName", static_cast<const unsigned char*>(nullptr),
                              [&] { return Found(basekit::FindMasterByName(master, TextOf(name)), kind); });
}

// A name of 10 bytes with an out_size of 8 gives 7 bytes and a zero, and returns 10. A host can
// therefore pass a null buffer first and then allocate the result plus one. When nothing matches,
// the buffer receives an empty text.
WINPORT_EXPORT int FindNameByCode(const addon::tagMasterCode* master, const char* code, char* out, int out_size) {
  return winport::GuardExport("FindNameByCode", 0, [&] {
    return CopyOut(basekit::FindNameByCode(master, TextOf(code)), out, out_size);
  });
}

WINPORT_EXPORT int FindNameByACode(const addon::tagMasterCode* master, std::int32_t acode, char* out, int out_size) {
  return winport::GuardExport("FindNameByACode", 0,
                              [&] { return CopyOut(basekit::FindNameByACode(master, acode), out, out_size); });
}

WINPORT_EXPORT int FindCodeByName(const addon::tagMasterCode* master, const char* name, char* out, int out_size) {
  return winport::GuardExport("FindCodeByName", 0, [&] {
    return CopyOut(basekit::FindCodeByName(master, TextOf(name)), out, out_size);
  });
}

// The name has to arrive already trimmed and in upper case, because only the stored side is
// normalised. The result is the acode as decimal text.
WINPORT_EXPORT int ACodeByNameTrim(const addon::tagMasterCode* master, const char* name, char* out, int out_size) {
  return winport::GuardExport("ACodeByNameTrim", 0, [&] {
    return CopyOut(basekit::ACodeByNameTrim(master, TextOf(name)), out, out_size);
  });
}

// Unlike FindCodeByName, this trims blanks and control bytes from the code before copying it.
WINPORT_EXPORT int ACodeToCode(const addon::tagMasterCode* master, std::int32_t acode, char* out, int out_size) {
  return winport::GuardExport("ACodeToCode", 0,
                              [&] { return CopyOut(basekit::ACodeToCode(master, acode), out, out_size); });
}

// A code that is not found and a body that throws both give -1.
WINPORT_EXPORT std::int32_t CodeToACode(const addon::tagMasterCode* master, const char* code) {
  return winport::GuardExport("CodeToACode", -1, [&] { return basekit::CodeToACode(master, TextOf(code)); });
}

WINPORT_EXPORT int IsDigit(const char* text, int n) {
  return winport::GuardExport("IsDigit", 0, [&] { return basekit::IsDigit(TextOf(text), n); });
}

// The caller's block must have room for a whole _header_packet, since the full record is copied.
WINPORT_EXPORT void SetChartHeaderPacket(unsigned char* header, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                                         std::int32_t a4) {
  winport::GuardExport("SetChartHeaderPacket", [&] {
    if (header == nullptr) return;
    // The record is built in a local and copied bytewise, so the caller's memory needs no
    // particular alignment. It needs no initial value because the builder clears it first.
    addon::_header_packet record;
    basekit::SetChartHeaderPacket(record, a1, a2, a3, a4);
    std::memcpy(header, record.data(), record.size());
  });
}

// As with the header, the caller must provide room for the whole body record; a null body makes
// the call do nothing.
WINPORT_EXPORT void SetChartBodyData(unsigned char* body, std::int32_t b1, std::int32_t b2, std::int32_t b3,
                                     std::int32_t b4, std::int32_t b5, std::int32_t b6) {
  winport::GuardExport("SetChartBodyData", [&] {
    if (body == nullptr) return;
    addon::_candle_request_body_data record;
    basekit::SetChartBodyData(record, b1, b2, b3, b4, b5, b6);
    std::memcpy(body, record.data(), record.size());
  });
}

// Gives 0 when the master or its main configuration is null, so the host must treat 0 as no date.
WINPORT_EXPORT std::int32_t GetToday(const addon::tagMasterCode* master) {
  return winport::GuardExport("GetToday", 0, [&] { return basekit::GetToday(master); });
}
