#include "winport/base/text.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace winport {

namespace {

// What PrintPlain writes, gathered on the stack and moved into the string when
// the buffer is full and at the end: a line costs one append to its string.
class PlainOut {
 public:
  explicit PlainOut(std::string& out) : out_(out) {}
  PlainOut(const PlainOut&) = delete;
  PlainOut& operator=(const PlainOut&) = delete;

  void Put(const char* text, std::size_t size) {
    if (size > static_cast<std::size_t>(std::end(buffer_) - end_)) {
      Flush();
      if (size > sizeof buffer_) {
        out_.append(text, size);
        return;
      }
    }
    std::memcpy(end_, text, size);
    end_ += size;
  }
  void Put(char c) {
    if (end_ == std::end(buffer_)) Flush();
    *end_++ = c;
  }
  template <typename T>
  void PutDecimal(T value) {
    constexpr std::ptrdiff_t kDigits = 24;  // any 64-bit integer and its sign
    if (std::end(buffer_) - end_ < kDigits) Flush();
    end_ = std::to_chars(end_, std::end(buffer_), value).ptr;
  }
  void Flush() {
    out_.append(buffer_, end_);
    end_ = buffer_;
  }

 private:
  std::string& out_;
  char buffer_[256];
  char* end_ = buffer_;
};

using internal::Conversion;

// Reads the conversion after a '%' and moves `p` past it; kOther, with `p`
// anywhere, for one that is not plain.  Inline: a line printed from a va_list
// reads one for each of its arguments.
inline Conversion ReadConversion(const char*& p) {
  int longs = 0;
  while (*p == 'l' && longs < 2) {
    ++p;
    ++longs;
  }
  const char letter = *p;
  if (letter == '\0') return Conversion::kOther;
  ++p;
  switch (letter) {
    case 's':
      return longs == 0 ? Conversion::kText : Conversion::kOther;
    case 'c':
      return longs == 0 ? Conversion::kChar : Conversion::kOther;
    case '%':
      return longs == 0 ? Conversion::kPercent : Conversion::kOther;
    case 'd':
    case 'i':
      return longs == 0 ? Conversion::kInt : longs == 1 ? Conversion::kLong : Conversion::kLongLong;
    case 'u':
      return longs == 0 ? Conversion::kUnsigned : longs == 1 ? Conversion::kUnsignedLong : Conversion::kUnsignedLongLong;
    default:
      return Conversion::kOther;
  }
}

// Appends printf of `format` without the cost of vsnprintf: the order path
// formats dozens of log lines a signal.  Writes what vsnprintf would, "(null)"
// for a null text included.  False, with `out` as it was, at the first
// conversion it does not write (flags, width, precision, other conversions,
// wide texts); `args` is then spent.
bool PrintPlain(std::string& out, const char* format, va_list args) {
  const std::size_t start = out.size();
  PlainOut plain(out);
  const char* p = format;
  for (;;) {
    const char* percent = strchrnul(p, '%');
    plain.Put(p, static_cast<std::size_t>(percent - p));
    if (*percent == '\0') break;
    p = percent + 1;
    switch (ReadConversion(p)) {
      case Conversion::kText: {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        plain.Put(text, std::strlen(text));
        break;
      }
      case Conversion::kChar:
        plain.Put(static_cast<char>(va_arg(args, int)));
        break;
      case Conversion::kPercent:
        plain.Put('%');
        break;
      case Conversion::kInt:
        plain.PutDecimal(va_arg(args, int));
        break;
      case Conversion::kLong:
        plain.PutDecimal(va_arg(args, long));
        break;
      case Conversion::kLongLong:
        plain.PutDecimal(va_arg(args, long long));
        break;
      case Conversion::kUnsigned:
        plain.PutDecimal(va_arg(args, unsigned int));
        break;
      case Conversion::kUnsignedLong:
        plain.PutDecimal(va_arg(args, unsigned long));
        break;
      case Conversion::kUnsignedLongLong:
        plain.PutDecimal(va_arg(args, unsigned long long));
        break;
      case Conversion::kOther:
        out.resize(start);
        return false;
    }
  }
  plain.Flush();
  return true;
}

}  // namespace

void AppendFormatArgs(std::string& out, const char* format, va_list args) {
  va_list plain;
  va_copy(plain, args);
  const bool printed = PrintPlain(out, format, plain);
  va_end(plain);
  if (printed) return;
  // One pass into a buffer on the stack holds most texts (log lines, fields);
  // only a longer one is printed a second time, at its size.
  char buffer[512];
  va_list again;
  va_copy(again, args);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (needed > 0 && static_cast<std::size_t>(needed) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(needed));
  } else if (needed > 0) {
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(out.data() + start, static_cast<std::size_t>(needed) + 1, format, again);
    out.resize(start + static_cast<std::size_t>(needed));
  }
  va_end(again);
}

namespace {

constexpr std::size_t kVector = 16;  // bytes compared at once

bool IsBreak(char c) { return c == '\t' || c == '\r' || c == '\n'; }

// Nonzero when a byte of `word` is below 0x0E, as tabs and line breaks are.
template <typename Word>
constexpr Word LowBytes(Word word) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101);
  constexpr Word kHighs = static_cast<Word>(0x8080808080808080);
  return (word - kOnes * 0x0E) & ~word & kHighs;
}

