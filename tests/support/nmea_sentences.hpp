#pragma once
// Sentences with a correct checksum, built in the test rather than copied.

#include <cstdio>
#include <string>

namespace morvek::test {

// "$" + body + "*hh", hh the exclusive-or of the body's characters in hexadecimal.
inline std::string With_Checksum(const std::string& body, bool lower_case = false) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char hex[4];
  std::snprintf(hex, sizeof hex, lower_case ? "%02x" : "%02X", sum & 0xFFu);
  return "$" + body + "*" + hex;
}

// The same sentence with its last checksum digit changed: the checksum no longer matches.
inline std::string With_Wrong_Checksum(const std::string& body) {
  std::string sentence = With_Checksum(body);
  sentence.back() = sentence.back() == '0' ? '1' : '0';
  return sentence;
}

}  // namespace morvek::test
