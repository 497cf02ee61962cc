/*
 * Connects clients to simulated modem sessions over two transports: TCP with telnet and RFC 2217,
 * and a pseudo-terminal. A transport owns its Session, feeds it the client's bytes, line speed and
 * DTR, and sets the session's hooks for output, carrier and a vanishing line. The simulator opens
 * the transports that the options ask for and makes one session per TCP client and one for the
 * pseudo-terminal. The hooks capture their transport, so the destructors clear them before they
 * shut the session down. The work is driven by Qt signals and timers, so it needs a running event
 * loop.
 */
#include "hostsim/Server.h"

#include "hostsim/Logger.h"

#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace hostsim {

using namespace telnet;

// ---------------------------------------------------------------- RFC 2217

Rfc2217Connection::Rfc2217Connection(QTcpSocket *socket, std::unique_ptr<Session> session,
                                     const SimOptions &options, QObject *parent)
    : QObject(parent), socket_(socket), session_(std::move(session)),
      carrierLineOff_(options.carrierLineOff), storming_(options.telnetStorm) {
  // The socket arrives as a child of the QTcpServer; taking it over ties its life to this
  // connection.
  socket_->setParent(this);
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  codec_.data = [this](const QByteArray &bytes) { session_->ClientData(bytes); };
  codec_.reply = [this](const QByteArray &bytes) { Write(bytes); };
  codec_.comPort = [this](std::uint8_t command, const QByteArray &value) {
    ComPortCommand(command, value);
  };
  // Session bytes are data and must be escaped, since a bare 255 would be read as telnet's IAC.
  // What the codec sends through reply is already telnet and goes out unchanged.
  session_->output = [this](const QByteArray &bytes) {
    Write(TelnetServerCodec::EscapeData(bytes));
  };
  // The flag is ignored because SendModemState asks the session itself, so CarrierDetect has to
  // give the new state by the time this hook runs.
  session_->carrierChanged = [this](bool) { SendModemState(true); };
  // Closed once what was written before has gone out, as a server that goes away.
  session_->lineVanished = [this] {
    // Put off to the event loop, because closing can emit disconnected, whose handler shuts down
    // the very session that is still inside this call.
    QTimer::singleShot(0, this, [this] { socket_->disconnectFromHost(); });
  };
  session_->SetLineSpeed(static_cast<int>(baudRate_));
  // A storming server never reads what the client answers.
  if (!storming_)
    connect(socket_, &QTcpSocket::readyRead, this, [this] { codec_.Feed(socket_->readAll()); });
  // Accept ties Closed to deleteLater, and the destructor calls Shutdown again, so the session's
  // Shutdown has to bear being called twice.
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    Logger::Line(session_->Id(), QStringLiteral("client disconnected: the modem is freed"));
    session_->Shutdown();
    emit Closed();
  });
  QuickAck();
  Write(codec_.Greeting());
  Logger::Line(session_->Id(), QStringLiteral("client connected from %1:%2")
                                   .arg(socket_->peerAddress().toString())
                                   .arg(socket_->peerPort()));
  if (storming_) {
    Logger::Line(session_->Id(), QStringLiteral("telnet option storm: IAC DO without end"));
    // The first block starts the storm, and after that each bytesWritten signal asks for the next
    // one.
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] { Storm(); });
    QTimer::singleShot(0, this, [this] { Storm(); });
  }
}

void Rfc2217Connection::Storm() {
  // Kept just ahead of what the socket takes, so the storm costs the simulator no memory.
  constexpr qint64 kAhead = 256 * 1024;
  // A block is 4096 requests of 3 bytes, 12288 in all. It is added only while at most 262144 bytes
  // wait, so a storm write leaves no more than 274432 waiting.
  if (socket_->state() != QAbstractSocket::ConnectedState || socket_->bytesToWrite() > kAhead)
    return;
  QByteArray block;
  block.reserve(3 * 4096);
  for (int i = 0; i < 4096; ++i) {
    // Every option but the ones the line runs on, over and over.
    do
      ++stormOption_;
    while (stormOption_ == kBinary || stormOption_ == kSuppressGoAhead ||
           stormOption_ == kComPort || stormOption_ == kIac);
    block.append(static_cast<char>(kIac)).append(static_cast<char>(kDo));
    block.append(static_cast<char>(stormOption_));
  }
  socket_->write(block);
}

