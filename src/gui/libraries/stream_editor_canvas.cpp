#include "gui/libraries/stream_editor_canvas.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>


#include "core/libraries/stream_frame_picture.h"

namespace corvalis {

namespace {

QColor ColourOf(uint32_t rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

int Px(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, -1000000, 1000000));
}

void Replay(QPainter& painter, const PaintOp& op) {
  const QColor colour = ColourOf(op.colour);
  const int penW = std::max(1, Px(op.penWidth));
  const int penH = std::max(1, Px(op.penHeight));
  switch (op.kind) {
    case PaintKind::kFill:
      painter.fillRect(QRect(Px(op.rect.left), Px(op.rect.top), Px(op.rect.width), Px(op.rect.height)), colour);
      break;
    case PaintKind::kOutline: {
      // The pen lies inside the rectangle.
      const int l = Px(op.rect.left), t = Px(op.rect.top), w = Px(op.rect.width), h = Px(op.rect.height);
      if (w <= 0 || h <= 0) break;
      painter.fillRect(QRect(l, t, w, std::min(penH, h)), colour);
      painter.fillRect(QRect(l, t + h - std::min(penH, h), w, std::min(penH, h)), colour);
      painter.fillRect(QRect(l, t, std::min(penW, w), h), colour);
      painter.fillRect(QRect(l + w - std::min(penW, w), t, std::min(penW, w), h), colour);
      break;
    }
    case PaintKind::kLine: {
      painter.setPen(QPen(colour, 1));
      for (int dx = 0; dx < penW; ++dx) {
        for (int dy = 0; dy < penH; ++dy) {
          const QPoint a(Px(op.x1) + dx, Px(op.y1) + dy);
          const QPoint b(Px(op.x2) + dx, Px(op.y2) + dy);
          if (a == b) {
            painter.drawPoint(a);
          } else {
            painter.drawLine(a, b);
          }
        }
      }
      break;
    }
    case PaintKind::kText:
      painter.setPen(colour);
      painter.drawText(QPoint(Px(op.x1), Px(op.y1)), QString::fromStdString(op.text));
      break;
  }
}

}  // namespace

QImage PaintFramePicture(const FramePicture& grid, const std::vector<PaintOp>& over) {
  const int width = std::max(1, Px(grid.width));
  const int height = std::max(1, Px(grid.height));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(ColourOf(grid.background));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const PaintOp& op : grid.ops) Replay(painter, op);
  for (const PaintOp& op : over) Replay(painter, op);
  return image;
}

FrameCanvas::FrameCanvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FrameCanvas::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void FrameCanvas::SetYScroll(int64_t yScroll) {
  yScroll_ = yScroll;
  update();
}

void FrameCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (!picture_.isNull()) painter.drawImage(QPoint(0, Px(yScroll_)), picture_);
}

void FrameCanvas::wheelEvent(QWheelEvent* event) {
  // Pixel steps where the device gives them; otherwise a quarter of the angle steps (30 pixels per
  // notch of an ordinary wheel).
  const int deltaY = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 4;
  emit WheelTurned(deltaY);
  event->ignore();  // not marked as handled
}

}  // namespace corvalis
