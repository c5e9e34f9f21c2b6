#include "gateway/reply_splitter.h"

#include <algorithm>

#include "winport/base/text.h"

namespace bootline {

namespace {

constexpr std::uint8_t kFieldEnd = 0x1F;
constexpr std::uint8_t kLineEnd = 0x0A;
constexpr std::uint8_t kRecordEnd = 0x1E;
constexpr std::size_t kMessageHeaderSize = 12;
// The '$' block's text length: five digits at header bytes 114-118.
constexpr winport::Field kDollarLengthField{114, 5};

bool EndsRecord(std::uint8_t c) { return c == kLineEnd || c == kRecordEnd; }

// Fields end at 0x1F, records at 0x0A or 0x1E; the end of the text ends the
// last field and record.
std::vector<std::vector<std::string>> SplitRecords(ByteView text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  std::string field;
  for (std::uint8_t c : text) {
    if (c == kFieldEnd) {
      fields.push_back(std::move(field));
      field.clear();
    } else if (EndsRecord(c)) {
      fields.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(fields));
      fields.clear();
    } else {
      field.push_back(static_cast<char>(c));
    }
  }
  if (!text.empty() && !EndsRecord(text.back())) {
    fields.push_back(std::move(field));
    records.push_back(std::move(fields));
  }
  return records;
}

template <typename T>
T At(const std::vector<T>& values, std::size_t index) {
  return index < values.size() ? values[index] : T{};
}

TrReplyInfo NewInfo(const TrRequest& descriptor) {
  TrReplyInfo info;
  info.values = descriptor.block_values;
  info.minor_id = descriptor.minor_id;
  return info;
}

// Each reader below takes its part from the front of `data` into `split`.
// False when the part does not fit the bytes there: `split.unreadable` then
// says why.

// The message (UM_TRMSG): a 12-byte header whose last byte is the text's
// length when the reply flags say so, else the whole data as its text.
bool ReadMessage(const TrHeader& tr, bool message_only, ByteView& data, TrReplySplit& split) {
  TrMsgInfo message;
  message.kind = message_only ? 'E' : 'M';
  std::size_t text_end = data.size();
  if (tr.reply_flags & kReplyHasMessage) {
    if (data.size() < kMessageHeaderSize || kMessageHeaderSize + data[kMessageHeaderSize - 1] > data.size()) {
      split.unreadable = winport::Format("message header past the reply [%zu]", data.size());
      return false;
    }
    std::copy_n(data.begin(), kMessageHeaderSize, message.header.begin());
    text_end = kMessageHeaderSize + data[kMessageHeaderSize - 1];
    message.text.assign(data.begin() + kMessageHeaderSize, data.begin() + static_cast<std::ptrdiff_t>(text_end));
  } else {
    message.header[10] = '2';
    message.text.assign(data.begin(), data.end());
  }
  split.message = std::move(message);
  data = data.subspan(text_end);
  return true;
}

// A '$' block: its 119-byte header, the text whose length the header gives,
// and the terminating zero after it.
bool ReadDollarBlock(ByteView& data, TrBlockDelivery delivery, TrReplySplit& split) {
  if (data.size() < kReplyBlockHeaderSize) {
    split.unreadable = winport::Format("'$' block header cut short [%zu]", data.size());
    return false;
  }
  std::copy_n(data.begin(), kReplyBlockHeaderSize, delivery.info.block_header.begin());
  const std::optional<std::int64_t> n = ReadDigitField(data, kDollarLengthField);
  const std::size_t text = n.value_or(0) > 0 ? static_cast<std::size_t>(*n) : 0;
  if (!n || kReplyBlockHeaderSize + text > data.size()) {
    split.unreadable = winport::Format("'$' block text past the reply [%zu]", data.size());
    return false;
  }
  delivery.info.records = SplitRecords(data.subspan(kReplyBlockHeaderSize, text));
  split.blocks.push_back(std::move(delivery));
  data = data.subspan(std::min(data.size(), kReplyBlockHeaderSize + text + 1));
  return true;
}

// A text block: fields up to the first record end, that end included.
void ReadTextBlock(ByteView& data, TrBlockDelivery delivery, TrReplySplit& split) {
  const auto end = std::find_if(data.begin(), data.end(), EndsRecord);
  const std::size_t length = end == data.end() ? data.size() : static_cast<std::size_t>(end - data.begin()) + 1;
  delivery.info.records = SplitRecords(data.first(length));
  split.blocks.push_back(std::move(delivery));
  data = data.subspan(length);
}

// How many records a binary block holds: a count field of the descriptor's
// digits in front of them (dropped from `data`), else its fixed count, else
// as many as the bytes there hold.
std::optional<std::size_t> BinaryRecordCount(ByteView& data, const TrRequest& descriptor, std::size_t block) {
  const std::size_t digits = At(descriptor.count_digits, block);
  if (digits > 0) {
    const std::optional<std::int64_t> field = ReadDigitField(data, winport::Field{0, digits});
    if (!field) return std::nullopt;
    data = data.subspan(digits);
    return static_cast<std::size_t>(*field);
  }
  if (At(descriptor.fixed_counts, block) > 0) return At(descriptor.fixed_counts, block);
  const std::size_t size = At(descriptor.record_sizes, block);
  return size > 0 ? data.size() / size : 0;
}

// A binary block: records of the descriptor's size, delivered as one raw
// record; an empty one is not delivered.
bool ReadBinaryBlock(ByteView& data, const TrRequest& descriptor, TrBlockDelivery delivery, TrReplySplit& split) {
  const std::size_t block = delivery.block;
  const std::optional<std::size_t> count = BinaryRecordCount(data, descriptor, block);
  if (!count) {
    split.unreadable = winport::Format("record count of block %zu unreadable", block + 1);
    return false;
  }
  const std::size_t size = At(descriptor.record_sizes, block);
  if (size > 0 && *count > data.size() / size) {
    split.unreadable = winport::Format("block %zu of %zu records past the reply [%zu]", block + 1, *count, data.size());
    return false;
  }
  const std::size_t length = *count * size;
  if (length > 0) {
    delivery.wParam = 1;
    delivery.info.block_length = static_cast<std::uint32_t>(length);
    delivery.info.records = {{std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length))}};
    split.blocks.push_back(std::move(delivery));
  }
  data = data.subspan(length);
  return true;
}

}  // namespace

