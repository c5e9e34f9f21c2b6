// Runs the login connection's receive loop against a scripted server: the
// input picks the reply asked for and its time-out, then gives each arrival
// (its length, the milliseconds before it comes, its bytes), a close or a
// failure.  Time is a manual clock that the script moves.  The loop must
// never wait past its deadline, must hand back exactly the reply's stored
// bytes as they arrived and only before the deadline, and must refuse a
// reply of another code.
//
// Input: byte 0 even asks for the patch reply, odd for the login reply;
// byte 1 is the time-out in tens of milliseconds; then steps of
// [length][delay ms][length bytes], where length 0 closes the connection
// and 255 fails it.  The end of the input closes the connection.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "login_packets.h"
#include "reply_receive.h"
#include "winport/base/bytes.h"
#include "winport/os/clock.h"
#include "winport/net/socket.h"

namespace {

constexpr std::uint8_t kClose = 0;
constexpr std::uint8_t kFail = 255;

class ScriptedServer final : public signgate::ReplySource {
 public:
  ScriptedServer(winport::ManualClock& clock, const std::uint8_t* data, std::size_t size, std::int64_t deadline_ms)
      : clock_(clock), data_(data), size_(size), deadline_ms_(deadline_ms) {}

  int Receive(char* out, int room, std::chrono::milliseconds within) override {
    // Never asked to wait beyond the deadline, nor again after a failure.
    if (ended_ || room <= 0 || within.count() <= 0 || clock_.NowMs() + within.count() > deadline_ms_) std::abort();
    if (left_ == 0 && !NextStep()) return End(0);
    if (delay_ > within.count()) {
      clock_.Advance(within.count());
      delay_ -= within.count();
      error_ = winport::WSAETIMEDOUT;
      return End(winport::SOCKET_ERROR);
    }
    clock_.Advance(delay_);
    delay_ = 0;
    if (kind_ == kClose) return End(0);
    if (kind_ == kFail) {
      error_ = winport::WSAECONNRESET;
      return End(winport::SOCKET_ERROR);
    }
    const std::size_t n = std::min(left_, static_cast<std::size_t>(room));
    std::memcpy(out, data_ + at_, n);
    delivered_.append(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    left_ -= n;
    return static_cast<int>(n);
  }
  int LastError() const override { return error_; }

  const std::string& delivered() const { return delivered_; }

 private:
  // Starts the next step; false at the end of the script.
  bool NextStep() {
    if (at_ + 2 > size_) return false;
    kind_ = data_[at_];
    delay_ = data_[at_ + 1];
    at_ += 2;
    left_ = kind_ == kClose || kind_ == kFail ? 0 : std::min<std::size_t>(kind_, size_ - at_);
    // A step whose bytes the input lacks still comes, with what there is.
    if (kind_ != kClose && kind_ != kFail && left_ == 0) kind_ = kClose;
    return true;
  }
  int End(int result) {
    ended_ = true;
    return result;
  }

  winport::ManualClock& clock_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::int64_t deadline_ms_;
  std::size_t at_ = 0;
  std::size_t left_ = 0;
  std::uint8_t kind_ = kClose;
  std::int64_t delay_ = 0;
  bool ended_ = false;
  int error_ = 0;
  std::string delivered_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static winport::ManualClock& clock = winport::UseManualClock();
  if (size < 2) return 0;
  const std::int16_t code = data[0] % 2 == 0 ? signgate::PT_PATCH_REPLY : signgate::PT_LOGIN_REPLY;
  const std::size_t stored = signgate::StoredReplySize(code);
  const std::int64_t deadline_ms = clock.NowMs() + 10 * std::int64_t{data[1]};
  ScriptedServer server(clock, data + 2, size - 2, deadline_ms);
  std::string error;
  const auto reply = signgate::ReceiveReply(server, code, deadline_ms, error);
  const std::string& delivered = server.delivered();
  if (reply) {
    if (reply->size() != stored || delivered.compare(0, stored, *reply) != 0 || clock.NowMs() >= deadline_ms ||
        static_cast<std::int16_t>(winport::little_endian::Load16(*reply, 0)) != code) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  if (delivered.size() >= 2 && static_cast<std::int16_t>(winport::little_endian::Load16(delivered, 0)) != code &&
      reply) {
    std::abort();
  }
  return 0;
}
