// keyseal, the crypto library the launcher and its gateway rely on, here as a
// small layer over OpenSSL.
//
// The launcher needs four things from it: 16 random bytes, enciphering them
// under the gateway's public key, and enciphering and deciphering TR data
// with the session key in one run.  The gateway's side (a key pair, reading
// what the launcher enciphered) is here too, so the simulated gateway speaks
// exactly what the launcher speaks.  Formats: the public key travels as DER
// (PKCS#1 RSAPublicKey); the session key is enciphered with RSA-OAEP
// (SHA-256, MGF1 with SHA-256); cipher type 1 is AES-128-CBC with PKCS#7
// padding.  Every function is pure apart from the random source and is safe
// to call from any thread.
#ifndef BOOTLINE_KEYSEAL_H_
#define BOOTLINE_KEYSEAL_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace keyseal {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline constexpr std::size_t kSessionKeySize = 16;
inline constexpr std::size_t kIvSize = 16;

// `count` bytes from the system's random source; nothing when it fails.
std::optional<Bytes> RandomBytes(std::size_t count);

// `plain` enciphered under the DER public key; nothing when the key cannot be
// read or the text does not fit the key.
std::optional<Bytes> PublicEncrypt(ByteView der_public_key, ByteView plain);

// The gateway's key pair.
class KeyPair {
 public:
  // A new RSA key pair of `bits` bits; nothing when the library fails.
  static std::optional<KeyPair> Generate(int bits);
  KeyPair(KeyPair&&) noexcept;
  KeyPair& operator=(KeyPair&&) noexcept;
  ~KeyPair();

  // The public half as DER (PKCS#1 RSAPublicKey).
  Bytes PublicDer() const;
  // Reads what PublicEncrypt made with the public half.
  std::optional<Bytes> PrivateDecrypt(ByteView enciphered) const;

 private:
  struct Key;
  explicit KeyPair(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
};

enum class Direction { kDecipher = 0, kEncipher = 1 };

// One whole run of cipher `type` (1 to 4; only 1 is known here) over
// `input` with a 16-byte key and IV.  Nothing for an unknown type, a key or
// IV of the wrong size, or input that does not decipher.
std::optional<Bytes> CipherRun(int type, ByteView key, ByteView iv, Direction direction, ByteView input);

}  // namespace keyseal

#endif  // BOOTLINE_KEYSEAL_H_
