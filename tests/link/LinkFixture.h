/*
 * Lets a test drive the link code against a modem or host that exists only in memory. LinkTest
 * signs the user in inside a temporary current directory and installs a port opener that returns
 * ports on its own line, so dialling and retrying need no hardware. What the link writes reaches
 * that line, where scripted answers or a FrameResponder feed replies back, while RecordingLink
 * keeps what the link reports. Link state, port opener, environment variables and current
 * directory belong to the whole process, so two of these fixtures cannot be in use at once.
 */
#pragma once
// A link object on a scripted line, a manual clock, a private DAT tree for user N1 and a
// scripted message-box responder: each test starts from a fresh process-wide link state.
#include "link/CHostLink.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TestUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

// A private current directory with its own system profile and network log-on file.
class LinkTree {
public:
  // Relative paths such as DAT/N1 resolve inside the tree only once setCurrent has succeeded, so
  // valid_ needs both the directory and the change. With an invalid directory the change is not
  // tried.
  LinkTree() : previous_(QDir::currentPath()) {
    qputenv("QRB_SYSTEM_INI", QFile::encodeName(dir_.filePath(QStringLiteral("system.ini"))));
    qputenv("QRB_NETWORK_LOGON", QFile::encodeName(dir_.filePath(QStringLiteral("logon/net"))));
    valid_ = dir_.isValid() && QDir::setCurrent(dir_.path());
  }
  // Leaves the directory before dir_ deletes it: this body runs ahead of the members' destructors,
  // and some systems refuse to remove a current directory.
  ~LinkTree() { QDir::setCurrent(previous_); }
  bool IsValid() const { return valid_; }
  QString Path(const QString &relative) const { return dir_.filePath(relative); }
  bool MakeDir(const QString &relative) const { return QDir(dir_.path()).mkpath(relative); }
  // Makes missing parent folders first and replaces old content; a short write counts as failure.
  bool WriteFile(const QString &relative, const QByteArray &bytes) const {
    QDir().mkpath(QFileInfo(Path(relative)).path());
    QFile file(Path(relative));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
  }
  // A file that cannot be opened reads as empty, just like one without content.
  QByteArray ReadFile(const QString &relative) const {
    QFile file(Path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  bool WriteSystemProfile(const QByteArray &ini) const {
    return WriteFile(QStringLiteral("system.ini"), ini);
  }

private:
  QTemporaryDir dir_;
  QString previous_;
  bool valid_ = false;
};

// The signed-in user N1 of a fresh tree, with the simulator's packet-network log-on.
inline ::testing::AssertionResult PrepareSimulatorUser(LinkTree &tree) {
  if (!tree.IsValid())
    return ::testing::AssertionFailure() << "no private tree";
  ResetLinkState();
  testsupport::SignInTestUser(QStringLiteral("N1"));
  testsupport::SetTestDebugMode(false);
  if (!tree.MakeDir(QStringLiteral("DAT/N1/TMP")))
    return ::testing::AssertionFailure() << "cannot make DAT/N1/TMP";
  QString error;
  if (!testsupport::SetUpNetworkLogOn(QStringLiteral("QRBDEMO1"), QStringLiteral("VL2026"), &error))
    return ::testing::AssertionFailure() << qPrintable(error);
  return ::testing::AssertionSuccess();
}

// Records every status it is told; empty texts are counted, not kept.
class RecordingLink : public CHostLink {
public:
  explicit RecordingLink(QObject *owner = nullptr,
                         hostlink::Line &line = hostlink::ApplicationLine())
      : CHostLink(owner, line) {
    SetStatusReport([this](int state, const QString &text) { Record(state, text); });
  }
  void Record(int state, const QString &text) {
    if (text.isEmpty()) {
      // Counted before the hook runs, so onRefresh already sees its own refresh in the total.
      ++refreshes;
      if (onRefresh)
        onRefresh(*this);
      return;
    }
    statuses.append({state, text});
  }
  QStringList Texts() const {
    QStringList out;
    for (const auto &s : statuses)
      out << s.second;
    return out;
  }
  QList<QPair<int, QString>> statuses;
  int refreshes = 0;
  std::function<void(RecordingLink &)> onRefresh;
};

// The communications file lines of a usual user.
inline QByteArray CommFile(const QByteArray &access = "S", const QByteArray &speed = "2400",
                           const QByteArray &transfer = "1") {
  // The position of a line gives its meaning: two phone numbers, then the access method, with
  // speed seventh and transfer method eighth. CommFile("P") changes the third line alone.
  return "5551212\r\n5553434\r\n" + access + "\r\nZORERI\r\n0\r\nATE0V1\r\n" + speed + "\r\n" +
         transfer + "\r\n";
}

class LinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree.IsValid());
    ResetLinkState();
    testsupport::SignInTestUser(QStringLiteral("N1"));
    testsupport::SetTestDebugMode(false);
    ASSERT_TRUE(tree.MakeDir(QStringLiteral("DAT/N1/TMP")));
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=scripted\n"));
    // openStatus and openError are read at the moment of opening, so a test can set them after
    // SetUp to make later opens fail. Each call makes a new port on the same line.
    previousOpener = SetPortOpener([this](const QString &, long speed) {
      line.SetSpeed(speed);
      return line.MakePort(openStatus, openError);
    });
  }
  void TearDown() override {
    ResetLinkState();
    // The installed opener captures this fixture, so it must be replaced before the members are
    // destroyed.
    SetPortOpener(previousOpener);
    testsupport::SetTestDebugMode(false);
  }
  // Puts the link on line over the scripted port, as after a log-on.
  void GoOnline() {
    SetLinkPort(line.MakePort());
    ApplicationLinkState().state = LinkStates::Online;
    // Both counters start at 1, so a scripted host answers the first request with Frame(1, ...)
    // and the one after it with Frame(2, ...).
    ApplicationLinkState().sendSeq = 1;
    ApplicationLinkState().recvSeq = 1;
    ApplicationLinkState().settings.speed = "14400";
    ApplicationLinkState().settings.transferMethod = "1";
  }

  LinkTree tree;
  platform::ManualClock clock{1000000};
  platform::ScriptedMessageBoxes boxes;
  testsupport::ScriptedLine line;
  int openStatus = 0;
  std::string openError;
  PortOpener previousOpener;
};

