// Basekit's exports: master look-ups, the chart request records, the server
// date, and the add-on's files and settings (basekit/addon_files.h), called
// by the add-on's host and packages on the host's thread.  A folder argument
// ends in a separator; the file's name is appended to it.
//
// Texts come in zero-terminated; a text result is copied into the caller's
// buffer of `out_size` bytes, cut to fit with its zero, and the result is its
// full length (0 when nothing was found).  A record result points into the
// host's table; `kind` is written only when a record is found.
#ifndef BASEKIT_BASEKIT_H_
#define BASEKIT_BASEKIT_H_

#include <cstdint>

#include "addon/master_code.h"
#include "basekit/addon_files.h"
#include "winport/base/export.h"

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

WINPORT_EXPORT int LoadPortfolioValueIni(const char* folder, char* out, int out_size);
WINPORT_EXPORT void SavePortfolioValueIni(const char* folder, const char* value);
WINPORT_EXPORT void LoadPipitIni(const char* folder, std::int32_t* kind, std::int32_t* exclude_managed,
                                 std::int32_t* exclude_preferred, std::int32_t* volume_threshold,
                                 std::int32_t* five_day_average);
WINPORT_EXPORT void SetBackColor(const char* folder, std::int32_t colour);
WINPORT_EXPORT std::int32_t GetBackGroundColor(const char* folder);
WINPORT_EXPORT void LoadPortFolioFile(const char* folder, basekit::LineList* lines, basekit::EntryList* entries);
WINPORT_EXPORT void LoadPortFolioInfo(const basekit::LineList* lines, basekit::EntryList* entries);
WINPORT_EXPORT void ParsingPortFolioData(const char* line, std::int32_t* f1, std::int32_t* f2, std::int32_t* f3,
                                         std::int32_t* f4, std::int32_t* f5);
WINPORT_EXPORT void SavePortFolioFile(const char* folder, const basekit::EntryList* entries,
                                      basekit::LineList* lines);
WINPORT_EXPORT void SavePortFolioInfo(const basekit::EntryList* entries, basekit::LineList* lines);
WINPORT_EXPORT void InsertPortFolio(const basekit::EntryList* old_list, const basekit::EntryList* added,
                                    basekit::EntryList* result);
WINPORT_EXPORT void DeletePortFolio(basekit::EntryList* old_list, const basekit::EntryList* removed,
                                    basekit::EntryList* result);
WINPORT_EXPORT void ProcessModifyJuga(const basekit::LineList* lines, std::int32_t acode,
                                      basekit::CandleList* candles);
WINPORT_EXPORT void LoadModifyInfo(const basekit::LineList* lines, basekit::ModifyList* entries, std::int32_t acode);
WINPORT_EXPORT void ApplyModifiedPrice(basekit::CandleList* candles, const basekit::ModifyList* entries);
WINPORT_EXPORT void ParsingModifyData(const char* line, std::int32_t* a, std::int32_t* b, std::int32_t* c,
                                      std::int32_t* d, std::int32_t* e);
WINPORT_EXPORT std::int32_t ChangeDate(std::int32_t yyyymmdd);
WINPORT_EXPORT bool GetLocalIP(std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3, std::uint8_t* b4);
WINPORT_EXPORT int GetRegValue1(const char* subkey, const char* name, const char* def, char* out, int out_size);
WINPORT_EXPORT void SetRegValue1(const char* subkey, const char* name, const char* value);

#endif  // BASEKIT_BASEKIT_H_
