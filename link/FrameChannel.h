#pragma once
// The frame channel: frames out and in over the character channel. It fills in the
// header's sequence, dial attempts, access method and check values, reads and checks the
// host's answers (late answers and second copies dropped on the way), and takes a reply
// sent as a file. It never dials: a send on a line that is down ends in code 40.

#include "link/CharChannel.h"
#include "link/frame/Frame.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace hostlink {

class FrameChannel : public CharChannel {
public:
  FrameChannel(QObject *owner, Line &line);

  // Opens the port as the character channel does, forgetting any frame read before.
  [[nodiscard]] int OpenPort();

  void BuildHeader(std::uint16_t type);
  // Sets the body of the send buffer (cut to 4000 bytes) and its length word.
  void SetRequestBody(const QByteArray &body);
  [[nodiscard]] int ReceiveMessage();
  [[nodiscard]] int ReceiveReplyHeader();
  void ReadErrorText();
  void DrainReply();
  // 0, 34 when the transfer failed, 31 (with the path and the reason) when the file could
  // not be stored.
  [[nodiscard]] int ReceiveReplyFile();

  int ReplyLength() const;
  int ReceivedCount() const { return receivedCount_; }
  int ReadPosition() const { return readPosition_; }
  // "DAT\<id>\tmp\nspmsg" of the user current at construction.
  QString ReplyFilePath() const { return replyFilePath_; }
  QString ReplyFileNativePath() const;
  const std::uint8_t *SendBuffer() const { return sendBuffer_.data(); }
  const std::uint8_t *ReceiveBuffer() const { return receiveBuffer_.data(); }
  // The line is quiet from now on: the pause before the next frame counts from here.
  // A whole reply read sets this too; each mark serves one frame.
  void NoteLineQuiet();

protected:
  // The pause before a frame, less the time the line has been quiet since the mark.
  void PauseBeforeFrame(int ms);
  // The line was busy (dialling, the rest of a reply): the next pause is whole.
  void ForgetLineQuiet() { quietSinceMs_ = -1; }
  // The status texts a send starts with.
  void AnnounceFrame(bool control);
  // True when the connection is up; a lost line turns the state to off line first.
  bool LineUp();
  // Announces, then sends the frame in the send buffer and reads its answer; 40 when the
  // line is down.
  [[nodiscard]] int SendFrame(bool control);
  // Sends the frame in the send buffer on a line that is up and reads its answer.
  [[nodiscard]] int TransmitFrame(bool control);
  [[nodiscard]] int ReceiveHeader();
  // True for an answer the host owed to a request sent again: not the one awaited now.
  bool IsLateAnswer() const;
  // True for a second copy of the answer last taken, unless this request asked for it
  // again under the same number.
  bool IsCopyOfTakenAnswer() const;
  std::uint16_t SentSequence() const;
  std::uint16_t ReceivedHeaderCheck() const;
  // Reads and drops the body of the header just received.
  [[nodiscard]] int DiscardBody();
  // The header last read, its words in this client's order.
  const frame::Header &ReceivedHeader() const { return received_; }
  // Clears the receive buffer and the header read.
  void ForgetReceived();
  // The header in the send buffer.
  frame::Header SentHeader() const;

  qint64 quietSinceMs_ = -1;
  long lastProgressCount_ = 0; // the byte count a transfer's progress reported last
  QString replyFilePath_;
  int receivedCount_ = 0;
  int readPosition_ = 0;
  bool bodyChecked_ = false; // the check value of a reply on the line was read
  bool bodyDamaged_ = false;
  frame::Header received_;
  frame::ByteOrder receivedOrder_ = frame::ByteOrder::LowFirst;
  std::array<std::uint8_t, frame::kBufferSize> sendBuffer_{};
  std::array<std::uint8_t, frame::kBufferSize> receiveBuffer_{};
};

} // namespace hostlink
