#include "line_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command_line.hpp"

namespace morvek::tool {
namespace {

constexpr std::size_t Block = 16 * 1024;

}  // namespace

Line_Reader::Line_Reader(const std::string& path)
    : name_(path == "-" ? "standard input" : path), buffer_(Line_Reader::Max_Line + Block) {
  if (path == "-") {
    fd_ = 0;
  } else {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw Failure("cannot read " + path + ": " + std::strerror(errno));
    owns_fd_ = true;
  }
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      if (owns_fd_) ::close(fd_);
      throw Failure("cannot read " + name_ + ": " + std::strerror(EISDIR));
    }
    regular_file_ = S_ISREG(st.st_mode);
    if (regular_file_) file_size_ = static_cast<std::uint64_t>(st.st_size);
  }
}

Line_Reader::~Line_Reader() {
  if (owns_fd_) ::close(fd_);
}

bool Line_Reader::Fill() {
  if (at_end_) return false;
  // Keep the unread part at the front; the buffer holds one whole line plus a block.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // A pipe or terminal may make the next read wait: what was written so far goes out
  // first, so that a live stream shows its results as they come.
  if (!regular_file_) std::fflush(stdout);
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      if (std::memchr(buffer_.data() + end_, '\0', static_cast<std::size_t>(n)) != nullptr)
        saw_binary_ = true;
      end_ += static_cast<std::size_t>(n);
      bytes_read_ += static_cast<std::uint64_t>(n);
      return true;
    }
    if (n == 0) {
      at_end_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    throw Failure("cannot read " + name_ + ": " + std::strerror(errno));
  }
}

bool Line_Reader::Next(std::string_view& line) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const void* newline = std::memchr(start, '\n', end_ - begin_);
    if (newline != nullptr) {
      std::size_t length = static_cast<const char*>(newline) - start;
      begin_ += length + 1;
      if (skipping_) {  // the end of an overlong line: dropped with it
        skipping_ = false;
        continue;
      }
      while (length > 0 && start[length - 1] == '\r') --length;
      line = std::string_view(start, length);
      ++lines_;
      return true;
    }
    if (end_ - begin_ >= Max_Line) {  // no line end within the limit: skip to the next one
      if (!skipping_) ++lines_;
      skipping_ = true;
      begin_ = end_;
    }
    if (!Fill()) {
      if (begin_ == end_ || skipping_) return false;
      std::size_t length = end_ - begin_;  // a last line without its end
      start = buffer_.data() + begin_;
      begin_ = end_;
      while (length > 0 && start[length - 1] == '\r') --length;
      line = std::string_view(start, length);
      ++lines_;
      return true;
    }
  }
}

}  // namespace morvek::tool
