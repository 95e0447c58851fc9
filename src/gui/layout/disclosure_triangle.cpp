/*
 * Flips between a right and a down arrow on each click, storing the new state before Action is
 * emitted so that listeners read it through IsOpen().
 */
#include "gui/layout/disclosure_triangle.h"

namespace corvalis {

DisclosureTriangle::DisclosureTriangle(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setArrowType(Qt::RightArrow);
  connect(this, &QToolButton::clicked, this, [this] {
    SetOpen(!open_);
    emit Action();
  });
}

void DisclosureTriangle::SetOpen(bool open) {
  open_ = open;
  setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}

}  // namespace corvalis
