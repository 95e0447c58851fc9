/*
 * Paints each cell in layers: row background, list icon, text through the widget's style, then the
 * dotted column line. Colours depend on the whole row, so every cell reads the event name and the
 * search tag "s" from column 2 of its row. Editors made here report back through the three
 * callbacks, which may be left empty.
 */
#include "gui/eventlist/event_list_delegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPen>

#include "core/events/event_list_colours.h"
#include "gui/shared/pictures.h"
#include "gui/eventlist/event_list_rows.h"

namespace corvalis {

namespace {

// The alpha byte is ignored, so 0x00FF0000 gives an opaque red and not a transparent one.
QColor Colour(uint32_t rgb) {
  return QColor::fromRgb(static_cast<QRgb>(rgb));
}

}  // namespace

EventListDelegate::EventListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void EventListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->font.setPixelSize(kTextPixels);
  // The metrics do not follow the font by themselves; text would be measured and shortened with
  // the old size.
  option->fontMetrics = QFontMetrics(option->font);
}

void EventListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QModelIndex nameCell = index.siblingAtColumn(2);
  const std::string name = nameCell.data(Qt::DisplayRole).toString().toStdString();
  const bool searchHit = nameCell.data(kCellTagRole).toString() == QStringLiteral("s");
  painter->fillRect(option.rect, Colour(RowBackground(name, searchHit)));
  // The background is painted already; a brush set on the item would cover it.
  opt.backgroundBrush = Qt::NoBrush;

  std::optional<uint32_t> text;
  if (index.column() == 0) {
    text = NumberTextColour(name, searchHit);
  } else if (index.column() == 1) {
    text = MarkTextColour(name, opt.text.toStdString(), searchHit);
  } else if (index.column() >= 2) {
    text = NameTextColour(name, searchHit);
  }
  if (text) opt.palette.setColor(QPalette::Text, Colour(*text));

  // Tag "0" marks a value chosen from a list. With the cell starting at x = 300 the icon is drawn
  // at 300 and the style gets a rectangle from 322, so neither text nor selection covers the icon.
  if (index.column() == 3 && index.data(kCellTagRole).toString() == QStringLiteral("0")) {
    const QPixmap& icon = Pictures::ListIcon();
    if (!icon.isNull()) painter->drawPixmap(option.rect.left(), option.rect.top() + 1, icon);
    opt.rect.setLeft(opt.rect.left() + kListValueIndent);
  }
  const QWidget* widget = option.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  // Thin dotted vertical lines between the columns; no horizontal lines.
  if (index.column() < 3) {
    painter->save();
    painter->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
  }
}

QWidget* EventListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  QFont font = option.font;
  font.setPixelSize(kTextPixels);
  editor->setFont(font);
  // createEditor() is const while a filter has to be a mutable object, hence the cast.
  editor->installEventFilter(const_cast<EventListDelegate*>(this));
  // textEdited, unlike textChanged, stays silent on setText(), so filling the editor from code
  // does not count as the user's change.
  connect(editor, &QLineEdit::textEdited, this, [this] {
    if (OnEditorTextEdited) OnEditorTextEdited();
  });
  if (OnEditorCreated) OnEditorCreated(editor, index);
  return editor;
}

bool EventListDelegate::eventFilter(QObject* watched, QEvent* event) {
  // Only reports the key; the base class still handles it, including Enter, Tab and Escape.
  if (event->type() == QEvent::KeyPress && OnEditorKey) OnEditorKey();
  return QStyledItemDelegate::eventFilter(watched, event);
}

}  // namespace corvalis
