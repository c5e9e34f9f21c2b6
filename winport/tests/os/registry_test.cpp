/*
 * Exercises the registry calls and the RegReadText/RegWriteText family against hive files kept in
 * a temporary sandbox. A test usually creates or opens a key under a root handle, acts through
 * that handle and compares the returned status codes, then reads back through a second handle, a
 * helper or the hive file itself. The root keys are backed by separate text files, HKCU.reg and
 * HKLM.reg, in the sandbox's registry folder, and the later tests read, replace or damage those
 * files directly. Access rights belong to the handle, so the order of opening, changing and
 * closing matters throughout.
 */
#include "winport/os/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winport/base/debug_output.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"

namespace winport {
namespace {

namespace fs = std::filesystem;

// N counts the zero the compiler adds to a literal, so N - 1 drops just that one and keeps zeros
// written inside. Bytes("ab\0cd") gives five bytes, where a plain std::string made from the
// literal would stop after "ab".
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// Wraps the calls in helpers that check or pass on the status. HKEY_CURRENT_USER resolves inside
// the sandbox that the base class sets up, so keys live in files below root().
class RegistryTest : public testing::TempSandboxTest {
 protected:
  // Creates `path` under HKEY_CURRENT_USER and returns it opened with `sam`.
  HKEY Create(const char* path, REGSAM sam = KEY_ALL_ACCESS) {
    // Starts as null so that a failed call cannot hand back an uninitialised handle. EXPECT is
    // used because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns one. The caller closes the handle.
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  // Unlike Create, this fails the test when the key is missing, and it is the way to get a handle
  // with limited rights on a key made earlier.
  HKEY Open(const char* path, REGSAM sam) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, sam, &key), ERROR_SUCCESS);
    return key;
  }

  // The size counts the terminating zero that c_str() supplies, so "default" is sent as 8 bytes.
  // The raw status is returned so that tests can expect failures too.
  static LONG SetText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
  }

  // Reads the bytes on disk without going through the registry calls, which shows what a write
  // really left in the file.
  std::string HiveText() const { return ReadHostFile("registry/HKCU.reg"); }
};

