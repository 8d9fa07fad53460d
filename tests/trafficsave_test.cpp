/*
 * Tests the text helpers behind the traffic log, and savetraffic, which writes a header line and
 * then every row oldest first in the appendline format. A save must replace an existing file
 * whole, keep its permission bits and leave no other file beside it. On failure it returns false
 * with a reason and leaves what was already there.
 */
#include "traffic/trafficsave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/hex.h"
#include "traffic/traffictext.h"

namespace kx90 {
namespace {

namespace fs = std::filesystem;
using testing::hex;

// Reads the file in binary so that the exact bytes, newlines included, are compared.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

TEST(Traffictext, TimesCountsTitleAndHeader) {
  // timetext cuts to whole milliseconds, so 999 µs still shows +0.000 s and 12,345,678 µs shows
  // +12.345 s.
  const std::vector<std::pair<uint64_t, std::string>> times = {{0, "+0.000 s"},
                                                               {999, "+0.000 s"},
                                                               {12'345'678, "+12.345 s"},
                                                               {3'600'000'000, "+3600.000 s"}};
  for (const auto& [micros, text] : times) EXPECT_EQ(timetext(micros), text) << micros;
  EXPECT_EQ(secondstext(12'345'678), "12.345678");
  EXPECT_EQ(secondstext(5), "0.000005");
  const std::vector<std::pair<uint64_t, std::string>> counts = {{0, "0"},
                                                                {999, "999"},
                                                                {1000, "1,000"},
                                                                {1234, "1,234"},
                                                                {1'234'567, "1,234,567"},
                                                                {100'000, "100,000"}};
  for (const auto& [value, text] : counts) EXPECT_EQ(groupeddigits(value), text) << value;
  EXPECT_EQ(pausedtitle(1234), "Q9 Communications View \u2014 paused, 1,234 new");

  // The newline and the tab in the port name each become a space, giving two spaces before the
  // comma; with time 0 the local year can read 1969 or 1970, so only the leading 19 is checked.
  const std::string header = headerline("/dev/ttyUSB0\n\t", 0);
  EXPECT_TRUE(header.starts_with("Q9 traffic on port /dev/ttyUSB0  , saved 19")) << header;
  EXPECT_EQ(header.find('\n'), std::string::npos);
}

// The ports of the whole log, and the local time its times count from.
TEST(Traffictext, HeaderNamesEveryPortAndWhenTheTimesStart) {
  // With TZ set to UTC and tzset called, local time equals UTC, so 86,500 s, one day plus 100 s,
  // reads 1970-01-02 00:01:40.
  setenv("TZ", "UTC", 1);
  tzset();
  const auto started =
      std::chrono::system_clock::from_time_t(86'400) + std::chrono::milliseconds(42);
  // No ports reads None, one says port, two are joined by and, and three put a comma between the
  // first two and "and" before the last; the newline inside the third name becomes a space.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "Q9 traffic on port None, saved 1970-01-02 00:01:40"},
      {{"ttyS0"}, "Q9 traffic on port ttyS0, saved 1970-01-02 00:01:40"},
      {{"ttyS0", "Simulated keyboard"},
       "Q9 traffic on ports ttyS0 and Simulated keyboard, saved 1970-01-02 00:01:40"},
      {{"ttyS0", "ttyUSB0", "tty\nX"},
       "Q9 traffic on ports ttyS0, ttyUSB0 and tty X, saved 1970-01-02 00:01:40"},
  };
  for (const auto& [ports, text] : cases) {
    EXPECT_EQ(headerline(ports, 86'500, std::nullopt), text);
    // A start time adds a times-since part with milliseconds: 86,400 s plus 42 ms is 00:00:00.042
    // on the second day.
    EXPECT_EQ(headerline(ports, 86'500, started), text + ", times since 1970-01-02 00:00:00.042");
  }
}

TEST(Trafficsave, WritesHeaderThenEveryRowOldestFirstAndReplacesTheFile) {
  testing::tempfolder folder;
  uint64_t now = 1'000'000;
  trafficrows rows([&] { return now; });
  rows.add(hex("02 B8 05 00 BF"));
  now += 500;
  // Header 0x11 keeps 1 + 3 = 4 bytes, so the trailing 99 99 never reaches the saved line.
  rows.addframe(hex("11 B0 01 C2 99 99"), "Rx-");
  const fs::path file = folder.path() / "traffic.txt";
  {
    // The old file is longer than the new text, so any of its bytes left over would show up in
    // contents.
    std::ofstream(file) << "an older log that is longer than the new one\n"
                        << std::string(500, 'x');
  }
  ::chmod(file.c_str(), 0640);

  std::string reason;
  ASSERT_TRUE(savetraffic(rows, file, "header line", reason)) << reason;
  EXPECT_EQ(contents(file),
            "header line\n"
            "1.000000\tTx\t02 B8 05 00 BF\tkey 05 press\n"
            "1.000500\tRx\t11 B0 01 C2\tchunk request\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Only the target remains in the folder, so no temporary file was left beside it.
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"traffic.txt"});

  // An empty list still writes its header.
  ASSERT_TRUE(savetraffic(trafficrows(), file, "only", reason));
  EXPECT_EQ(contents(file), "only\n");
}

TEST(Trafficsave, AFailureLeavesTheOldFileAndNoTemporary) {
  testing::tempfolder folder;
  trafficrows rows;
  for (int i = 0; i < 20000; ++i) rows.add(hex("01 B9 01 BB"));
  std::string reason;
  EXPECT_FALSE(savetraffic(rows, folder.path() / "missing" / "t.txt", "h", reason));
  EXPECT_FALSE(reason.empty());

  // A folder in the way of the rename: the write succeeds, the replacement fails.
  const fs::path blocked = folder.path() / "blocked";
  fs::create_directory(blocked);
  { std::ofstream(blocked / "inside") << "kept"; }
  reason.clear();
  EXPECT_FALSE(savetraffic(rows, blocked, "h", reason));
  EXPECT_FALSE(reason.empty());
  // The directory at the target keeps its contents, and the folder holds nothing else, so the
  // failed save left no temporary file behind.
  EXPECT_EQ(contents(blocked / "inside"), "kept");
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"blocked"});
}

}  // namespace
}  // namespace kx90
