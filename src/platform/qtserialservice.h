// The real serial service: QSerialPort and QSerialPortInfo behind the seam.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/linewriter.h"
#include "platform/serialservice.h"
#include "sim/simport.h"

namespace kx90 {

class qtserialservice : public QObject, public serialservice {
  Q_OBJECT

 public:
  static constexpr const char* kSimulated = "Simulated keyboard";

  // extraports: device paths listed after the system's ports while they
  // exist (a test's pseudo-terminal, which the system never lists). simmodel: the keyboard
  // model the simulated keyboard emulates, asked each time it opens.
  explicit qtserialservice(std::vector<std::string> extraports = {},
                           std::function<int()> simmodel = nullptr, QObject* parent = nullptr);
  ~qtserialservice() override;

  std::vector<std::string> portnames() override;
  std::string portname(int index) const override;
  portinfo info(int index) const override;

  void setlinesettings(const linesettings& settings) override;
  bool open(int index) override;
  void close() override;
  bool isopen() const override;
  std::string openfailure() const override { return openfailure_; }
  std::string openreason() const override { return openreason_; }

  void write(std::span<const uint8_t> bytes) override;
  std::vector<uint8_t> readall() override;
  uint64_t readmicros() const override { return readat_; }

  void ondataavailable(std::function<void()> handler) override {
    dataavailable_ = std::move(handler);
  }
  void onlost(std::function<void()> handler) override { lost_ = std::move(handler); }
  void onblocked(std::function<void(bool)> handler) override { blocked_ = std::move(handler); }

  // What asks the driver for low latency on each newly opened port; by
  // default asklowlatency. Its answer is not needed: a refusal changes nothing.
  void setlowlatency(std::function<void(int fd)> ask) { lowlatency_ = std::move(ask); }

  // The settings the open port reports back.
  linesettings current() const;
  // The simulated keyboard while it is the open port, else null.
  sim::q9emu* simulated() const { return sim_.keyboard(); }

 private:
  struct entry {
    std::string name;
    QString location;
    bool simulated = false;
    std::string description;
    std::string serialnumber;
  };

  void listsystem();
  void listextra();
  bool openplainagain(const QString& device);
  bool openpaststalelock(const QString& device);
  void apply();
  void watchwritable();
  long writefd(std::span<const uint8_t> bytes);
  void settle(linewriter::outcome outcome);
  void writable();
  void notifydata();
  void failed(QSerialPort::SerialPortError error);
  void fail();

  std::vector<std::string> extraports_;
  std::vector<entry> entries_;
  linesettings settings_;
  std::function<int()> simmodel_;
  QSerialPort port_;
  sim::simport sim_;
  std::function<void()> dataavailable_;
  std::function<void()> lost_;
  std::function<void(bool)> blocked_;
  std::function<void(int)> lowlatency_;
  std::string openfailure_;
  std::string openreason_;
  uint64_t readat_ = 0;
  linewriter out_;
  // Watches for room on the line while bytes wait; exists while the port is open.
  QSocketNotifier* writable_ = nullptr;
  QTimer retry_;
};

}  // namespace kx90
