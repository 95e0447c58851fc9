/*
 * Paints a push button whose caption shares the width with an optional icon. An icon selects the
 * tool-button panel and moves the caption's rectangle to the right; the caption is then condensed
 * until it fits. CaptionRoom repeats the painter's width arithmetic for outside callers, so the
 * two must change together.
 */
#include "gui/layout/bevel_button.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace corvalis {

namespace {

constexpr int kMargin = 3;  // between the bevel's edge and the icon or caption
constexpr int kGap = 3;     // between the icon and the caption

}  // namespace

BevelButton::BevelButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setFocusPolicy(Qt::NoFocus);
  setAutoDefault(false);
}

int BevelButton::CaptionRoom() const {
  // A button 100 pixels wide with a 16-pixel icon leaves 100 - 6 - 16 - 3 = 75 for the caption;
  // without the icon it is 94.
  int room = width() - 2 * kMargin;
  if (!icon().isNull()) room -= iconSize().width() + kGap;
  return room;
}

void BevelButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const bool withIcon = !icon().isNull();
  if (withIcon) {
    QStyleOptionToolButton panel;
    panel.initFrom(this);
    panel.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    painter.drawPrimitive(QStyle::PE_PanelButtonTool, panel);
  } else {
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
  }

  QRect room = rect().adjusted(kMargin, 0, -kMargin, 0);
  if (withIcon) {
    const QSize size = iconSize();
    const QPixmap picture = icon().pixmap(size, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.drawPixmap(room.left(), (height() - size.height()) / 2, picture);
    room.setLeft(room.left() + size.width() + kGap);
  }

  QFont captionFont = font();
  const QString caption = text();
  int stretch = 100;
  // Tries stretch 100, 95 and so on down to 60. At 60 the loop ends even if the caption is still
  // too wide, so it cannot run forever.
  for (;;) {
    captionFont.setStretch(stretch);
    if (QFontMetrics(captionFont).horizontalAdvance(caption) <= room.width() || stretch <= 60) break;
    stretch -= 5;
  }
  painter.setFont(captionFont);
  style()->drawItemText(&painter, room, Qt::AlignCenter, palette(), isEnabled(), caption,
                        QPalette::ButtonText);
}

}  // namespace corvalis
