// The user's accounts in an owner-only file: one line per account, the
// number, the holder name and the saved password separated by tabs (CP949).
#include "link_snapshot.h"
#include "terminal/linkboard/linkboard.h"
#include "winport/os/file.h"
#include "winport/base/text.h"

namespace terminal {

std::string LinkAccountsFile() { return GetRunTimePath() + "\\user\\accounts.dat"; }

std::string_view AccountNumberKey(std::string_view number, std::string& buffer) {
  // Numbers come without dashes and blanks nearly always: those are their
  // own keys.
  if (number.find('-') == std::string_view::npos) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };  // winport::kBlanks
    if (number.empty() || (!blank(number.front()) && !blank(number.back()))) return number;
    return winport::TrimView(number);
  }
  buffer.assign(number);
  std::erase(buffer, '-');
  return winport::TrimView(buffer);
}

// The file's lines, or nothing when it is missing or others may read it.
std::vector<LinkAccount> ReadLinkAccounts() {
  return ParseLinkAccounts(
      winport::ReadWholeFile(LinkAccountsFile(), winport::FileMode::kOwnerOnly).value_or(std::string()));
}

std::vector<LinkAccount> ParseLinkAccounts(std::string_view bytes) {
  // The text before the next `separator` of `rest`, taken off it.
  const auto take = [](std::string_view& rest, char separator) {
    const std::size_t end = rest.find(separator);
    const std::string_view taken = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return taken;
  };
  std::vector<LinkAccount> accounts;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    std::string_view line = take(rest, '\n');
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    LinkAccount account;
    account.number = take(line, '\t');
    account.name = take(line, '\t');
    account.saved_password = take(line, '\t');
    accounts.push_back(std::move(account));
  }
  return accounts;
}

namespace {

std::vector<LinkAccount> LoadAccounts() {
  const LinkSnapshot* snapshot = CurrentLinkSnapshot();
  return snapshot ? snapshot->accounts() : ReadLinkAccounts();
}

// The `field` of the first account numbered `number` (with or without
// dashes and blanks); "" when none is.
std::string AccountField(std::string_view number, std::string LinkAccount::*field) {
  std::string buffer;
  const std::string_view wanted = AccountNumberKey(number, buffer);
  if (wanted.empty()) return {};
  // A snapshot looks the number up in its index: a signal looks up every
  // account of its group.
  if (const LinkSnapshot* snapshot = CurrentLinkSnapshot()) {
    const LinkAccount* found = snapshot->FindAccount(wanted);
    return found ? found->*field : std::string();
  }
  std::string key_buffer;
  for (const LinkAccount& account : ReadLinkAccounts()) {
    if (AccountNumberKey(account.number, key_buffer) == wanted) return account.*field;
  }
  return {};
}

}  // namespace

bool SaveLinkAccounts(const std::vector<LinkAccount>& accounts) {
  std::string bytes;
  for (const LinkAccount& a : accounts) bytes += a.number + "\t" + a.name + "\t" + a.saved_password + "\n";
  return winport::WriteFileAtomically(LinkAccountsFile(), bytes, winport::FileMode::kOwnerOnly).ok();
}

int VQLink_GetAccountCount() { return static_cast<int>(LoadAccounts().size()); }

std::string VQLink_GetAccount(int index) {
  const std::vector<LinkAccount> accounts = LoadAccounts();
  if (index < 0 || static_cast<std::size_t>(index) >= accounts.size()) return {};
  return accounts[static_cast<std::size_t>(index)].number;
}

std::string VQLink_GetAccountName(std::string_view account, int) { return AccountField(account, &LinkAccount::name); }

std::string VQLink_GetAccountSavePassword(std::string_view account) {
  return AccountField(account, &LinkAccount::saved_password);
}

}  // namespace terminal
