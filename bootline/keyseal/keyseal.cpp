/*
 * Wraps OpenSSL for RSA key pairs, RSA-OAEP, random bytes and AES-128-CBC. A KeyPair exports its
 * public half as DER, PublicEncrypt decodes that form to encipher for it, and PrivateDecrypt
 * reverses the step with the private half. Both directions run through RunOaep, so their padding
 * and digests agree. Failures come back as nullopt, or as an empty buffer from PublicDer.
 */
#include "bootline/keyseal.h"

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <climits>

namespace keyseal {

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

PkeyPtr ReadPublicDer(ByteView der) {
  EVP_PKEY* key = nullptr;
  // "type-specific" selects the bare RSA public key structure; it has to match the structure
  // PublicDer writes.
  OSSL_DECODER_CTX* decoder = OSSL_DECODER_CTX_new_for_pkey(&key, "DER", "type-specific", "RSA",
                                                            EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
  if (decoder == nullptr) return nullptr;
  const unsigned char* data = der.data();
  std::size_t length = der.size();
  const bool ok = OSSL_DECODER_from_data(decoder, &data, &length) == 1;
  OSSL_DECODER_CTX_free(decoder);
  if (!ok) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return PkeyPtr(key);
}

// The context for OAEP with SHA-256 and MGF1-SHA-256, ready for `init`.
PkeyCtxPtr OaepContext(EVP_PKEY* key, int (*init)(EVP_PKEY_CTX*)) {
  // The order matters: init chooses the operation, the padding mode applies to that operation, and
  // the OAEP digests are accepted only once OAEP padding is set.
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!ctx || init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) <= 0) {
    return nullptr;
  }
  return ctx;
}

using PkeyRun = int (*)(EVP_PKEY_CTX*, unsigned char*, std::size_t*, const unsigned char*, std::size_t);

// Runs the operation twice: with a null output to learn the largest possible size, then for real.
// A 2048-bit key gives 256 at first; deciphering a 16-byte secret then sets length to 16, and the
// buffer shrinks to that. With SHA-256 such a key takes at most 256 - 2*32 - 2 = 190 bytes of
// plain text, and longer input fails.
std::optional<Bytes> RunOaep(EVP_PKEY* key, int (*init)(EVP_PKEY_CTX*), PkeyRun run, ByteView input) {
  PkeyCtxPtr ctx = OaepContext(key, init);
  if (!ctx) return std::nullopt;
  std::size_t length = 0;
  if (run(ctx.get(), nullptr, &length, input.data(), input.size()) <= 0) return std::nullopt;
  Bytes out(length);
  if (run(ctx.get(), out.data(), &length, input.data(), input.size()) <= 0) return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace

std::optional<Bytes> RandomBytes(std::size_t count) {
  Bytes out(count);
  // RAND_bytes takes an int, so the count is checked before it is narrowed.
  if (count > INT_MAX || RAND_bytes(out.data(), static_cast<int>(count)) != 1) return std::nullopt;
  return out;
}

std::optional<Bytes> PublicEncrypt(ByteView der_public_key, ByteView plain) {
  PkeyPtr key = ReadPublicDer(der_public_key);
  if (!key) return std::nullopt;
  return RunOaep(key.get(), EVP_PKEY_encrypt_init, EVP_PKEY_encrypt, plain);
}

struct KeyPair::Key {
  PkeyPtr pkey;
};

KeyPair::KeyPair(std::unique_ptr<Key> key) : key_(std::move(key)) {}
KeyPair::KeyPair(KeyPair&&) noexcept = default;
KeyPair& KeyPair::operator=(KeyPair&&) noexcept = default;
// The destructor and the moves are defaulted down here because unique_ptr can delete a Key only
// where its definition is complete. A moved-from KeyPair holds no key and must not be used.
KeyPair::~KeyPair() = default;

std::optional<KeyPair> KeyPair::Generate(int bits) {
  PkeyPtr pkey(EVP_RSA_gen(static_cast<unsigned int>(bits)));
  if (!pkey) return std::nullopt;
  return KeyPair(std::make_unique<Key>(Key{std::move(pkey)}));
}

Bytes KeyPair::PublicDer() const {
  OSSL_ENCODER_CTX* encoder =
      OSSL_ENCODER_CTX_new_for_pkey(key_->pkey.get(), EVP_PKEY_PUBLIC_KEY, "DER", "type-specific", nullptr);
  if (encoder == nullptr) return {};
  unsigned char* data = nullptr;
  std::size_t length = 0;
  Bytes out;
  if (OSSL_ENCODER_to_data(encoder, &data, &length) == 1) out.assign(data, data + length);
  // The encoder allocated this buffer, so OpenSSL's own free must release it; after a failed
  // encoding the pointer is null, which is accepted.
  OPENSSL_free(data);
  OSSL_ENCODER_CTX_free(encoder);
  return out;
}

std::optional<Bytes> KeyPair::PrivateDecrypt(ByteView enciphered) const {
  return RunOaep(key_->pkey.get(), EVP_PKEY_decrypt_init, EVP_PKEY_decrypt, enciphered);
}

std::optional<Bytes> CipherRun(int type, ByteView key, ByteView iv, Direction direction, ByteView input) {
  // OpenSSL reads key and iv through bare pointers with no lengths, so wrong sizes must be stopped
  // here. The margin below INT_MAX keeps the padded length within an int.
  if (type != 1 || key.size() != kSessionKeySize || iv.size() != kIvSize || input.size() > INT_MAX - 32) {
    return std::nullopt;
  }
  CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  const int enc = direction == Direction::kEncipher ? 1 : 0;
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), enc) != 1) {
    return std::nullopt;
  }
  // Padding adds 1 to 16 bytes when enciphering: 20 bytes become 32, and 32 become 48. One extra
  // block is therefore enough.
  Bytes out(input.size() + 16);
  int updated = 0;
  int finished = 0;
  // Final writes the padded last block, or on deciphering checks and strips the padding; bad
  // padding or a partial block gives nullopt.
  if (EVP_CipherUpdate(ctx.get(), out.data(), &updated, input.data(), static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + updated, &finished) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(updated + finished));
  return out;
}

}  // namespace keyseal
