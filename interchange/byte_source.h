// The bytes of an address book as the readers take them: from text the
// caller holds, or from an open file read a piece at a time, so that a
// reader never needs the whole file in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::interchange {

class ByteSource {
 public:
  // Over `text`, which must outlive the source.
  explicit ByteSource(std::string_view text);
  // Over the file open as `fd`, from its current position (not closed
  // here), read `pieceBytes` at a time.
  explicit ByteSource(int fd, std::size_t pieceBytes = 64 << 10);

  // The byte `ahead` places on (0 .. 255), or -1 past the end. Looking far
  // ahead makes the source hold that much.
  int peek(std::size_t ahead = 0);
  void skip(std::size_t count = 1);
  // Drops a leading UTF-8 byte order mark.
  void dropByteOrderMark();

  // Appends one physical line to `line`, without its line break (CR LF, LF
  // or CR), and moves past it. False at the end of the text. A line longer
  // than `limit` is cut there and `tooLong` set; the rest of it is skipped.
  bool readLine(std::string& line, std::size_t limit, bool& tooLong);

  // The errno of a failed read; the source then ends there.
  int readError() const { return readError_; }

 private:
  // Makes at least `count` bytes available unless the file ends first.
  bool fill(std::size_t count);

  int fd_ = -1;
  std::size_t pieceBytes_ = 0;
  std::string buffer_;     // file bytes read and not yet consumed, from `at_`
  std::string_view text_;  // what is available: the held text or buffer_
  std::size_t at_ = 0;
  bool ended_ = false;
  int readError_ = 0;
};

}  // namespace quillet::interchange
