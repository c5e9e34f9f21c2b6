// Basekit's exports: master look-ups, the chart request records and the
// server date, called by the add-on's host and packages on the host's thread.
//
// Texts come in zero-terminated; a text result is copied into the caller's
// buffer of `out_size` bytes, cut to fit with its zero, and the result is its
// full length (0 when nothing was found).  A record result points into the
// host's table; `kind` is written only when a record is found.
#ifndef BASEKIT_BASEKIT_H_
#define BASEKIT_BASEKIT_H_

#include <cstdint>

#include "addon/master_code.h"
#include "winport/export.h"

WINPORT_EXPORT const unsigned char* FindMasterByCode(const addon::tagMasterCode* master, const char* code,
                                                     std::int16_t* kind);
WINPORT_EXPORT const unsigned char* FindMasterByACode(const addon::tagMasterCode* master, std::int32_t acode,
                                                      std::int16_t* kind);
WINPORT_EXPORT const unsigned char* FindMasterByName(const addon::tagMasterCode* master, const char* name,
                                                     std::int16_t* kind);
WINPORT_EXPORT int FindNameByCode(const addon::tagMasterCode* master, const char* code, char* out, int out_size);
WINPORT_EXPORT int FindNameByACode(const addon::tagMasterCode* master, std::int32_t acode, char* out, int out_size);
WINPORT_EXPORT int FindCodeByName(const addon::tagMasterCode* master, const char* name, char* out, int out_size);
WINPORT_EXPORT int ACodeByNameTrim(const addon::tagMasterCode* master, const char* name, char* out, int out_size);
WINPORT_EXPORT int ACodeToCode(const addon::tagMasterCode* master, std::int32_t acode, char* out, int out_size);
WINPORT_EXPORT std::int32_t CodeToACode(const addon::tagMasterCode* master, const char* code);
WINPORT_EXPORT int IsDigit(const char* text, int n);
WINPORT_EXPORT void SetChartHeaderPacket(unsigned char* header, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                                         std::int32_t a4);
WINPORT_EXPORT void SetChartBodyData(unsigned char* body, std::int32_t b1, std::int32_t b2, std::int32_t b3,
                                     std::int32_t b4, std::int32_t b5, std::int32_t b6);
WINPORT_EXPORT std::int32_t GetToday(const addon::tagMasterCode* master);

#endif  // BASEKIT_BASEKIT_H_
