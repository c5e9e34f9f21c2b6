// The trace switches and the daily trace file.
//
// TraceFlags holds the two switches read from the trace ini file: the
// registration trace (subscriptions, requests, delivery problems) and the
// timing trace (how long each delivery took).  They are owned by the
// application object and read by everyone who traces; any thread may read or
// set them.
//
// WriteLog appends one record to "C:\Logs\RTFLOG<yyyymmdd>.log", named after
// the UTC date; the record's time is UTC moved nine hours on (Korean time).
// It may be called from any thread; appends are serialised.  A record that
// cannot be written is lost silently.
#ifndef PULO_TRACE_LOG_H_
#define PULO_TRACE_LOG_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "winport/base/types.h"

namespace pulo {

struct TraceFlags {
  std::atomic<std::uint8_t> registration{0};
  std::atomic<std::uint8_t> timing{0};
};

// "[hh:mm:ss:mmm  title]\ttext\r\n"; with an empty title the text alone.
std::string FormatTraceRecord(const winport::SYSTEMTIME& utc, std::string_view title, std::string_view text);

// The trace file of the UTC date of `utc`.
std::string TraceFilePath(const winport::SYSTEMTIME& utc);

void WriteLog(std::string_view title, std::string_view text);

}  // namespace pulo

#endif  // PULO_TRACE_LOG_H_
