#pragma once
// Text written now and copied into the output later, for a format whose parts come in
// another order than its rows: GPX's tracks follow all of its waypoints. It stays in
// memory up to Kept_In_Memory bytes and goes on in an unnamed temporary file beyond
// that, so memory stays bounded however much is spooled (and nothing is left behind).

#include <cstdio>
#include <string>
#include <string_view>

#include "output_file.hpp"

namespace morvek::tool {

class Spool_File {
 public:
  static constexpr std::size_t Kept_In_Memory = 1 << 20;

  Spool_File() = default;
  ~Spool_File();
  Spool_File(const Spool_File&) = delete;
  Spool_File& operator=(const Spool_File&) = delete;

  // Failure "cannot write a temporary file: REASON" when the file cannot be made or
  // written (a full disk).
  void Write(std::string_view text);
  // Writes everything spooled to `out`, in the order written.
  void Copy_To(Output_File& out);
  // Forgets everything spooled (and the file).
  void Clear() noexcept;

 private:
  void Spill();

  std::string kept_;
  std::FILE* file_ = nullptr;
};

}  // namespace morvek::tool
