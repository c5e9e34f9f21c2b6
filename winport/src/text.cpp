#include "winport/text.h"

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

// The conversions PrintPlain writes itself: no flags, width or precision.
enum class Length { kInt, kLong, kLongLong };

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
    Length length = Length::kInt;
    if (*p == 'l') {
      ++p;
      length = Length::kLong;
      if (*p == 'l') {
        ++p;
        length = Length::kLongLong;
      }
    }
    const char conversion = *p++;
    if (length != Length::kInt && conversion != 'd' && conversion != 'i' && conversion != 'u') {
      out.resize(start);
      return false;
    }
    switch (conversion) {
      case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        plain.Put(text, std::strlen(text));
        break;
      }
      case 'c':
        plain.Put(static_cast<char>(va_arg(args, int)));
        break;
      case '%':
        plain.Put('%');
        break;
      case 'u':
        if (length == Length::kInt) plain.PutDecimal(va_arg(args, unsigned int));
        if (length == Length::kLong) plain.PutDecimal(va_arg(args, unsigned long));
        if (length == Length::kLongLong) plain.PutDecimal(va_arg(args, unsigned long long));
        break;
      case 'd':
      case 'i':
        if (length == Length::kInt) plain.PutDecimal(va_arg(args, int));
        if (length == Length::kLong) plain.PutDecimal(va_arg(args, long));
        if (length == Length::kLongLong) plain.PutDecimal(va_arg(args, long long));
        break;
      default:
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
  const std::string terminated(text);
  return std::strtod(terminated.c_str(), nullptr);
}

}  // namespace winport