std::optional<TrReplySplit> SplitTrReply(ByteView reply, const TrRequest& descriptor) {
  const std::optional<TrHeader> tr = DecodeTrHeader(reply);
  if (!tr || static_cast<std::size_t>(tr->data_length) > reply.size() - kTrHeaderSize) return std::nullopt;
  ByteView data = reply.subspan(kTrHeaderSize, static_cast<std::size_t>(tr->data_length));
  TrReplySplit split;
  if (data.empty()) {
    split.done = true;
    return split;
  }

  const bool message_only = tr->kind == kTypeErrorText || tr->kind == kTypeAck;
  if (message_only || (tr->reply_flags & kReplyHasMessage)) {
    if (!ReadMessage(*tr, message_only, data, split) || message_only || data.empty()) return split;
  }
  for (std::size_t block = 0; block < descriptor.block_windows.size() && !data.empty(); ++block) {
    TrBlockDelivery delivery{block, 0, NewInfo(descriptor)};
    bool read = true;
    if (data[0] == '$') {
      read = ReadDollarBlock(data, std::move(delivery), split);
    } else if (tr->reply_flags & kReplyIsText) {
      ReadTextBlock(data, std::move(delivery), split);
    } else {
      read = ReadBinaryBlock(data, descriptor, std::move(delivery), split);
    }
    if (!read) return split;
  }
  split.done = true;
  return split;
}

}  // namespace bootline
