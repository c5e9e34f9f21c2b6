/*
 * Turns order log entries into checksummed binary records and back, and keeps the locked file they
 * are appended to. EncodeJournalRecord and TakeRecord describe the same layout from two sides and
 * must change together, as a file may still hold records of an earlier run. DecodeJournalRecords
 * walks a buffer with TakeRecord and searches past damage. File failures go to the debug output
 * and come back as null or false, so the caller can fall back to the order log.
 */
#include "sent_order_journal.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "winport/base/bytes.h"
#include "winport/base/debug_output.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

constexpr std::uint8_t kText = 0;
constexpr std::uint8_t kNumber = 1;
constexpr std::size_t kRecordHead = 8;  // payload length, CRC-32

std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void Complain(const winport::FileStatus& status) {
  winport::OutputDebugString("Userstore: sent-order journal: " + status.ToString());
}

}  // namespace

// The texts are views into `entry`, which must outlive the returned values. Their order is kept,
// since they are bound to the placeholders by position.
std::vector<SqlValue> EntryValues(const JournalEntry& entry) {
  std::vector<SqlValue> values;
  values.reserve(entry.size());
  for (const JournalValue& value : entry) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      values.emplace_back(std::string_view(*text));
    } else {
      values.emplace_back(std::get<std::int64_t>(value));
    }
  }
  return values;
}

void EncodeJournalRecord(const std::vector<std::vector<SqlValue>>& entries, std::string* out) {
  // Sized first and filled in place: a signal's record holds hundreds of
  // values, and it is made while the order TR waits.
  std::size_t size = kRecordHead + 4;
  for (const std::vector<SqlValue>& entry : entries) {
    size += 1;
    for (const SqlValue& value : entry) {
      const auto* text = std::get_if<std::string_view>(&value);
      // A text takes its tag, a four-byte length and its bytes; a number takes its tag and eight
      // bytes. An entry of "AB" and one number is 1 + 7 + 9 = 17 bytes, which makes a payload of
      // 21 with the count and a record of 29.
      size += text ? 5 + text->size() : 9;
    }
  }
  const std::size_t start = out->size();
  out->resize(start + size);
  // Taken after the resize, which may move the buffer. Offsets count from this record's start, as
  // `out` may already hold others.
  const winport::MutableByteView record(out->data() + start, size);
  std::size_t at = kRecordHead;
  const auto put32 = [&](std::uint32_t value) {
    winport::little_endian::Store32(record, at, value);
    at += 4;
  };
  const auto put8 = [&](std::uint8_t value) { record.data()[at++] = value; };
  put32(static_cast<std::uint32_t>(entries.size()));
  for (const std::vector<SqlValue>& entry : entries) {
    // The count has one byte, so an entry can have at most 255 values; the order log's have 20.
    put8(static_cast<std::uint8_t>(entry.size()));
    for (const SqlValue& value : entry) {
      if (const auto* text = std::get_if<std::string_view>(&value)) {
        put8(kText);
        put32(static_cast<std::uint32_t>(text->size()));
        std::memcpy(record.data() + at, text->data(), text->size());
        at += text->size();
      } else {
        const auto number = static_cast<std::uint64_t>(std::get<std::int64_t>(value));
        put8(kNumber);
        put32(static_cast<std::uint32_t>(number));
        put32(static_cast<std::uint32_t>(number >> 32));
      }
    }
  }
  // The head is filled in last because the CRC covers the finished payload, entry count included.
  const std::string_view payload(out->data() + start + kRecordHead, size - kRecordHead);
  winport::little_endian::Store32(record, 0, static_cast<std::uint32_t>(payload.size()));
  winport::little_endian::Store32(record, 4, Crc32(payload));
}

