// The user's accounts in an owner-only file: one line per account, the
// number, the holder name and the saved password separated by tabs (CP949).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "terminal/linkboard/linkboard.h"
#include "winport/path.h"
#include "winport/text.h"

namespace terminal {
namespace {

namespace fs = std::filesystem;

fs::path AccountsFile() { return winport::MapPath(GetRunTimePath() + "\\user\\accounts.dat"); }

std::string WithoutDashes(std::string_view account) {
  std::string out;
  for (char c : account) {
    if (c != '-') out.push_back(c);
  }
  return winport::Trim(out);
}

// The file's lines, or nothing when it is missing or others may read it.
std::vector<LinkAccount> LoadAccounts() {
  const fs::path file = AccountsFile();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  struct stat info {};
  std::string bytes;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  std::vector<LinkAccount> accounts;
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    LinkAccount account;
    std::istringstream fields(line);
    std::getline(fields, account.number, '\t');
    std::getline(fields, account.name, '\t');
    std::getline(fields, account.saved_password, '\t');
    accounts.push_back(std::move(account));
  }
  return accounts;
}

std::optional<LinkAccount> FindAccount(std::string_view number) {
  const std::string wanted = WithoutDashes(number);
  if (wanted.empty()) return std::nullopt;
  for (LinkAccount& account : LoadAccounts()) {
    if (WithoutDashes(account.number) == wanted) return account;
  }
  return std::nullopt;
}

}  // namespace

bool SaveLinkAccounts(const std::vector<LinkAccount>& accounts) {
  std::string bytes;
  for (const LinkAccount& a : accounts) bytes += a.number + "\t" + a.name + "\t" + a.saved_password + "\n";
  const fs::path file = AccountsFile();
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  const fs::path temporary = file.string() + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = wrote > 0;
    if (ok) done += static_cast<std::size_t>(wrote);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

int VQLink_GetAccountCount() { return static_cast<int>(LoadAccounts().size()); }

std::string VQLink_GetAccount(int index) {
  const std::vector<LinkAccount> accounts = LoadAccounts();
  if (index < 0 || static_cast<std::size_t>(index) >= accounts.size()) return {};
  return accounts[static_cast<std::size_t>(index)].number;
}

std::string VQLink_GetAccountName(std::string_view account, int) {
  auto found = FindAccount(account);
  return found ? found->name : std::string();
}

std::string VQLink_GetAccountSavePassword(std::string_view account) {
  auto found = FindAccount(account);
  return found ? found->saved_password : std::string();
}

}  // namespace terminal
