/*
 * Makes unit tokens, hashes them for storage and lookup, and compares the digests, all with
 * OpenSSL.
 */
#include "unit_token.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "command_line.hpp"

namespace morvek::tool {

std::string New_Unit_Token() {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // 32 characters of 6 bits are 24 bytes, a multiple of 3, so the loop below never reads past the
  // end and needs no padding.
  unsigned char bits[Token_Characters * 6 / 8];
  if (RAND_bytes(bits, sizeof bits) != 1)
    throw Failure("cannot make a token: the random generator failed");
  std::string token;
  for (std::size_t i = 0; i < sizeof bits; i += 3) {
    // Three bytes make four characters: 0x00 0x10 0x83 splits into 0, 1, 2, 3, which gives "ABCD".
    const unsigned group = static_cast<unsigned>(bits[i]) << 16 |
                           static_cast<unsigned>(bits[i + 1]) << 8 | bits[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) token += alphabet[(group >> shift) & 63];
  }
  // Unlike a plain memset, this wipe of a dying buffer is not optimised away.
  OPENSSL_cleanse(bits, sizeof bits);
  return token;
}

std::string Token_Digest(std::string_view token) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw Failure("cannot compute a token's digest");
  static const char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

bool Same_Digest(std::string_view a, std::string_view b) noexcept {
  // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace morvek::tool
