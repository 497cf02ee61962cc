#include "link/PortDetail.h"

#include <QByteArray>

namespace hostlink::detail {

namespace {

// For a line without a carrier-detect wire (an adapter, a server that reports it off):
// the carrier comes on with the modem's CONNECT line and goes off with NO CARRIER and with
// the line itself. Dropping DTR alone proves nothing (the wire may not reach the modem): a
// modem that hangs up on it says NO CARRIER, which a drain reads too.
class ModemLineCarrierPort : public CommPort {
public:
  explicit ModemLineCarrierPort(std::unique_ptr<CommPort> inner) : inner_(std::move(inner)) {}
  ~ModemLineCarrierPort() override = default;

  int Status() const override { return inner_->Status(); }
  std::string ErrorText() const override { return inner_->ErrorText(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool ReliableLine() const override { return inner_->ReliableLine(); }
  int SetSpeed(long bitsPerSecond) override { return inner_->SetSpeed(bitsPerSecond); }
  void SetDtr(bool on) override { inner_->SetDtr(on); }
  int WriteChar(std::uint8_t c, int timeoutMs) override { return inner_->WriteChar(c, timeoutMs); }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs) override {
    return inner_->WriteBlock(data, count, timeoutMs);
  }
  int ReadChar() override {
    const int c = inner_->ReadChar();
    if (c >= 0)
      Observe(static_cast<std::uint8_t>(c));
    return c;
  }
  std::size_t ReadBlock(std::uint8_t *dest, std::size_t maxCount) override {
    const std::size_t n = inner_->ReadBlock(dest, maxCount);
    for (std::size_t i = 0; i < n; ++i)
      Observe(dest[i]);
    return n;
  }
  bool WaitForInput(int timeoutMs) override { return inner_->WaitForInput(timeoutMs); }
  bool Carrier() override { return carrier_ && inner_->IsOpen(); }
  void FlushOutput() override { inner_->FlushOutput(); }
  void DrainInput() override {
    // What is dropped may still say the modem hung up.
    std::uint8_t block[512];
    std::size_t drained = 0;
    for (std::size_t n; drained < kDrainLimit && (n = inner_->ReadBlock(block, sizeof block)) > 0;
         drained += n)
      for (std::size_t i = 0; i < n; ++i)
        Observe(block[i]);
    inner_->DrainInput();
    line_.clear();
  }
  int WriteText(const std::string &text, int ending) override {
    return inner_->WriteText(text, ending);
  }
  void Close() override { inner_->Close(); }

private:
  void Observe(std::uint8_t b) {
    const char c = static_cast<char>(b & 0x7F);
    if (c != '\r' && c != '\n') {
      if (line_.size() < 40)
        line_.push_back(c);
      return;
    }
    const QByteArray line = QByteArray::fromStdString(line_).trimmed().toUpper();
    line_.clear();
    // "CONNECT" alone or with its speed and protocol: never a word that only begins so.
    if (line == "CONNECT" || line.startsWith("CONNECT ") || line.startsWith("CONNECT/"))
      carrier_ = true;
    else if (line == "NO CARRIER")
      carrier_ = false;
  }

  std::unique_ptr<CommPort> inner_;
  std::string line_;
  bool carrier_ = false;
};

} // namespace

std::unique_ptr<CommPort> MakeModemLineCarrierPort(std::unique_ptr<CommPort> inner) {
  return std::make_unique<ModemLineCarrierPort>(std::move(inner));
}

} // namespace hostlink::detail
