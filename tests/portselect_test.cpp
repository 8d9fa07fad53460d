/*
 * Tests portselect, which lists "none" plus the serial ports, opens the chosen one on the link,
 * stores the choice in settings, and announces each opened name through link.newname. linkparts
 * supplies the fake port, settings, link and boxes that the chooser is built over. A lost adapter
 * puts the chooser into a search that look() advances, matching by saved serial number or, when
 * that is empty, by name.
 */
#include "link/portselect.h"

#include <gtest/gtest.h>

#include "support/linkparts.h"

namespace kx90 {
namespace {

struct PortselectTest : ::testing::Test, testing::linkparts {
  // Declared after the linkparts base, so the parts it references already exist.
  portselect chooser{port, settings, link};
  std::vector<std::string> names;
  // Records each name the link announces, in order.
  fanout<std::string>::subscription named =
      link.newname.listen([this](const std::string& n) { names.push_back(n); });
};

TEST_F(PortselectTest, RowsAreNoneThenThePorts) {
  chooser.refresh();
  EXPECT_EQ(chooser.rows(), (std::vector<std::string>{"none", "ttyUSB0", "ttyS0"}));
  // Before any choice, no row is selected.
  EXPECT_EQ(chooser.selected(), -1);
}

TEST_F(PortselectTest, OpenRestoresTheSavedPortIgnoringCase) {
  settings.putconfig(portselect::settingskey(), "TTYs0");
  // The saved text matches ttyS0 regardless of case, so row 2 is selected and port index 1, one
  // less than the row, is opened.
  chooser.Event_Open();
  EXPECT_EQ(chooser.selected(), 2);
  EXPECT_TRUE(link.serialopen);
  EXPECT_EQ(port.openedindex, 1);
  // The same text in other letter case is no change to store.
  EXPECT_EQ(settings.getstring("serport0"), "TTYs0");
  EXPECT_EQ(names, std::vector<std::string>{"ttyS0"});
}

TEST_F(PortselectTest, OpenWithAPortNoLongerListedOpensNothing) {
  for (const char* saved : {"ttyACM3", ""}) {
    settings.putconfig(portselect::settingskey(), saved);
    chooser.Event_Open();
    EXPECT_EQ(chooser.selected(), -1);
    EXPECT_FALSE(link.serialopen);
    EXPECT_TRUE(names.empty());
  }
}

TEST_F(PortselectTest, PickingRowsStoresAndOpens) {
  chooser.refresh();
  // Row 1 is port index 0; choosing row 0 closes the link and stores "none".
  chooser.select(1);
  EXPECT_TRUE(link.serialopen);
  EXPECT_EQ(port.openedindex, 0);
  chooser.select(0);
  EXPECT_FALSE(link.serialopen);
  EXPECT_EQ(link.portname, "None");
  EXPECT_EQ(settings.getstring("serport0"), "none");
  EXPECT_TRUE(boxes.texts.empty());
  // An out-of-range row leaves the selection unchanged.
  chooser.select(7);  // no such row
  EXPECT_EQ(chooser.selected(), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"ttyUSB0", "None"}));
}

