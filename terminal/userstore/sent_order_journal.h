// The order log's entries of orders that are about to be sent, kept in a
// journal file beside the store ("<store>.db-sent") until they are in the
// order log itself.
//
// Recording a signal's orders must not hold up its order TR: one append of
// one record to a file kept open costs a write call, where the store's
// transaction costs a tree insert per entry and its commit.  So a signal's
// entries are appended here before the order TR goes, and copied into the
// order log after it has gone.  An append is kept once it returns, even when
// the process is killed right after (the bytes are in the system's cache),
// which is what the store promises of a commit too; the next open of the
// store finds what a killed process left and copies it in.
//
// A record is its payload's length and CRC-32 (little-endian) and the
// payload.  A record cut short (a kill during an append) or damaged is
// skipped: reading goes on at the next offset where a whole record checks,
// and the bytes skipped are kept in "<store>.db-sent.corrupt".  The payload
// is a list of entries, each a list of values: a tag byte, then a text's
// length and bytes or a number's eight bytes.
//
// One connection journals at a time: it holds the file's lock while it
// lives; another that cannot have the lock writes to the order log directly.
// UI thread only.
#ifndef TERMINAL_USERSTORE_SENT_ORDER_JOURNAL_H_
#define TERMINAL_USERSTORE_SENT_ORDER_JOURNAL_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store_database.h"
#include "winport/os/file_system.h"

namespace terminal {

// One entry's values as they are bound, owned.
using JournalValue = std::variant<std::string, std::int64_t>;
using JournalEntry = std::vector<JournalValue>;

// The entry's values as views, to bind or to encode again.
std::vector<SqlValue> EntryValues(const JournalEntry& entry);

// Appends a record of `entries` (views of the values, as the store binds
// them) to `out`.
void EncodeJournalRecord(const std::vector<std::vector<SqlValue>>& entries, std::string* out);
// The entries of the whole records in `bytes`, in order.  Bytes that are
// not part of a whole record are skipped and appended to `skipped` (may be
// null).
std::vector<JournalEntry> DecodeJournalRecords(std::string_view bytes, std::string* skipped = nullptr);

class SentOrderJournal {
 public:
  // Opens and locks "<store file>-sent"; null when another connection holds
  // it or it cannot be opened.  What an earlier process left in it is in
  // left_over().
  static std::unique_ptr<SentOrderJournal> Open(const std::filesystem::path& store_file);

  const std::string& left_over() const { return left_over_; }
  // Appends `bytes` that are no whole record to the file kept aside for them
  // and says so on the debug output; false when they could not be kept.
  bool KeepAside(std::string_view bytes);
  // Appends whole records; false when the file did not take all of them.
  bool Append(std::string_view records);
  // Empties the file once what it held is in the order log.
  bool Clear();

 private:
  SentOrderJournal(std::filesystem::path file, std::unique_ptr<winport::FileLock> lock,
                   std::unique_ptr<winport::WritableFile> out, std::string left_over)
      : file_(std::move(file)), lock_(std::move(lock)), out_(std::move(out)), left_over_(std::move(left_over)) {}

  std::filesystem::path file_;
  std::unique_ptr<winport::FileLock> lock_;
  std::unique_ptr<winport::WritableFile> out_;
  std::string left_over_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_SENT_ORDER_JOURNAL_H_
