/*
 * Paints the operations of a frame picture into an image once, then shows that finished image at a
 * vertical offset. Scrolling therefore only moves the image and repeats no drawing operations. The
 * wheel does not scroll here: it is reported by a signal, and the receiver sets the new offset.
 */
#include "gui/libraries/stream_editor_canvas.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>


#include "core/libraries/stream_frame_picture.h"
#include "gui/layout/paint_ops.h"
#include "gui/shared/colours.h"

namespace corvalis {

namespace {

// Clamped so that the narrowing to int cannot overflow.
int Px(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, -1000000, 1000000));
}

}  // namespace

QImage PaintFramePicture(const FramePicture& grid, const std::vector<PaintOp>& over) {
  // At least 1 x 1, since a QImage without width or height is null and cannot be painted on.
  const int width = std::max(1, Px(grid.width));
  const int height = std::max(1, Px(grid.height));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(ColourOf(grid.background));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  ReplayPaintOps(painter, grid.ops, painter.font());
  ReplayPaintOps(painter, over, painter.font());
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
  // WA_OpaquePaintEvent leaves the background to this method, so the whole area is filled before
  // the image, which may cover only part of it.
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
