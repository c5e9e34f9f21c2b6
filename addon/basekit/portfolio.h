// The portfolio entries and their file, Portfolio.dat: one CR LF line per
// entry, five decimal int32 each followed by "|".  An entry is five int32 in
// line order; the first is its key.  Lists hold pointers to entries that
// belong to the caller: the list operations move pointers and never copy or
// free an entry; loading creates entries the caller then owns.
#ifndef BASEKIT_PORTFOLIO_H_
#define BASEKIT_PORTFOLIO_H_

#include <string_view>

#include "basekit/addon_files.h"
#include "winport/os/file_system.h"

namespace basekit {

// The five fields of a line: line feeds removed, each field the text before
// the next "|" (0 when it is no number or missing).
PortfolioEntry SplitFields(std::string_view line);

// Reads folder + "Portfolio.dat" into `lines` when it exists, then the entries.
void LoadPortFolioFile(std::string_view folder, LineList& lines, EntryList& entries);
// A new entry for each non-empty line, each put in front (reverse line order).
void LoadPortFolioInfo(const LineList& lines, EntryList& entries);
// The lines of the entries, each put in front (reverse entry order).
void SavePortFolioInfo(const EntryList& entries, LineList& lines);
// Replaces the file with the entries' lines; no entries leave no file.
winport::FileStatus SavePortFolioFile(std::string_view folder, const EntryList& entries, LineList& lines);
// The old entries, then the added ones each put in front.
void InsertPortFolio(const EntryList& old_list, const EntryList& added, EntryList& result);
// Removes from `old_list` every entry whose key a removed entry has; the
// result is what is left.
void DeletePortFolio(EntryList& old_list, const EntryList& removed, EntryList& result);

}  // namespace basekit

#endif  // BASEKIT_PORTFOLIO_H_
