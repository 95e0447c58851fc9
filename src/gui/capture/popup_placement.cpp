/*
 * Works out where a popup opens and applies it. PlacePopup takes the screen area from
 * AvailableGeometryAt, PopupRect cuts the wanted size to it and runs Place once per axis, and the
 * result becomes the widget's geometry. MakeMenuScrollable stands apart: it gives one menu a style
 * of its own.
 */
#include "gui/capture/popup_placement.h"

#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>

namespace corvalis {
namespace {

// One axis: where a popup of `length` asked for at `at` starts within [first, first + room).
int Place(int first, int room, int length, int at) {
  if (at + length <= first + room) return std::max(first, at);
  // In an area from 0 to 1000, a length of 300 asked for at 800 would end at 1100, so it starts at
  // 500 and ends at the point.
  if (at - length >= first && at <= first + room) return at - length;
  return std::max(first, first + room - length);
}

// The program's style, with menus that scroll.
class ScrollingMenuStyle : public QProxyStyle {
 public:
  // QProxyStyle takes ownership of its base style, so it gets a new instance instead of the
  // application's own.
  ScrollingMenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == QStyle::SH_Menu_Scrollable) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

}  // namespace

QRect PopupRect(const QRect& available, const QSize& wanted, const QPoint& at) {
  const int width = std::clamp(wanted.width(), 0, std::max(0, available.width()));
  const int height = std::clamp(wanted.height(), 0, std::max(0, available.height()));
  return QRect(Place(available.left(), available.width(), width, at.x()),
               Place(available.top(), available.height(), height, at.y()), width, height);
}

QRect AvailableGeometryAt(const QPoint& at, const QWidget* near) {
  const QScreen* screen = QGuiApplication::screenAt(at);
  if (screen == nullptr && near != nullptr) screen = near->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(at, QSize(1, 1));
}

void PlacePopup(QWidget& popup, const QSize& wanted, const QPoint& at) {
  popup.setGeometry(PopupRect(AvailableGeometryAt(at, popup.parentWidget()), wanted, at));
}

void MakeMenuScrollable(QMenu& menu) {
  auto* style = new ScrollingMenuStyle();
  // setStyle takes no ownership; the menu deletes the style as its child.
  style->setParent(&menu);
  menu.setStyle(style);
}

}  // namespace corvalis