TEST_F(RegistryTest, OpensOnlyKeysThatExist) {
  // A non-null start value makes the null check below meaningful: the failed open itself must
  // clear the handle.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quillon", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);

  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quillon\\Pulo", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The same path in another case must find the key made above, so the disposition turns from
  // created to opened.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\quillon\\PULO", 0, nullptr, 0, KEY_READ,
                           nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  // The parents were created with it; names match whatever their case.
  for (const char* path : {"software", "Software\\QUILLON", "\\software\\\\quillon\\pulo\\"}) {
    // The last path also has a leading, a doubled and a trailing backslash, so empty path parts
    // must be ignored.
    SCOPED_TRACE(path);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
  }
  // A null subkey opens the same key through a second handle. Closing that one must leave the
  // first usable, which the successful close further down confirms.
  HKEY again = nullptr;
  EXPECT_EQ(RegOpenKeyEx(key, nullptr, 0, KEY_READ, &again), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &again),
            ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A handle is spent after one close: closing it again or opening below it reports an invalid
  // handle.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyEx(key, nullptr, 0, KEY_READ, &again), ERROR_INVALID_HANDLE);
  // The predefined root accepts a close even though no open call produced it.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, QueryGivesSizesTypesAndMoreData) {
  // One value written and read back. The two byte strings differ where the call normalises text.
  struct Case {
    const char* name;
    DWORD type;
    std::string given;   // the bytes passed to RegSetValueEx
    std::string stored;  // the bytes a query returns
  };
  // Text types are stored up to and including their first zero, and get one if it is missing:
  // "hello" goes in as 5 bytes and comes out as 6, "ab\0cd" shrinks to 3, and empty text becomes a
  // single zero. Binary data comes back untouched, including the quote, percent, newline and
  // bracket that have a meaning in the hive file's syntax.
  const std::vector<Case> cases = {
      {"text", REG_SZ, Bytes("hello\0"), Bytes("hello\0")},
      {"text without its zero", REG_SZ, "hello", Bytes("hello\0")},
      {"text with bytes after its zero", REG_SZ, Bytes("ab\0cd"), Bytes("ab\0")},
      {"empty text", REG_SZ, "", Bytes("\0")},
      {"korean text", REG_SZ, cp949(u8"전송중") + '\0', Bytes("\xC0\xFC\xBC\xDB\xC1\xDF\0")},
      {"expandable text", REG_EXPAND_SZ, Bytes("%PATH%\0"), Bytes("%PATH%\0")},
      {"dword", REG_DWORD, Bytes("\x78\x56\x34\x12"), Bytes("\x78\x56\x34\x12")},
      {"binary", REG_BINARY, Bytes("\0\xFF%\"\n]"), Bytes("\0\xFF%\"\n]")},
      {"empty binary", REG_BINARY, "", ""},
  };
  HKEY key = Create("Software\\Values");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RegSetValueEx(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.given.data()),
                            static_cast<DWORD>(c.given.size())),
              ERROR_SUCCESS);
    const auto needed = static_cast<DWORD>(c.stored.size());
    // Both start at values that match no case, so a query that failed to fill them in would be
    // noticed.
    DWORD type = 99;
    DWORD size = 12345;
    EXPECT_EQ(RegQueryValueEx(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, needed);

    BYTE data[64];
    // One byte too few must give ERROR_MORE_DATA and still report the full size. Empty data is
    // left out because needed - 1 would wrap round to the largest DWORD.
    if (needed > 0) {
      size = needed - 1;
      EXPECT_EQ(RegQueryValueEx(key, c.name, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
      EXPECT_EQ(size, needed);
    }
    // Tries an exact fit and a roomy buffer. The size goes in as capacity and comes out as length,
    // so it is set again each time, and the '#' filling keeps bytes of an earlier query from
    // passing as a result.
    for (const DWORD room : {needed, static_cast<DWORD>(sizeof data)}) {
      size = room;
      std::memset(data, '#', sizeof data);
      EXPECT_EQ(RegQueryValueEx(key, c.name, nullptr, nullptr, data, &size), ERROR_SUCCESS);
      EXPECT_EQ(size, needed);
      // Built with an explicit length because the data may contain zeros.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), c.stored);
    }
  }
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  BYTE data[4];
  // A data buffer without a size pointer has no known capacity and is refused, as is a null source
  // with a non-zero length in the next check.
  EXPECT_EQ(RegQueryValueEx(key, "text", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);

  // Null and "" both name the key's default value.
  ASSERT_EQ(SetText(key, nullptr, "default"), ERROR_SUCCESS);
  // With no data buffer the incoming size of 4 does not matter: the call succeeds and reports 8,
  // the seven letters of "default" and the zero.
  size = sizeof data;
  EXPECT_EQ(RegQueryValueEx(key, "", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AccessRightsGuardEveryChange) {
  // The flags say which operations a handle opened with `sam` must allow; every other one must
  // answer ERROR_ACCESS_DENIED.
  struct Case {
    const char* name;
    REGSAM sam;
    bool query, set, create;
  };
  // Setting values and creating subkeys are separate rights: KEY_SET_VALUE grants the first alone,
  // KEY_WRITE both. Neither lets the handle query.
  const Case cases[] = {
      {"KEY_READ", KEY_READ, true, false, false},
      {"KEY_QUERY_VALUE", KEY_QUERY_VALUE, true, false, false},
      {"KEY_WRITE", KEY_WRITE, false, true, true},
      {"KEY_SET_VALUE", KEY_SET_VALUE, false, true, false},
      {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, true, true, true},
  };
  const auto expect = [](bool allowed) { return allowed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED; };
  // Creating the deeper key also creates Guarded. Existing is never deleted, so each round can
  // open it.
  RegCloseKey(Create("Software\\Guarded\\Existing"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew each round, since a handle with the set right deletes "v" further down.
    ASSERT_TRUE(RegWriteText(HKEY_CURRENT_USER, "Software\\Guarded", "v", "kept"));
    HKEY key = Open("Software\\Guarded", c.sam);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, nullptr, &size), expect(c.query));
    EXPECT_EQ(SetText(key, "w", "new"), expect(c.set));
    EXPECT_EQ(RegDeleteValue(key, "v"), expect(c.set));
    // Looks through the root handle because `key` may lack the query right. The value must be gone
    // exactly when the delete was allowed.
    EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Software\\Guarded", "v").has_value(), !c.set);

    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyEx(key, "Child", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr),
              expect(c.create));
    // A refused creation leaves `child` null, so there is nothing to close.
    if (child != nullptr) RegCloseKey(child);
    // Without the create right no Child exists, yet the expected answer is access denied, not file
    // not found: the right is judged before the name is looked up.
    EXPECT_EQ(RegDeleteKey(key, "Child"), expect(c.create));
    // Opening a key that exists needs no right on the parent.
    EXPECT_EQ(RegCreateKeyEx(key, "Existing", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(child);
    RegCloseKey(key);
  }
}

TEST_F(RegistryTest, DeletesValuesAndKeysWithoutSubkeys) {
  HKEY parent = Create("Software\\Parent");
  HKEY child = Create("Software\\Parent\\Child");
  ASSERT_EQ(SetText(child, "v", "1"), ERROR_SUCCESS);

  // Value names ignore case, so "V" removes "v", and the second delete then finds nothing.
  EXPECT_EQ(RegDeleteValue(child, "V"), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(child, "v", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(child, "v"), ERROR_FILE_NOT_FOUND);

  // A key that still has a subkey cannot be deleted. The same call succeeds below, once Child is
  // gone.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(parent, "CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(parent, "Child"), ERROR_FILE_NOT_FOUND);
  // Null and a lone backslash name no subkey. They must be refused and not be taken to mean
  // `parent` itself.
  EXPECT_EQ(RegDeleteKey(parent, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKey(parent, "\\"), ERROR_INVALID_PARAMETER);
  // `child` is still open although its key is gone. Such a handle reports ERROR_KEY_DELETED for
  // reads and writes, which tells it apart from a closed one, and it still has to be closed.
  EXPECT_EQ(RegQueryValueEx(child, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetText(child, "v", "1"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Parent"), ERROR_SUCCESS);

  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Parent", 0, KEY_READ, &gone),
            ERROR_FILE_NOT_FOUND);
  // A handle to a deleted key cannot be used to create a key below it, so the deleted path does
  // not come back this way.
  EXPECT_EQ(RegCreateKeyEx(parent, "Again", 0, nullptr, 0, KEY_READ, nullptr, &gone, nullptr),
            ERROR_KEY_DELETED);
  RegCloseKey(child);
  RegCloseKey(parent);
}

TEST_F(RegistryTest, EnumeratesSubkeysByNameAndValuesInOrder) {
  // Created out of order on purpose, and with a nested key: the listing below must be sorted by
  // name and hold direct subkeys only, so "deep" is absent.
  for (const char* name : {"Root\\beta", "Root\\Alpha", "Root\\gamma\\deep"}) {
    RegCloseKey(Create(name));
  }
  HKEY root_key = Create("Root");
  char name[16];
  std::vector<std::string> names;
  // The loop has no bound of its own. It ends at ERROR_NO_MORE_ITEMS, and the ASSERT leaves the
  // test on any other failure so that it cannot run forever.
  for (DWORD i = 0;; ++i) {
    // Reset for each call because the meaning changes: on entry it is the room including the zero,
    // on return the length without it, 5 for "Alpha".
    DWORD length = sizeof name;
    const LONG status = RegEnumKeyEx(root_key, i, name, &length);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(length, std::strlen(name));
    names.emplace_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  DWORD length = 5;  // "Alpha" and its zero need 6
  EXPECT_EQ(RegEnumKeyEx(root_key, 0, name, &length), ERROR_MORE_DATA);

  ASSERT_EQ(SetText(root_key, "second", "2"), ERROR_SUCCESS);
  // The empty subkey path writes to `root_key` itself, so "first" becomes its second value.
  ASSERT_EQ(RegWriteDword(root_key, "", "first", 1), true);
  ASSERT_EQ(SetText(root_key, "SECOND", "22"), ERROR_SUCCESS);  // keeps its place
  struct Expected {
    const char* name;
    DWORD type;
    std::string data;
  };
  // Values come in the order they were first set, not sorted. Setting "SECOND" replaced the data
  // but kept the first spelling of the name, and the dword 1 is stored low byte first.
  const Expected expected[] = {{"second", REG_SZ, Bytes("22\0")},
                               {"first", REG_DWORD, Bytes("\1\0\0\0")}};
  for (DWORD i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    DWORD name_length = sizeof name;
    DWORD type = 0;
    BYTE data[8];
    DWORD size = sizeof data;
    ASSERT_EQ(RegEnumValue(root_key, i, name, &name_length, nullptr, &type, data, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, expected[i].name);
    EXPECT_EQ(type, expected[i].type);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), expected[i].data);
  }
  // There are two values, so index 2 is the first one past the end. The outputs that are not
  // wanted may be null.
  DWORD name_length = sizeof name;
  EXPECT_EQ(RegEnumValue(root_key, 2, name, &name_length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  RegCloseKey(root_key);
}

TEST_F(RegistryTest, TextAndDwordHelpers) {
  const std::string korean = cp949(u8"전송중");
  ASSERT_TRUE(RegWriteText(HKEY_CURRENT_USER, "Software\\Quillon", "State", korean));
  ASSERT_TRUE(RegWriteDword(HKEY_CURRENT_USER, "Software\\Quillon", "Port", 15000));
  // The helper finds key and value in another case and returns the text without its terminating
  // zero.
  EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "software\\quillon", "state"), korean);
  EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, "Software\\Quillon", "Port"), 15000u);
  // A value of the wrong type reads as nullopt, just as a missing value or key does, so callers
  // cannot tell these apart.
  EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, "Software\\Quillon", "State"), std::nullopt);
  EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Software\\Quillon", "Port"), std::nullopt);
  EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Software\\Quillon", "Absent"), std::nullopt);
  EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Software\\Absent", "State"), std::nullopt);
  // The hives are apart.
  EXPECT_EQ(RegReadText(HKEY_LOCAL_MACHINE, "Software\\Quillon", "State"), std::nullopt);
  ASSERT_TRUE(RegWriteText(HKEY_LOCAL_MACHINE, "Software\\Quillon", "State", "machine"));
  EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Software\\Quillon", "State"), korean);

  // A helper through a read-only handle may not create a key below it.
  HKEY read_only = Open("Software", KEY_READ);
  // "New" would have to be created, which needs a right the handle lacks. "Quillon" exists, so the
  // helper only opens it and the write succeeds.
  EXPECT_FALSE(RegWriteText(read_only, "New", "v", "x"));
  EXPECT_TRUE(RegWriteText(read_only, "Quillon", "v", "x"));
  RegCloseKey(read_only);
}

// The hive file written out by hand, as a person would read it.
TEST_F(RegistryTest, HiveFileIsReadableText) {
  ASSERT_TRUE(RegWriteText(HKEY_CURRENT_USER, "Software\\Quillon", "Server", "127.0.0.1"));
  ASSERT_TRUE(RegWriteDword(HKEY_CURRENT_USER, "Software\\Quillon", "Port", 15000));
  HKEY key = Open("Software\\Quillon", KEY_WRITE);
  // Includes a zero and a percent byte to show that binary data is written as hex pairs and not as
  // escaped text.
  const BYTE blob[] = {0x00, 0xFF, 0x25};
  ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_TRUE(RegWriteText(HKEY_CURRENT_USER, "Software\\Quillon", "50% \"off\"", "a\tb\r\n"));
  // An empty path puts the value on the root key, which has the section [] in the file.
  ASSERT_TRUE(RegWriteText(HKEY_CURRENT_USER, "", "Top", "t"));
  // Keys appear sorted by path with the root first, although "Top" was written last, and Software
  // has a section without holding values. Values keep the order in which they were set. In quoted
  // text the percent sign, quote and control characters become a percent sign and two hex digits,
  // so a tab is %09. The port 15000 is 3a98 in hex, padded to eight digits.
  const std::string expected =
      "WINPORT REGISTRY 1\n"
      "\n[]\n"
      "\"Top\"=sz:\"t\"\n"
      "\n[Software]\n"
      "\n[Software\\Quillon]\n"
      "\"Server\"=sz:\"127.0.0.1\"\n"
      "\"Port\"=dword:00003a98\n"
      "\"Blob\"=hex(3):00,ff,25\n"
      "\"50%25 %22off%22\"=sz:\"a%09b%0D%0A\"\n";
  // Compares the whole file, so a change in spacing, order or digit case fails here.
  EXPECT_EQ(HiveText(), expected);

  // Read back from hand-written text, keys out of order and CRLF included.
  WriteHostFile("registry/HKCU.reg",
                "WINPORT REGISTRY 1\r\n"
                "[A\\B]\r\n"
                "\"x\"=expand_sz:\"%25TEMP%25\"\r\n"
                "\"n\"=hex(4):01,00,00,00\r\n"
                "[a]\n"
                "\"y\"=hex(0):\n");
  // The file was replaced behind the registry's back, so this call must read it afresh. It also
  // shows that expandable text is returned unexpanded, with only the %25 escapes undone.
  EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "a\\b", "x"), "%TEMP%");
  // Type 4 is REG_DWORD, so a dword spelled as hex bytes, low byte first, reads as the number 1.
  EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, "A\\B", "n"), 1u);
  // [a] comes after [A\B] in the file and in another case, but must land on the same parent key.
  key = Open("A", KEY_READ);
  DWORD type = 99, size = 99;
  EXPECT_EQ(RegQueryValueEx(key, "y", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_NONE);
  EXPECT_EQ(size, 0u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, UnreadableLinesAreSkippedAndTheDamagedFileIsKeptBeforeTheNextWrite) {
  // Each file holds Keep\a and After\b around what cannot be read; a value
  // "v" that is read at all would land on one of them.
  const std::string header = "WINPORT REGISTRY 1\n";
  // The intact sections before and after the damage show that reading carries on past a bad line.
  const std::string keep = "[Keep]\n\"a\"=sz:\"1\"\n";
  const std::string after = "[After]\n\"b\"=sz:\"2\"\n";
  struct Case {
    const char* name;
    std::string text;
  };
  // Each text has one fault, such as three dword digits instead of eight or a type number beyond
  // 32 bits. A bad key line takes the values below it with it; otherwise they would fall to Keep,
  // the key above.
  const std::vector<Case> cases = {
      {"no header", keep + after},
      {"binary junk", header + keep + Bytes("\0\x01\xFF[\n\"\"=\n") + after},
      {"value before any key", header + "\"v\"=sz:\"1\"\n" + keep + after},
      {"unknown kind", header + keep + "\"v\"=text:\"1\"\n" + after},
      {"unterminated text", header + keep + "\"v\"=sz:\"1\n" + after},
      {"text after the quotes", header + keep + "\"v\"=sz:\"1\"x\n" + after},
      {"bad escape", header + keep + "\"v\"=sz:\"%4\"\n" + after},
      {"short dword", header + keep + "\"v\"=dword:123\n" + after},
      {"bad hex", header + keep + "\"v\"=hex(3):0g\n" + after},
      {"hex without commas", header + keep + "\"v\"=hex(3):0102\n" + after},
      {"huge type", header + keep + "\"v\"=hex(99999999999):01\n" + after},
      {"key with a bad escape, and its values", header + keep + "[Bad%4]\n\"v\"=sz:\"1\"\n" + after},
      {"key cut mid-line, and its values", header + keep + "[Softw\n\"v\"=sz:\"1\"\n" + after},
      {"cut at the end", header + keep + after + "[Softw"},
  };
  const fs::path kept = root() / "registry" / "HKCU.reg.corrupt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile("registry/HKCU.reg", c.text);
    EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Keep", "a"), "1");
    EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "After", "b"), "2");
    // Looks for "v" on both neighbours, the keys a misread line would attach it to.
    EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Keep", "v"), std::nullopt);
    EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "After", "v"), std::nullopt);
    EXPECT_FALSE(fs::exists(kept)) << "reading alone writes nothing";

    // The first write replaces the damaged file, so the old one must first be kept byte for byte
    // under the .corrupt name. What could be read has to survive the rewrite next to the new
    // value.
    ASSERT_TRUE(RegWriteText(HKEY_CURRENT_USER, "Other", "w", "3"));
    EXPECT_EQ(ReadHostFile("registry/HKCU.reg.corrupt"), c.text);
    EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Keep", "a"), "1");
    EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "After", "b"), "2");
    EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Other", "w"), "3");

    // The rewritten hive reads whole: the next write keeps nothing aside.
    fs::remove(kept);
    // Removing the kept copy beforehand also serves the next round, which expects none to exist
    // while it only reads.
    ASSERT_TRUE(RegWriteText(HKEY_CURRENT_USER, "Other", "w", "4"));
    EXPECT_FALSE(fs::exists(kept));
  }
}

