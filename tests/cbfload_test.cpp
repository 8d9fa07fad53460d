// The setup definitions loader: sections, headers and lines as small files,
// the places the file is looked for, and the definitions file we ship.
#include "setup/cbfload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "support/fakes.h"
#include "support/turkishlocale.h"
#include "text/cbsr.h"

namespace kx90 {
namespace {

namespace fs = std::filesystem;
using lines = std::vector<std::string>;

// Keeps every Add2class call in arrival order, with its line and group, so a case can compare the
// macro lines a load produced with its expected list.
struct recordingmacros : macrosink {
  std::vector<std::pair<std::string, int32_t>> added;
  void Add2class(const std::string& line, int32_t group) override {
    added.emplace_back(line, group);
  }
};

// One input text and what loading it must leave. Every expectation defaults to empty, so a case
// names only the lists it expects to be filled. A version left as nullopt requires the loaded defs
// to hold no version at all, which is different from the empty text a tab-less version header
// gives.
struct LoadCase {
  std::string name;
  std::string file;
  lines unit = {};
  lines tc = {};
  lines iface = {};
  std::optional<std::string> version = {};
  std::vector<std::pair<std::string, int32_t>> macros = {};
  lines messages = {};
};

// Each case also checks, through the recorded boxes, which messages the load showed. A case that
// lists no messages must load silently.
TEST(Cbfload, SortsLinesBySection) {
  const std::vector<LoadCase> cases = {
      {.name = "sections in any letter case, a comment after a tab",
       .file = "[unit]\tblock 0\nu1\n[Generator]\nt1\n[IFACE]\ni1\n",
       .unit = {"u1"},
       .tc = {"t1"},
       .iface = {"i1"}},
      {.name = "header name trimmed before its tab",
       .file = " [UNIT]\tx\nnot a header above\n[UNIT] \tx\nu1\n",
       .unit = {"u1"}},
      {.name = "a blank after the name and no tab is another section",
       .file = "[UNIT]\nu1\n[UNIT] \nu2\n",
       .unit = {"u1"}},
      {.name = "an indented header is a data line, kept as it is",
       .file = "[UNIT]\n  [IFACE]\n\t[END]\nu2\n",
       .unit = {"  [IFACE]", "\t[END]", "u2"}},
      {.name = "lines are kept untrimmed; blank lines skipped; a lone tab is data",
       .file = "[IFACE]\n\n   \n 16\tTitle\t0\tA \n\t\n",
       .iface = {" 16\tTitle\t0\tA ", "\t"}},
      {.name = "two unit sections make one list, in file order",
       .file = "[UNIT]\na\n[IFACE]\ni\n[UNIT]\nb\n",
       .unit = {"a", "b"},
       .iface = {"i"}},
      {.name = "version text after the first tab, untrimmed; no section after it",
       .file = "[UNIT]\nu1\n[VERSION]\tV1.04\tbeta \nignored\n[UNIT]\nu2\n",
       .unit = {"u1", "u2"},
       .version = "V1.04\tbeta "},
      {.name = "a version header without a tab empties the text",
       .file = "[Version]\n",
       .version = ""},
      {.name = "data before any header and after an unknown one is ignored",
       .file = "orphan\n[UNIT]\nu1\n[NOTES]\nnote\n[UNIT]\nu2\n",
       .unit = {"u1", "u2"}},
      {.name = "END closes; END with nothing open complains once a line",
       .file = "[END]\n[UNIT]\nu1\n[END]\nafter\n[END]\n[end]\n",
       .unit = {"u1"},
       .messages = {"Unexpected [End]", "Unexpected [End]", "Unexpected [End]"}},
      {.name = "macro lines go to their group",
       .file = "[MACRO0]\n300\tPlay\n[macro2]\n5\tStop\n[MACRO1]\n7\n[MACRO3]\n9\n",
       .macros = {{"300\tPlay", 0}, {"5\tStop", 2}, {"7", 1}}},
      {.name = "CR, LF and CR LF end lines alike",
       .file = "[UNIT]\r\na\rb\n\r\nc\r[IFACE]\r\ni",
       .unit = {"a", "b", "c"},
       .iface = {"i"}},
      {.name = "a byte-order mark before the first header is skipped",
       .file = "\xEF\xBB\xBF[UNIT]\nu1\n",
       .unit = {"u1"}},
      {.name = "only before the first line",
       .file = "[UNIT]\n\xEF\xBB\xBFu1\n",
       .unit = {"\xEF\xBB\xBFu1"}},
      {.name = "a mark alone on the first line is a blank line",
       .file = "\xEF\xBB\xBF\r\n[IFACE]\ni\n",
       .iface = {"i"}},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.file);
    cbfdefs defs;
    // Seeded before every load so each case also shows that loadlines replaces the unit list. A
    // leftover "stale" would make even the cases with no unit section fail.
    defs.unitarray = {"stale"};
    recordingmacros macros;
    testing::recordingboxes boxes;
    // loadlines reads any istream, so these cases need no files on disk.
    cbfload::loadlines(in, defs, macros, boxes);
    EXPECT_EQ(defs.unitarray, c.unit) << c.name;
    EXPECT_EQ(defs.tcarray, c.tc) << c.name;
    EXPECT_EQ(defs.ifacearray, c.iface) << c.name;
    EXPECT_EQ(defs.version, c.version) << c.name;
    EXPECT_EQ(macros.added, c.macros) << c.name;
    // The texts are the message boxes the load showed, in order. Three stray [End] headers give
    // three messages.
    EXPECT_EQ(boxes.texts, c.messages) << c.name;
  }
}

// The program runs under the user's locale; a Turkish one has no capital
// for a small "i" in single bytes.
TEST(Cbfload, SectionNamesIgnoreTheLocale) {
  const testing::turkishlocale turkish;
  if (!turkish.set()) GTEST_SKIP() << "no tr_TR.UTF-8 locale here";
  // Every section name is in small letters and contains an "i", the letter a Turkish toupper
  // leaves unchanged. [end] closes the open MACRO1 section, so no message is expected.
  std::istringstream in("[unit]\nu1\n[iface]\ni1\n[Macro1]\n7\n[end]\n[version]\tv\n");
  cbfdefs defs;
  recordingmacros macros;
  testing::recordingboxes boxes;
  cbfload::loadlines(in, defs, macros, boxes);
  EXPECT_EQ(defs.unitarray, lines{"u1"});
  EXPECT_EQ(defs.ifacearray, lines{"i1"});
  EXPECT_EQ(macros.added, (std::vector<std::pair<std::string, int32_t>>{{"7", 1}}));
  EXPECT_EQ(defs.version, "v");
  EXPECT_TRUE(boxes.texts.empty());
}

TEST(Cbfload, OverlongLineKeepsItsStartAndTheNextLineSurvives) {
  // 5000 bytes past the limit. Only the first kMaxLine bytes may survive, and the rest of the line
  // up to its CR LF must be dropped without swallowing the next line.
  const std::string big(cbfload::kMaxLine + 5000, 'x');
  std::istringstream in("[UNIT]\n" + big + "\r\nnext\n");
  cbfdefs defs;
  recordingmacros macros;
  testing::recordingboxes boxes;
  cbfload::loadlines(in, defs, macros, boxes);
  // Exactly two entries: the cut-off tail must not become a line of its own.
  ASSERT_EQ(defs.unitarray.size(), 2u);
  EXPECT_EQ(defs.unitarray[0], big.substr(0, cbfload::kMaxLine));
  EXPECT_EQ(defs.unitarray[1], "next");
}

// A temporary install tree in which bin stands for the program's folder and share/kx90 for its
// shared data, so findcbf is tried against both places.
struct CbfFolder : ::testing::Test {
  testing::tempfolder folder;
  fs::path bin() const { return folder.path() / "bin"; }
  fs::path share() const { return folder.path() / "share" / "kx90"; }
  void write(const fs::path& dir, const std::string& text) {
    fs::create_directories(dir);
    std::ofstream(dir / "kx90.cbf", std::ios::binary) << text;
  }
};

TEST_F(CbfFolder, LooksBesideTheProgramThenInItsShareFolder) {
  fs::create_directories(bin());
  // With neither place holding the file, nothing is found.
  EXPECT_EQ(cbfload::findcbf(bin()), std::nullopt);
  write(share(), "[UNIT]\nshared\n");
  // Compared in canonical form because the found path may be spelled through bin's parent rather
  // than as share() itself.
  EXPECT_EQ(fs::canonical(*cbfload::findcbf(bin())), fs::canonical(share() / "kx90.cbf"));
  write(bin(), "[UNIT]\nbeside\n");
  // Once a copy also lies beside the program, that copy wins and comes back as exactly
  // bin()/kx90.cbf.
  EXPECT_EQ(cbfload::findcbf(bin()), bin() / "kx90.cbf");

  cbfdefs defs;
  recordingmacros macros;
  testing::recordingboxes boxes;
  // loadfile finds and loads in one call and returns true when a file was read. Here the copy
  // beside the program is the one used.
  EXPECT_TRUE(cbfload::loadfile(bin(), defs, macros, boxes));
  EXPECT_EQ(defs.unitarray, lines{"beside"});
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(CbfFolder, MissingFileEmptiesTheListsAndSaysSo) {
  fs::create_directories(bin() / "kx90.cbf");  // a folder of that name does not count
  // Every list and the version are preset, to show which of them a failed load clears.
  cbfdefs defs{.unitarray = {"old"}, .tcarray = {"old"}, .ifacearray = {"old"}, .version = "V9"};
  recordingmacros macros;
  testing::recordingboxes boxes;
  EXPECT_FALSE(cbfload::loadfile(bin(), defs, macros, boxes));
  // The lists are emptied, but the version is left as it was and no macro line is added.
  EXPECT_EQ(boxes.texts, lines{"kx90.cbf Not Found"});
  EXPECT_TRUE(defs.unitarray.empty() && defs.tcarray.empty() && defs.ifacearray.empty());
  EXPECT_EQ(defs.version, "V9");
  EXPECT_TRUE(macros.added.empty());
}

// The definitions file we ship: every line loads, and every menu and macro
// line is well formed for the setup window and the macro editor.
struct ShippedFile : ::testing::Test {
  cbfdefs defs;
  recordingmacros macros;
  testing::recordingboxes boxes;
  void SetUp() override {
    // KX90_SOURCE_DIR comes from the build. The file is opened in binary mode so that its line
    // ends reach the loader as they are.
    std::ifstream in(fs::path(KX90_SOURCE_DIR) / "data" / "kx90.cbf", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    cbfload::loadlines(in, defs, macros, boxes);
  }
};

// The fields of a menu line: the offset into the unit block, the title, then the choices that
// follow a reserved field.
struct menuline {
  int offset;
  std::string title;
  lines choices;
};

// Takes the line by value because splittab consumes it from the front. For example, "16\tBaud
// Rate\t0\t1200\t2400" gives offset 16, title "Baud Rate", skips "0", and gives choices {"1200",
// "2400"}. std::stoi throws on an offset that is not a number, which fails the test.
menuline parsemenu(std::string line) {
  menuline m;
  m.offset = std::stoi(cbsr::splittab(line));
  m.title = cbsr::splittab(line);
  cbsr::splittab(line);  // reserved
  while (!line.empty()) m.choices.push_back(cbsr::splittab(line));
  return m;
}

TEST_F(ShippedFile, LoadsInFullWithoutAMessage) {
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(defs.version, "KX-90 setup definitions V1.04");
  // Pins how many lines each list of the shipped file holds, so a lost or duplicated section shows
  // up.
  EXPECT_EQ(defs.unitarray.size(), 14u);
  EXPECT_EQ(defs.tcarray.size(), 8u);
  EXPECT_EQ(defs.ifacearray.size(), 9u);
  // Counts macro lines per group. at() throws if a group other than 0, 1 or 2 arrived.
  std::array<int, 3> groups{};
  for (const auto& [line, group] : macros.added) ++groups.at(group);
  EXPECT_EQ(groups, (std::array<int, 3>{38, 4, 4}));
}

// "Unit", "TC Gen" and "USB" all store into the unit block, so no two lines
// of the three lists may share an offset: a click in one would overwrite the
// program's copy of another's setting.
TEST_F(ShippedFile, MenuLinesAreWellFormed) {
  // One set shared by all three lists, because the uniqueness rule spans them together.
  std::set<int> offsets;
  for (const lines* list : {&defs.unitarray, &defs.tcarray, &defs.ifacearray}) {
    for (const auto& line : *list) {
      const menuline m = parsemenu(line);
      EXPECT_TRUE(m.offset >= 0 && m.offset <= 64) << line;
      EXPECT_TRUE(offsets.insert(m.offset).second) << "offset used twice: " << line;
      EXPECT_FALSE(m.title.empty()) << line;
      EXPECT_GE(m.choices.size(), 2u) << line;
      for (const auto& choice : m.choices) EXPECT_FALSE(choice.empty()) << line;
    }
  }
  // The lock setting is expected as the last unit line, at offset 16, with exactly these two
  // choices.
  const menuline lock = parsemenu(defs.unitarray.back());
  EXPECT_EQ(lock.offset, 16);
  EXPECT_EQ(lock.choices, (lines{"Locked", "Unlocked"}));
  const menuline baud = parsemenu(defs.ifacearray.front());
  EXPECT_EQ(baud.title, "Baud Rate");
  EXPECT_GE(baud.choices.size(), 10u);  // two rows
}

TEST_F(ShippedFile, MacroLinesUseEveryKeyColourAndNoOther) {
  const std::set<std::string> table = {"red",  "green",  "lime",   "blue",     "teal",
                                       "grey", "yellow", "silver", "lightgrey"};
  std::set<std::string> used;
  std::set<int> codes;
  // Bound by value because splittab consumes the copy field by field. whole keeps the untouched
  // line for the failure message.
  for (auto [line, group] : macros.added) {
    const std::string whole = line;
    const int code = std::stoi(cbsr::splittab(line));
    EXPECT_TRUE(code >= 0 && code <= 255) << whole;
    EXPECT_TRUE(codes.insert(code).second) << "code used twice: " << whole;
    EXPECT_FALSE(cbsr::splittab(line).empty()) << whole;  // caption
    EXPECT_FALSE(cbsr::splittab(line).empty()) << whole;  // description
    std::string colour = cbsr::splittab(line);
    // The colour field is compared in small letters, so the file may write colour names in any
    // case.
    std::transform(colour.begin(), colour.end(), colour.begin(), ::tolower);
    EXPECT_TRUE(table.contains(colour)) << whole;
    used.insert(colour);
    // After the colour, only the shortcut key should remain, and it must be a number.
    EXPECT_NO_THROW(std::stoi(line)) << whole;  // shortcut key, the last field
  }
  // The shipped file must use every colour in the table, and the checks above let it use no other.
  EXPECT_EQ(used, table);
}

}  // namespace
}  // namespace kx90