// Refresh lists the ports anew; the row of the port the link holds stays
// selected wherever the new listing puts it, and nothing is reopened.
TEST_F(PortselectTest, RefreshKeepsTheSelectedPortSelected) {
  struct {
    const char* name;
    int picked;
    std::vector<std::string> after;
    int selected;
  } cases[] = {
      {"open port, same listing", 2, {"ttyUSB0", "ttyS0"}, 2},
      {"open port, moved in the listing", 2, {"ttyS0", "ttyUSB0"}, 1},
      {"none", 0, {"ttyUSB0"}, 0},
      {"the port is no longer listed", 1, {"ttyS0"}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    port.ports = {"ttyUSB0", "ttyS0"};
    chooser.refresh();
    chooser.select(c.picked);
    const bool open = link.serialopen;
    const auto opened = names.size();
    int told = 0;
    // Each refresh fires changed exactly once.
    auto heard = chooser.changed.listen([&](const portselect::change&) { ++told; });
    port.ports = c.after;
    chooser.refresh();
    // A port that is still listed keeps its row even after moving; a port that is gone leaves
    // nothing selected, yet the link stays as it was.
    EXPECT_EQ(chooser.selected(), c.selected);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(link.serialopen, open);
    EXPECT_EQ(names.size(), opened);
  }
}

TEST_F(PortselectTest, RowsShowDescriptionAndSerialNumberButStoreTheBareName) {
  port.infos["ttyUSB0"] = {"ttyUSB0", "FT232R USB UART", "A10K3B2"};
  chooser.refresh();
  // Labels add the description and, in parentheses, the serial number when the port reports them;
  // row 0 stays "none".
  EXPECT_EQ(chooser.label(1), "ttyUSB0 \u2014 FT232R USB UART (A10K3B2)");
  EXPECT_EQ(chooser.label(2), "ttyS0");
  EXPECT_EQ(chooser.label(0), "none");
  EXPECT_TRUE(chooser.neverchosen());
  chooser.select(1);
  EXPECT_FALSE(chooser.neverchosen());
  EXPECT_EQ(settings.getstring("serport0"), "ttyUSB0");
  // The serial number is stored under its own key, which the search later matches against.
  EXPECT_EQ(settings.getstring(portselect::serialkey()), "A10K3B2");
}

// The adapter is pulled, comes back under another name, is not yet
// openable for a moment, and is then reopened as if picked, without a box.
TEST_F(PortselectTest, SearchFindsTheSameAdapterUnderANewNameQuietly) {
  port.ports = {"ttyUSB0"};
  port.infos["ttyUSB0"] = {"ttyUSB0", "FT232R USB UART", "A10K3B2"};
  chooser.refresh();
  chooser.select(1);
  EXPECT_FALSE(chooser.searching());
  // Marking the port closed and signalling the loss starts the search.
  port.opened = false;
  port.lost();
  EXPECT_TRUE(chooser.searching());

  port.ports = {};
  chooser.look();
  // While searching, look() refreshes the rows, here to "none" only.
  EXPECT_EQ(chooser.rows(), std::vector<std::string>{"none"});
  port.ports = {"ttyS0", "ttyUSB1"};
  port.infos["ttyUSB1"] = {"ttyUSB1", "FT232R USB UART", "A10K3B2"};
  // A failed open keeps the search going, and the next look tries again.
  port.openresult = false;
  chooser.look();
  EXPECT_FALSE(link.serialopen);
  port.openresult = true;
  chooser.look();
  EXPECT_TRUE(link.serialopen);
  EXPECT_EQ(port.openedindex, 1);
  // ttyUSB1 carries the saved serial number, so it is opened at index 1 (row 2) and stored under
  // both keys, with no message box.
  EXPECT_EQ(chooser.selected(), 2);
  EXPECT_EQ(settings.getstring("serport0"), "ttyUSB1");
  EXPECT_EQ(settings.getstring("controlport"), "ttyUSB1");
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(names, (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
  EXPECT_FALSE(chooser.searching());
}

TEST_F(PortselectTest, SearchLeavesOtherAdaptersAloneAndStopsAtNone) {
  settings.putconfig("serport0", "ttyUSB0");
  settings.putconfig(portselect::serialkey(), "A10K3B2");
  // The present adapter's serial number differs from the saved one, so look opens nothing.
  port.infos["ttyUSB0"] = {"ttyUSB0", "CP2102", "OTHER"};
  chooser.look();
  EXPECT_FALSE(link.serialopen);
  // A saved port without a serial number is found by its name.
  settings.putconfig(portselect::serialkey(), "");
  chooser.look();
  EXPECT_TRUE(link.serialopen);
  // Choosing none ends the search, so a later look opens nothing.
  chooser.select(0);
  EXPECT_FALSE(chooser.searching());
  chooser.look();
  EXPECT_FALSE(link.serialopen);
}

}  // namespace
}  // namespace kx90
