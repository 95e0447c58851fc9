/*
 * Turns control records into Qt widgets, places them by lock edges, and fits caption fonts to the
 * space they get. Create makes a widget under its parent, stores it with its record, places it and
 * then fits its caption, since the room depends on the geometry. A resize of the content widget
 * runs Place over the entries again in creation order, so a parent has to be created before its
 * children. ApplySettings comes after creation because it finds controls by name. Fonts are only
 * ever reduced by the fitting, so a caller that wants a larger one again has to restore the font
 * first.
 */
#include "gui/layout/control_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QFont>
#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyle>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVariant>
#include <QWidget>

#include "gui/layout/bevel_button.h"
#include "gui/layout/disclosure_triangle.h"
#include "gui/layout/image_well.h"
#include "gui/layout/oval_shape.h"
#include "gui/layout/paint_canvas.h"
#include "gui/layout/tab_panel.h"

namespace corvalis {

namespace {

// One axis of the lock-edge rule.
void LockAxis(int designStart, int designSize, bool lockStart, bool lockEnd, int parentDesignStart,
              int parentDesignSize, int parentStart, int parentSize, int& start, int& size) {
  // The two distances are taken from the design and do not change with the parent. For a control
  // at 20 with size 482 in a parent of 522 at 0, both are 20.
  const int before = designStart - parentDesignStart;                                     // to the near edge
  const int after = (parentDesignStart + parentDesignSize) - (designStart + designSize);  // to the far edge
  // Locked at both ends, the control stretches: with the parent grown to 600 it keeps 20 on each
  // side and becomes 560 wide. The size stops at 0 when the parent is smaller than the two
  // distances together.
  if (lockStart && lockEnd) {
    start = parentStart + before;
    size = std::max(0, parentSize - before - after);
  } else if (lockEnd) {
    // Locked at the far end only, the control keeps its size and moves: 0 + 600 - 20 - 482 = 98.
    size = designSize;
    start = parentStart + parentSize - after - designSize;
  } else {
    // This branch also takes a control with neither end locked, which therefore behaves as if
    // locked at the near edge.
    size = designSize;
    start = parentStart + before;
  }
}

}  // namespace

// Returns the pixels a caption may take on one line, asking the current style wherever the frame
// or indicator depends on it. A result of 0 means no known caption area, and FitCaptionFont then
// leaves the font alone.
int CaptionRoom(const QWidget* control) {
  if (control == nullptr) return 0;
  QStyle* style = control->style();
  if (auto* label = qobject_cast<const QLabel*>(control)) {
    // QLabel reports a negative indent when none has been set; it counts as 0 here, so it does not
    // widen the room.
    const int indent = label->indent() > 0 ? label->indent() : 0;
    return label->contentsRect().width() - 2 * label->margin() - indent;
  }
  if (auto* box = qobject_cast<const QCheckBox*>(control)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return style->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
  }
  if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    return style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width();
  }
  // BevelButton is a QPushButton too, so it must be tested first; otherwise the push button branch
  // would measure a layout that the bevel's own painting does not use.
  if (auto* bevel = qobject_cast<const BevelButton*>(control)) return bevel->CaptionRoom();
  if (auto* button = qobject_cast<const QPushButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    int room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    if (!button->icon().isNull()) room -= button->iconSize().width() + 4;
    return room;
  }
  if (auto* group = qobject_cast<const QGroupBox*>(control)) {
    // The title starts a few pixels in from the frame's left corner and keeps as much to the right.
    return group->width() - 2 * style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, group);
  }
  if (auto* box = qobject_cast<const QComboBox*>(control)) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    return style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 2;
  }
  if (auto* field = qobject_cast<const QLineEdit*>(control)) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QMargins margins = field->textMargins();
    // The text keeps two pixels to each side inside the field's contents.
    return style->subElementRect(QStyle::SE_LineEditContents, &option, field).width() - margins.left() -
           margins.right() - 4;
  }
  return 0;
}