// True when a byte of the kVector at `bytes` is below 0x0E: most texts hold
// none, and so many bytes are one compare.
bool HasLowByte(const char* bytes) {
  using Block = unsigned char __attribute__((vector_size(kVector)));
  Block block;
  std::memcpy(&block, bytes, kVector);
  const auto low = block < 0x0E;
  std::uint64_t halves[2];
  std::memcpy(halves, &low, kVector);
  return (halves[0] | halves[1]) != 0;
}

void BlankBreaksIn(char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (IsBreak(bytes[i])) bytes[i] = ' ';
  }
}

// Copies `size` bytes with two loads of a Word that may overlap, as memcpy
// copies a few bytes, without the call; false when neither holds a byte
// below 0x0E.
template <typename Word>
bool CopyWords(char* to, const char* from, std::size_t size) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
  return (LowBytes(head) | LowBytes(tail)) != 0;
}

// Copies a text argument, most often a few bytes; false when it surely holds
// no tab or line break.
bool CopyText(char* to, const char* from, std::size_t size) {
  if (size >= 8 && size <= 16) return CopyWords<std::uint64_t>(to, from, size);
  if (size >= 4 && size < 8) return CopyWords<std::uint32_t>(to, from, size);
  std::memcpy(to, from, size);
  return true;
}

}  // namespace

// Read a block at a time; a text of a block or more ends with a block that
// may overlap the one before it, rather than with single bytes.
void BlankBreaks(char* text, std::size_t size) {
  if (size < kVector) return BlankBreaksIn(text, size);
  char* const last = text + size - kVector;
  for (char* block = text; block < last; block += kVector) {
    if (HasLowByte(block)) BlankBreaksIn(block, kVector);
  }
  if (HasLowByte(last)) BlankBreaksIn(last, kVector);
}

PreparedFormat::PreparedFormat(std::string format, Breaks breaks) : text_(std::move(format)), breaks_(breaks) {
  const char* p = text_.c_str();
  std::uint32_t run = 0;
  for (;;) {
    const char* percent = strchrnul(p, '%');
    literals_.append(p, percent);
    run += static_cast<std::uint32_t>(percent - p);
    if (*percent == '\0') break;
    p = percent + 1;
    const Conversion conversion = ReadConversion(p);
    if (conversion == Conversion::kOther) {
      plain_ = false;
      break;
    }
    if (conversion == Conversion::kPercent) {
      literals_.push_back('%');
      ++run;
      continue;
    }
    pieces_.push_back(Piece{run, conversion});
    run = 0;
  }
  last_literal_ = run;
  literal_bytes_ = literals_.size();
  if (breaks_ == Breaks::kBlanked) BlankBreaks(literals_.data(), literals_.size());
  // The last run's block may read this far past it.
  literals_.append(kBlock, '\0');
}

char* PreparedFormat::Print(char* at, const FormatArg* args) const {
  // A run is copied a block at a time, over its end, and most runs are one
  // block: even an empty one is copied, as the room allows.
  const auto copy_run = [](char* to, const char* from, std::size_t size) {
    std::memcpy(to, from, kBlock);
    for (std::size_t done = kBlock; done < size; done += kBlock) std::memcpy(to + done, from + done, kBlock);
  };
  const char* literal = literals_.data();
  for (const Piece& piece : pieces_) {
    copy_run(at, literal, piece.literal);
    at += piece.literal;
    literal += piece.literal;
    const FormatArg& arg = *args++;
    if (piece.conversion == Conversion::kText) {  // most arguments are
      if (CopyText(at, arg.text(), arg.room()) && breaks_ == Breaks::kBlanked) BlankBreaks(at, arg.room());
      at += arg.room();
      continue;
    }
    constexpr std::size_t kDigits = 20;
    switch (piece.conversion) {
      case Conversion::kChar:
        *at = static_cast<char>(arg.integer());
        if (breaks_ == Breaks::kBlanked && IsBreak(*at)) *at = ' ';
        ++at;
        break;
      case Conversion::kInt:
        at = std::to_chars(at, at + kDigits, static_cast<int>(arg.integer())).ptr;
        break;
      case Conversion::kLong:
        at = std::to_chars(at, at + kDigits, static_cast<long>(arg.integer())).ptr;
        break;
      case Conversion::kLongLong:
        at = std::to_chars(at, at + kDigits, static_cast<long long>(arg.integer())).ptr;
        break;
      case Conversion::kUnsigned:
        at = std::to_chars(at, at + kDigits, static_cast<unsigned int>(arg.integer())).ptr;
        break;
      case Conversion::kUnsignedLong:
        at = std::to_chars(at, at + kDigits, static_cast<unsigned long>(arg.integer())).ptr;
        break;
      case Conversion::kUnsignedLongLong:
        at = std::to_chars(at, at + kDigits, static_cast<unsigned long long>(arg.integer())).ptr;
        break;
      case Conversion::kText:
      case Conversion::kPercent:
      case Conversion::kOther:
        break;  // written above, or not kept as pieces
    }
  }
  copy_run(at, literal, last_literal_);
  return at + last_literal_;
}

std::string FormatArgs(const char* format, va_list args) {
  std::string out;
  AppendFormatArgs(out, format, args);
  return out;
}

namespace internal {

std::string PrintFormatted(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = FormatArgs(fmt, args);
  va_end(args);
  return out;
}

const char* Cp949Format(std::u8string_view literal) {
  thread_local std::unordered_map<const char8_t*, std::string> converted;
  auto [it, added] = converted.try_emplace(literal.data());
  if (added) it->second = cp949(literal);
  return it->second.c_str();
}

}  // namespace internal

}  // namespace winport