Rfc2217Connection::~Rfc2217Connection() {
  // Shutdown may still produce output or a carrier change; with the hooks cleared first, none of
  // it reaches an object that is being destroyed.
  session_->output = nullptr;
  session_->carrierChanged = nullptr;
  session_->lineVanished = nullptr;
  session_->Shutdown();
}

// Clients that leave Nagle's algorithm on hold back each small write until
// the previous one is acknowledged; acknowledging at once keeps single
// characters (the escape's pluses) as far apart as the client sent them.
void Rfc2217Connection::QuickAck() {
  const int on = 1;
  ::setsockopt(static_cast<int>(socket_->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on,
               sizeof on);
}

// Bytes that come while the socket is closing or closed are dropped, so the session can go on
// producing output without knowing the connection's state.
void Rfc2217Connection::Write(const QByteArray &bytes) {
  if (socket_->state() == QAbstractSocket::ConnectedState)
    socket_->write(bytes);
}

// Reports the modem lines through the client's mask. With changed set, nothing is sent if the mask
// has neither carrier bit; without it, a report always goes out. With the standard's bit values
// and a full mask, a carrier that comes up gives 128 + 32 + 16 + 8 = 184.
void Rfc2217Connection::SendModemState(bool changed) {
  std::uint8_t state = kDataSetReady | kClearToSend;
  if (session_->CarrierDetect() && !carrierLineOff_)
    state |= kCarrierDetect;
  if (changed)
    state |= kCarrierDelta;
  const std::uint8_t masked = state & modemStateMask_;
  if (changed && !(modemStateMask_ & (kCarrierDelta | kCarrierDetect)))
    return;
  Write(TelnetServerCodec::SubNegotiation(kNotifyModemState + kServerOffset,
                                          QByteArray(1, static_cast<char>(masked))));
}

// Handles one COM-PORT request. The answer uses the request's code plus the server offset and, for
// speed and framing, carries the value now in force, not the one asked for. A client thus sees
// that a value was refused, and can send 0 to ask for the current one.
void Rfc2217Connection::ComPortCommand(std::uint8_t command, const QByteArray &value) {
  auto answer = [&](const QByteArray &v) {
    Write(TelnetServerCodec::SubNegotiation(static_cast<std::uint8_t>(command + kServerOffset), v));
  };
  // An empty value reads as 0, which for most of these commands is the request to report the
  // setting.
  auto byteValue = [&]() { return value.isEmpty() ? 0 : static_cast<std::uint8_t>(value[0]); };
  switch (command) {
  case kSignature:
    answer(QByteArrayLiteral("HOSTSIM RFC 2217 MODEM LINE"));
    break;
  case kSetBaudRate: {
    // The rate comes as four bytes, high byte first: 00 00 09 60 is 9 * 256 + 96 = 2400. Zero and
    // rates above 921600 leave the speed alone, and the answer then repeats the old one.
    if (value.size() == 4) {
      const std::uint32_t rate =
          (static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[0])) << 24) |
          (static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[1])) << 16) |
          (static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[2])) << 8) |
          static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[3]));
      if (rate != 0 && rate <= 921600) {
        baudRate_ = rate;
        session_->SetLineSpeed(static_cast<int>(rate));
        Logger::Line(session_->Id(), QStringLiteral("line speed %1").arg(rate));
      }
    }
    QByteArray v(4, '\0');
    v[0] = static_cast<char>(baudRate_ >> 24);
    v[1] = static_cast<char>(baudRate_ >> 16);
    v[2] = static_cast<char>(baudRate_ >> 8);
    v[3] = static_cast<char>(baudRate_);
    answer(v);
    break;
  }
  case kSetDataSize:
    if (byteValue() >= 5 && byteValue() <= 8)
      dataSize_ = byteValue();
    answer(QByteArray(1, static_cast<char>(dataSize_)));
    break;
  case kSetParity:
    if (byteValue() >= 1 && byteValue() <= 5)
      parity_ = byteValue();
    answer(QByteArray(1, static_cast<char>(parity_)));
    break;
  case kSetStopSize:
    if (byteValue() >= 1 && byteValue() <= 3)
      stopSize_ = byteValue();
    answer(QByteArray(1, static_cast<char>(stopSize_)));
    break;
  // One command covers several lines, told apart by number. 0, 4, 7 and 10 ask for flow control,
  // break, DTR and RTS and are answered with the matching state code; with DTR on, 7 gives 8. The
  // other codes are echoed. DTR goes on to the session, while RTS is only remembered for later
  // questions.
  case kSetControl: {
    const std::uint8_t v = byteValue();
    std::uint8_t reply = v;
    if (v == 0)
      reply = 1; // no flow control
    else if (v == 7)
      reply = dtr_ ? 8 : 9;
    else if (v == 8 || v == 9) {
      dtr_ = v == 8;
      session_->SetDtr(dtr_);
    } else if (v == 10)
      reply = rts_ ? 11 : 12;
    else if (v == 11 || v == 12)
      rts_ = v == 11;
    else if (v == 4)
      reply = 6; // break off
    answer(QByteArray(1, static_cast<char>(reply)));
    break;
  }
  case kFlowSuspend:
  case kFlowResume:
    answer(QByteArray());
    break;
  case kSetLineStateMask:
    answer(QByteArray(1, static_cast<char>(byteValue())));
    break;
  case kSetModemStateMask:
    modemStateMask_ = byteValue();
    answer(QByteArray(1, static_cast<char>(modemStateMask_)));
    // Sent at once so that the client learns the present carrier state without waiting for a
    // change.
    SendModemState(false);
    break;
  case kPurgeData:
    // In RFC 2217 a 1 names the server's receive buffer, which holds what is on its way to the
    // client, and 3 names both buffers. A 2 concerns the client's own bytes, so the output queue
    // is left alone.
    if (byteValue() == 1 || byteValue() == 3)
      session_->PurgeOutput();
    answer(QByteArray(1, static_cast<char>(byteValue())));
    break;
  default:
    Logger::Line(session_->Id(),
                 QStringLiteral("unknown COM-PORT command %1 ignored").arg(command));
    break;
  }
}