// Collects the texts that the font has to suit. A combo box gives its whole list, not just the
// current item, so the font need not change with the selection; an editable one adds the text in
// its field, which may not be in the list.
QStringList InitialCaptions(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return {label->text()};
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return {button->text()};
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return {group->title()};
  if (auto* field = qobject_cast<const QLineEdit*>(control)) return {field->text()};
  if (auto* box = qobject_cast<const QComboBox*>(control)) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    if (box->isEditable()) items << box->currentText();
    return items;
  }
  return {};
}

// Reduces the control's font until the widest of the texts fits on one line. It starts from the
// font the control has now, so repeated calls can shrink it further but never enlarge it. An empty
// list measures 0 and changes nothing.
void FitCaptionFont(QWidget* control, const QStringList& texts) {
  if (control == nullptr) return;
  const int room = CaptionRoom(control);
  if (room <= 0) return;
  auto widest = [&texts](const QFont& font) {
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& text : texts) width = std::max(width, metrics.horizontalAdvance(text));
    return width;
  };
  const QFont shown = control->font();
  if (widest(shown) <= room) return;
  // The narrower faces of the family first, then smaller sizes of the narrowest.
  QFont font = shown;
  // Tries stretch 95, 91, 87, 83, 79 and 75. If none fits, the font leaves the loop at 75, and the
  // size steps below keep that stretch.
  for (int stretch = 95; stretch >= 75; stretch -= 4) {
    font.setStretch(stretch);
    if (widest(font) <= room) {
      control->setFont(font);
      return;
    }
  }
  // pixelSize() is -1 for a font that was set in points, so QFontInfo supplies the size actually
  // used.
  const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  // From 13 pixels this tries 12, 11 and so on down to kLeastCaptionPixels. If even that is too
  // wide, the smallest size stays and the text may be cut. A font already at or below the limit
  // keeps its size and only gets the stretch.
  for (int size = pixels - 1; size >= kLeastCaptionPixels; --size) {
    font.setPixelSize(size);
    if (widest(font) <= room) break;
  }
  control->setFont(font);
}

namespace {

// Dynamic property that keeps a control's font from before the first fitting. SetFittedText and
// the resize filter both start from it.
constexpr const char* kFitBaseFont = "fitBaseFont";

QString ShownText(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* field = qobject_cast<const QLineEdit*>(control)) return field->text();
  return {};
}

// Fits the read-out's text again after its control changed size.
class RefitOnResize : public QObject {
 public:
  using QObject::QObject;

 protected:
  // The base font is restored before fitting, so a control that grew gets its larger font back.
  // Returning false lets the control handle the resize itself as well.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* control = static_cast<QWidget*>(watched);
      control->setFont(control->property(kFitBaseFont).value<QFont>());
      FitCaptionFont(control, {ShownText(control)});
    }
    return false;
  }
};

}  // namespace

void SetFittedText(QWidget* control, const QString& text) {
  if (control == nullptr) return;
  // Only the first call records the base font and installs the filter, so filters do not pile up.
  // The filter is a child of the control and is deleted with it. A font set on the control later
  // is replaced by the recorded one at the next call or resize.
  if (!control->property(kFitBaseFont).isValid()) {
    control->setProperty(kFitBaseFont, control->font());
    control->installEventFilter(new RefitOnResize(control));
  }
  control->setFont(control->property(kFitBaseFont).value<QFont>());
  if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
  if (auto* field = qobject_cast<QLineEdit*>(control)) field->setText(text);
  FitCaptionFont(control, {text});
}

// Applies the lock rule to each axis on its own. The design rectangles share one coordinate
// system, and the result is in the coordinates of parentNow.
QRect LockedRect(const QRect& design, unsigned locks, const QRect& parentDesign, const QRect& parentNow) {
  int left = 0, width = 0, top = 0, height = 0;
  LockAxis(design.left(), design.width(), (locks & lock::kLeft) != 0, (locks & lock::kRight) != 0,
           parentDesign.left(), parentDesign.width(), parentNow.left(), parentNow.width(), left, width);
  LockAxis(design.top(), design.height(), (locks & lock::kTop) != 0, (locks & lock::kBottom) != 0,
           parentDesign.top(), parentDesign.height(), parentNow.top(), parentNow.height(), top, height);
  return QRect(left, top, width, height);
}

