// Pictures as plain values: an ordered list of painting steps (filled and
// outlined rectangles, lines, triangles, texts) that the window replays, in
// order, onto its picture. Everything a picture shows can so be checked
// without a graphics library.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvalis {

struct PixelRect {
  int64_t left = 0;
  int64_t top = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool operator==(const PixelRect&) const = default;
};

// One painting step. kFill and kOutline use `rect` (an outline's pen lies
// inside the rectangle); kLine goes from (x1, y1) to (x2, y2); kTriangle fills
// the triangle (x1, y1), (x2, y2), (x3, y3); kText writes `text` starting at x1
// with its baseline at y1 in the picture's font, bold when `bold` is set;
// kEllipse fills the ellipse inside `rect`. Pen sizes apply to outlines and
// lines. `transparency` runs from 0 (opaque) to 255 (invisible).
enum class PaintKind { kFill, kOutline, kLine, kText, kTriangle, kEllipse };
struct PaintOp {
  PaintKind kind = PaintKind::kFill;
  uint32_t colour = 0;  // 0xRRGGBB
  int64_t penWidth = 1;
  int64_t penHeight = 1;
  PixelRect rect;
  int64_t x1 = 0;
  int64_t y1 = 0;
  int64_t x2 = 0;
  int64_t y2 = 0;
  std::string text;
  uint8_t transparency = 0;
  int64_t x3 = 0;
  int64_t y3 = 0;
  bool bold = false;
  bool operator==(const PaintOp&) const = default;
};
using PaintList = std::vector<PaintOp>;

// One step each, as the pictures build them: a filled or outlined rectangle
// (or an ellipse inside it), a line with a square pen, a text at its
// baseline, a filled triangle.
inline PaintOp ShapeOp(PaintKind kind, uint32_t colour, const PixelRect& rect) {
  PaintOp op;
  op.kind = kind;
  op.colour = colour;
  op.rect = rect;
  return op;
}

inline PaintOp LineOp(uint32_t colour, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t pen = 1) {
  PaintOp op;
  op.kind = PaintKind::kLine;
  op.colour = colour;
  op.penWidth = pen;
  op.penHeight = pen;
  op.x1 = x1;
  op.y1 = y1;
  op.x2 = x2;
  op.y2 = y2;
  return op;
}

inline PaintOp TextOp(uint32_t colour, int64_t x, int64_t baseline, std::string text, bool bold = false) {
  PaintOp op;
  op.kind = PaintKind::kText;
  op.colour = colour;
  op.x1 = x;
  op.y1 = baseline;
  op.text = std::move(text);
  op.bold = bold;
  return op;
}

inline PaintOp TriangleOp(uint32_t colour, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3,
                          int64_t y3) {
  PaintOp op;
  op.kind = PaintKind::kTriangle;
  op.colour = colour;
  op.x1 = x1;
  op.y1 = y1;
  op.x2 = x2;
  op.y2 = y2;
  op.x3 = x3;
  op.y3 = y3;
  return op;
}

}  // namespace corvalis
