// Contrast between two colours as the accessibility guidelines measure it,
// and a text colour that stays readable on a given background.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kx90 {

// The relative luminance of a 0xRRGGBB colour, 0 (black) to 1 (white).
inline double luminance(uint32_t c) {
  const auto channel = [](uint32_t v) {
    const double s = static_cast<double>(v & 0xFF) / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
}

// 1 (the same) to 21 (black on white).
inline double contrast(uint32_t a, uint32_t b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Black or white, whichever stands out more on the background.
inline uint32_t readableon(uint32_t background) {
  return contrast(0x000000, background) >= contrast(0xFFFFFF, background) ? 0x000000 : 0xFFFFFF;
}

// The readable colour moved toward the background as far as the contrast
// stays at least `ratio`: text that looks faded and can still be read.
inline uint32_t fadedon(uint32_t background, double ratio) {
  const uint32_t ink = readableon(background);
  const auto mix = [&](double t) {
    uint32_t c = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const double a = (ink >> shift) & 0xFF;
      const double b = (background >> shift) & 0xFF;
      c |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return c;
  };
  uint32_t best = ink;
  for (int step = 1; step <= 32; ++step) {
    const uint32_t tried = mix(step / 32.0);
    if (contrast(tried, background) < ratio) break;
    best = tried;
  }
  return best;
}

}  // namespace kx90
