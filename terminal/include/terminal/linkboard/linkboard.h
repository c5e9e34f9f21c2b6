// Linkboard, the terminal's link library: link tags shared between the
// terminal's programs and screens, the user's accounts with their names and
// saved passwords, the run-time path and window ids.
//
// Link tags are kept in the run-time path's "\System\VQLink.ini" (section and
// key as given), so a tag set by one start is there at the next.  The main
// program fills the "SharedMainKey" section (USER_ID, USER_TYPE, LOCAL_IP,
// PUBLIC_IP) at its start; screens read it and set TRADESTATION.  The
// accounts live in the owner-only file "\user\accounts.dat" of the run-time
// path, written by SaveLinkAccounts; a file that others may read is refused
// (no accounts), because it holds saved passwords.
//
// Every function may be called from any thread.
#ifndef TERMINAL_LINKBOARD_LINKBOARD_H_
#define TERMINAL_LINKBOARD_LINKBOARD_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winport/base/types.h"

namespace winport {
class ProfileSnapshot;
}  // namespace winport

namespace terminal {

// The terminal's folder, a Windows path without a trailing separator (default
// "C:\Program Files\VelcorCommon", the common folder the main program runs
// from).
std::string GetRunTimePath();
void SetRunTimePath(std::string windows_path);

inline constexpr std::string_view kSharedMainKey = "SharedMainKey";

// The tag's value; "" when it is not set.
std::string VQLink_GetLinkTagData(std::string_view section, std::string_view key);
// 1 when stored, 0 when the file cannot be written.
int VQLink_SetLinkTagData(std::string_view section, std::string_view key, std::string_view value);

struct LinkAccount {
  std::string number;          // e.g. "1234567831"
  std::string name;            // holder name, CP949
  std::string saved_password;  // "" or "0" when none is saved
};

// Replaces the user's accounts (owner-only file, written whole or not at all).
bool SaveLinkAccounts(const std::vector<LinkAccount>& accounts);

// An account number as the terminal compares it: without dashes and
// surrounding blanks.  A view of `number`, or of `buffer` when dashes had to
// be taken out.
std::string_view AccountNumberKey(std::string_view number, std::string& buffer);

int VQLink_GetAccountCount();
// The index-th account number; "" past the end.
std::string VQLink_GetAccount(int index);
// Holder name of an account (its number with or without '-'); "" when unknown.
// `kind` 1 asks for the full name, the only form kept.
std::string VQLink_GetAccountName(std::string_view account, int kind);
// The password saved for an account; "" when unknown or none is saved.
std::string VQLink_GetAccountSavePassword(std::string_view account);

// A window id (1..255) for request descriptors: the same id for the same
// window while it lives, a fresh one for a null window on every call.
winport::BYTE VQLink_GetNewMajorID(winport::HWND window);

// Media code of the terminal's orders, two characters: link tag
// "SharedMainKey"/"MEDIA_CODE", default "01".  `kind` (0 for the order
// header, 1 for the order records) selects nothing different here.
std::string VQLink_GetMaeCheGB(int kind);

// While one lives, the link calls made on its thread answer from one read of
// the accounts file and one of the link-tag file, each made when first asked
// for: the signal engine holds one over a signal's orders and the order
// sender one over an order TR's header, so the passwords and tags they ask
// for cost no file read per order.  Other threads read the files as before;
// a change made meanwhile is seen once it ends.  One inside another uses the
// outer one's reads.
struct LinkAccountFile;

class LinkSnapshot {
 public:
  LinkSnapshot();
  ~LinkSnapshot();
  LinkSnapshot(const LinkSnapshot&) = delete;
  LinkSnapshot& operator=(const LinkSnapshot&) = delete;

  // Each file is read on the first call, or taken from the last read while
  // it is unchanged.
  const std::vector<LinkAccount>& accounts() const;
  const winport::ProfileSnapshot& tags() const;
  // The first account whose number, without dashes and blanks, is `number`
  // (given without them); null when none is.  Indexed on the first call.
  const LinkAccount* FindAccount(std::string_view number) const;

 private:
  const LinkAccountFile& account_file() const;

  mutable std::shared_ptr<const LinkAccountFile> accounts_;
  mutable std::shared_ptr<const winport::ProfileSnapshot> tags_;
  bool outermost_ = false;
};

}  // namespace terminal

#endif  // TERMINAL_LINKBOARD_LINKBOARD_H_