// A hive file on a disk that fails: the call returns the platform's error
// code, the hive keeps what it had, no temporary file is left and the debug
// output says why.
TEST_F(RegistryTest, AHiveFileThatCannotBeWrittenOrReadIsLeftAsItWas) {
  // Written before the faults are installed, so there is a good hive to compare with.
  ASSERT_TRUE(RegWriteText(HKEY_CURRENT_USER, "Software\\Quillon", "Server", "127.0.0.1"));
  const std::string hive = HiveText();
  const fs::path folder = root() / "registry";
  // `fault` arms one failure, `code` is what setting a value must then return, and `reason` is
  // text that the first debug line must contain.
  struct Case {
    const char* name;
    std::function<void(testing::FaultyFileSystem&)> fault;
    LONG code;
    const char* reason;
  } cases[] = {
      {"the disk is full", [&](auto& f) { f.FillDiskAfter(root(), 0); }, ERROR_DISK_FULL, "No space left on device"},
      {"the disk fills during the write", [&](auto& f) { f.FillDiskAfter(folder, 30); }, ERROR_DISK_FULL,
       "No space left on device"},
      {"the rename fails", [&](auto& f) { f.FailRenameOnto(folder / "HKCU.reg"); }, ERROR_ACCESS_DENIED, "rename "},
      {"the hive cannot be read", [&](auto& f) { f.MakeUnreadable(folder / "HKCU.reg"); }, ERROR_ACCESS_DENIED,
       "Permission denied"},
  };
  // Shared with the installed file system, so the test can arm and clear faults while the registry
  // calls run on it.
  const auto faults = std::make_shared<testing::FaultyFileSystem>();
  const testing::ScopedFileSystem installed(faults);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened before the fault is armed, because opening has to read the hive and would itself fail
    // in the unreadable case.
    HKEY key = Open("Software\\Quillon", KEY_WRITE);
    c.fault(*faults);
    const DebugOutputCapture debug;
    // The 100 digits make the new hive text far longer than the 30 given to FillDiskAfter, so that
    // case stops partway through the write.
    EXPECT_EQ(SetText(key, "Port", std::string(100, '1')), c.code);
    RegCloseKey(key);
    // The helper has only a bool to report with, so each of these errors becomes false.
    EXPECT_FALSE(RegWriteText(HKEY_CURRENT_USER, "Software\\Other", "v", "1"));
    // Cleared here because the next round opens its key before it arms a fault of its own.
    faults->Clear();
    EXPECT_EQ(HiveText(), hive);
    std::vector<std::string> names;
    // Directory order is unspecified, hence the sort. The exact list rules out both a leftover
    // temporary file and a .corrupt copy.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"HKCU.lock", "HKCU.reg"}));
    // An ASSERT, since the next line indexes the first entry.
    ASSERT_FALSE(debug.lines().empty());
    EXPECT_NE(debug.lines()[0].find(c.reason), std::string::npos) << debug.lines()[0];
  }
  EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Software\\Quillon", "Server"), "127.0.0.1");
}

TEST_F(RegistryTest, HiveFilesAreOwnerOnly) {
  // The write brings the hive file into being, so it has to come before the stat.
  ASSERT_TRUE(RegWriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\X", "", "registered"));
  struct stat info {};
  ASSERT_EQ(::stat((root() / "registry" / "HKLM.reg").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace winport
