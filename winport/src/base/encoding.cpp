#include "winport/base/text.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <utility>

namespace winport {

namespace {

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

}  // namespace

std::string cp949(std::u8string_view utf8) {
  return ToCp949().Convert(
      std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string cp949(std::string_view utf8) { return ToCp949().Convert(utf8); }

std::string utf8(std::string_view cp949_bytes) { return ToUtf8().Convert(cp949_bytes); }

std::string cp949_from_cp1252(std::string_view cp1252_bytes) { return Cp1252ToCp949().Convert(cp1252_bytes); }

}  // namespace winport
