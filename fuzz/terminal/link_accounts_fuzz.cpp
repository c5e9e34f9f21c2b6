// Reads arbitrary bytes as the user's account file "\user\accounts.dat" of
// the run-time path (number, holder name and saved password per line,
// separated by tabs) through the look-ups the screens call.  The first byte
// chooses whether the file is owner-only; a file others may read holds no
// accounts.  Every account listed is looked up by its number, and no number,
// name or password may carry a separator of the file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_sandbox.h"
#include "terminal/linkboard/linkboard.h"
#include "winport/os/path.h"

namespace {

bool HasSeparator(std::string_view text) { return text.find_first_of("\t\n") != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzzing::UseFuzzSandbox();
  const bool owner_only = (data[0] & 1) == 0;
  const auto file = winport::MapPath(terminal::GetRunTimePath() + "\\user\\accounts.dat");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1),
                                                                 static_cast<std::streamsize>(size - 1));
  if (::chmod(file.c_str(), owner_only ? 0600 : 0644) != 0) std::abort();

  const int count = terminal::VQLink_GetAccountCount();
  if (count < 0 || (!owner_only && count != 0)) std::abort();
  if (!terminal::VQLink_GetAccount(count).empty() || !terminal::VQLink_GetAccount(-1).empty()) std::abort();
  for (int i = 0; i < count; ++i) {
    const std::string number = terminal::VQLink_GetAccount(i);
    const std::string name = terminal::VQLink_GetAccountName(number, 1);
    const std::string password = terminal::VQLink_GetAccountSavePassword(number);
    if (HasSeparator(number) || HasSeparator(name) || HasSeparator(password)) std::abort();
  }
  return 0;
}
