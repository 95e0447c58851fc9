/*
 * Cuts a window's opening height to the screen it is on, while its width is taken from the design
 * unchanged.
 */
#include "gui/layout/screen_fit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace corvalis {

QSize OpeningSize(QSize design, int minimumHeight, QSize room) {
  // The minimum is applied last and wins over the screen: design 900, room 736 and minimum 760
  // give 760.
  const int height = std::max(std::min(design.height(), room.height()), minimumHeight);
  return {design.width(), height};
}

QSize ScreenRoom(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  const QSize available = screen->availableGeometry().size();
  return {available.width(), available.height() - kTitleBarAllowance};
}

void ResizeToFitScreen(QWidget& window, QSize design, int minimumHeight) {
  window.resize(OpeningSize(design, minimumHeight, ScreenRoom(window)));
}

}  // namespace corvalis
