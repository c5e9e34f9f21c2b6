// The incoming-record check and the delivery to subscribed windows.
//
// An incoming record is what the terminal sends to the hidden window:
//   0  4      L, decimal digits (the leading ones count; no terminator)
//   4  3      packet name
//   7  L - 3  record data, laid out by the packet's data block, key first
// CheckRecord checks a record against the layout (a wrong size, an unknown
// packet or a data size the layout does not give shows a message box and
// drops the record), finds its subscribers and hands the record, whole or
// field by field, to every subscribed window as delivery blocks, then tells
// each window that the record is complete.  Nothing is read outside the
// record's bytes; a whole record or field that does not fit a block is left
// out (traced when the registration trace is on) and the rest still goes.
//
// Runs on the hidden window's thread under the data lock.  A receiver may
// call back into the feed while it handles a block: the delivery walks the
// subscriber list the record had when it began (the table makes a new list
// for every change).
#ifndef PULO_RECORD_CHECK_H_
#define PULO_RECORD_CHECK_H_

#include <string_view>

#include "layout_parser.h"
#include "subscription_table.h"
#include "trace_log.h"
#include "winport/base/types.h"

namespace pulo {

// Returns the number of windows the record was delivered to (0 when it was
// dropped).  Message boxes are owned by `box_owner`.
int CheckRecord(const LayoutRoot& layout, const SubscriptionTable& table, const TraceFlags& flags,
                winport::HWND box_owner, std::string_view record);

}  // namespace pulo

#endif  // PULO_RECORD_CHECK_H_