// ---------------------------------------------------------------- pseudo-terminal

PtyTransport::PtyTransport(std::unique_ptr<Session> session, QObject *parent)
    : QObject(parent), session_(std::move(session)) {
  // Only the hooks are set here; there is no device until Open succeeds.
  session_->output = [this](const QByteArray &bytes) { Write(bytes); };
  session_->carrierChanged = [](bool) {}; // a pseudo-terminal has no carrier line
  // Vanish deletes the notifiers and shuts the session down, so it has to wait until the session's
  // call, and perhaps a notifier's signal, has returned.
  session_->lineVanished = [this] { QTimer::singleShot(0, this, [this] { Vanish(); }); };
}

PtyTransport::~PtyTransport() {
  session_->output = nullptr;
  session_->lineVanished = nullptr;
  session_->Shutdown();
  if (master_ >= 0)
    ::close(master_);
  if (slaveKeeper_ >= 0)
    ::close(slaveKeeper_);
}

// Returns the path of the client's end, or an empty string with *error set. After a failure the
// descriptor stays in master_, and the destructor closes it.
QString PtyTransport::Open(QString *error) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    *error = QStringLiteral("cannot open a pseudo-terminal: %1")
                 .arg(QString::fromLocal8Bit(strerror(errno)));
    return {};
  }
  const char *name = ::ptsname(master_);
  if (!name) {
    *error = QStringLiteral("pseudo-terminal has no name");
    return {};
  }
  // ptsname returns a buffer that a later call may overwrite, so the name is copied at once, here
  // and into slavePath_ for reopening.
  const QString path = QString::fromLocal8Bit(name);
  slavePath_ = QByteArray(name);
  KeepSlaveOpen();
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
  connect(readNotifier_, &QSocketNotifier::activated, this, &PtyTransport::ReadMaster);
  writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
  // A terminal that can take bytes would fire this notifier without pause, so FlushPending turns
  // it on only while something is left over.
  writeNotifier_->setEnabled(false);
  connect(writeNotifier_, &QSocketNotifier::activated, this, &PtyTransport::FlushPending);
  Logger::Line(session_->Id(), QStringLiteral("pseudo-terminal %1").arg(path));
  return path;
}

