// Private-profile (ini) files with the semantics of the original platform.
//
// A profile file is CP949 text of "[section]" headers and "key=value" lines;
// lines may end in LF or CRLF, and a line starting with ';' is a comment.
// Section and key names compare without ASCII case.  Values are read trimmed
// of surrounding blanks, with one pair of matching surrounding quotes ("..."
// or '...') removed.  A `file` is a Windows path mapped with MapPath; a bare
// name without a folder lives in the Windows folder, and a null name means
// "win.ini" there, as on the original platform.
//
// Writes keep every other line and comment, write CRLF line endings, create
// the file, its section and missing folders as needed, and replace the file
// atomically, so a reader never sees half a file.  A file that cannot be
// read is read as a missing one, but is never rewritten: the write fails.  A
// write that fails returns FALSE, leaves the file as it was and tells why on
// the debug output.  Files are the platform's default FileMode::kShared.
// Writers within the process are serialised; every function is safe to call
// from any thread.
#ifndef WINPORT_INI_H_
#define WINPORT_INI_H_

#include <string>
#include <string_view>
#include <vector>

#include "winport/base/types.h"

namespace winport {

// Copies the value of `key` in `section` into `buf` (at most size - 1 bytes
// and a terminating zero) and returns the bytes copied without the zero.  A
// missing key gives `def` (null means "") with its trailing blanks removed.
// A null `section` lists the section names, a null `key` the keys of
// `section`: each name ends in a zero and the list in one more; a list that
// does not fit is cut, ends in two zeros and the result is size - 2.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                              DWORD size, const char* file);

// The same lookup of one value, as a string cut to size - 1 bytes.
std::string GetProfileText(std::string_view section, std::string_view key, std::string_view def,
                           std::string_view file, DWORD size = 4096);

// The leading decimal number (optional sign) of the value; 0 when the value
// has none, `def` when the key is missing.
UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);

// The section's "key=value" lines, each ending in a zero, the list in one
// more; cut as GetPrivateProfileString cuts a list.
DWORD GetPrivateProfileSection(const char* section, char* buf, DWORD size, const char* file);

// Sets `key` in `section` to `value`.  A null `value` deletes the key, a null
// `key` deletes the section.  Returns FALSE when the file cannot be written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// One line of a profile file as the parser reads it.  The views point into
// the bytes given to ParseIni.
struct IniLine {
  enum class Kind { kOther, kSection, kEntry };  // kOther: blank, comment or unreadable
  Kind kind = Kind::kOther;
  std::string_view text;   // the whole line without its line ending
  std::string_view name;   // the section's name or the entry's key, trimmed
  std::string_view value;  // the entry's value, trimmed and unquoted
};

// Splits profile bytes into lines.  Pure; accepts any bytes.
std::vector<IniLine> ParseIni(std::string_view bytes);

// A profile file read once, for a caller that looks up several values and
// must see them all from one version of the file: a write that replaces the
// file meanwhile is not seen.  `file` as above; a file that cannot be read is
// read as a missing one.  Look-ups follow GetProfileText and
// GetPrivateProfileInt.  Not copyable; read from any thread.
class ProfileSnapshot {
 public:
  explicit ProfileSnapshot(std::string_view file);
  // The bytes of a profile file the caller has read.
  struct Bytes {
    std::string bytes;
  };
  explicit ProfileSnapshot(Bytes contents);
  ProfileSnapshot(const ProfileSnapshot&) = delete;
  ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;

  std::string Text(std::string_view section, std::string_view key, std::string_view def,
                   DWORD size = 4096) const;
  int Int(std::string_view section, std::string_view key, int def) const;

 private:
  std::string bytes_;
  std::vector<IniLine> lines_;  // views into bytes_
};

}  // namespace winport

#endif  // WINPORT_INI_H_