ControlTable::ControlTable(QWidget* content, QSize designSize)
    : QObject(content), content_(content), designSize_(designSize) {
  // Lets eventFilter see the content's resizes. The table is also a child of the content widget
  // and is deleted along with it.
  content_->installEventFilter(this);
}

// Creates the widget for a record and sets its name, font and enabled state, but neither places
// nor registers it; Create does both.
QWidget* ControlTable::MakeWidget(const ControlRecord& record, QWidget* qtParent) const {
  const QString caption = QString::fromUtf8(record.caption ? record.caption : "");
  QWidget* widget = nullptr;
  switch (record.kind) {
    case ControlKind::TabPanel:
      // The caption of a tab panel holds the tab titles, one to a line.
      widget = new TabPanel(caption.split(QLatin1Char('\n')), qtParent);
      break;
    case ControlKind::ListBox:
      widget = new QTreeWidget(qtParent);
      break;
    case ControlKind::TextArea: {
      auto* area = new QTextEdit(qtParent);
      area->setPlainText(caption);
      widget = area;
      break;
    }
    case ControlKind::BevelButton: {
      auto* button = new BevelButton(caption, qtParent);
      if (record.icon != nullptr) {
        const QPixmap& picture = record.icon();
        // With a null picture the button gets no icon, so it is drawn as an ordinary push button
        // and the caption keeps the full width.
        if (!picture.isNull()) {
          button->setIcon(QIcon(picture));
          button->setIconSize(picture.size());
        }
      }
      widget = button;
      break;
    }
    case ControlKind::GroupBox:
      widget = new QGroupBox(caption, qtParent);
      break;
    case ControlKind::CheckBox:
      widget = new QCheckBox(caption, qtParent);
      break;
    case ControlKind::TextField:
      widget = new QLineEdit(caption, qtParent);
      break;
    case ControlKind::Label: {
      auto* label = new QLabel(caption, qtParent);
      label->setTextInteractionFlags(Qt::NoTextInteraction);
      widget = label;
      break;
    }
    case ControlKind::PopupMenu:
    case ControlKind::ComboBox: {
      auto* box = new QComboBox(qtParent);
      box->setEditable(record.kind == ControlKind::ComboBox);
      // Only the editable kind shows the record's caption; for a PopupMenu it is not used.
      if (box->isEditable()) box->setEditText(caption);
      widget = box;
      break;
    }
    case ControlKind::ImageWell:
      widget = new ImageWell(qtParent);
      break;
    case ControlKind::Custom:
      widget = new QWidget(qtParent);
      break;
    case ControlKind::DisclosureTriangle:
      widget = new DisclosureTriangle(qtParent);
      break;
    case ControlKind::Separator: {
      auto* line = new QFrame(qtParent);
      line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      widget = line;
      break;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(qtParent);
      bar->setRange(0, 100);
      // A bar starts half full until settings or its owner give it another value.
      bar->setValue(50);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
    case ControlKind::Canvas: {
      auto* canvas = new QLabel(qtParent);
      canvas->setAlignment(Qt::AlignCenter);
      canvas->setFocusPolicy(Qt::NoFocus);
      widget = canvas;
      break;
    }
    case ControlKind::ScrollBar: {
      auto* bar = new QScrollBar(Qt::Vertical, qtParent);
      bar->setRange(0, 48);
      bar->setPageStep(48);
      bar->setSingleStep(1);
      widget = bar;
      break;
    }
    case ControlKind::ScrollBarH: {
      auto* bar = new QScrollBar(Qt::Horizontal, qtParent);
      bar->setRange(0, 100);
      bar->setPageStep(20);
      bar->setSingleStep(1);
      widget = bar;
      break;
    }
    case ControlKind::Oval:
      widget = new OvalShape(qtParent);
      break;
    case ControlKind::PushButton: {
      auto* button = new QPushButton(caption, qtParent);
      button->setAutoDefault(false);
      button->setDefault(false);
      widget = button;
      break;
    }
    case ControlKind::TableView: {
      auto* view = new QTableView(qtParent);
      view->setShowGrid(false);
      view->verticalHeader()->hide();
      view->setSelectionBehavior(QAbstractItemView::SelectRows);
      view->setSelectionMode(QAbstractItemView::SingleSelection);
      view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      view->horizontalHeader()->setSectionsMovable(false);
      view->horizontalHeader()->setSortIndicatorShown(false);
      view->setWordWrap(false);
      widget = view;
      break;
    }
    case ControlKind::PaintCanvas:
      widget = new PaintCanvas(qtParent);
      break;
  }
  widget->setObjectName(QString::fromUtf8(record.name));
  // A record with neither bold nor a size keeps the font Qt gave the widget. Otherwise the number
  // is applied in pixels, and a size without bold turns bold off.
  if (record.font.bold || record.font.pointSize > 0) {
    QFont font = widget->font();
    font.setBold(record.font.bold);
    if (record.font.pointSize > 0) font.setPixelSize(record.font.pointSize);
    widget->setFont(font);
  }
  widget->setEnabled(record.enabled);
  return widget;
}

// Finds the Qt parent by name, so the parent must already be registered; an unknown or empty name
// falls back to the content widget. Children of a tab panel go onto the page of their record, or
// onto the panel itself if that page does not exist.
QWidget* ControlTable::QtParentOf(const ControlRecord& record) const {
  if (record.parent == nullptr || record.parent[0] == '\0') return content_;
  QWidget* parent = Control(QString::fromUtf8(record.parent));
  if (parent == nullptr) return content_;
  if (auto* panel = qobject_cast<TabPanel*>(parent)) {
    if (QWidget* page = panel->Page(record.page)) return page;
  }
  return parent;
}

// The parent's rectangle as designed, in content coordinates. It must fall back the same way as
// ParentNow, since LockAxis compares the two.
QRect ControlTable::ParentDesign(const ControlRecord& record) const {
  if (record.parent != nullptr && record.parent[0] != '\0') {
    if (const ControlRecord* parent = Record(QString::fromUtf8(record.parent)))
      return QRect(parent->left, parent->top, parent->width, parent->height);
  }
  return QRect(QPoint(0, 0), designSize_);
}

QRect ControlTable::ParentNow(const ControlRecord& record) const {
  if (record.parent != nullptr && record.parent[0] != '\0') {
    const auto it = index_.find(QString::fromUtf8(record.parent));
    // This is the rectangle from the parent's last Place, which is why a parent must be placed
    // before its children.
    if (it != index_.end()) return entries_[it.value()].now;
  }
  // A content widget still smaller than its minimum size is laid out as if it already had that
  // size.
  return QRect(QPoint(0, 0), content_->size().expandedTo(content_->minimumSize()));
}

void ControlTable::Place(Entry& entry) {
  const ControlRecord& r = entry.record;
  // entry.now stays in content coordinates even for nested controls, because children and
  // WindowRect read it that way.
  entry.now = LockedRect(QRect(r.left, r.top, r.width, r.height), r.locks, ParentDesign(r), ParentNow(r));
  QWidget* qtParent = entry.widget->parentWidget();
  const QPoint origin =
      (qtParent == content_ || qtParent == nullptr) ? QPoint(0, 0) : qtParent->mapTo(content_, QPoint(0, 0));
  // setGeometry wants coordinates relative to the Qt parent. With that parent at (100, 50) in the
  // content, a control at (110, 70) is set to (10, 20).
  entry.widget->setGeometry(entry.now.translated(-origin));
  // The pages are laid out once the panel has its new geometry and before later entries map their
  // page's position to the content.
  if (auto* panel = qobject_cast<TabPanel*>(entry.widget)) panel->LayoutPages();
}

QWidget* ControlTable::Create(const ControlRecord& record) {
  QWidget* widget = MakeWidget(record, QtParentOf(record));
  const QString name = QString::fromUtf8(record.name);
  // The size before push_back is the index the new entry will get, so these two lines must keep
  // their order.
  index_.insert(name, entries_.size());
  entries_.push_back(Entry{record, widget, QRect()});
  Place(entries_.back());
  FitCaptionFont(widget, InitialCaptions(widget));
  if (auto* box = qobject_cast<QComboBox*>(widget)) {
    // A popup's items come from its window, often after the table is built: each change of the
    // list fits the font to the items again.
    auto refit = [box] { FitCaptionFont(box, InitialCaptions(box)); };
    // The box is the receiver of the connections, so they end with it. They belong to the model it
    // has now; a model set later is not followed.
    connect(box->model(), &QAbstractItemModel::rowsInserted, box, refit);
    connect(box->model(), &QAbstractItemModel::dataChanged, box, refit);
    connect(box->model(), &QAbstractItemModel::modelReset, box, refit);
  }
  return widget;
}

// Registers a widget made elsewhere. Name, enabled state and position come from the record, while
// its kind, caption, icon and font are not applied.
QWidget* ControlTable::Adopt(const ControlRecord& record, QWidget* widget) {
  widget->setParent(QtParentOf(record));
  widget->setObjectName(QString::fromUtf8(record.name));
  widget->setEnabled(record.enabled);
  index_.insert(QString::fromUtf8(record.name), entries_.size());
  entries_.push_back(Entry{record, widget, QRect()});
  Place(entries_.back());
  FitCaptionFont(widget, InitialCaptions(widget));
  // setParent hides a widget, so it has to be shown again. This also shows a widget that its maker
  // had hidden.
  widget->show();
  return widget;
}

// Records are created in the order given, so a parent must stand before its children.
void ControlTable::CreateAll(std::span<const ControlRecord> records) {
  for (const ControlRecord& record : records) Create(record);
}

QWidget* ControlTable::Control(const QString& name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : entries_[it.value()].widget;
}

const ControlRecord* ControlTable::Record(const QString& name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : &entries_[it.value()].record;
}

QStringList ControlTable::Names() const {
  QStringList names;
  for (const Entry& entry : entries_) names << QString::fromUtf8(entry.record.name);
  return names;
}

// Fits the font to the present captions together with texts the control will show later, so that
// one font serves them all.
void ControlTable::FitCaption(const QString& name, const QStringList& later) {
  QWidget* widget = Control(name);
  if (widget == nullptr) return;
  FitCaptionFont(widget, InitialCaptions(widget) + later);
}

QRect ControlTable::WindowRect(const QString& name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? QRect() : entries_[it.value()].now;
}

// Runs in creation order, so each child finds the new rectangle of a parent created before it.
void ControlTable::Apply() {
  for (Entry& entry : entries_) Place(entry);
}

bool ControlTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::Resize) Apply();
  return QObject::eventFilter(watched, event);
}

