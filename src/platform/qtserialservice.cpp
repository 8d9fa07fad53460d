// QSerialPort-backed serial service.
#include "platform/qtserialservice.h"

#include <unistd.h>

#include <QSerialPortInfo>
#include <cerrno>
#include <filesystem>

#include "platform/eventguard.h"
#include "platform/lowlatency.h"
#include "platform/openfailure.h"
#include "platform/openprobe.h"
#include "platform/ptyline.h"

namespace kx90 {

namespace {

// How long to wait before watching for room again after a wake-up in which
// the line took nothing, so such a line is never polled in a busy loop.
constexpr int kRetryMs = 20;

QSerialPort::Parity toqt(parity p) {
  switch (p) {
    case parity::even:
      return QSerialPort::EvenParity;
    case parity::odd:
      return QSerialPort::OddParity;
    default:
      return QSerialPort::NoParity;
  }
}

parity fromqt(QSerialPort::Parity p) {
  switch (p) {
    case QSerialPort::EvenParity:
      return parity::even;
    case QSerialPort::OddParity:
      return parity::odd;
    default:
      return parity::none;
  }
}

}  // namespace

qtserialservice::qtserialservice(std::vector<std::string> extraports, std::function<int()> simmodel,
                                 QObject* parent)
    : QObject(parent),
      extraports_(std::move(extraports)),
      simmodel_(std::move(simmodel)),
      lowlatency_([](int fd) { asklowlatency(fd); }),
      out_([this](std::span<const uint8_t> bytes) { return writefd(bytes); }) {
  out_.blockedchanged = [this](bool on) {
    if (blocked_) blocked_(on);
  };
  retry_.setSingleShot(true);
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, [this] {
    if (writable_ && out_.waiting() > 0) writable_->setEnabled(true);
  });
  sim_.model = simmodel_;
  sim_.dataavailable = [this] { notifydata(); };
  connect(&port_, &QSerialPort::readyRead, this, &qtserialservice::notifydata);
  connect(&port_, &QSerialPort::errorOccurred, this, &qtserialservice::failed);
}

qtserialservice::~qtserialservice() {
  port_.close();
}

// An exception unwinding through QSerialPort's readyRead emission leaves the
// port reading the tty but never notifying again, so a failing handler is
// caught here and its error raised again from a queued call, where the
// application's handler reports it and the port carries on.
// The port has just taken the bytes off the line: that is when they arrived,
// however long their handling takes.
void qtserialservice::notifydata() {
  readat_ = programmicros();
  if (dataavailable_) eventguard(dataavailable_);
}

std::vector<std::string> qtserialservice::portnames() {
  entries_.clear();
  listsystem();
  listextra();
  entries_.push_back({kSimulated, QString(), true, {}, {}});
  std::vector<std::string> names;
  for (const auto& e : entries_) names.push_back(e.name);
  return names;
}

void qtserialservice::listsystem() {
  for (const auto& info : QSerialPortInfo::availablePorts()) {
    entries_.push_back({info.portName().toStdString(), info.systemLocation(), false,
                        info.description().toStdString(), info.serialNumber().toStdString()});
  }
}

// An extra path that is gone (a pseudo-terminal hung up, a dangling link)
// is not offered, as a pulled adapter is not.
void qtserialservice::listextra() {
  for (const auto& path : extraports_) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored))
      entries_.push_back({path, QString::fromStdString(path), false, {}, {}});
  }
}

portinfo qtserialservice::info(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return {};
  const entry& e = entries_[index];
  return {e.name, e.description, e.serialnumber};
}

std::string qtserialservice::portname(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return {};
  return entries_[index].name;
}

// Settings take effect when the port opens, which is how the link uses them.
void qtserialservice::setlinesettings(const linesettings& settings) {
  settings_ = settings;
}

