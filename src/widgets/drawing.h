// Drawing helpers shared by the custom-drawn controls: colours, caption faces
// and outlines that stay inside their box.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <cstdint>
#include <string>

namespace kx90 {

// A 0xRRGGBB value; higher bits are ignored.
QColor rgb(uint32_t c);
// The same colour as drawn while the keyboard does not answer: darker and
// greyer, so that lit and dark stay apart but nothing looks current.
QColor dimmed(uint32_t c);

// The face a key caption or menu label is drawn in, for a font name as the settings and the
// windows give it ("tahoma", "System", "Tahoma", "courier" or any family), at a size in pixels
// (0: the face's own size). Styles are left to the caller.
QFont namedface(const std::string& name, int32_t pixelsize);

bool issystem(const std::string& fontname);

// The styles a caption asks for.
struct captionstyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
};
// A key's or a menu's caption face: the named face at a size in pixels with the styles asked
// for, and always bold in the old system face, which had no light weight.
QFont captionface(const std::string& name, int32_t pixelsize, captionstyle style);

// An outline of pen width pen lying inside box, its outer edge on the box's arc: a stroke is
// centred on its path, so the path runs half a pen inside and its radius shrinks to match.
QPainterPath insideoutline(QRectF box, double arc, double pen);

}  // namespace kx90