namespace {

const char* const kWidthsProperty = "columnWidths";
const char* const kColumnsProperty = "columnCount";

void ApplyToHeader(QHeaderView* header, int columns, const QStringList& widths) {
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  for (int i = 0; i < columns && i < header->count(); ++i) {
    bool isNumber = false;
    // A whole number fixes the column at that many pixels; other text, or a missing entry, lets it
    // share the remaining width. With "40,*,60" the outer columns are fixed and the middle one
    // stretches.
    const int width = i < widths.size() ? widths[i].trimmed().toInt(&isNumber) : 0;
    if (isNumber) {
      header->setSectionResizeMode(i, QHeaderView::Fixed);
      header->resizeSection(i, width);
    } else {
      header->setSectionResizeMode(i, QHeaderView::Stretch);
    }
  }
}

}  // namespace

void SetColumnWidths(QWidget* list, int columns, const QString& widths) {
  if (list == nullptr) return;
  // The count and widths are kept on the widget so that ApplyColumnWidths can set them again
  // without its caller knowing them, for instance after a table view gets another model.
  list->setProperty(kColumnsProperty, columns);
  list->setProperty(kWidthsProperty, widths);
  if (auto* tree = qobject_cast<QTreeWidget*>(list)) {
    tree->setColumnCount(columns);
    QStringList blank;
    for (int i = 0; i < columns; ++i) blank << QString();
    tree->setHeaderLabels(blank);
  } else if (auto* view = qobject_cast<QTableView*>(list); view != nullptr && view->model() == nullptr) {
    // Until its owner gives it a model, the view shows its columns over an empty one.
    view->setModel(new QStandardItemModel(0, columns, view));
  }
  ApplyColumnWidths(list);
}

