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
    TrMsgInfo message;
    message.kind = message_only ? 'E' : 'M';
    std::size_t text_end = data.size();
    if (tr->reply_flags & kReplyHasMessage) {
      if (data.size() < kMessageHeaderSize || kMessageHeaderSize + data[kMessageHeaderSize - 1] > data.size()) {
        split.unreadable = winport::Format("message header past the reply [%zu]", data.size());
        return split;
      }
      std::copy_n(data.begin(), kMessageHeaderSize, message.header.begin());
      text_end = kMessageHeaderSize + data[kMessageHeaderSize - 1];
      message.text.assign(data.begin() + kMessageHeaderSize, data.begin() + static_cast<std::ptrdiff_t>(text_end));
    } else {
      message.header[10] = '2';
      message.text.assign(data.begin(), data.end());
    }
    split.message = std::move(message);
    if (message_only) return split;
    data = data.subspan(text_end);
    if (data.empty()) return split;
  }

  for (std::size_t block = 0; block < descriptor.block_windows.size() && !data.empty(); ++block) {
    TrBlockDelivery delivery{block, 0, NewInfo(descriptor)};
    if (data[0] == '$') {
      if (data.size() < kReplyBlockHeaderSize) {
        split.unreadable = winport::Format("'$' block header cut short [%zu]", data.size());
        return split;
      }
      std::copy_n(data.begin(), kReplyBlockHeaderSize, delivery.info.block_header.begin());
      const std::optional<std::int64_t> n = ReadDigitField(data, kDollarLengthField);
      const std::size_t text = n.value_or(0) > 0 ? static_cast<std::size_t>(*n) : 0;
      if (!n || kReplyBlockHeaderSize + text > data.size()) {
        split.unreadable = winport::Format("'$' block text past the reply [%zu]", data.size());
        return split;
      }
      delivery.info.records = SplitRecords(data.subspan(kReplyBlockHeaderSize, text));
      split.blocks.push_back(std::move(delivery));
      data = data.subspan(std::min(data.size(), kReplyBlockHeaderSize + text + 1));
    } else if (tr->reply_flags & kReplyIsText) {
      const auto end = std::find_if(data.begin(), data.end(), EndsRecord);
      const std::size_t length = end == data.end() ? data.size() : static_cast<std::size_t>(end - data.begin()) + 1;
      delivery.info.records = SplitRecords(data.first(length));
      split.blocks.push_back(std::move(delivery));
      data = data.subspan(length);
    } else {
      const std::size_t digits = At(descriptor.count_digits, block);
      const std::size_t size = At(descriptor.record_sizes, block);
      std::size_t count = 0;
      if (digits > 0) {
        const std::optional<std::int64_t> field = ReadDigitField(data, winport::Field{0, digits});
        if (!field) {
          split.unreadable = winport::Format("record count of block %zu unreadable", block + 1);
          return split;
        }
        count = static_cast<std::size_t>(*field);
        data = data.subspan(digits);
      } else if (At(descriptor.fixed_counts, block) > 0) {
        count = At(descriptor.fixed_counts, block);
      } else if (size > 0) {
        count = data.size() / size;
      }
      if (size > 0 && count > data.size() / size) {
        split.unreadable = winport::Format("block %zu of %zu records past the reply [%zu]", block + 1, count, data.size());
        return split;
      }
      const std::size_t length = count * size;
      if (length > 0) {
        delivery.wParam = 1;
        delivery.info.block_length = static_cast<std::uint32_t>(length);
        delivery.info.records = {{std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length))}};
        split.blocks.push_back(std::move(delivery));
      }
      data = data.subspan(length);
    }
  }
  split.done = true;
  return split;
}

}  // namespace bootline
