// The program's real link (QSerialPort on a pseudo-terminal, the ring and
// frame cutter, the request frames and the dispatcher) against the keyboard
// emulator on the other side of the line.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <random>

#include "e2e/ptykeyboard.h"
#include "link/parseq9.h"
#include "link/q9serial.h"
#include "link/q9sr.h"
#include "platform/qtserialservice.h"
#include "support/fakes.h"
#include "support/qtwait.h"

namespace kx90 {
namespace {

using testing::framesof;

using testing::spin;
using testing::waitfor;

// The firmware sender: answers each chunk request with the next chunk.
struct firmwareconsumer : testing::recordingconsumer {
  // Set by the fixture or test before any request arrives; rxdatarq writes its chunks through it,
  // so it must point at a live q9sr before the link starts dispatching.
  q9sr* sr = nullptr;
  std::vector<uint8_t> image;
  size_t sentbytes = 0;
  bool finished = false;
  // Each request gets one frame: a count byte of k + 1, 0xB0 0x01, up to 8 image bytes, then the
  // sum from appendsum. For an 11-byte image the requests get 8 bytes, then 3, then a frame with
  // no data (count 1), which sets finished so later requests go unanswered.
  void rxdatarq() override {
    if (finished) return;
    frame f;
    // sentbytes grows only by k, so it never passes image.size() and this subtraction cannot wrap.
    const size_t k = std::min<size_t>(8, image.size() - sentbytes);
    f.push_back(static_cast<uint8_t>(k + 1));
    f.push_back(0xB0);
    f.push_back(0x01);
    f.insert(f.end(), image.begin() + sentbytes, image.begin() + sentbytes + k);
    sentbytes += k;
    finished = k == 0;
    q9sr::appendsum(f);
    sr->q9write(f);
  }
};

// Members are destroyed in reverse order, so timer1 and the heard subscription go before keys, sr
// and link, which their callbacks use.
struct LinkE2e : ::testing::Test {
  std::unique_ptr<testing::ptykeyboard> pty;
  testing::tempfolder folder;
  config settings{folder.path()};
  testing::recordingboxes boxes;
  std::unique_ptr<qtserialservice> service;
  std::unique_ptr<q9serial> link;
  std::unique_ptr<q9sr> sr;
  firmwareconsumer keys;
  // Each entry is hex text cut to framedatalength(f[0]) + 3 bytes, because the framebuffer handed
  // over can be longer than the frame it holds.
  std::vector<std::string> frames;  // every frame the link handed over
  fanout<arrival>::subscription heard;
  QTimer timer1;

  // The order matters: the subscription is made before portopen, so no frame can arrive before it
  // is recorded and parsed.
  void start(sim::Faults faults = {}, int model = 0) {
    pty = std::make_unique<testing::ptykeyboard>(model, faults);
    ASSERT_FALSE(pty->path.empty());
    settings.initconfig("KX-90");
    service = std::make_unique<qtserialservice>(std::vector<std::string>{pty->path});
    link = std::make_unique<q9serial>(*service, settings, boxes);
    sr = std::make_unique<q9sr>(*link);
    keys.sr = sr.get();
    heard = testing::hear(link->arrivals, [this](const framebuffer& f) {
      frames.push_back(testing::tohex(std::span(f).first(framedatalength(f[0]) + 3)));
      parseq9(*sr, keys, f, nullptr);
    });
    const auto names = service->portnames();
    // The service lists only the pty path, and this index picks it from the end of portnames().
    link->portopen(static_cast<int>(names.size()) - 2);  // the pty, before the simulated keyboard
    ASSERT_TRUE(link->serialopen);
    // Each tick sends one poll through buildrq(false). Nothing is polled until polling() starts
    // the timer.
    QObject::connect(&timer1, &QTimer::timeout, [this] { sr->buildrq(false); });
  }

