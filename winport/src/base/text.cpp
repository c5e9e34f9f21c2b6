#include "winport/base/text.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace winport {

namespace {

// Bytes of the character that starts at `pos`: two for a lead byte with a
// byte after it, else one.  Walking with this keeps every cut on a character
// boundary, as the multi-byte string functions of the original platform did.
std::size_t CharLength(std::string_view text, std::size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

bool IsTrailByte(unsigned char c) {
  return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE);
}

// Input bytes to drop after a sequence that could not be converted, so the
// rest of the text still converts.
using SkipFunction = std::size_t (*)(const unsigned char* p, std::size_t left);

std::size_t SkipBadUtf8(const unsigned char* p, std::size_t left) {
  const std::size_t expected = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
  std::size_t n = 1;
  while (n < expected && n < left && (p[n] & 0xC0) == 0x80) ++n;
  return n;
}

std::size_t SkipBadCp949(const unsigned char* p, std::size_t left) {
  return IsLeadByte(p[0]) && left > 1 && IsTrailByte(p[1]) ? 2 : 1;
}

// One iconv descriptor, opened on first use by its thread and closed when the
// thread ends.
class Converter {
 public:
  Converter(const char* to, const char* from, SkipFunction skip)
      : cd_(iconv_open(to, from)), skip_(skip) {}
  ~Converter() {
    if (Usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Convert(std::string_view in) const {
    std::string out;
    if (!Usable()) {
      // Without the code page only ASCII can be carried over.
      for (char c : in) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
      return out;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    std::size_t used = 0;
    while (src_left > 0) {
      char* dst = out.data() + used;
      std::size_t dst_left = out.size() - used;
      const std::size_t result = iconv(cd_, &src, &src_left, &dst, &dst_left);
      used = out.size() - dst_left;
      if (result != static_cast<std::size_t>(-1)) break;
      if (errno != E2BIG) {
        // EILSEQ or EINVAL: an unconvertible or cut-off sequence becomes '?'.
        if (used == out.size()) out.resize(out.size() * 2);
        out[used++] = '?';
        const std::size_t skip = skip_(reinterpret_cast<const unsigned char*>(src), src_left);
        src += skip;
        src_left -= skip;
      }
      if (out.size() - used < 8) out.resize(out.size() * 2);
    }
    out.resize(used);
    return out;
  }

 private:
  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  iconv_t cd_;
  SkipFunction skip_;
};

const Converter& ToCp949() {
  thread_local const Converter converter("CP949", "UTF-8", SkipBadUtf8);
  return converter;
}

const Converter& ToUtf8() {
  thread_local const Converter converter("UTF-8", "CP949", SkipBadCp949);
  return converter;
}

// Every byte is a character of its own in a single-byte code page.
std::size_t SkipOneByte(const unsigned char*, std::size_t) { return 1; }

const Converter& Cp1252ToCp949() {
  thread_local const Converter converter("CP949", "CP1252", SkipOneByte);
  return converter;
}

// A plain loop: the sets are a few bytes, and a library search per byte of
// text would cost more than the comparison.
bool InSet(std::string_view chars, char c) {
  for (char member : chars) {
    if (member == c) return true;
  }
  return false;
}

std::string_view LeftTrimmed(std::string_view text, std::string_view chars) {
  std::size_t i = 0;
  while (i < text.size() && !IsLeadByte(static_cast<unsigned char>(text[i])) &&
         InSet(chars, text[i])) {
    ++i;
  }
  return text.substr(i);
}

std::string_view RightTrimmed(std::string_view text, std::string_view chars) {
  // A text whose last byte is not in the set keeps its end either way: most
  // texts trimmed (account numbers, codes) end so.
  if (text.empty() || !InSet(chars, text.back())) return text;
  // When no byte of the set can be the second byte of a character, the end
  // can be scanned backwards.  Otherwise walk forward, so a trail byte is
  // recognised as part of its character.
  bool backwards = true;
  for (char c : chars) backwards = backwards && !IsTrailByte(static_cast<unsigned char>(c));
  std::size_t end = text.size();
  if (backwards) {
    while (end > 0 && InSet(chars, text[end - 1])) --end;
    return text.substr(0, end);
  }
  end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = CharLength(text, i);
    if (len == 2 || !InSet(chars, text[i])) end = i + len;
    i += len;
  }
  return text.substr(0, end);
}

// `change` applied to each single-byte character; double-byte characters are
// copied as they are.
std::string WithSingleBytes(std::string_view text, char (*change)(char)) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t len = CharLength(out, i);
    if (len == 1) out[i] = change(out[i]);
    i += len;
  }
  return out;
}

}  // namespace

