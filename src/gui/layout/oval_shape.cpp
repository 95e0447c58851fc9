/*
 * Keeps two colours and a border width, and schedules a repaint whenever one of them is set.
 */
#include "gui/layout/oval_shape.h"

#include <QPainter>
#include <QPen>

namespace corvalis {

OvalShape::OvalShape(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
}

void OvalShape::SetBorderColor(const QColor& color) {
  borderColor_ = color;
  update();
}

void OvalShape::SetBorderWidth(int width) {
  borderWidth_ = width < 0 ? 0 : width;
  update();
}

void OvalShape::SetFillColor(const QColor& color) {
  fillColor_ = color;
  update();
}

void OvalShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(fillColor_);
  // A QPen of width 0 still draws a one-pixel line, so a shape without a border needs NoPen.
  if (borderWidth_ > 0) {
    painter.setPen(QPen(borderColor_, borderWidth_));
  } else {
    painter.setPen(Qt::NoPen);
  }
  // The border lies inside the rectangle.
  const qreal inset = borderWidth_ / 2.0;
  // The pen is centred on the ellipse's line, so a 3-pixel border needs an inset of 1.5 on each
  // side.
  painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

}  // namespace corvalis
