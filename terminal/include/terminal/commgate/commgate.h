// Commgate, the terminal's communication library: TR requests to the trading
// server and real-time data back, for the screens the main program hosts.
//
// The seven exports take the calling window first and run on the UI thread.
// CommRequestData only queues the request on the library's one connection; the
// reply comes back later on a socket notification of that thread's message
// loop and is delivered then, never inside a Comm* call: UM_TRMSG (TR_MSG_INFO)
// when the server sent a message text, then UM_TRDATA (TR_REPLY_INFO; wParam 1
// for the order TR "pibofwng", 0 otherwise), each sent once to every distinct
// live window of the descriptor's first list.  A request the server refuses,
// or one lost with a broken connection, is answered the same way with the
// error text and an empty reply (no rows, data length 0), so no window waits
// for a reply that cannot come.  A reply that simply never arrives blocks
// nothing; the request stays unanswered.
//
// Real-time records are sent to the windows whose registrations match them:
// quotes (type 85) as UM_REALDATA with wParam the zero-terminated real-time
// key (the record kind character and the item code), readable inside the
// handler with CommGetRealData; order and balance notices (type 67) as
// UM_REALORDER with wParam the notice kind character and lParam the
// RealDataRecord.  Registrations of a window that no longer exists are dropped.
//
// The server address is a setting: section "TRADING", keys "IP" (default
// 127.0.0.1) and "PORT" (default 15100) of the run-time path's
// "\System\Terminal.ini", or what CommSetServer gave.
#ifndef TERMINAL_COMMGATE_COMMGATE_H_
#define TERMINAL_COMMGATE_COMMGATE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/commgate/tr_records.h"

namespace terminal {

// Results of CommRequestData (a character the screens only log).
constexpr char kCommSent = '1';
constexpr char kCommRefused = '0';

// Sends each descriptor of `requests` (the library owns them from now on).
// Refuses a list that is empty, holds a null descriptor, a descriptor without
// a reply window or one whose body is shorter than its body_length.  The four
// integers are the screens' fixed (0, 0, -1, 1) and carry no meaning here.
char CommRequestData(HWND window, TrRequestList requests, int reserved1 = 0, int reserved2 = 0,
                     int reserved3 = -1, int reserved4 = 1);

// Registers `window` for real-time records of `type` (67 or 85); takes over
// the registration.  Registering a kind and key again does not double it.
int CommSetBrod(HWND window, int type, std::unique_ptr<RealRegistration> registration);

// Ends every registration of `window`.
int CommRemoveBrod(HWND window);

// Ends the quote registrations (type 85) of `window` for the given item codes.
int CommRemoveBrodPart(HWND window, int type, std::vector<std::string> codes);

// Type 67: with kinds ["ALL"] and keys ["0"] ends every order-notice
// registration of `window`; otherwise ends the registrations of each
// (kind, key) pair given.
int CommRemoveContract(HWND window, int type, std::vector<std::string> kinds,
                       std::vector<std::string> keys);

// Type 67: ends the registrations of `window` whose key is one of `keys`,
// whatever their kind.
int CommRemoveContractClose(HWND window, int type, std::vector<std::string> keys,
                            std::vector<std::string> kinds);

// Fills `record` with the last real-time record of keys[0] before it
// returns; 1 when there was one, 0 otherwise (the record is left empty).
// `fields` (the screens pass an empty list) is left alone.
int CommGetRealData(HWND window, std::vector<std::string> keys, std::vector<std::string>* fields,
                    RealDataRecord* record);

// The trading server to use from the next connection on.
void CommSetServer(std::string host, std::uint16_t port);
// Closes the connection and forgets every request, registration and record
// (the main program at its end, and tests between cases).
void CommShutdown();

}  // namespace terminal

#endif  // TERMINAL_COMMGATE_COMMGATE_H_
