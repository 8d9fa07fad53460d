// The category table of the setup window, its scroll range and menu layout.
#include "setup/setupvalues.h"

#include <stdexcept>
#include <string>

namespace kx90::setupvalues {

namespace {

enum category { kUnit, kTcGen, kSerialA, kSerialB, kUsb };

[[noreturn]] void unknowncategory(int32_t sumode) {
  throw std::out_of_range("setup category " + std::to_string(sumode));
}

}  // namespace

// Reading and storing do not use the same block in every category; the unit
// is known to work this way, so the table stays as it is.
uint8_t readvalue(const q9sr& sr, int32_t sumode, uint8_t offset) {
  switch (sumode) {
    case kUnit:
      return sr.uconfig.at(offset);
    case kTcGen:
      return sr.aconfig.at(offset);
    case kSerialA:
      return sr.bconfig.at(offset);
    case kSerialB:
      return sr.usbconfig.at(offset);
    case kUsb:
      return 0;  // nothing is read, so no offset can be out of range
    default:
      unknowncategory(sumode);
  }
}

bool storevalue(q9sr& sr, int32_t sumode, uint8_t offset, uint8_t value, bool fillingmenus) {
  switch (sumode) {
    case kUnit:
    case kTcGen:
      sr.uconfig.at(offset) = value;
      return fillingmenus || sr.Wrteeprom(2, offset, value);
    case kSerialA:
      sr.aconfig.at(offset) = value;
      return sr.wrteemu(1, offset, value);
    case kSerialB:
      sr.bconfig.at(offset) = value;
      return sr.wrteemu(2, offset, value);
    case kUsb:
      sr.uconfig.at(offset) = value;
      return sr.wrteemu(3, offset, value);
    default:
      unknowncategory(sumode);
  }
}

int32_t scrollmaximum(int32_t lastindex) {
  return lastindex - 4 < 0 ? 0 : lastindex - 4;
}

std::array<menuplace, kMenus> layoutmenus(const std::array<int32_t, kMenus>& rowcounts, int keytop,
                                          int keyheight, int oktop, int scrollleft) {
  int rows = 0;
  for (int32_t r : rowcounts) rows += r;
  const int m = rows > 0 ? (oktop - keyheight - keytop - 112) / rows : 0;
  std::array<menuplace, kMenus> places;
  int y = keytop + keyheight + 6;
  for (int i = 0; i < kMenus; ++i) {
    places[i] = {.left = 6, .top = y, .width = scrollleft - 50, .height = m * rowcounts[i] + 14};
    y += places[i].height + 6;
  }
  return places;
}

}  // namespace kx90::setupvalues
