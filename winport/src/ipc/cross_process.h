// Window messages between the programs of one sandbox (internal to winport).
//
// A program that shares its windows takes a slot (1 to 255) in the sandbox's
// folder "messages/" (owner-only, refused when anyone else may enter it) and
// listens there on a Unix stream socket named by the slot.  Its window
// handles carry the slot in their top byte, so a handle names its program
// and is unique within the sandbox.  Each request is one connection: a frame
// (32-bit length, then the request) answered by one frame.  A server thread
// answers look-ups itself, queues posts on the window's thread, and hands
// sends to that thread without waiting, so it never blocks on a window
// procedure; a sender that hangs up before its message is taken withdraws it.
// A slot whose socket refuses connections belongs to a program that ended:
// whoever meets it removes it.  Slots are taken in turn after the last one
// taken, so a dead program's handles are not soon reused.
#ifndef WINPORT_SRC_CROSS_PROCESS_H_
#define WINPORT_SRC_CROSS_PROCESS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "winport/base/types.h"

namespace winport::internal {

// The top byte of this program's handles while it shares its windows, else 0.
HWND SharedHandleBase();
// A handle of another program of the sandbox (this program sharing too).
bool IsOtherProgramWindow(HWND hwnd);

// The first top-level window of another program whose class and caption
// match (null: any), or 0.
HWND FindOtherProgramWindow(const char* class_name, const char* caption);
bool OtherProgramWindowExists(HWND hwnd);
bool PostToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// lParam of WM_COPYDATA is a COPYDATASTRUCT whose bytes travel with it; other
// parameters are integers.  False when the program has ended, the window is
// gone, or no answer came by `deadline` (winport clock).
bool SendToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::int64_t deadline,
                        LRESULT* result);

// The message number tried `probe`-th for a name whose hash is `first_choice`.
UINT RegisteredMessageCandidate(std::uint32_t first_choice, UINT probe);

// The sandbox-wide number of an upper-cased message name while sharing:
// taken from the sandbox's table, or added to it from `first_choice` on;
// nothing while not sharing.
std::optional<UINT> SharedMessageNumber(const std::string& upper_name, std::uint32_t first_choice);

}  // namespace winport::internal

#endif  // WINPORT_SRC_CROSS_PROCESS_H_
