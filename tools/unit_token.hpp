#pragma once
// The secret tokens of field units. A token is 192 random bits from OpenSSL's generator,
// written as 32 URL-safe characters (base64url without padding), so that it can stand in
// a query string, a header or an app's identifier field as it is. The database keeps
// only its SHA-256 digest: a token has far too many bits to be guessed from the digest,
// so a deliberately slow password hash would add nothing but cost to every request.

#include <string>
#include <string_view>

namespace morvek::tool {

inline constexpr std::size_t Token_Characters = 32;

// A new token; Failure when the random generator cannot give one.
std::string New_Unit_Token();

// The SHA-256 digest of `token`, as 64 lower-case hexadecimal digits.
std::string Token_Digest(std::string_view token);

// True when the two digests are equal, comparing every byte whatever the first
// difference (CRYPTO_memcmp), so that the time taken tells nothing about them.
bool Same_Digest(std::string_view a, std::string_view b) noexcept;

}  // namespace morvek::tool
