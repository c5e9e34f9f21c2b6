// The simulated search peers' own reading and writing of the search protocol,
// kept apart from the client's codec so that a fault in one is not mirrored
// in the other.
//
// Frames are a 16-byte header (type, 16, total length, 8 zero bytes), a body
// and FF 0D 0A, integers little-endian.  The peers read the client's frames by
// the header's length, as a careful server would.  Pure functions; any
// thread.
#ifndef SIM_SEARCH_SIM_CODEC_H_
#define SIM_SEARCH_SIM_CODEC_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace searchsim {

using Bytes = std::vector<std::uint8_t>;

namespace packet_type {
inline constexpr std::uint16_t kLogin = 10001;
inline constexpr std::uint16_t kRedirect = 10002;
inline constexpr std::uint16_t kHello = 10010;
inline constexpr std::uint16_t kCondition = 11020;
inline constexpr std::uint16_t kResult = 11230;
}  // namespace packet_type

// One 14-byte result record: a 9-byte stock code (blank-filled), the market
// byte at offset 9 and four bytes of price, little-endian.
struct ResultRecord {
  std::string stock;
  char market = '1';
  std::uint32_t price = 0;
};

// A frame around `body`; `declared_total` replaces the true total length in
// the header when given (to make frames the client must drop).
Bytes EncodeFrame(std::uint16_t type, const Bytes& body, std::optional<std::uint32_t> declared_total = {});
// A redirect of `size` bytes (at least 1235) naming the search server.
Bytes EncodeRedirect(std::string_view host, std::int32_t port, std::size_t size = 1240);
// A result with `declared_count` in place of the true number of records when given.
Bytes EncodeResult(std::int32_t code, const std::vector<ResultRecord>& records,
                   std::optional<std::int32_t> declared_count = {});
Bytes EncodeRecord(const ResultRecord& record);

struct Login {
  std::string user;
  std::string password;
  int client_number = 0;
};
struct Condition {
  std::int32_t code = 0;
  int kind = 0;  // 1 register, 2 unregister
};

// Takes the first whole frame off the front of `pending`.  Nothing while the
// frame is incomplete; `malformed` is set when the header cannot be right.
std::optional<Bytes> TakeFrame(Bytes& pending, bool& malformed);
std::uint16_t FrameType(const Bytes& frame);
std::optional<Login> ReadLogin(const Bytes& frame);
std::optional<std::string> ReadHello(const Bytes& frame);
std::optional<Condition> ReadCondition(const Bytes& frame);

}  // namespace searchsim

#endif  // SIM_SEARCH_SIM_CODEC_H_
