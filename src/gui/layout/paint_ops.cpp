/*
 * Turns each step of a paint list into QPainter calls, with 64-bit coordinates clamped to what
 * Qt's int geometry can hold. The plain and bold fonts are prepared once and handed to every step.
 * The painter isn't saved or restored, so its pen, brush and font can differ after a replay.
 */
#include "gui/layout/paint_ops.h"

#include <QColor>
#include <QPen>
#include <QPolygon>
#include <QRectF>
#include <QString>
#include <algorithm>

namespace corvalis {

namespace {

// The limit of one million either way also leaves room for QRect's sums: the largest right edge, x
// plus width, is about two million and fits an int.
int Px(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -1000000, 1000000)); }

QRect Box(int64_t x, int64_t y, int64_t w, int64_t h) { return QRect(Px(x), Px(y), Px(w), Px(h)); }

QColor ColourOf(const PaintOp& op) {
  QColor colour = QColor::fromRgb(op.colour & 0xFFFFFFu);
  // Transparency runs opposite to Qt's alpha: 0 gives 255, which is opaque, and 255 gives 0, which
  // is invisible.
  colour.setAlpha(255 - op.transparency);
  return colour;
}

void ReplayOne(QPainter& painter, const PaintOp& op, const QFont& plain, const QFont& bold) {
  const QColor colour = ColourOf(op);
  // A pen size of zero or less counts as one pixel, so a line or outline doesn't vanish for want
  // of a pen.
  const int64_t penW = std::max<int64_t>(op.penWidth, 1);
  const int64_t penH = std::max<int64_t>(op.penHeight, 1);
  const PixelRect& r = op.rect;
  switch (op.kind) {
    case PaintKind::kFill:
      if (r.width > 0 && r.height > 0) painter.fillRect(Box(r.left, r.top, r.width, r.height), colour);
      break;
    case PaintKind::kOutline: {
      if (r.width <= 0 || r.height <= 0) break;
      // Each pixel once, so that a see-through outline keeps one shade.
      const int64_t across = std::min(penW, r.width);
      const int64_t down = std::min(penH, r.height);
      // The side strips fill only the height between the top and bottom ones: a 20x10 outline with
      // a 2-pixel pen gives two 20x2 strips and two 2x6 strips.
      const int64_t side = r.height - 2 * down;
      painter.fillRect(Box(r.left, r.top, r.width, down), colour);
      painter.fillRect(Box(r.left, r.top + r.height - down, r.width, down), colour);
      if (side > 0) {
        painter.fillRect(Box(r.left, r.top + down, across, side), colour);
        painter.fillRect(Box(r.left + r.width - across, r.top + down, across, side), colour);
      }
      break;
    }
    case PaintKind::kLine:
      if (op.x1 == op.x2 || op.y1 == op.y2) {
        const int64_t left = std::min(op.x1, op.x2);
        const int64_t top = std::min(op.y1, op.y2);
        // The pen's size is added to the distance, so both end points are covered: from (2,5) to
        // (8,5) with a 3x2 pen the filled box is 9x2 at (2,5).
        painter.fillRect(Box(left, top, std::max(op.x1, op.x2) - left + penW, std::max(op.y1, op.y2) - top + penH),
                         colour);
      } else if (penW == penH) {
        painter.setPen(QPen(colour, static_cast<qreal>(penW), Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(QPoint(Px(op.x1), Px(op.y1)), QPoint(Px(op.x2), Px(op.y2)));
      } else {
        // A pen of w x h pixels: the one-pixel line repeated over the pen's rectangle.
        painter.setPen(QPen(colour, 1));
        for (int64_t dx = 0; dx < penW; ++dx) {
          for (int64_t dy = 0; dy < penH; ++dy) {
            painter.drawLine(QPoint(Px(op.x1 + dx), Px(op.y1 + dy)), QPoint(Px(op.x2 + dx), Px(op.y2 + dy)));
          }
        }
      }
      break;
    case PaintKind::kTriangle: {
      QPolygon triangle;
      triangle << QPoint(Px(op.x1), Px(op.y1)) << QPoint(Px(op.x2), Px(op.y2)) << QPoint(Px(op.x3), Px(op.y3));
      painter.setPen(QPen(colour, 1));
      painter.setBrush(colour);
      painter.drawPolygon(triangle);
      painter.setBrush(Qt::NoBrush);
      break;
    }
    case PaintKind::kEllipse:
      if (r.width <= 0 || r.height <= 0) break;
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(QRectF(static_cast<qreal>(r.left), static_cast<qreal>(r.top), static_cast<qreal>(r.width),
                                 static_cast<qreal>(r.height)));
      painter.setBrush(Qt::NoBrush);
      break;
    case PaintKind::kText:
      painter.setFont(op.bold ? bold : plain);
      painter.setPen(colour);
      // Qt takes this point as the left end of the text's baseline, not as its top-left corner.
      painter.drawText(QPoint(Px(op.x1), Px(op.y1)), QString::fromStdString(op.text));
      break;
  }
}

}  // namespace

void ReplayPaintOps(QPainter& painter, const PaintList& ops, const QFont& font) {
  QFont bold = font;
  bold.setBold(true);
  for (const PaintOp& op : ops) ReplayOne(painter, op, font, bold);
}

}  // namespace corvalis
