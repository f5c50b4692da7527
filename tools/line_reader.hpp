#pragma once
// Text lines from a file or standard input, read with read(2) in large blocks, so that a
// pipe costs what a file costs. A line ends at LF; CRs before it are dropped, so CR LF and
// CR CR LF end lines too, and a last line without its end counts. Memory stays bounded:
// a line longer than Max_Line bytes (binary data with no line end) is skipped whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvek::tool {

class Line_Reader {
 public:
  static constexpr std::size_t Max_Line = 64 * 1024;

  // path "-" is standard input. Failure "cannot read PATH: REASON" when the file cannot be
  // opened or is a directory.
  explicit Line_Reader(const std::string& path);
  ~Line_Reader();
  Line_Reader(const Line_Reader&) = delete;
  Line_Reader& operator=(const Line_Reader&) = delete;

  // The next line, valid until the next call; false at the end of the input. A read error
  // raises Failure naming the input.
  bool Next(std::string_view& line);

  // What the messages call the input: the path, or "standard input".
  const std::string& Name() const noexcept { return name_; }
  std::size_t Lines() const noexcept { return lines_; }
  // True once a NUL byte was read: the input holds binary data.
  bool Saw_Binary() const noexcept { return saw_binary_; }
  // Bytes of the input behind the lines returned so far, and the size of a file (0 for a
  // pipe or terminal, whose size is not known): how far a reader has got.
  std::uint64_t Bytes_Done() const noexcept { return bytes_read_ - (end_ - begin_); }
  std::uint64_t File_Size() const noexcept { return file_size_; }

 private:
  // Reads more input behind what is kept; false at the end of the input.
  bool Fill();

  int fd_ = -1;
  bool owns_fd_ = false;
  bool regular_file_ = false;
  std::uint64_t file_size_ = 0;
  std::uint64_t bytes_read_ = 0;
  std::string name_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;  // the unread bytes are buffer_[begin_, end_)
  bool at_end_ = false;
  bool skipping_ = false;  // inside an overlong line, up to its end
  bool saw_binary_ = false;
  std::size_t lines_ = 0;
};

}  // namespace morvek::tool
