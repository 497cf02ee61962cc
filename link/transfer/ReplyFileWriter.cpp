/*
 * Collects received bytes in pending_ and writes them out in large chunks, either to a hidden
 * temporary file or straight into a device or pipe. Open chooses between the two and must succeed
 * before Write, Truncate or Commit can. Commit ends the transfer by renaming; without it the
 * destructor discards everything.
 */
#include "link/transfer/ReplyFileWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostlink::transfer {

namespace {
constexpr std::size_t kFlushSize = 256 * 1024;

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
std::string DirectoryOf(const std::string &path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

ReplyFileWriter::ReplyFileWriter(std::string targetPath) : targetPath_(std::move(targetPath)) {}

ReplyFileWriter::~ReplyFileWriter() {
  if (!committed_)
    Discard();
}

bool ReplyFileWriter::Open() {
  if (fd_ >= 0)
    return true;
  // A device or pipe at the target (a user's /dev/null, say) is written in place: renaming
  // over it or removing it would replace the device with a plain file.
  struct stat existing {};
  // A directory takes the temporary file path too, so it fails only in Commit, where rename
  // refuses it.
  if (::stat(targetPath_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    fd_ = ::open(targetPath_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = std::string("cannot open the file: ") + std::strerror(errno);
      return false;
    }
    inPlace_ = true;
    pending_.reserve(kFlushSize);
    return true;
  }
  // For "out/r.txt" this is "out/.r.txt.XXXXXX". Staying in the target's directory keeps the
  // rename within one file system.
  std::string pattern = DirectoryOf(targetPath_) + "/." + BaseNameOf(targetPath_) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkstemp(name.data());
  if (fd_ < 0) {
    error_ = std::string("cannot create the file: ") + std::strerror(errno);
    return false;
  }
  // Set only after success, so Discard has no name to unlink when creation failed.
  tempPath_ = name.data();
  pending_.reserve(kFlushSize);
  return true;
}

bool ReplyFileWriter::Flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    // A write may take only part of the data; done marks where the next one resumes.
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      error_ = std::string("cannot write the file: ") + std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
  return true;
}

bool ReplyFileWriter::Write(const std::uint8_t *data, std::size_t count) {
  if (fd_ < 0)
    return false;
  // Counted before the limit cuts anything, so the ceiling judges what was sent, padding included.
  received_ += static_cast<std::int64_t>(count);
  if (ceiling_ >= 0 && received_ > ceiling_) {
    overCeiling_ = true;
    error_ = "the sender sent more than the reply's announced length";
    return false;
  }
  if (limit_ >= 0) {
    // With limit 1000 and 896 kept, a block of 128 has room for 104; the other 24 are dropped and
    // Write still succeeds.
    const std::int64_t room = limit_ > kept_ ? limit_ - kept_ : 0;
    if (static_cast<std::int64_t>(count) > room)
      count = static_cast<std::size_t>(room);
  }
  if (count == 0)
    return true;
  kept_ += static_cast<std::int64_t>(count);
  if (pending_.size() + count > kFlushSize && !Flush())
    return false;
  // pending_ is empty here, flushed above if it held anything, so assign loses no bytes.
  if (count >= kFlushSize) {
    pending_.assign(data, data + count);
    return Flush();
  }
  pending_.insert(pending_.end(), data, data + count);
  return true;
}

bool ReplyFileWriter::Truncate(std::int64_t count) {
  if (fd_ < 0 || count < 0 || count >= kept_)
    return fd_ >= 0;
  if (!Flush() || (!inPlace_ && ::ftruncate(fd_, count) != 0))
    return false;
  kept_ = count;
  return true;
}

bool ReplyFileWriter::Commit() {
  if (fd_ < 0)
    return false;
  bool ok = Flush();
  // Closing can report a delayed write error, so it comes before the rename and counts as failure.
  if (::close(fd_) != 0)
    ok = false;
  fd_ = -1;
  if (ok && !inPlace_ && ::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
    error_ = std::string("cannot store the file: ") + std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    Discard();
    return false;
  }
  // Keeps the destructor from unlinking the file just stored.
  committed_ = true;
  tempPath_.clear();
  return true;
}

// May run twice, as when ReceiveFile discards and the destructor follows: the descriptor and
// temporary name are cleared after use.
void ReplyFileWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
  if (!inPlace_)
    ::unlink(targetPath_.c_str());
  pending_.clear();
}

} // namespace hostlink::transfer
