// The windows of the sandbox's other programs, as the window table sees them
// (internal to winport).
//
// Window sharing (ipc/window_sharing.h) installs an OtherPrograms while this
// program shares its windows and takes it back when it stops; with none
// installed the window functions see this program's windows only, and a
// message to a window of this program never leaves the window table.  The
// installed object lives for the whole process, so a call that races with
// its removal still reaches a live object (which then answers as not sharing).
#ifndef WINPORT_SRC_OTHER_PROGRAMS_H_
#define WINPORT_SRC_OTHER_PROGRAMS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "winport/base/types.h"

namespace winport::internal {

class OtherPrograms {
 public:
  virtual ~OtherPrograms() = default;
  // The top byte of this program's handles.
  virtual HWND HandleBase() = 0;
  // A handle of another program of the sandbox.
  virtual bool Owns(HWND hwnd) = 0;
  // The first top-level window of another program whose class and caption
  // match (null: any), or 0.
  virtual HWND Find(const char* class_name, const char* caption) = 0;
  virtual bool Exists(HWND hwnd) = 0;
  virtual bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // lParam of WM_COPYDATA is a COPYDATASTRUCT whose bytes travel with it;
  // other parameters are integers.  False when the program has ended, the
  // window is gone, or no answer came by `deadline` (winport clock).
  virtual bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::int64_t deadline,
                    LRESULT* result) = 0;
  // The sandbox-wide number of an upper-cased message name: taken from the
  // sandbox's table, or added to it from `first_choice` on.
  virtual std::optional<UINT> MessageNumber(const std::string& upper_name, std::uint32_t first_choice) = 0;
};

// Null takes the installed one back.
void SetOtherPrograms(OtherPrograms* others);

// The message number tried `probe`-th for a name whose hash is
// `first_choice`, by this program and by the sandbox's table alike.
UINT RegisteredMessageCandidate(std::uint32_t first_choice, UINT probe);

}  // namespace winport::internal

#endif  // WINPORT_SRC_OTHER_PROGRAMS_H_