  void polling(int periodms = 50) { timer1.start(periodms); }
};

TEST_F(LinkE2e, PollsBringLedAndDisplayReports) {
  start();
  polling(10);
  ASSERT_TRUE(waitfor([&] { return keys.calls.size() >= 4; }));
  EXPECT_EQ(keys.calls[0], "lcddata 0 " + pty->keyboard.line(0));
  sr->q9kdown(3);
  ASSERT_TRUE(waitfor([&] { return sr->leddata[0] == 0x08; }));
  EXPECT_NE(std::find(keys.calls.begin(), keys.calls.end(), "UpdLED"), keys.calls.end());
  ASSERT_TRUE(waitfor([&] {
    return std::find(keys.calls.begin(), keys.calls.end(), "lcddata 2 Key 3") != keys.calls.end();
  }));
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(LinkE2e, BlockReadsAndWritesReachTheKeyboardsMemory) {
  start();
  sr->Wrteeprom(1, 5, 42);
  sr->Wrteeprom(2, 16, 0);
  sr->wrteemu(1, 3, 7);
  // Four 8-byte reads at offsets 0, 8, 16 and 24 fill uconfig[0..31], which is compared with block
  // 0 below.
  for (int offset = 0; offset < 32; offset += 8) sr->rqconfig(0, offset);
  sr->rdeeprom(1, 0);
  sr->rqconfig(2, 0);
  sr->rqversion();
  ASSERT_TRUE(waitfor([&] { return frames.size() >= 7; }));
  EXPECT_EQ(pty->keyboard.keytable()[5], 42);
  EXPECT_EQ(pty->keyboard.block(2)[3], 7);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(sr->uconfig[i], pty->keyboard.block(0)[i]) << i;
  EXPECT_EQ(sr->uconfig[16], 0);
  EXPECT_EQ(keys.tags[5], 42);
  EXPECT_EQ(sr->bconfig[3], 7);
  EXPECT_EQ(keys.calls.back().rfind("main rev - ", 0), 0u);
}

// The seeded 64 KiB image goes out as 8192 chunks of 8 bytes plus the empty frame, so the wait
// allows up to 60 s.
TEST_F(LinkE2e, FirmwareImageArrivesByteIdentical) {
  start();
  std::mt19937 random(7);
  keys.image.resize(64 * 1024);
  for (auto& b : keys.image) b = static_cast<uint8_t>(random());
  polling(50);
  sr->q9initdown();
  ASSERT_TRUE(waitfor([&] { return pty->keyboard.firmwareComplete(); }, 60000));
  EXPECT_EQ(pty->keyboard.firmwareLength(), keys.image.size());
  EXPECT_TRUE(std::equal(keys.image.begin(), keys.image.end(), pty->keyboard.firmware().begin(),
                         pty->keyboard.firmware().end()));
}

TEST_F(LinkE2e, SplitDelayedAndDroppedRepliesAreDispatchedInOrder) {
  // The received frames must equal framesof(pty->sent). A dropped reply is simply absent and must
  // not hold back or reorder those that follow.
  start({.drop = 0.2, .split = 0.7, .delayMs = 15, .jitterMs = 10, .seed = 11});
  polling(10);
  for (int i = 0; i < 60; ++i) {
    sr->q9kdown(i % 22);
    spin(20);
  }
  timer1.stop();
  spin(200);
  EXPECT_GT(pty->keyboard.repliesDropped(), 0);
  const auto sent = framesof(pty->sent);
  ASSERT_GT(sent.size(), 30u);
  EXPECT_EQ(frames, sent);
}

TEST_F(LinkE2e, NoiseAndCorruptionNeverStopTheLink) {
  start({.noise = 0.4, .split = 0.3, .corrupt = 0.1, .seed = 5});
  polling(10);
  spin(1500);
  timer1.stop();
  spin(100);
  const int answered = pty->keyboard.framesAnswered();
  ASSERT_GT(answered, 20);
  // At least 70% of the answered frames must reach the dispatcher. With 30 answered, more than 21
  // must arrive (integer division).
  EXPECT_GT(static_cast<int>(frames.size()), answered * 7 / 10);
  EXPECT_TRUE(boxes.texts.empty());
}

// User and system time, with seconds and microseconds summed separately before they are combined.
double cpuseconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(LinkE2e, ADisconnectedKeyboardLeavesTheProgramIdle) {
  start();
  polling(50);
  ASSERT_TRUE(waitfor([&] { return !frames.empty(); }));
  // A cable pulled while nothing is being sent fails on reading.
  timer1.stop();
  pty->hangup();
  ASSERT_TRUE(waitfor([&] { return !link->serialopen; }));
  // A zero-delay timer that fires within 100 ms shows that the event loop still runs after the
  // port is lost.
  bool ticked = false;
  QTimer::singleShot(0, [&] { ticked = true; });
  EXPECT_TRUE(waitfor([&] { return ticked; }, 100));

  // Polling restarts against a closed port. Over 2 s of wall time, less than 0.2 s of CPU may be
  // used.
  polling(50);
  const double before = cpuseconds();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(2000, &loop, &QEventLoop::quit);
  loop.exec();
  const double used = cpuseconds() - before;
  EXPECT_LT(used, 0.1 * wall.elapsed() / 1000.0) << used << " s of CPU";
  EXPECT_EQ(link->portname, "None");
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
}  // namespace kx90

namespace kx90 {
namespace {

// The same link against q9sim, the emulator as a program of its own.
TEST(Q9simE2e, ServesTheLinkOnItsPseudoTerminal) {
  // q9sim is looked for one folder above the test binary. The test is skipped when it is not
  // there.
  const QString tool = QCoreApplication::applicationDirPath() + "/../q9sim";
  if (!QFileInfo::exists(tool)) GTEST_SKIP() << "no q9sim beside the tests";
  QTemporaryDir dir;
  const QString image = dir.filePath("image.bin");
  QProcess sim;
  // The emulator writes the firmware it receives to image and prints its pseudo-terminal path as
  // its first line, which is read next.
  sim.start(tool, {"--model", "2", "--seconds", "20", "--firmware-out", image});
  ASSERT_TRUE(sim.waitForStarted());
  ASSERT_TRUE(waitfor([&] { return sim.canReadLine(); }));
  const std::string path = sim.readLine().trimmed().toStdString();

  testing::tempfolder folder;
  config settings{folder.path()};
  settings.initconfig("KX-90");
  testing::recordingboxes boxes;
  qtserialservice service{{path}};
  q9serial link{service, settings, boxes};
  q9sr sr{link};
  firmwareconsumer keys;
  keys.sr = &sr;
  // 11 bytes go out as a chunk of 8, a chunk of 3 and the empty frame, so an 11-byte file shows
  // the whole image arrived.
  keys.image = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const auto heard =
      testing::hear(link.arrivals, [&](const framebuffer& f) { parseq9(sr, keys, f, nullptr); });
  link.portopen(static_cast<int>(service.portnames().size()) - 2);
  ASSERT_TRUE(link.serialopen);

  QTimer timer1;
  QObject::connect(&timer1, &QTimer::timeout, [&] { sr.buildrq(false); });
  timer1.start(10);
  // The graphic display's time code comes as line 2.
  EXPECT_TRUE(waitfor([&] {
    return std::any_of(keys.calls.begin(), keys.calls.end(),
                       [](const std::string& c) { return c.rfind("lcddata 2 ", 0) == 0; });
  }));
  sr.q9initdown();
  EXPECT_TRUE(waitfor([&] { return QFileInfo(image).size() == 11; }));
  // Waiting for the process to finish keeps it from outliving the QProcess object.
  sim.terminate();
  sim.waitForFinished();
}

}  // namespace
}  // namespace kx90
