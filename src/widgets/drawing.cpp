// Drawing helpers shared by the custom-drawn controls.
#include "widgets/drawing.h"

#include <QGuiApplication>
#include <QString>
#include <algorithm>

#include "text/asciitext.h"

namespace kx90 {

QColor rgb(uint32_t c) {
  return QColor(static_cast<QRgb>(c & 0xFFFFFF));
}

QColor dimmed(uint32_t c) {
  const QColor full = rgb(c);
  const auto mix = [](int v) { return 0x30 + v * 3 / 10; };
  return {mix(full.red()), mix(full.green()), mix(full.blue())};
}

bool issystem(const std::string& fontname) {
  return sametext(fontname, "System");
}

// Caption fonts are named as on the keyboard's original desktop. Where a named face is
// missing we fall back to faces a Linux desktop has (DejaVu comes with every Debian desktop),
// keeping the named one first so that an installed original still wins:
//   "tahoma" -> Tahoma, DejaVu Sans, generic sans;
//   "System" -> the desktop's own UI family;
//   "courier" -> Courier, Nimbus Mono PS (same metrics), DejaVu Sans Mono, generic mono.
// The size is in pixels: the key geometry treats a point as a pixel, and a pixel size keeps
// the caption in proportion to the key on any screen resolution.
QFont namedface(const std::string& name, int32_t pixelsize) {
  QFont f;
  const QString family = QString::fromStdString(name);
  if (sametext(name, "tahoma")) {
    f.setFamilies({"Tahoma", "DejaVu Sans", "Sans Serif"});
    f.setStyleHint(QFont::SansSerif);
  } else if (issystem(name)) {
    // The desktop's font as the program runs with it, a larger one included.
    f = QGuiApplication::font();
  } else if (sametext(name, "courier")) {
    f.setFamilies({"Courier", "Nimbus Mono PS", "DejaVu Sans Mono", "Monospace"});
    f.setStyleHint(QFont::TypeWriter);
  } else {
    f.setFamilies({family, "DejaVu Sans", "Sans Serif"});
    f.setStyleHint(QFont::SansSerif);
  }
  if (pixelsize > 0) f.setPixelSize(pixelsize);
  return f;
}

QFont captionface(const std::string& name, int32_t pixelsize, captionstyle style) {
  QFont f = namedface(name, pixelsize);
  f.setBold(style.bold || issystem(name));
  f.setItalic(style.italic);
  f.setUnderline(style.underline);
  return f;
}

QPainterPath insideoutline(QRectF box, double arc, double pen) {
  QPainterPath path;
  const double r = std::max(0.0, arc / 2 - pen / 2);
  path.addRoundedRect(box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), r, r);
  return path;
}

}  // namespace kx90
