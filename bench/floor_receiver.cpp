// The floor of the transfer benchmark: the least an XMODEM-1K or YMODEM receiver can do
// with a real sender on the line.
//   bench_floor_receiver xmodem1k|ymodem FILE
// It talks on stdin/stdout like tools/qrb-receive, prompts with 'C', reads with blocking
// reads as large as the buffer, answers each block with an ACK the moment its last byte is
// in, checks nothing and keeps the file in memory until the end, where one write stores it.
// Linked against the C library only, so its start costs no more than any program's.
// Exit status 0 when the file arrived, 1 when the line failed, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned char kSoh = 0x01;
constexpr unsigned char kStx = 0x02;
constexpr unsigned char kEot = 0x04;
constexpr unsigned char kAck = 0x06;
constexpr int kEndWaitMs = 5000;

class Line {
public:
  // The next whole block or EOT: its first byte, with the block's data at Data(); -1 when
  // the line failed.
  int Next() {
    pos_ += used_;
    used_ = 0;
    for (;;) {
      if (pos_ < end_) {
        const unsigned char first = buffer_[pos_];
        const std::size_t size = first == kStx ? 1029 : first == kSoh ? 133 : 1;
        if (end_ - pos_ >= size) {
          used_ = size;
          return first;
        }
      }
      if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
      }
      const ssize_t n = read(STDIN_FILENO, buffer_.data() + end_, buffer_.size() - end_);
      if (n <= 0)
        return -1;
      end_ += static_cast<std::size_t>(n);
    }
  }
  const unsigned char *Data() const { return buffer_.data() + pos_ + 3; }
  std::size_t DataSize() const { return used_ > 1 ? used_ - 5 : 0; }
  // Waits up to ms for input: the sender may end without a last word.
  bool InputWithin(int ms) const {
    if (pos_ + used_ < end_)
      return true;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
  }

private:
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(64 * 1024);
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t used_ = 0;
};

bool Say(unsigned char c) {
  return write(STDOUT_FILENO, &c, 1) == 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3 || (std::strcmp(argv[1], "xmodem1k") != 0 && std::strcmp(argv[1], "ymodem") != 0)) {
    std::fprintf(stderr, "usage: bench_floor_receiver xmodem1k|ymodem FILE\n");
    return 2;
  }
  const bool batch = std::strcmp(argv[1], "ymodem") == 0;
  fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) & ~O_NONBLOCK);
  fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) & ~O_NONBLOCK);

  Line line;
  std::vector<unsigned char> file;
  long long announced = -1;
  Say('C');
  if (batch) {
    if (line.Next() != kSoh)
      return 1;
    const auto *name = line.Data();
    const auto *nameEnd = static_cast<const unsigned char *>(std::memchr(name, 0, 128));
    if (nameEnd)
      announced = std::strtoll(reinterpret_cast<const char *>(nameEnd + 1), nullptr, 10);
    Say(kAck);
    Say('C');
  }
  file.reserve(announced > 0 ? static_cast<std::size_t>(announced) + 1024 : 1 << 20);
  for (;;) {
    const int first = line.Next();
    if (first < 0)
      return 1;
    Say(kAck);
    if (first == kEot)
      break;
    if (first == kSoh || first == kStx)
      file.insert(file.end(), line.Data(), line.Data() + line.DataSize());
  }
  if (batch) {
    // The batch's empty end block.
    Say('C');
    if (line.InputWithin(kEndWaitMs) && line.Next() == kSoh)
      Say(kAck);
  }
  if (announced >= 0 && static_cast<std::size_t>(announced) < file.size())
    file.resize(static_cast<std::size_t>(announced));
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0)
    return 1;
  const unsigned char *p = file.data();
  for (std::size_t left = file.size(); left > 0;) {
    const ssize_t n = write(out, p, left);
    if (n <= 0)
      return 1;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return close(out) == 0 ? 0 : 1;
}
