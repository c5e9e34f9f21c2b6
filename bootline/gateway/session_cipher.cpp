/*
 * Runs the launcher's side of the key exchange and ciphers TR data with the session key it makes.
 * After HELL0, the gateway's offer takes OnKeyReply into MakeSessionKey, which stores a fresh key
 * and returns HELL1 in the Step; a later confirmation sets exchange_complete_. The class does not
 * send or show anything itself, so the caller must act on each Step. Encipher and Decipher give
 * nothing until hello1_sent_ is set, and ResetConnection clears that flag for a new connection.
 */
#include "gateway/session_cipher.h"

#include <algorithm>
#include <cstring>

#include "winport/base/text.h"

namespace bootline {

namespace {

// The body length counts the TR header as well as the data: HELL0 has 36 + 5 = 41 body bytes,
// which with the 12-byte packet header makes 53.
Bytes KeyExchangePacket(std::uint8_t step, const char* code, ByteView data) {
  TrHeader tr;
  tr.kind = kTrKindKeyExchange;
  tr.major_id = step;
  // Blanks go in first because the codes have five characters and the field eight; strlen then
  // leaves the terminating zero out of the copy.
  std::fill(tr.tr_code.begin(), tr.tr_code.end(), ' ');
  std::memcpy(tr.tr_code.data(), code, std::strlen(code));
  tr.data_length = static_cast<int>(data.size());
  GwHeader gw;
  gw.type = kTypeRequest;
  gw.sub_type = kSubTypeTr;
  gw.body_length = static_cast<int>(kTrHeaderSize + data.size());
  Bytes out;
  const auto gw_bytes = EncodeGwHeader(gw);
  const auto tr_bytes = EncodeTrHeader(tr);
  out.insert(out.end(), gw_bytes.begin(), gw_bytes.end());
  out.insert(out.end(), tr_bytes.begin(), tr_bytes.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

ByteView IvBytes() { return ByteView(reinterpret_cast<const std::uint8_t*>(kCipherIv), keyseal::kIvSize); }

}  // namespace

Bytes Hello0Packet() {
  // A byte array rather than a string literal, so no terminating zero is sent as a sixth byte.
  static constexpr std::uint8_t kHello[] = {'H', 'E', 'L', 'L', '0'};
  return KeyExchangePacket(1, "HELL0", kHello);
}

Bytes Hello1Packet(ByteView enciphered_key) { return KeyExchangePacket(2, "HELL1", enciphered_key); }

std::optional<Bytes> CipherData(int type, ByteView input, ByteView key, keyseal::Direction direction) {
  return keyseal::CipherRun(type, key, IvBytes(), direction, input);
}

// The result is tested first, so a minor id other than 1 refuses whatever the major id says. With
// both ids 1, 2048 bytes are an offer and 2049 are too long. The returned key is a view into
// `data` and lives no longer than it.
KeyReply ReadKeyReply(const TrHeader& header, ByteView data) {
  if (header.minor_id != 1) return {KeyReply::Kind::kRefused, {}};
  if (header.major_id != 1) return {KeyReply::Kind::kConfirmed, {}};
  if (data.size() > kServerKeyBufferSize) return {KeyReply::Kind::kOfferTooLong, {}};
  return {KeyReply::Kind::kOffer, data};
}

void SessionCipher::SetEncryption(bool on) {
  std::lock_guard lock(mutex_);
  encryption_ = on;
}

bool SessionCipher::encryption_on() const {
  std::lock_guard lock(mutex_);
  return encryption_;
}

// The key bytes may stay, since a cleared hello1_sent_ already stops their use. exchange_complete_
// is not touched; ClearExchangeComplete resets it.
void SessionCipher::ResetConnection() {
  std::lock_guard lock(mutex_);
  hello0_sent_ = false;
  hello1_sent_ = false;
}

// Test and set share one lock, so two callers cannot both be told to send HELL0.
bool SessionCipher::MarkHello0Sent() {
  std::lock_guard lock(mutex_);
  if (hello0_sent_) return false;
  hello0_sent_ = true;
  return true;
}

bool SessionCipher::exchange_complete() const {
  std::lock_guard lock(mutex_);
  return exchange_complete_;
}

void SessionCipher::ClearExchangeComplete() {
  std::lock_guard lock(mutex_);
  exchange_complete_ = false;
}

SessionCipher::Step SessionCipher::OnKeyReply(const TrHeader& header, ByteView data) {
  const KeyReply reply = ReadKeyReply(header, data);
  std::lock_guard lock(mutex_);
  switch (reply.kind) {
    case KeyReply::Kind::kRefused:
    case KeyReply::Kind::kOfferTooLong: {
      // A key that does not fit the buffer cannot be used; the exchange
      // fails as a refused one does rather than leaving the login flow waiting.
      encryption_ = false;
      Step step;
      step.failed = true;
      step.message_box = winport::cp949(u8"암호화 키교환에 실패했습니다.");
      if (reply.kind == KeyReply::Kind::kOfferTooLong) {
        step.log_line = winport::Format("<<<====VQComms key offer too long [%zu]>>>", data.size());
      }
      return step;
    }
    case KeyReply::Kind::kOffer:
      // Zeroed first so that a shorter key leaves no tail of an earlier one behind it.
      // ReadKeyReply has already made sure that the key fits.
      server_key_.fill(0);
      std::copy(reply.key.begin(), reply.key.end(), server_key_.begin());
      server_key_length_ = reply.key.size();
      // With encryption off the key is only stored and no HELL1 is made.
      if (encryption_) return MakeSessionKey();
      return {};
    case KeyReply::Kind::kConfirmed:
      // With encryption on, only a confirmation of our own HELL1 counts: a
      // logon must never go out under a key that was not agreed.
      if (!encryption_ || hello1_sent_) {
        exchange_complete_ = true;
        return {};
      }
      // This is not a failure: encryption stays on and the exchange goes on waiting, with only a
      // log line to show for it.
      return Step{false, std::nullopt, {}, "<<<====VQComms key confirmation before the key exchange ignored>>>"};
  }
  return {};
}

// Runs with mutex_ already held by OnKeyReply. The mutex is not recursive, so this method must not
// lock it again.
SessionCipher::Step SessionCipher::MakeSessionKey() {
  session_key_.fill(0);
  Step step;
  const std::optional<keyseal::Bytes> random = keyseal::RandomBytes(keyseal::kSessionKeySize);
  std::optional<keyseal::Bytes> enciphered;
  if (random) {
    enciphered = keyseal::PublicEncrypt(ByteView(server_key_.data(), server_key_length_), *random);
  }
  // Failed random bytes and failed enciphering both become -1 and end in the "less 128" box. The
  // test for 5 has to come first, or the range test would swallow it.
  const long length = enciphered ? static_cast<long>(enciphered->size()) : -1;
  if (length == 5) {
    step.message_box = "IA_RSA_PublicEncrypt nOutlen is 5";
  } else if (length < 128) {
    step.message_box = "IA_RSA_PublicEncrypt nOutlen is less 128";
  } else {
    std::copy(random->begin(), random->end(), session_key_.begin());
    // Key and flag change under the same lock, so Encipher cannot see the flag without the key
    // that belongs to it.
    hello1_sent_ = true;
    step.send = Hello1Packet(*enciphered);
  }
  return step;
}

// The lock is held through the cipher run so that a new offer cannot replace the key midway. Only
// the first kSessionKeySize bytes of the 64-byte buffer are used.
std::optional<Bytes> SessionCipher::Encipher(ByteView data) const {
  std::lock_guard lock(mutex_);
  if (!hello1_sent_) return std::nullopt;
  return CipherData(1, data, ByteView(session_key_.data(), keyseal::kSessionKeySize), keyseal::Direction::kEncipher);
}

std::optional<Bytes> SessionCipher::Decipher(ByteView data) const {
  std::lock_guard lock(mutex_);
  if (!hello1_sent_) return std::nullopt;
  return CipherData(1, data, ByteView(session_key_.data(), keyseal::kSessionKeySize), keyseal::Direction::kDecipher);
}

// Returns a copy of the whole buffer; the bytes after the key are zero.
std::array<std::uint8_t, kServerKeyBufferSize> SessionCipher::server_key() const {
  std::lock_guard lock(mutex_);
  return server_key_;
}

}  // namespace bootline
