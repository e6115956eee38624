/*
 * Serves held text and an open file through one window: text_ is the bytes at hand and at_ the
 * next one to take. The reading methods ask fill for bytes, and only fill reads the file. Held
 * text starts out ended, so fill never touches buffer_ for it.
 */
#include "interchange/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillet::interchange {

ByteSource::ByteSource(std::string_view text) : text_(text), ended_(true) {}

ByteSource::ByteSource(int fd, std::size_t pieceBytes) : fd_(fd), pieceBytes_(pieceBytes) {}

bool ByteSource::fill(std::size_t count) {
  while (text_.size() - at_ < count && !ended_) {
    // Consumed bytes go before the buffer grows.
    buffer_.erase(0, at_);
    at_ = 0;
    const std::size_t held = buffer_.size();
    // Leaves room for at least one byte, since a read of length zero would return 0 and pass for
    // the end.
    buffer_.resize(held + std::max(pieceBytes_, count - held));
    ssize_t n;
    do n = ::read(fd_, buffer_.data() + held, buffer_.size() - held);
    while (n < 0 && errno == EINTR);
    if (n < 0) readError_ = errno;
    buffer_.resize(held + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n <= 0) ended_ = true;
    text_ = buffer_;
  }
  return text_.size() - at_ >= count;
}

int ByteSource::peek(std::size_t ahead) {
  if (!fill(ahead + 1)) return -1;
  return static_cast<unsigned char>(text_[at_ + ahead]);
}

void ByteSource::skip(std::size_t count) {
  fill(count);
  at_ += std::min(count, text_.size() - at_);
}

void ByteSource::dropByteOrderMark() {
  if (peek(0) == 0xEF && peek(1) == 0xBB && peek(2) == 0xBF) skip(3);
}

bool ByteSource::readLine(std::string& line, std::size_t limit, bool& tooLong) {
  if (peek() < 0) return false;
  while (true) {
    if (at_ == text_.size() && !fill(1)) return true;
    const std::string_view rest = text_.substr(at_);
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view part = rest.substr(0, end);
    // The limit counts what the line already holds: with limit 10 and 8 bytes held, a part of 5
    // adds 2 and sets tooLong.
    const std::size_t room = line.size() < limit ? limit - line.size() : 0;
    if (part.size() > room) tooLong = true;
    line.append(part.substr(0, std::min(room, part.size())));
    at_ += part.size();
    if (end == std::string_view::npos) continue;
    const bool carriageReturn = text_[at_] == '\r';
    skip(1);
    // peek may read the next piece here, so a CR LF split between two pieces is still one line
    // break.
    if (carriageReturn && peek() == '\n') skip(1);
    return true;
  }
}

}  // namespace quillet::interchange