std::string cp949(std::u8string_view utf8) {
  return ToCp949().Convert(
      std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string cp949(std::string_view utf8) { return ToCp949().Convert(utf8); }

std::string utf8(std::string_view cp949_bytes) { return ToUtf8().Convert(cp949_bytes); }

std::string cp949_from_cp1252(std::string_view cp1252_bytes) { return Cp1252ToCp949().Convert(cp1252_bytes); }

std::string_view TrimView(std::string_view text, std::string_view chars) {
  return RightTrimmed(LeftTrimmed(text, chars), chars);
}

std::string Trim(std::string_view text, std::string_view chars) {
  return std::string(TrimView(text, chars));
}

std::string TrimLeft(std::string_view text, std::string_view chars) {
  return std::string(LeftTrimmed(text, chars));
}

std::string TrimRight(std::string_view text, std::string_view chars) {
  return std::string(RightTrimmed(text, chars));
}

std::string PadRight(std::string_view text, std::size_t width, char fill) {
  std::string out(text);
  if (out.size() < width) out.resize(width, fill);
  return out;
}

std::size_t FittingLength(std::string_view text, std::size_t width) {
  if (text.size() <= width) return text.size();
  std::size_t keep = 0;
  while (keep < text.size()) {
    const std::size_t len = CharLength(text, keep);
    if (keep + len > width) break;
    keep += len;
  }
  return keep;
}

std::string FixedField(std::string_view text, std::size_t width, char fill) {
  std::string out(text.substr(0, FittingLength(text, width)));
  out.resize(width, fill);
  return out;
}

std::string ZeroFill(std::string_view digits, std::size_t width) {
  if (digits.size() >= width) return std::string(digits);
  const std::size_t sign = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
  std::string out(digits.substr(0, sign));
  out.append(width - digits.size(), '0');
  out.append(digits.substr(sign));
  return out;
}

std::string ZeroFill(std::int64_t value, std::size_t width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return ZeroFill(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), width);
}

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

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t len = CharLength(a, i);
    if (len == 2) {
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
    i += len;
  }
  return true;
}

std::string ToUpperAscii(std::string_view text) { return WithSingleBytes(text, AsciiUpper); }

std::string ToLowerAscii(std::string_view text) { return WithSingleBytes(text, AsciiLower); }

std::optional<std::uint64_t> ParseHex(std::string_view digits) {
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

int ToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Accumulate the magnitude up to one past INT_MAX, enough to saturate either way.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(INT_MAX) + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), kLimit);
  }
  if (negative) return static_cast<int>(-magnitude);
  return static_cast<int>(std::min<std::int64_t>(magnitude, INT_MAX));
}

double ToDouble(std::string_view text) {
  // Whole numbers of up to 15 digits, what order texts and multipliers hold,
  // are read directly: a double holds them exactly, as strtod gives them.
  constexpr std::size_t kExactDigits = 15;
  if (!text.empty() && text.size() <= kExactDigits &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::int64_t value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return static_cast<double>(value);
  }
  const std::string terminated(text);
  return std::strtod(terminated.c_str(), nullptr);
}

}  // namespace winport
