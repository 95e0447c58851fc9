/*
 * Paints a bordered rectangle from stored colours and a width; the setters store a value and
 * schedule a repaint.
 */
#include "gui/streamview/rectangle_shape.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvalis {

RectangleShape::RectangleShape(int index, QWidget* parent) : QWidget(parent), index_(index) {
  setFocusPolicy(Qt::NoFocus);
  // Qt then skips erasing the background, so paintEvent has to cover the whole widget, as its
  // first fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void RectangleShape::SetFillColor(const QColor& color) {
  fill_ = color;
  update();
}

void RectangleShape::SetTopLeftColor(const QColor& color) {
  topLeft_ = color;
  update();
}

void RectangleShape::SetBottomRightColor(const QColor& color) {
  bottomRight_ = color;
  update();
}

void RectangleShape::SetBorderWidth(int width) {
  border_ = width < 0 ? 0 : width;
  update();
}

void RectangleShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  painter.fillRect(rect(), isEnabled() ? fill_ : fill_.lighter(115));
  // At most half the shorter side, so opposite edges cannot overlap: a border of 5 on 20 x 6
  // becomes 3.
  const int b = qMin(border_, qMin(w, h) / 2);
  if (b <= 0) return;
  // Bottom and right first; the top and left edges own the corners where the two meet.
  painter.fillRect(QRect(0, h - b, w, b), bottomRight_);
  painter.fillRect(QRect(w - b, 0, b, h), bottomRight_);
  painter.fillRect(QRect(0, 0, w, b), topLeft_);
  painter.fillRect(QRect(0, 0, b, h), topLeft_);
}

void RectangleShape::mousePressEvent(QMouseEvent* event) {
  emit MouseDown(this, event->position().toPoint());
  QWidget::mousePressEvent(event);
}

}  // namespace corvalis
