#include "spool_file.hpp"

#include <cerrno>
#include <cstring>

#include "command_line.hpp"

namespace morvek::tool {
namespace {

[[noreturn]] void Fail(int error) {
  throw Failure(std::string("cannot write a temporary file: ") +
                std::strerror(error != 0 ? error : EIO));
}

}  // namespace

Spool_File::~Spool_File() {
  if (file_ != nullptr) std::fclose(file_);  // an unnamed file: closing removes it
}

void Spool_File::Write(std::string_view text) {
  kept_ += text;
  if (kept_.size() >= Kept_In_Memory) Spill();
}

void Spool_File::Clear() noexcept {
  std::string().swap(kept_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void Spool_File::Spill() {
  if (file_ == nullptr) {
    errno = 0;
    file_ = std::tmpfile();
    if (file_ == nullptr) Fail(errno != 0 ? errno : EIO);
  }
  if (std::fwrite(kept_.data(), 1, kept_.size(), file_) != kept_.size()) Fail(errno);
  kept_.clear();
}

void Spool_File::Copy_To(Output_File& out) {
  if (file_ != nullptr) {
    Spill();
    if (std::fflush(file_) != 0) Fail(errno);
    std::rewind(file_);
    std::string piece(Kept_In_Memory, '\0');
    std::size_t got;
    while ((got = std::fread(piece.data(), 1, piece.size(), file_)) > 0)
      out.Write(std::string_view(piece.data(), got));
    if (std::ferror(file_)) Fail(errno);
  }
  out.Write(kept_);
}

}  // namespace morvek::tool
