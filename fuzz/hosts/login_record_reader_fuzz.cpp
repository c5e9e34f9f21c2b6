// Leaves arbitrary bytes in the shared memory "VQShareMemMap" where the
// launcher leaves its login record, and lets the main program take it over.
// A record of 65 bytes or more whose user id is text is taken: the user id
// and type become link tags.  Whatever the record holds, the link file must keep every
// other tag as it was and gain no tag or section besides those two.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_sandbox.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal_host.h"
#include "winport/os/ini.h"
#include "winport/os/path.h"
#include "winport/os/shared_memory.h"
#include "winport/base/text.h"

namespace {

using terminal::kSharedMainKey;

constexpr std::size_t kRecordSize = 65;

// The names of a zero-separated list as GetPrivateProfileString gives it.
std::set<std::string> Names(const char* section) {
  std::vector<char> buffer(8192);
  const std::string file = terminal::GetRunTimePath() + "\\System\\VQLink.ini";
  const auto got = winport::GetPrivateProfileString(section, nullptr, nullptr, buffer.data(),
                                                    static_cast<winport::DWORD>(buffer.size()), file.c_str());
  std::set<std::string> names;
  for (std::string_view list(buffer.data(), got); !list.empty();) {
    const std::size_t end = list.find('\0');
    names.insert(winport::ToUpperAscii(list.substr(0, end)));
    list.remove_prefix(std::min(list.size(), end + 1));
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string section(kSharedMainKey);
  fuzzing::UseFuzzSandbox();
  std::filesystem::remove(winport::MapPath(terminal::GetRunTimePath() + "\\System\\VQLink.ini"));
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"LOCAL_IP", "127.0.0.1"}, {"PUBLIC_IP", "127.0.0.2"}, {"MEDIA_CODE", "01"}};
  for (const auto& [key, value] : kept) terminal::VQLink_SetLinkTagData(kSharedMainKey, key, value);

  bool taken = false;
  if (size > 0) {
    auto shared = winport::SharedMemory::Create("VQShareMemMap", size);
    if (!shared) std::abort();
    std::copy_n(data, size, static_cast<std::uint8_t*>(shared->data()));
    taken = vqrun::TakeOverLoginRecord();
  }
  // A user id: the text before the first zero of bytes 3 to 14, without
  // control bytes.
  bool has_user = size >= kRecordSize && data[3] != 0;
  for (std::size_t i = 3; has_user && i < 15 && data[i] != 0; ++i) has_user = data[i] >= 0x20;
  if (taken != has_user) std::abort();

  for (const auto& [key, value] : kept) {
    if (terminal::VQLink_GetLinkTagData(kSharedMainKey, key) != value) std::abort();
  }
  std::set<std::string> keys = {"LOCAL_IP", "PUBLIC_IP", "MEDIA_CODE"};
  if (taken) {
    keys.insert({"USER_ID", "USER_TYPE"});
    if (terminal::VQLink_GetLinkTagData(kSharedMainKey, "USER_TYPE") != std::to_string(data[1])) std::abort();
  }
  if (Names(section.c_str()) != keys || Names(nullptr) != std::set<std::string>{winport::ToUpperAscii(section)}) {
    std::abort();
  }
  return 0;
}
