/*
 * Draws a backdrop and then the owner's own painting, and forwards input to whichever owner
 * functions are set, falling back to QWidget's handling for wheel and menu events that they don't
 * take.
 */
#include "gui/layout/paint_canvas.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace corvalis {

PaintCanvas::PaintCanvas(QWidget* parent) : QWidget(parent) {
  // With this attribute Qt erases nothing beforehand, so paintEvent must cover the whole exposed
  // area itself, which its fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
}

void PaintCanvas::SetBackdrop(const QImage& picture) {
  backdrop_ = picture;
  update();
}

void PaintCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().window());
  if (!backdrop_.isNull()) painter.drawImage(QPoint(0, 0), backdrop_);
  if (OnPaint) OnPaint(painter);
}

void PaintCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

void PaintCanvas::wheelEvent(QWheelEvent* event) {
  // When the owner returns false, the base class ignores the event and a parent can still scroll.
  if (OnMouseWheel && OnMouseWheel(event)) {
    event->accept();
    return;
  }
  QWidget::wheelEvent(event);
}

void PaintCanvas::contextMenuEvent(QContextMenuEvent* event) {
  if (OnContextMenu) {
    OnContextMenu(event->pos());
    event->accept();
    return;
  }
  QWidget::contextMenuEvent(event);
}

}  // namespace corvalis
