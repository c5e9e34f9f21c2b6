// The library's one export.  A host loads the library, looks SearchControl up
// by name and drives the search client with it: command, length and data as
// search_common.h tells, result a signed 32-bit number.  The data argument is
// pointer-wide (a window handle or a pointer, as the command needs).
//
// Call it on the thread that is to receive the socket's events.
#ifndef PICKSCAN_SEARCH_CONTROL_H_
#define PICKSCAN_SEARCH_CONTROL_H_

#include <cstdint>

#include "winport/base/export.h"

WINPORT_EXPORT std::int32_t SearchControl(std::int32_t command, std::int32_t length, std::intptr_t data);

using SearchControlFunction = std::int32_t (*)(std::int32_t, std::int32_t, std::intptr_t);

#endif  // PICKSCAN_SEARCH_CONTROL_H_
