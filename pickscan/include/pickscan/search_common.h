// The numbers that the search library shares with its callers: the command
// codes of SearchControl, the results it returns and the window messages it
// sends.  Declarations only; the values are fixed because callers compare
// them as numbers.
//
// Any thread may read these constants.
#ifndef PICKSCAN_SEARCH_COMMON_H_
#define PICKSCAN_SEARCH_COMMON_H_

#include <cstdint>

#include "winport/base/types.h"

namespace pickscan {

// Commands of SearchControl (command, length, data).
inline constexpr std::int32_t SC_REG_HANDLE = 33769;    // data: window handle
inline constexpr std::int32_t SC_UNREG_HANDLE = 33770;  // data: window handle
inline constexpr std::int32_t SC_USERNAME = 33771;      // length bytes of text
inline constexpr std::int32_t SC_PASSWORD = 33772;      // length bytes of text
inline constexpr std::int32_t SC_CONNECT = 33773;       // length: retries
inline constexpr std::int32_t SC_DISCONNECT = 33774;    // data: window handle
inline constexpr std::int32_t SC_CONNECTED = 33775;
inline constexpr std::int32_t SC_SEND_PACKET = 34769;   // length bytes to send as they are
inline constexpr std::int32_t SC_REGIST = 34772;        // length: 9 or more, data: registration record
inline constexpr std::int32_t SC_UNREGIST = 34773;      // length: 9 or more, data: registration record
inline constexpr std::int32_t SC_RECONNECT = 37770;
inline constexpr std::int32_t SC_RAISE_ERROR = 37771;

// Results of SearchControl.
inline constexpr std::int32_t kResultOk = 1;
inline constexpr std::int32_t kResultAlready = 2;      // window listed already; connection active already
inline constexpr std::int32_t kResultNotListed = 3;    // window not in the window list
inline constexpr std::int32_t kResultFailed = -1;      // no client, or nothing could be sent
inline constexpr std::int32_t kResultRaised = 0;       // the command raised an error (reported by message)
inline constexpr std::int32_t kResultBadUsername = 1001;
inline constexpr std::int32_t kResultBadPassword = 1002;
inline constexpr std::int32_t kResultNoRecord = 1003;   // no record, or shorter than 9 bytes

// Window messages the library sends.  The result goes to the windows that
// subscribed to its condition; every other message goes to each window of the
// window list, in the order they were registered.
inline constexpr winport::UINT UM_SEARCH_UNKNOWN = 33768;       // wParam: the command
inline constexpr winport::UINT UM_SEARCH_RESULT = 34770;        // wParam: bytes, lParam: data
inline constexpr winport::UINT UM_SEARCH_CONNECTED = 35769;
inline constexpr winport::UINT UM_SEARCH_CONNECTING = 35770;
inline constexpr winport::UINT UM_SEARCH_DISCONNECTED = 35771;
inline constexpr winport::UINT UM_SEARCH_ERROR = 35772;         // wParam: error event, lParam: code
inline constexpr winport::UINT UM_SEARCH_GIVEUP = 35773;        // wParam: error event, lParam: code
inline constexpr winport::UINT UM_SEARCH_LOOKUP = 35774;
inline constexpr winport::UINT UM_SEARCH_WRITE = 35775;
inline constexpr winport::UINT UM_SEARCH_EXCEPTION = 36768;     // wParam: bytes, lParam: text

// Markets of a subscription and of a result record.
inline constexpr char kMarketAll = '0';
inline constexpr char kMarketOne = '1';
inline constexpr char kMarketTwo = '2';

}  // namespace pickscan

#endif  // PICKSCAN_SEARCH_COMMON_H_