// Answers every frame the client writes with the frame that reply() builds from it (an
// empty reply sends nothing). Whole frames only: header, then body and check when present.
class FrameResponder {
public:
  using Builder =
      std::function<QByteArray(const hostlink::frame::Header &request, const QByteArray &body)>;
  FrameResponder(testsupport::ScriptedLine &line, Builder reply, qint64 delayMs = 20)
      : reply_(std::move(reply)) {
    // The callback captures this, so the responder must live as long as the line is written to.
    line.OnWrite([this, delayMs](testsupport::ScriptedLine &l, const QByteArray &written) {
      pending_ += written;
      // Modem commands lack the four-byte mark and are dropped here. The mark has to arrive whole
      // in one write; the rest of the frame may follow in pieces, which pending_ gathers.
      if (pending_.size() < 4 || !pending_.startsWith(QByteArray("\x04\x03\x02\x01", 4))) {
        pending_.clear();
        return;
      }
      if (pending_.size() < qsizetype(hostlink::frame::kHeaderSize))
        return;
      hostlink::frame::Header h;
      hostlink::frame::DecodeHeader(reinterpret_cast<const std::uint8_t *>(pending_.constData()),
                                    h);
      // The two check bytes exist only with a body: length 4 makes the header plus 6, length 0 the
      // header alone.
      const qsizetype total =
          qsizetype(hostlink::frame::kHeaderSize) + (h.bodyLength ? h.bodyLength + 2 : 0);
      if (pending_.size() < total)
        return;
      requests.append(pending_.left(total));
      const QByteArray body = pending_.mid(hostlink::frame::kHeaderSize, h.bodyLength);
      pending_.clear();
      // A builder that needs its own delay can feed the line itself and return nothing, which
      // skips the feed below.
      const QByteArray answer = reply_(h, body);
      if (!answer.isEmpty())
        l.Feed(answer, delayMs);
    });
  }
  QList<QByteArray> requests;

private:
  Builder reply_;
  QByteArray pending_;
};

inline QByteArray Frame(std::uint16_t sequence, std::uint16_t status, const QByteArray &body,
                        hostlink::frame::ByteOrder order = hostlink::frame::ByteOrder::LowFirst,
                        std::uint16_t type = hostlink::frame::kTypeRequest) {
  hostlink::frame::Header h;
  h.sequence = sequence;
  h.status = status;
  h.type = type;
  // The header's length stays unset here because it follows from the body: "FULL" is announced as
  // 4.
  const auto bytes = hostlink::frame::EncodeFrame(h, body.toStdString(), order);
  return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// A header announcing length bytes, without the body (for replies sent in pieces or as files).
inline QByteArray HeaderOnly(std::uint16_t sequence, std::uint16_t length,
                             std::uint16_t status = 0) {
  hostlink::frame::Header h;
  h.sequence = sequence;
  h.status = status;
  h.bodyLength = length;
  QByteArray out(int(hostlink::frame::kHeaderSize), '\0');
  hostlink::frame::EncodeHeader(h, hostlink::frame::ByteOrder::LowFirst,
                                reinterpret_cast<std::uint8_t *>(out.data()));
  return out;
}

inline QByteArray WithBodyCheck(const QByteArray &body) {
  const std::uint16_t crc = hostlink::frame::Crc16(
      reinterpret_cast<const std::uint8_t *>(body.constData()), std::size_t(body.size()));
  // The check goes high byte first, whatever order the header uses: 0x12AB is appended as 12, then
  // AB.
  return body + char(crc >> 8) + char(crc & 0xFF);
}