namespace {

// The size of the record at the front of `bytes` when it is whole and checks,
// its entries appended to `entries`; 0 (and nothing appended) otherwise.
std::size_t TakeRecord(std::string_view bytes, std::vector<JournalEntry>* entries) {
  winport::ByteReader head(bytes);
  const std::uint32_t size = head.U32LE();
  const std::uint32_t crc = head.U32LE();
  // A payload has at least its four-byte count. A length beyond the bytes left means a record cut
  // short, or an offset where no record starts.
  if (!head.ok() || size < 4 || size > head.left()) return 0;
  const std::string_view payload_bytes = head.Bytes(size);
  winport::ByteReader payload(payload_bytes);
  // Each entry takes a byte at least: a count beyond the bytes is damage, and
  // is found before anything is made for it (or the CRC is worked out).
  const std::uint32_t count = payload.U32LE();
  if (count > payload.left() || Crc32(payload_bytes) != crc) return 0;
  // Decoded into a vector of its own, so that a failure halfway leaves `entries` untouched.
  std::vector<JournalEntry> record(count);
  for (JournalEntry& entry : record) {
    entry.resize(payload.U8());
    for (JournalValue& value : entry) {
      const std::uint8_t tag = payload.U8();
      if (tag == kText) {
        const std::uint32_t length = payload.U32LE();
        value = std::string(payload.Bytes(length));
      } else if (tag == kNumber) {
        const std::uint64_t low = payload.U32LE();
        const std::uint64_t high = payload.U32LE();
        value = static_cast<std::int64_t>(low | high << 32);
      } else {
        payload.Fail();
      }
      // Catches both a read past the payload's end and an unknown tag before the next value is
      // read.
      if (!payload.ok()) return 0;
    }
  }
  // Bytes left after the last entry mean the counts do not describe this payload, even though its
  // CRC matched.
  if (!payload.AtEnd()) return 0;
  entries->insert(entries->end(), std::make_move_iterator(record.begin()), std::make_move_iterator(record.end()));
  // At least 12 for a whole record, so 0 is free to mean failure.
  return kRecordHead + size;
}

}  // namespace

std::vector<JournalEntry> DecodeJournalRecords(std::string_view bytes, std::string* skipped) {
  std::vector<JournalEntry> entries;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t taken = TakeRecord(bytes.substr(at), &entries);
    if (taken == 0) {
      // A damaged record hides where the next one starts: every later offset
      // is tried until a record checks there.
      const std::size_t damaged = at;
      // Steps first, since the offset at `damaged` has already failed. With a damaged record of 29
      // bytes before a whole one, `at` normally stops at 29 and those 29 bytes are skipped. If
      // nothing checks up to the end, `taken` stays 0 and the outer loop ends.
      do {
        ++at;
      } while (at < bytes.size() && (taken = TakeRecord(bytes.substr(at), &entries)) == 0);
      if (skipped) skipped->append(bytes.substr(damaged, at - damaged));
    }
    at += taken;
  }
  return entries;
}

std::unique_ptr<SentOrderJournal> SentOrderJournal::Open(const std::filesystem::path& store_file) {
  winport::FileSystem& files = winport::GetFileSystem();
  std::filesystem::path file = store_file;
  file += "-sent";
  // Locked before the read, so that no other journaling connection appends to or empties the file
  // in between.
  auto lock = files.LockFile(file, true, winport::LockWait::kNoWait);
  if (!lock.ok()) {
    // EWOULDBLOCK only says that another holder has the lock, which is expected and not reported.
    if (lock.status().error_number() != EWOULDBLOCK) Complain(lock.status());
    return nullptr;
  }
  auto left_over = files.ReadWholeFile(file, winport::FileMode::kOwnerOnly);
  if (!left_over.ok()) {
    Complain(left_over.status());
    return nullptr;
  }
  // Appending leaves the entries just read in the file until Clear, so a kill before they reach
  // the order log does not lose them.
  auto out = files.OpenForWriting(file, winport::FileMode::kOwnerOnly, winport::OpenFor::kAppending);
  if (!out.ok()) {
    Complain(out.status());
    return nullptr;
  }
  return std::unique_ptr<SentOrderJournal>(
      new SentOrderJournal(file, std::move(*lock), std::move(*out), std::move(*left_over)));
}

bool SentOrderJournal::Append(std::string_view records) {
  const winport::FileStatus status = out_->Append(records);
  if (!status.ok()) Complain(status);
  return status.ok();
}

bool SentOrderJournal::KeepAside(std::string_view bytes) {
  // Nothing to keep counts as success and touches no file.
  if (bytes.empty()) return true;
  std::filesystem::path kept = file_;
  kept += ".corrupt";
  const winport::FileStatus status =
      winport::GetFileSystem().AppendToFile(kept, bytes, winport::FileMode::kOwnerOnly);
  if (!status.ok()) {
    Complain(status);
    return false;
  }
  winport::OutputDebugString(winport::Format("Userstore: sent-order journal: %zu bytes that are no whole record "
                                             "are kept in %s",
                                             bytes.size(), kept.c_str()));
  return true;
}

// To be called only after the order log's transaction has succeeded, as the file may be the only
// lasting copy until then. If the truncation fails, the next open finds the entries again.
bool SentOrderJournal::Clear() {
  left_over_.clear();
  const winport::FileStatus status = out_->Truncate();
  if (!status.ok()) Complain(status);
  return status.ok();
}

}  // namespace terminal