void qtserialservice::apply() {
  port_.setBaudRate(settings_.baud);
  port_.setDataBits(static_cast<QSerialPort::DataBits>(settings_.databits));
  port_.setParity(toqt(settings_.parity));
  port_.setStopBits(settings_.stopbits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  // The protocol never uses flow control; one switch covers XON/XOFF and
  // CTS/RTS, and DTR/DSR is not a flow control QSerialPort offers.
  port_.setFlowControl(settings_.xonxoff  ? QSerialPort::SoftwareControl
                       : settings_.rtscts ? QSerialPort::HardwareControl
                                          : QSerialPort::NoFlowControl);
}

bool qtserialservice::open(int index) {
  close();
  // The reason always belongs to this open, never to an earlier failure.
  openfailure_.clear();
  openreason_.clear();
  if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
  if (entries_[index].simulated) {
    sim_.open(simmodel_ ? simmodel_() : 0);
    return true;
  }
  port_.setPortName(entries_[index].location);
  apply();
  // QSerialPort applies the settings as it opens; applying them again to
  // an open pseudo-terminal fails on the parity it cannot keep.
  if (!port_.open(QIODevice::ReadWrite) && !openplainagain(entries_[index].location) &&
      !openpaststalelock(entries_[index].location)) {
    return false;
  }
  port_.clear();
  // The keyboard answers each request at once; an adapter that sits on the
  // answer for its latency timer would slow every exchange, above all the
  // firmware download, which waits for each chunk request.
  if (lowlatency_) lowlatency_(static_cast<int>(port_.handle()));
  watchwritable();
  return true;
}

void qtserialservice::watchwritable() {
  writable_ = new QSocketNotifier(port_.handle(), QSocketNotifier::Write, this);
  writable_->setEnabled(false);
  connect(writable_, &QSocketNotifier::activated, this,
          [this] { eventguard([this] { writable(); }); });
}

// A pseudo-terminal left in these very settings refuses them as "invalid
// argument"; once back to plain settings it takes them.
bool qtserialservice::openplainagain(const QString& device) {
  if (port_.error() != QSerialPort::UnsupportedOperationError) return false;
  if (!plainpseudoterminal(device.toStdString())) return false;
  return port_.open(QIODevice::ReadWrite);
}

// A lock file whose process is gone blocks nobody: it is removed and the
// port tried once more. Whatever stops the port then is explained.
bool qtserialservice::openpaststalelock(const QString& device) {
  const std::string path = device.toStdString();
  const hostview host = hostview::real();
  openfacts facts = examineopen(path, port_.errorString().toStdString(),
                                port_.error() == QSerialPort::PermissionError, host);
  if (stalelock(facts)) {
    std::error_code ignored;
    std::filesystem::remove(facts.holder->lockfile, ignored);
    if (port_.open(QIODevice::ReadWrite)) return true;
    facts = examineopen(path, port_.errorString().toStdString(),
                        port_.error() == QSerialPort::PermissionError, host);
  }
  const openexplanation why = explainopen(facts);
  openfailure_ = why.full;
  openreason_ = why.brief;
  return false;
}

// Bytes still waiting belonged to this port and go with it. The notifier
// may be the one whose wake-up is running now, so it goes later.
void qtserialservice::close() {
  sim_.close();
  retry_.stop();
  out_.clear();
  if (writable_) {
    writable_->setEnabled(false);
    writable_->deleteLater();
    writable_ = nullptr;
  }
  if (port_.isOpen()) port_.close();
}

bool qtserialservice::isopen() const {
  return port_.isOpen() || sim_.isopen();
}

// Frames go straight to the descriptor: QSerialPort's own buffered write
// costs three turns of the event loop per frame, most of the idle cost of
// polling twenty times a second, and it takes a line that refuses bytes for
// a moment (EAGAIN) for a broken port. What the line cannot take now waits
// in order, and every later frame goes behind it.
void qtserialservice::write(std::span<const uint8_t> bytes) {
  if (sim_.isopen()) return sim_.write(bytes);
  if (!port_.isOpen() || bytes.empty()) return;
  settle(out_.write(bytes));
}

long qtserialservice::writefd(std::span<const uint8_t> bytes) {
  const int fd = static_cast<int>(port_.handle());
  if (fd < 0) return -EBADF;
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  return n >= 0 ? static_cast<long>(n) : -errno;
}

void qtserialservice::settle(linewriter::outcome outcome) {
  if (outcome == linewriter::outcome::failed) return fail();
  if (!writable_) return;
  const bool waiting = outcome == linewriter::outcome::waiting;
  writable_->setEnabled(waiting && !retry_.isActive());
}

// A wake-up in which the line took nothing would come again at once.
void qtserialservice::writable() {
  if (!writable_) return;
  const size_t before = out_.waiting();
  const auto outcome = out_.drain();
  if (outcome == linewriter::outcome::waiting && out_.waiting() == before && writable_) {
    writable_->setEnabled(false);
    retry_.start();
    return;
  }
  settle(outcome);
}

std::vector<uint8_t> qtserialservice::readall() {
  if (sim_.isopen()) return sim_.readall();
  const QByteArray data = port_.readAll();
  return {data.begin(), data.end()};
}

// A port whose other side went away reports the same error over and over
// for as long as it stays open, so any real error closes it here.
void qtserialservice::failed(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return;
  fail();
}

void qtserialservice::fail() {
  if (!port_.isOpen()) return;
  close();
  if (lost_) lost_();
}

linesettings qtserialservice::current() const {
  linesettings s;
  s.baud = port_.baudRate();
  s.databits = port_.dataBits();
  s.parity = fromqt(port_.parity());
  s.stopbits = port_.stopBits() == QSerialPort::TwoStop ? 2 : 1;
  s.xonxoff = port_.flowControl() == QSerialPort::SoftwareControl;
  s.rtscts = port_.flowControl() == QSerialPort::HardwareControl;
  s.dtrdsr = false;
  return s;
}

}  // namespace kx90
