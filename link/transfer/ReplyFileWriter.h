#pragma once
// Streams a received file into a temporary file beside the target and renames it over
// the target only when the transfer succeeded, so memory stays flat and a failed transfer
// never leaves a file that could be read as a reply. Returns success flags.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostlink::transfer {

class ReplyFileWriter {
public:
  explicit ReplyFileWriter(std::string targetPath);
  ~ReplyFileWriter(); // discards what was not committed
  ReplyFileWriter(const ReplyFileWriter &) = delete;
  ReplyFileWriter &operator=(const ReplyFileWriter &) = delete;

  // Creates the temporary file; false when the target's directory cannot take it.
  bool Open();
  bool IsOpen() const { return fd_ >= 0; }
  // Appends; bytes past the limit (the size a sender announced) are dropped.
  bool Write(const std::uint8_t *data, std::size_t count);
  void SetLimit(std::int64_t limit) { limit_ = limit; }
  // Most bytes the sender may send at all (the announced length with its padding); Write
  // fails once they are exceeded, and OverCeiling() then says why. -1: no ceiling.
  void SetCeiling(std::int64_t ceiling) { ceiling_ = ceiling; }
  bool OverCeiling() const { return overCeiling_; }
  // Bytes accepted so far (before the limit cut them).
  std::int64_t Received() const { return received_; }
  // Bytes kept in the file.
  std::int64_t Kept() const { return kept_; }
  // Drops everything after the first count bytes kept.
  bool Truncate(std::int64_t count);
  // Makes the file the target. False (and nothing left behind) when that failed.
  bool Commit();
  // Removes the temporary file and any file at the target path.
  void Discard();
  const std::string &ErrorText() const { return error_; }

private:
  bool Flush();

  std::string targetPath_;
  std::string tempPath_;
  int fd_ = -1;
  std::vector<std::uint8_t> pending_;
  std::int64_t limit_ = -1;
  std::int64_t ceiling_ = -1;
  bool overCeiling_ = false;
  std::int64_t received_ = 0;
  std::int64_t kept_ = 0;
  bool committed_ = false;
  bool inPlace_ = false; // the target is a device or pipe, written directly
  std::string error_;
};

} // namespace hostlink::transfer
