// The setup window's categories without a window: which configuration block a
// setting is read from, which block a change goes into and which request
// carries it to the unit; and the arithmetic of the scroll bar and the menu
// layout.
#pragma once

#include <array>
#include <cstdint>

#include "link/q9sr.h"

namespace kx90::setupvalues {

inline constexpr int kCategories = 5;
inline constexpr int kMenus = 5;
inline constexpr std::array<const char*, kCategories> kCaptions = {"Unit", "TC Gen", "Serial A",
                                                                   "Serial B", "USB"};

// The byte at offset of the category's read block: "Unit" reads uconfig,
// "TC Gen" aconfig, "Serial A" bconfig, "Serial B" usbconfig, and "USB" reads
// nothing and gives 0 for any offset. In the other categories an offset
// beyond the blocks (above 64) throws std::out_of_range, as does an unknown
// category.
uint8_t readvalue(const q9sr& sr, int32_t sumode, uint8_t offset);

// Stores value at offset of the category's store block and sends it: "Unit"
// and "TC Gen" into uconfig with a memory write to bank 2, held back while
// the menus are being filled (fillingmenus); "Serial A" into aconfig, "Serial
// B" into bconfig and "USB" into uconfig with a configuration write to bank
// 1, 2 or 3. An offset above 64 throws std::out_of_range before anything is
// stored or sent. False when the change was to be sent and no port took it.
bool storevalue(q9sr& sr, int32_t sumode, uint8_t offset, uint8_t value, bool fillingmenus);

// The scroll bar's maximum for a list whose last index is lastindex (-1 when
// empty): the five menus then show its last five lines.
int32_t scrollmaximum(int32_t lastindex);

struct menuplace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Places the five menus below the category keys (keytop, keyheight) and
// above the OK button (oktop), left of the scroll bar (scrollleft): each row
// of cells gets an equal share of the height.
std::array<menuplace, kMenus> layoutmenus(const std::array<int32_t, kMenus>& rowcounts, int keytop,
                                          int keyheight, int oktop, int scrollleft);

}  // namespace kx90::setupvalues
