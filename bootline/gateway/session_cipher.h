// The session key exchange with the gateway and the cipher of TR data.
//
// The exchange is two TRs of kind 'C': the launcher offers "HELL0", the
// gateway answers with its public key, the launcher sends "HELL1" with a
// fresh 16-byte session key enciphered under that key, and the gateway
// confirms.  The packet codec here is pure.  SessionCipher holds the login
// window's cipher members (switch, server key, session key, per-connection
// state); HELL0 is sent on the user interface thread, the replies arrive on
// the socket's worker, enciphering runs on the user interface thread, so
// every member is guarded by one lock.
#ifndef BOOTLINE_GATEWAY_SESSION_CIPHER_H_
#define BOOTLINE_GATEWAY_SESSION_CIPHER_H_

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "bootline/keyseal.h"
#include "gateway/gateway_packet.h"

namespace bootline {

// The server key buffer: a longer key offer is refused, never cut.
inline constexpr std::size_t kServerKeyBufferSize = 2048;
// The fixed initialisation vector, the same in both directions.
inline constexpr char kCipherIv[] = "QUARBLEX DOMINO.";

// The "HELL0" offer: 53 bytes on the wire.
Bytes Hello0Packet();
// "HELL1" carrying the session key enciphered under the gateway's key.
Bytes Hello1Packet(ByteView enciphered_key);

// CipherData: cipher `type` over `input` with the 16-byte session key and
// the fixed IV; nothing when the run fails (the library's negative length).
std::optional<Bytes> CipherData(int type, ByteView input, ByteView key, keyseal::Direction direction);

// What one 'C' block of the gateway says.
struct KeyReply {
  enum class Kind { kRefused, kOffer, kOfferTooLong, kConfirmed };
  Kind kind = Kind::kRefused;
  ByteView key;  // the offered key, for kOffer
};
// Byte 5 (minor id) is the result, 1 accepted; byte 4 (major id) 1 marks the
// key offer, any other value confirms.
KeyReply ReadKeyReply(const TrHeader& header, ByteView data);

class SessionCipher {
 public:
  // What the login window must do after a reply block.
  struct Step {
    bool failed = false;           // end the walk, encryption off, cancel
    std::optional<Bytes> send;     // a packet to send (HELL1)
    std::string message_box;       // a box to show (CP949), empty for none
    std::string log_line;          // a line for the debug viewer
  };

  void SetEncryption(bool on);
  bool encryption_on() const;

  // A new connection: no HELL0 sent, no session key of its own yet.
  void ResetConnection();
  // Marks HELL0 sent; false when it was sent already on this connection.
  bool MarkHello0Sent();
  bool exchange_complete() const;
  void ClearExchangeComplete();

  // The gateway's 'C' block (reply handling and, for an offer, step 3: the
  // session key and HELL1).
  Step OnKeyReply(const TrHeader& header, ByteView data);

  // TR data under the session key of this connection.  Nothing when no key
  // was agreed on this connection or the cipher fails.
  std::optional<Bytes> Encipher(ByteView data) const;
  std::optional<Bytes> Decipher(ByteView data) const;

  // The server key buffer as received (tests).
  std::array<std::uint8_t, kServerKeyBufferSize> server_key() const;

 private:
  Step MakeSessionKey();

  mutable std::mutex mutex_;
  bool encryption_ = false;
  bool exchange_complete_ = false;
  std::array<std::uint8_t, kServerKeyBufferSize> server_key_{};
  std::size_t server_key_length_ = 0;
  std::array<std::uint8_t, 64> session_key_{};
  bool hello0_sent_ = false;
  bool hello1_sent_ = false;  // a session key was made on this connection
};

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_SESSION_CIPHER_H_
