// Codepicker, the terminal's code and name lookup.  The screens reach it by
// ordinal: 5 names an item code, 38 makes the lists ready.
//
// Names come from the code master "\System\CodeMaster.txt" of the run-time
// path: one line per item, market kind, item code and name separated by tabs
// (CP949).  The master is read at the first lookup and again by ordinal 38.
// Every function may be called from any thread.
#ifndef TERMINAL_CODEPICKER_CODEPICKER_H_
#define TERMINAL_CODEPICKER_CODEPICKER_H_

#include <string>
#include <string_view>

namespace terminal {

constexpr int kCodePickerOrdinalName = 5;
constexpr int kCodePickerOrdinalPrepare = 38;

// Ordinal 5: the name of `code` in market kind `market` ("0300" futures,
// "0401" options ...); a code the master lists under another kind is found
// too.  "" for an unknown code.  `flags` is the screens' fixed 0.
std::string CodePicker_GetName(std::string_view market, std::string_view code, int flags);

// Ordinal 38: reads the code master again.  `out` receives the number of
// items as text; the other arguments are the screens' fixed (0, 1, 1, 0, "").
// Returns 1 when the master was read.
int CodePicker_Prepare(std::string* out, int a, int b, int c, int d, std::string_view e);

}  // namespace terminal

#endif  // TERMINAL_CODEPICKER_CODEPICKER_H_