namespace {

// The B constants are codes that need not equal the speed they name, so they are translated one by
// one. A speed outside this list gives 0.
int BitsPerSecond(speed_t speed) {
  switch (speed) {
  case B300:
    return 300;
  case B1200:
    return 1200;
  case B2400:
    return 2400;
  case B4800:
    return 4800;
  case B9600:
    return 9600;
  case B19200:
    return 19200;
  case B38400:
    return 38400;
  case B57600:
    return 57600;
  case B115200:
    return 115200;
  default:
    return 0;
  }
}

} // namespace

void PtyTransport::KeepSlaveOpen() {
  // Holding the slave open keeps the master quiet while no client has it open, and raw
  // mode keeps CR, LF and control bytes as they are (the settings go with the last close).
  if (slaveKeeper_ >= 0)
    return;
  // O_CLOEXEC keeps the descriptor out of programs started from here; a copy held there would hide
  // the client's close from the master.
  slaveKeeper_ = ::open(slavePath_.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t{};
  if (slaveKeeper_ >= 0 && ::tcgetattr(slaveKeeper_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slaveKeeper_, TCSANOW, &t);
  }
}

// Called at the first bytes read, since opening the device alone does not show on the master. DTR
// is raised before those bytes reach the session, which matters after an earlier client left it
// dropped.
void PtyTransport::ClientArrived() {
  // From now on the client's end is the only one open, so the master reports its close.
  clientOpen_ = true;
  if (slaveKeeper_ >= 0)
    ::close(slaveKeeper_);
  slaveKeeper_ = -1;
  session_->SetDtr(true);
}

void PtyTransport::ClientLeft() {
  // A client that closes the device (killed, or ended without hanging up) drops DTR, and
  // the modem hangs up as a real one does.
  clientOpen_ = false;
  Logger::Line(session_->Id(), QStringLiteral("the client closed the device: DTR dropped"));
  session_->SetDtr(false);
  // Cleared after DTR has dropped, so that anything the hang-up itself wrote goes too and the next
  // client does not read the last one's leftovers.
  pending_.clear();
  // Reopening the slave ends the EIO state, which would otherwise keep the read notifier firing,
  // and puts the raw settings back.
  KeepSlaveOpen();
}

void PtyTransport::ReadMaster() {
  // Both ends share one set of terminal settings: the speed the client set on
  // its end is the line speed (the master reports the slave's settings).
  termios t{};
  // Read before the data, so that the bytes below are handled at the speed the client has just
  // set.
  if (::tcgetattr(master_, &t) == 0)
    session_->SetLineSpeed(BitsPerSecond(::cfgetospeed(&t)));
  char buffer[4096];
  // Reads until the master has nothing more; this needs the non-blocking mode set in Open, or the
  // last read would stall the whole simulator.
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      if (!clientOpen_)
        ClientArrived();
      session_->ClientData(QByteArray(buffer, static_cast<qsizetype>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    // No slave end is open any more: the client has gone.
    if (n < 0 && errno == EIO && clientOpen_)
      ClientLeft();
    else if (n < 0 && errno == EIO)
      KeepSlaveOpen();
    break;
  }
}

void PtyTransport::Vanish() {
  // Gives the last bytes a chance to go out; what the terminal does not take now is dropped below.
  FlushPending();
  // The notifiers go before the descriptor is closed, since a QSocketNotifier must not watch a
  // closed one.
  delete readNotifier_;
  delete writeNotifier_;
  readNotifier_ = nullptr;
  writeNotifier_ = nullptr;
  // With both ends of the master side closed, the client's device reports a hang-up.
  if (master_ >= 0)
    ::close(master_);
  if (slaveKeeper_ >= 0)
    ::close(slaveKeeper_);
  // The -1 makes Write drop whatever Shutdown may still send, and keeps the destructor from
  // closing the same number twice.
  master_ = -1;
  slaveKeeper_ = -1;
  pending_.clear();
  session_->Shutdown();
}

void PtyTransport::Write(const QByteArray &bytes) {
  if (master_ < 0)
    return;
  // New bytes always queue behind those still waiting, which keeps them in order after a partial
  // write.
  pending_.append(bytes);
  FlushPending();
}

// Writes as much as the terminal takes. If 6 of 10 bytes go, the other 4 stay at the front for the
// next round; once write refuses, the notifier calls this again when there is room.
void PtyTransport::FlushPending() {
  while (!pending_.isEmpty()) {
    const ssize_t n =
        ::write(master_, pending_.constData(), static_cast<std::size_t>(pending_.size()));
    if (n > 0) {
      pending_.remove(0, static_cast<qsizetype>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    break;
  }
  // There is no notifier before Open has made one or after Vanish has deleted it.
  if (writeNotifier_)
    writeNotifier_->setEnabled(!pending_.isEmpty());
}

// ---------------------------------------------------------------- simulator

HostSimulator::HostSimulator(SimOptions options, HostData data, QObject *parent)
    : QObject(parent), options_(std::move(options)), data_(std::move(data)) {
  // Done before any session exists, so every session is made from data that already has this
  // setting.
  if (options_.centerDown)
    data_.SetCenterDown(true);
}

HostSimulator::~HostSimulator() = default;

// Each session gets its own number for the log, while shared_ is the same for all of them, so the
// call counts it carries run on from client to client.
std::unique_ptr<Session> HostSimulator::NewSession() {
  return std::make_unique<Session>(nextId_++, options_, data_, shared_);
}

// Opens the transports in turn and stops at the first failure, with the reason in *error.
bool HostSimulator::Start(QString *error) {
  if (options_.rfc2217) {
    server_ = new QTcpServer(this);
    QHostAddress address;
    if (!address.setAddress(options_.listenAddress)) {
      *error = QStringLiteral("not an address: %1").arg(options_.listenAddress);
      return false;
    }
    if (!server_->listen(address, static_cast<quint16>(options_.port))) {
      *error = QStringLiteral("cannot listen on %1:%2: %3")
                   .arg(options_.listenAddress)
                   .arg(options_.port)
                   .arg(server_->errorString());
      return false;
    }
    connect(server_, &QTcpServer::newConnection, this, &HostSimulator::Accept);
  }
  if (options_.pty) {
    pty_ = std::make_unique<PtyTransport>(NewSession(), this);
    ptyPath_ = pty_->Open(error);
    if (ptyPath_.isEmpty())
      return false;
    if (!options_.ptyLink.isEmpty()) {
      // A link left by an earlier run would make QFile::link fail, as it does not replace an
      // existing name.
      QFile::remove(options_.ptyLink);
      if (!QFile::link(ptyPath_, options_.ptyLink)) {
        *error = QStringLiteral("cannot make the link %1").arg(options_.ptyLink);
        return false;
      }
    }
  }
  return true;
}

// Gives the port really in use, which matters when port 0 left the choice to the system; 0 means
// that there is no TCP server.
quint16 HostSimulator::Port() const {
  return server_ ? server_->serverPort() : 0;
}

void HostSimulator::Accept() {
  // One newConnection signal can stand for several waiting clients, so the queue is emptied each
  // time.
  while (QTcpSocket *socket = server_->nextPendingConnection()) {
    auto *connection = new Rfc2217Connection(socket, NewSession(), options_, this);
    // Closed is emitted from inside the connection's own handler, so the object may only be
    // deleted later, from the event loop.
    connect(connection, &Rfc2217Connection::Closed, connection, &QObject::deleteLater);
  }
}

} // namespace hostsim