void ApplyColumnWidths(QWidget* list) {
  // Does nothing for a list that never went through SetColumnWidths.
  if (list == nullptr || !list->property(kColumnsProperty).isValid()) return;
  const int columns = list->property(kColumnsProperty).toInt();
  // Empty parts are dropped, so "40,,60" yields two widths and 60 goes to the second column. A
  // column that should stretch needs some non-numeric text in its place.
  const QStringList widths =
      list->property(kWidthsProperty).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (auto* tree = qobject_cast<QTreeWidget*>(list)) {
    ApplyToHeader(tree->header(), columns, widths);
  } else if (auto* view = qobject_cast<QTableView*>(list)) {
    ApplyToHeader(view->horizontalHeader(), columns, widths);
  }
}

// Applies each setting to the control of that name and skips names the table does not have. Each
// group of fields takes effect only when it is set and the widget is of a matching type.
void ApplySettings(const ControlTable& table, std::span<const ControlSettings> settings) {
  for (const ControlSettings& s : settings) {
    QWidget* widget = table.Control(QString::fromUtf8(s.name));
    if (widget == nullptr) continue;
    if (s.items != nullptr) {
      if (auto* box = qobject_cast<QComboBox*>(widget)) {
        box->addItems(QString::fromUtf8(s.items).split(QLatin1Char('\n')));
        // The index can only be set once the items are in. It counts from the top of the whole
        // list, since addItems appends to items already there.
        box->setCurrentIndex(s.selected);
        // Needed for an adopted box, which has none of the refit connections that Create makes.
        FitCaptionFont(box, InitialCaptions(box));
      }
    }
    if (s.textColor != ControlSettings::kNoColor) {
      QPalette palette = widget->palette();
      // Labels draw their text with WindowText and edit fields with Text, so both roles are set.
      palette.setColor(QPalette::WindowText, QColor::fromRgb(s.textColor));
      palette.setColor(QPalette::Text, QColor::fromRgb(s.textColor));
      widget->setPalette(palette);
    }
    if (s.align != ControlSettings::Align::Default) {
      const Qt::Alignment horizontal = s.align == ControlSettings::Align::Center  ? Qt::AlignHCenter
                                       : s.align == ControlSettings::Align::Right ? Qt::AlignRight
                                                                                  : Qt::AlignLeft;
      if (auto* label = qobject_cast<QLabel*>(widget)) label->setAlignment(horizontal | Qt::AlignVCenter);
      if (auto* field = qobject_cast<QLineEdit*>(widget)) field->setAlignment(horizontal | Qt::AlignVCenter);
    }
    if (s.columns > 0) {
      SetColumnWidths(widget, s.columns, QString::fromUtf8(s.widths ? s.widths : ""));
      if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        tree->setHeaderHidden(!s.heading);
        tree->setRootIsDecorated(false);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      }
      if (auto* view = qobject_cast<QTableView*>(widget)) view->horizontalHeader()->setVisible(s.heading);
    }
    if (s.range) {
      if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
        // The range must come before the value, which would otherwise be clamped to the old
        // limits.
        bar->setRange(s.minimum, s.maximum);
        bar->setValue(s.value);
        bar->setSingleStep(s.lineStep);
        bar->setPageStep(s.pageStep);
        // Without tracking, the bar reports a new value only when the user lets go of the slider.
        bar->setTracking(s.live);
      }
      if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        bar->setRange(s.minimum, s.maximum);
        bar->setValue(s.value);
      }
    }
    // Runs after the items are filled in, so the font suits them as well as the longest texts
    // expected later, one to a line.
    if (s.widest != nullptr)
      FitCaptionFont(widget, InitialCaptions(widget) + QString::fromUtf8(s.widest).split(QLatin1Char('\n')));
    // An explicitly hidden child stays hidden when its window is shown.
    if (s.hidden) widget->setVisible(false);
  }
}

}  // namespace corvalis
