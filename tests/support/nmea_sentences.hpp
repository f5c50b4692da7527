#pragma once
// Sentences with a correct checksum, built in the test rather than copied, and the
// simulator's sentence with the position the receiver's 32-bit steps make of it.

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

// The simulator's fix: 12:34:56 UTC on 1 January 2001, 35 44.032' N 78 44.867' W, 12.3
// knots, heading 180.
inline constexpr const char* Simulator =
    "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B";
// Its time as a day serial (days since 30 December 1899), bit for bit, and its position in
// degrees, bit for bit; in brackets the exact degrees + minutes / 60.
inline constexpr double Simulator_GMT = 0x1.20390c6bb5aa5p+15;  // 36892.524259259262
inline constexpr float Simulator_Latitude = 0x1.1ddef4p+5f;     // 35.7338638 (35.73386667)
inline constexpr float Simulator_Longitude = -0x1.3afdbap+6f;   // -78.7477798 (-78.74778333)

}  // namespace morvek::test
