// Server data under a real session key.  Once, the launcher's cipher and a
// gateway key pair go through the real key exchange, and the target reads the
// session key the way the gateway does.  Each input is then a run of TR blocks
// in plain form (TR header, data of the length it gives); every block whose
// header asks for enciphering is enciphered under that key, the blocks go out
// in one gateway packet, and the login window's gateway side takes it in:
// packet processor, deciphering, delivery and the router's split.  The first
// byte, when odd, corrupts one byte of every enciphered block.
//
// Every block the login window receives must be, byte for byte, the plain
// block it came from (its length patched to the plain size), in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "gateway/gateway_client.h"
#include "gateway/logon.h"
#include "gateway/packet_processor.h"
#include "gateway/session_cipher.h"
#include "testing/null_owner.h"
#include "fuzz_sandbox.h"
#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace {

using bootline::Bytes;
using bootline::ByteView;

// The login window: keeps what arrives as WM_COPYDATA, then lets the gateway
// side handle every message as the real window does.
class LoginWindow : public winport::Window {
 public:
  explicit LoginWindow(bootline::GatewayClient& client) : client_(client) {}

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (message == winport::WM_COPYDATA) {
      const auto* block = reinterpret_cast<const winport::COPYDATASTRUCT*>(lParam);
      const auto* bytes = static_cast<const std::uint8_t*>(block->lpData);
      received.emplace_back(bytes, bytes + block->cbData);
    }
    if (const auto handled = client_.HandleMessage(message, wParam, lParam)) return *handled;
    return Window::WindowProc(message, wParam, lParam);
  }

  std::vector<Bytes> received;

 private:
  bootline::GatewayClient& client_;
};

struct Session {
  Session() {
    if (!window.Create("FuzzLogin", "", 0, winport::RECT{})) std::abort();
    client.SetWindow(window.hwnd());
    const auto gateway = keyseal::KeyPair::Generate(2048);
    if (!gateway) std::abort();
    bootline::SessionCipher& cipher = client.cipher();
    cipher.SetEncryption(true);
    bootline::TrHeader offer;
    offer.kind = bootline::kTrKindKeyExchange;
    offer.major_id = 1;
    offer.minor_id = 1;
    const Bytes der = gateway->PublicDer();
    const auto step = cipher.OnKeyReply(offer, der);
    if (!step.send || step.send->size() <= bootline::kFirstTrDataOffset) std::abort();
    const auto key = gateway->PrivateDecrypt(ByteView(*step.send).subspan(bootline::kFirstTrDataOffset));
    if (!key || key->size() != keyseal::kSessionKeySize) std::abort();
    session_key = *key;
    bootline::TrHeader confirm = offer;
    confirm.major_id = 2;
    cipher.OnKeyReply(confirm, {});
    if (!cipher.exchange_complete()) std::abort();
  }

  // The logon and one query wait for their replies, as after a send.
  void AwaitReplies() {
    const winport::HWND login = window.hwnd();
    bootline::TrRequest query;
    query.kind = 'L';
    query.major_id = 31;
    query.minor_id = 2;
    query.block_windows = {login, login};
    query.count_digits = {0, 4};
    query.fixed_counts = {0, 0};
    query.block_values = {0, 0};
    query.record_sizes = {10, 1};
    for (const bootline::TrRequest& request : {bootline::LogonRequest(login, {}), query}) {
      client.RequestTable().AddRequest(request.MajorMinorId(), login, request.time_out);
      client.router().pending().AddTr(request.MajorMinorId(), {login, request});
    }
  }

  const std::filesystem::path& sandbox = fuzzing::UseFuzzSandbox();
  bootline::GatewayClient client{bootline::InstallFolders{"C:\\Quillon\\Launcher", "C:\\Quillon", "C:\\Quillon\\Common"}};
  LoginWindow window{client};
  Bytes session_key;
};

void Append(Bytes& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static Session* session = new Session;
  const bool corrupt = (data[0] & 1) != 0;
  const std::size_t corrupt_at = data[0] >> 1;
  Bytes body;
  std::vector<Bytes> plain_blocks;
  for (ByteView rest(data + 1, size - 1); !rest.empty();) {
    std::optional<bootline::TrHeader> tr = bootline::DecodeTrHeader(rest);
    if (!tr) break;
    const std::size_t length = std::min(static_cast<std::size_t>(tr->data_length), rest.size() - bootline::kTrHeaderSize);
    const ByteView plain = rest.subspan(bootline::kTrHeaderSize, length);
    rest = rest.subspan(bootline::kTrHeaderSize + length);
    // A key block would start a new exchange under the target's feet.
    if (tr->kind == bootline::kTrKindKeyExchange) continue;
    tr->data_length = static_cast<int>(plain.size());
    const auto plain_header = bootline::EncodeTrHeader(*tr);
    Bytes plain_block(plain_header.begin(), plain_header.end());
    Append(plain_block, plain);
    plain_blocks.push_back(std::move(plain_block));
    Bytes sent(plain.begin(), plain.end());
    if (tr->tr_flags & bootline::kTrEnciphered) {
      auto enciphered = bootline::CipherData(1, plain, session->session_key, keyseal::Direction::kEncipher);
      if (!enciphered) std::abort();
      if (corrupt) (*enciphered)[corrupt_at % enciphered->size()] ^= 0x5A;
      sent = std::move(*enciphered);
    }
    tr->data_length = static_cast<int>(sent.size());
    const auto sent_header = bootline::EncodeTrHeader(*tr);
    Append(body, sent_header);
    Append(body, sent);
  }
  if (body.size() > static_cast<std::size_t>(bootline::kMaxGwLen)) return 0;
  bootline::GwHeader gw;
  gw.body_length = static_cast<int>(body.size());
  const auto gw_header = bootline::EncodeGwHeader(gw);
  Bytes packet(gw_header.begin(), gw_header.end());
  Append(packet, body);

  session->AwaitReplies();
  session->window.received.clear();
  bootline::testing::NullLink link;
  bootline::PacketProcessor processor(session->client, link);
  processor.Process(std::move(packet));
  winport::PumpPending();

  if (!corrupt) {
    std::size_t next = 0;
    for (const Bytes& delivered : session->window.received) {
      while (next < plain_blocks.size() && plain_blocks[next] != delivered) ++next;
      if (next == plain_blocks.size()) std::abort();
      ++next;
    }
  }
  return 0;
}
