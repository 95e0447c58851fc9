/*
 * Runs the stream library editor window around one form object. A widget signal calls a handler
 * that changes form_ or the session, and Sync then copies the form back into the widgets and
 * redraws the frame picture if a drawing is due. Widgets whose change signals lead to handlers are
 * updated with those signals blocked, otherwise showing the form would start the handlers again.
 * The constructor creates the controls, connects them, shows the window and then loads the form,
 * in that order. The functions at the end find the open window among the application's top-level
 * widgets and work on it.
 */
#include "gui/libraries/stream_editor_window.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "core/libraries/stream_library_bus.h"
#include "core/libraries/stream_library_definition.h"
#include "core/libraries/stream_library_list.h"
#include "core/libraries/stream_library_save.h"
#include "core/model/session.h"
#include "gui/shared/application_icon.h"
#include "gui/shared/user_dialogs.h"
#include "gui/layout/control_table.h"
#include "gui/libraries/stream_editor_canvas.h"
#include "gui/libraries/stream_editor_controls.h"
#include "gui/libraries/stream_editor_segments.h"

#include "core/libraries/stream_frame_picture.h"
#include "gui/shared/colours.h"

namespace corvalis {

namespace {

constexpr const char* kSaveLibraryQuestion =
    "The stream library has changes that are not saved. Do you want to save them before the editor closes?";

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QStringList Items(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << Q(item);
  return list;
}

// The stream list's cells: the colour cell of column 0 painted inside (3, 2, w - 6, h - 4), and the
// description of column 3 edited in a line whose every change is passed on.
class StreamListDelegate : public QStyledItemDelegate {
 public:
  using ColourOfCell = std::function<std::optional<uint32_t>(int row, int column)>;
  using TextEdited = std::function<void(int row, const QString& text)>;
  using EditClosed = std::function<void(int row)>;

  StreamListDelegate(ColourOfCell colour, TextEdited edited, EditClosed closed, QObject* parent)
      : QStyledItemDelegate(parent), colour_(std::move(colour)), edited_(std::move(edited)),
        closed_(std::move(closed)) {
    // closeEditor passes the editor widget but no row, so the row is read from the property that
    // createEditor stored. The signal comes for Enter, Escape and loss of focus alike, so closed_
    // runs for an abandoned edit too.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
      const int row = editor->property("row").toInt();
      closed_(row);
    });
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The base class paints first, so selection and background stay visible as a rim around the
    // colour. In a cell 36 wide and 20 high the coloured part is 30 x 16.
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != 0) return;
    if (const std::optional<uint32_t> colour = colour_(index.row(), index.column())) {
      const QRect cell = option.rect;
      painter->fillRect(QRect(cell.left() + 3, cell.top() + 2, cell.width() - 6, cell.height() - 4),
                        ColourOf(*colour));
    }
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("DescriptionEditor"));
    editor->setFrame(false);
    const int row = index.row();
    editor->setProperty("row", row);
    // textEdited comes only from the user's typing, not from the delegate filling in the current
    // text, so opening the editor reports no change. The editor is the context object, so the
    // connection ends with it.
    connect(editor, &QLineEdit::textEdited, editor, [this, row](const QString& text) { edited_(row, text); });
    return editor;
  }

 private:
  ColourOfCell colour_;
  TextEdited edited_;
  EditClosed closed_;
};

// Equal text is left alone because setText moves the cursor to the end and clears the undo
// history. After each typed character the form is shown again, and the user must be able to go on
// typing in the middle of the text.
void SetIfDifferent(QLineEdit* field, const std::string& text) {
  if (field != nullptr && field->text() != Q(text)) field->setText(Q(text));
}

void SetLabel(QWidget* widget, const std::string& text) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text() != Q(text)) label->setText(Q(text));
  }
}

// A read-out of a computed number (a label or the frame-rate field), its font fitted to the text.
void SetReadout(QWidget* widget, const std::string& text) {
  // An unchanged text returns early, so the font is fitted again only when the text changes.
  if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->text() == Q(text)) return;
  if (auto* field = qobject_cast<QLineEdit*>(widget); field != nullptr && field->text() == Q(text)) return;
  SetFittedText(widget, Q(text));
}

}  // namespace

FrameView::FrameView(Session& session, StreamEditorLinks links, QWidget* parent)
    : QWidget(parent), session_(session), links_(std::move(links)) {
  // Closing the window also deletes it, so it must be created with new, and callers should not
  // keep the pointer; StreamEditor looks it up afresh.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("FrameView"));
  if (links_.dialogs == nullptr) {
    ownDialogs_ = std::make_unique<QtUserDialogs>();
    links_.dialogs = ownDialogs_.get();
  }
  setWindowTitle(QString::fromUtf8(kStreamEditorTitle));
  setMinimumSize(kStreamEditorWidth, kStreamEditorHeight);
  setMaximumSize(32000, 32000);
  resize(kStreamEditorWidth, kStreamEditorHeight);
  CreateControls();
  // Connected only after CreateControls has filled the popups, because addItems and
  // setCurrentIndex would otherwise run the change handlers before the form is loaded.
  ConnectControls();
  show();
  Event_Open();
}

FrameView::~FrameView() = default;

QComboBox* FrameView::Popup(const char* name) const {
  return controls_->Get<QComboBox>(QString::fromUtf8(name));
}

QLineEdit* FrameView::Field(const char* name) const {
  return controls_->Get<QLineEdit>(QString::fromUtf8(name));
}

void FrameView::CreateControls() {
  controls_ = new ControlTable(this, QSize(kStreamEditorWidth, kStreamEditorHeight));
  for (const ControlRecord& record : StreamEditorControlTable()) {
    const QString name = QString::fromUtf8(record.name);
    // ControlTable builds the ordinary kinds. For a Custom record the branches below compare the
    // name, and one that matches none of them gets no widget.
    if (record.kind != ControlKind::Custom) {
      controls_->Create(record);
      continue;
    }
    if (name == QLatin1String("C_FramePicture")) {
      canvas_ = new FrameCanvas(this);
      controls_->Adopt(record, canvas_);
    } else if (name == QLatin1String("SegCtrlLibrarySet")) {
      segments_ = new SegmentedControl(this);
      for (const char* caption : {"Set A", "Set B", "Set C", "Set D"})
        segments_->AppendSegment(QString::fromUtf8(caption), kSetSegmentWidth);
      segments_->SetSelected(0);
      controls_->Adopt(record, segments_);
      // Comes after Adopt because the buttons take the height that the control has at this moment;
      // the width becomes 4 * 77 = 308.
      segments_->SizeToFit();
    } else if (name == QLatin1String("ScrollOverFrames")) {
      scrollOverFrames_ = new QScrollBar(Qt::Horizontal, this);
      scrollOverFrames_->setRange(0, 0);
      scrollOverFrames_->setSingleStep(1);
      scrollOverFrames_->setPageStep(5);
      scrollOverFrames_->setTracking(true);
      controls_->Adopt(record, scrollOverFrames_);
    }
  }
  scrollFrame_ = controls_->Get<QScrollBar>(QStringLiteral("ScrollFrame"));
  scrollFrame_->setTracking(true);
  list_ = controls_->Get<QTreeWidget>(QStringLiteral("ListDataStream"));

  // Popup items.
  const auto fill = [this](const char* name, const QStringList& items, int index) {
    QComboBox* box = Popup(name);
    box->addItems(items);
    box->setCurrentIndex(index);
  };
  // The change handlers receive the plain index, so the order of the items carries their meaning
  // and must match what the handlers expect.
  fill("PopDataType", {"Audio", "BTP / BRA"}, 0);
  fill("PopBlockPackingMode", {"Block-per-Port", "Block-per-Channel"}, 0);
  fill("PopupBlockGroupCount", {"1", "2", "3", "4"}, 0);
  fill("PopPortFlowMode", {"Isochronous", "Push", "Pull", "Asynchronous"}, 0);
  fill("PopActiveChannels", {"1", "2", "3", "4", "5", "6", "7", "8"}, 0);
  fill("PopHStart", Items(StreamLibraryForm::ColumnNumberItems(16)), 1);
  fill("PopHStop", Items(StreamLibraryForm::ColumnNumberItems(16)), 1);
  fill("PopRows", Items(RowItems()), 0);
  fill("PopColumns", Items(ColumnItems()), 0);

  // Labels: readout style, alignment, the span readout's colour.
  for (const char* name : {"L_SR1", "L_SampleRate", "L_SR2", "L_BRACapacity", "L_SR3", "L_PayloadRate"}) {
    QWidget* label = controls_->Control(QString::fromUtf8(name));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(ColourOf(kReadoutColour).name()));
  }
  auto* warning = controls_->Get<QLabel>(QStringLiteral("L_SampleWarning"));
  warning->setStyleSheet(QStringLiteral("color: %1;").arg(ColourOf(kSpanColour).name()));
  warning->setWordWrap(true);
  warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (const char* name :
       {"LabelDataType", "LabelBlockPackingMode", "LabelBlockGroupCount", "LabelPortFlowMode", "LabelChannels",
        "LabelSampleLength", "LabelSampleInterval", "LabelSubFrame", "LabelHStart", "LabelHStop",
        "LabelBlockOffset", "Label12", "L_SR1", "L_SR2", "L_SR3", "LabelFrequency", "LabelFrameRate"}) {
    controls_->Get<QLabel>(QString::fromUtf8(name))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  controls_->Get<QLabel>(QStringLiteral("L_FrameCounter"))->setAlignment(Qt::AlignCenter);

  // Text fields: centred, except the hidden focus holder.
  for (const char* name : {"T_BlockOffset", "T_SubBlockOffset", "T_SampleInterval", "T_SampleSize",
                           "T_BusFrequency", "T_FrameRate"}) {
    Field(name)->setAlignment(Qt::AlignCenter);
  }
  Field("T_FrameRate")->setReadOnly(true);

  // Buttons: Define is a toggle.
  controls_->Get<QPushButton>(QStringLiteral("B_SetDefine"))->setCheckable(true);

  // The stream list.
  list_->setColumnCount(4);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setSortingEnabled(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Neither a double click nor a key opens a cell for editing. ShowList opens the description
  // itself with editItem when form_.EditingDescription names a row.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setDragDropMode(QAbstractItemView::NoDragDrop);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->header()->setSectionsMovable(false);
  list_->header()->setSectionsClickable(false);
  list_->header()->setStretchLastSection(true);
  for (int c = 0; c < 3; ++c) {
    list_->header()->setSectionResizeMode(c, QHeaderView::Fixed);
    list_->setColumnWidth(c, 36);
  }
  list_->setItemDelegate(new StreamListDelegate(
      [this](int row, int column) {
        Module1Module& module1 = session_.Module1;
        return ListCellColour(form_, module1, row, column);
      },
      [this](int row, const QString& text) { DescriptionEdited(row, text); },
      [this](int row) { DescriptionClosed(row); }, list_));
  list_->installEventFilter(this);

  // Hidden and disabled at creation.
  for (const char* name : {"Label12", "T_SubBlockOffset", "Label26", "T_Dum", "L_SR2", "L_BRACapacity",
                           "ScrollOverFrames", "L_FrameCounter"}) {
    controls_->Control(QString::fromUtf8(name))->hide();
  }
  canvas_->lower();
  // The readouts of the stream under definition, at the widest texts that a stream can give them.
  controls_->FitCaption(QStringLiteral("L_PayloadRate"),
                        {QStringLiteral("24576 KHz (interval=64)"), QStringLiteral("44.1 KHz (interval=16)")});
  controls_->FitCaption(QStringLiteral("L_SampleRate"), {QStringLiteral("24576 KHz"), QStringLiteral("Not usable for BRA !!!"),
                                                         QStringLiteral("12288.5 kBps")});
  // The caption beside the rate readout, at the longer of its two texts.
  controls_->FitCaption(QStringLiteral("L_SR1"), {QString::fromUtf8(kLibraryBraBandwidthCaption)});
  controls_->FitCaption(QStringLiteral("L_BRACapacity"),
                        {QStringLiteral("8191 bytes (8181 Data bytes)"), QStringLiteral("8191 to 8191 bytes")});
}

void FrameView::ConnectControls() {
  // module1 and the session are used by reference, so the session must outlive the window. The
  // helpers popup and field copy the handler into the connected lambda, because the helper's own
  // parameter is gone when the signal arrives. The handlers end in Sync, but the frame scroll bar
  // and the wheel do without it, as they only move the finished picture.
  Module1Module& module1 = session_.Module1;
  const auto popup = [this](const char* name, std::function<void(int)> handler) {
    // currentIndexChanged is also raised by changes from code, which is why ShowForm blocks the
    // popup's signals.
    connect(Popup(name), &QComboBox::currentIndexChanged, this, [this, handler](int index) {
      handler(index);
      Sync();
    });
  };
  popup("PopDataType", [this, &module1](int i) { PopDataType_Change(form_, module1, i); });
  popup("PopBlockPackingMode", [this, &module1](int i) { PopBlockPackingMode_Change(form_, module1, i); });
  popup("PopupBlockGroupCount", [this, &module1](int i) { PopupBlockGroupCount_Change(form_, module1, i); });
  popup("PopPortFlowMode", [this, &module1](int i) { PopPortFlowMode_Change(form_, module1, i); });
  popup("PopActiveChannels", [this, &module1](int i) { PopActiveChannels_Change(form_, module1, i); });
  popup("PopHStart", [this, &module1](int i) { PopHStart_Change(form_, module1, i); });
  popup("PopHStop", [this, &module1](int i) { PopHStop_Change(form_, module1, i); });
  popup("PopRows", [this](int i) { PopRows_Change(form_, session_, i); });
  popup("PopColumns", [this](int i) { PopColumns_Change(form_, session_, i); });

  const auto field = [this](const char* name, std::function<void(const std::string&)> handler) {
    connect(Field(name), &QLineEdit::textChanged, this, [this, handler](const QString& text) {
      handler(text.toStdString());
      Sync();
    });
  };
  field("T_SampleInterval", [this, &module1](const std::string& t) { T_SampleInterval_TextChange(form_, module1, t); });
  field("T_SampleSize", [this, &module1](const std::string& t) { T_SampleSize_TextChange(form_, module1, t); });
  field("T_BlockOffset", [this, &module1](const std::string& t) { T_BlockOffset_TextChange(form_, module1, t); });
  field("T_SubBlockOffset",
        [this, &module1](const std::string& t) { T_SubBlockOffset_TextChange(form_, module1, t); });
  field("T_BusFrequency", [this](const std::string& t) { T_BusFrequency_TextChange(form_, session_, t); });

  auto* add = controls_->Get<QPushButton>(QStringLiteral("B_Add"));
  connect(add, &QPushButton::clicked, this, [this] {
    StreamLibraryCalls calls = links_.calls;
    // Works on a copy, so links_.calls stays as the caller gave it. An empty ShowMessage is filled
    // with the window's own, which falls back on the dialogs.
    if (!calls.ShowMessage) calls.ShowMessage = [this](const std::string& text) { ShowMessage(text); };
    B_Add_Action(form_, session_, calls);
    Sync();
  });
  auto* test = controls_->Get<QPushButton>(QStringLiteral("B_Test"));
  // The test lasts as long as the button is held, so press and release are handled apart instead
  // of using clicked.
  connect(test, &QPushButton::pressed, this, [this] {
    B_Test_MouseDown(form_);
    Sync();
  });
  connect(test, &QPushButton::released, this, [this] {
    B_Test_MouseUp(form_);
    Sync();
  });
  auto* define = controls_->Get<QPushButton>(QStringLiteral("B_SetDefine"));
  connect(define, &QPushButton::clicked, this, [this](bool down) {
    B_SetDefine_Action(form_, down);
    Sync();
  });
  connect(segments_, &SegmentedControl::SegmentClicked, this, [this](int segment) {
    SegCtrlLibrarySet_Action(form_, session_, segment);
    Sync();
  });
  connect(scrollOverFrames_, &QScrollBar::valueChanged, this, [this](int value) {
    ScrollOverFrames_ValueChanged(form_, value);
    Sync();
  });
  connect(scrollFrame_, &QScrollBar::valueChanged, this, [this](int value) {
    view_.YScroll = YScrollFor(value);
    canvas_->SetYScroll(view_.YScroll);
  });
  connect(canvas_, &FrameCanvas::WheelTurned, this, &FrameView::FrameWheel);

  connect(list_, &QTreeWidget::itemPressed, this, &FrameView::ListRowPressed);
  connect(list_, &QTreeWidget::itemChanged, this, &FrameView::ListItemChanged);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &FrameView::ListSelectionChanged);
}

void FrameView::Event_Open() {
  SetIcon();
  list_->setHeaderLabels(QString::fromUtf8(" \tID\tEna\tDescription").split(QLatin1Char('\t')));
  OpenStreamLibraryEditor(form_, session_);
  view_ = StreamEditorView{};
  Sync();
  // Resize events that arrive earlier, such as those from the constructor's resize and show, find
  // opened_ false and request no drawing from a form that is not loaded yet.
  opened_ = true;
}

void FrameView::SetIcon() {
  SetApplicationIcon(this, ProgramIcon());
}

// ---- Showing the form ---------------------------------------------------------------------------

void FrameView::Sync() {
  ShowForm();
  DrawPictures();
  if (!form_.Focus.empty()) {
    QWidget* target = controls_->Control(Q(form_.Focus));
    // A request is used once: the control is looked up first and the name then cleared, even when
    // the focus is left where it is below.
    form_.Focus.clear();
    // The focus request takes the keyboard focus off the popup menu whose change raised it. The same
    // handlers also run when a stream is loaded from the list or the list is filled again; the focus
    // then stays where the user works: the stream list, its description editor or a text field.
    if (qobject_cast<QComboBox*>(focusWidget()) != nullptr) {
      if (target != nullptr && !target->isHidden()) {
        target->setFocus(Qt::OtherFocusReason);
      } else {
        // The hidden focus holder: the popup gives up the keyboard focus to the window.
        setFocus(Qt::OtherFocusReason);
      }
    }
  }
}

void FrameView::ShowForm() {
  const auto setPopup = [this](const char* name, int64_t index, const std::vector<std::string>* items) {
    // items is null for popups with a fixed list. Where it is given, the list is rebuilt only when
    // a text differs, and the index is set afterwards because clear and addItems change it.
    QComboBox* box = Popup(name);
    const QSignalBlocker block(box);
    if (items != nullptr) {
      QStringList wanted = Items(*items);
      QStringList now;
      for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
      if (now != wanted) {
        box->clear();
        box->addItems(wanted);
      }
    }
    if (box->currentIndex() != index) box->setCurrentIndex(static_cast<int>(index));
    // A loaded value that no item stands for: shown while the popup has no item selected.
    const auto text = form_.PopupTexts.find(name);
    const QString placeholder = text != form_.PopupTexts.end() ? Q(text->second) : QString();
    if (box->placeholderText() != placeholder) box->setPlaceholderText(placeholder);
  };
  setPopup("PopDataType", form_.PopDataType, nullptr);
  setPopup("PopBlockPackingMode", form_.PopBlockPackingMode, nullptr);
  setPopup("PopupBlockGroupCount", form_.PopupBlockGroupCount, nullptr);
  setPopup("PopPortFlowMode", form_.PopPortFlowMode, nullptr);
  setPopup("PopActiveChannels", form_.PopActiveChannels, nullptr);
  setPopup("PopHStart", form_.PopHStart, &form_.HStartItems);
  setPopup("PopHStop", form_.PopHStop, &form_.HStopItems);
  setPopup("PopRows", form_.PopRows, nullptr);
  setPopup("PopColumns", form_.PopColumns, nullptr);
  Popup("PopBlockPackingMode")->setEnabled(form_.PackingEnabled);
  Popup("PopupBlockGroupCount")->setEnabled(form_.GroupCountEnabled);
  Popup("PopPortFlowMode")->setEnabled(form_.FlowEnabled);
  Popup("PopActiveChannels")->setEnabled(form_.ChannelsEnabled);
  for (const char* name : {"PopRows", "PopColumns", "T_FrameRate", "T_BusFrequency"})
    controls_->Control(QString::fromUtf8(name))->setEnabled(form_.BusControlsEnabled);

  const auto setField = [this](const char* name, const std::string& text) {
    QLineEdit* field = Field(name);
    // Blocks textChanged; without this a text written from the form would go back through the
    // field's handler and into Sync again.
    const QSignalBlocker block(field);
    SetIfDifferent(field, text);
  };
  setField("T_SampleInterval", form_.T_SampleInterval);
  setField("T_SampleSize", form_.T_SampleSize);
  setField("T_BlockOffset", form_.T_BlockOffset);
  setField("T_SubBlockOffset", form_.T_SubBlockOffset);
  setField("T_BusFrequency", form_.T_BusFrequency);
  SetReadout(Field("T_FrameRate"), form_.T_FrameRate);
  Field("T_SampleSize")
      ->setStyleSheet(form_.SampleSizeColour == kTextBlack
                          ? QString()
                          : QStringLiteral("color: %1;").arg(ColourOf(form_.SampleSizeColour).name()));

  for (const char* name : {"Label12", "T_SubBlockOffset", "Label26"})
    controls_->Control(QString::fromUtf8(name))->setVisible(form_.SubBlockOffsetShown);
  for (const char* name : {"L_SR2", "L_BRACapacity"})
    controls_->Control(QString::fromUtf8(name))->setVisible(form_.BraSizeShown);
  SetLabel(controls_->Control(QStringLiteral("L_SR1")), form_.L_SR1);
  SetReadout(controls_->Control(QStringLiteral("L_SampleRate")), form_.L_SampleRate);
  SetReadout(controls_->Control(QStringLiteral("L_PayloadRate")), form_.L_PayloadRate);
  SetLabel(controls_->Control(QStringLiteral("L_SampleWarning")), form_.L_SampleWarning);
  SetReadout(controls_->Control(QStringLiteral("L_BRACapacity")), form_.L_BRACapacity);
  controls_->Get<QPushButton>(QStringLiteral("B_Add"))->setText(Q(form_.AddCaption));
  {
    auto* define = controls_->Get<QPushButton>(QStringLiteral("B_SetDefine"));
    const QSignalBlocker block(define);
    define->setChecked(form_.DefineDown);
  }
  if (segments_->Selected() != form_.iSetIndex) segments_->SetSelected(static_cast<int>(form_.iSetIndex));

  ShowList();

  {
    const QSignalBlocker block(scrollOverFrames_);
    // The maximum is set first because setValue limits the value to the current range: with a
    // maximum of 0, a value of 5 would become 0 even if the form's new maximum were 9.
    scrollOverFrames_->setMaximum(static_cast<int>(std::max<int64_t>(0, form_.ScrollOverFramesMaximum)));
    scrollOverFrames_->setValue(static_cast<int>(form_.ScrollOverFramesValue));
    scrollOverFrames_->setVisible(form_.NavigationShown);
  }
  QWidget* counter = controls_->Control(QStringLiteral("L_FrameCounter"));
  SetReadout(counter, form_.L_FrameCounter);
  counter->setVisible(form_.NavigationShown);

  const QString title = Q(view_.Title);
  if (windowTitle() != title) setWindowTitle(title);
}

void FrameView::ShowList() {
  // Filling rows, setting check states and selecting would raise itemChanged and
  // itemSelectionChanged, whose handlers call Sync and so would come back here.
  const QSignalBlocker block(list_);
  // The rows are rebuilt only when they differ from those last shown, because clear deletes the
  // items and with them an open description editor.
  if (rowsShown_ != form_.ListRows || list_->topLevelItemCount() != static_cast<int>(form_.ListRows.size())) {
    editingRow_ = -1;
    list_->clear();
    for (const StreamListRow& row : form_.ListRows) {
      auto* item = new QTreeWidgetItem(list_);
      // ItemIsEditable is left out here; it is added for one row while its description is edited,
      // and DescriptionClosed takes it away again.
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setText(0, QString());
      item->setText(1, Q(row.idText));
      item->setCheckState(2, row.enabled ? Qt::Checked : Qt::Unchecked);
      item->setText(3, Q(row.description));
    }
    rowsShown_ = form_.ListRows;
  }
  QTreeWidgetItem* selected =
      form_.ListSelection >= 0 ? list_->topLevelItem(static_cast<int>(form_.ListSelection)) : nullptr;
  if (selected == nullptr) {
    list_->clearSelection();
    list_->setCurrentItem(nullptr);
  } else if (!selected->isSelected()) {
    list_->setCurrentItem(selected);
    selected->setSelected(true);
  }
  // Opens the editor once for each request. With EditingDescription 2 and editingRow_ -1, row 2
  // becomes editable and its editor opens; at the next Sync both are 2 and the open editor is left
  // alone. The flag must be set before editItem, which opens nothing on a row that cannot be
  // edited.
  if (form_.EditingDescription >= 0 && editingRow_ != form_.EditingDescription) {
    if (QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(form_.EditingDescription))) {
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      editingRow_ = form_.EditingDescription;
      list_->editItem(item, 3);
    }
  }
  // The colour cells are asked for at paint time and not stored in the items, so a changed colour
  // needs a repaint even when no row has changed.
  list_->viewport()->update();
}

// ---- Drawing -----------------------------------------------------------------------------------

void FrameView::DrawPictures() {
  // A drawing is due when the form's number differs from the one noted after the last call, so
  // several requests in between lead to a single drawing. With StreamDraws at 5 and
  // streamDrawsDone_ at 3, the streams are drawn once and the field becomes 5. When both numbers
  // differ, the bare grid is not drawn separately, because DrawStreams paints the grid as well.
  if (form_.StreamDraws != streamDrawsDone_) {
    DrawStreams(form_.DrawMode);
  } else if (form_.BareGridDraws != bareGridsDone_) {
    DrawFrame();
  }
  streamDrawsDone_ = form_.StreamDraws;
  bareGridsDone_ = form_.BareGridDraws;
}

void FrameView::DrawFrame() {
  // The qualified name calls the free function; the plain one would find this method.
  const corvalis::FramePicture grid =
      corvalis::DrawFrame(form_.iFrameID, 0, canvas_->width(), form_.iFrameRows, form_.iFrameCols, form_.DumStream);
  view_.HSize = grid.hSize;
  pFrameSlots_ = PaintFramePicture(grid);
  pFrame_ = pFrameSlots_;
  const ScrollSetup scroll = ScrollFrameSetup(form_.iFrameRows, grid.height, canvas_->height());
  {
    const QSignalBlocker block(scrollFrame_);
    scrollFrame_->setVisible(scroll.visible);
    if (scroll.visible) {
      scrollFrame_->setMaximum(static_cast<int>(std::max<int64_t>(0, scroll.maximum)));
      scrollFrame_->setPageStep(static_cast<int>(scroll.pageStep));
    }
  }
  canvas_->SetPicture(pFrame_);
}

void FrameView::DrawStreams(int64_t mode) {
  Module1Module& module1 = session_.Module1;
  StreamCollection& set = CurrentSet(form_, module1);
  const StreamsPicture picture =
      corvalis::DrawStreams(form_.iFrameID, mode, canvas_->width(), canvas_->height(), form_.iFrameRows,
                            form_.iFrameCols, form_.iFrameID, form_.iMaxNbFrames, set, form_.DumStream);
  view_.HSize = picture.grid.hSize;
  // pFrameSlots_ holds the grid alone, while pFrame_, the image shown, has the stream operations
  // painted over it.
  pFrameSlots_ = PaintFramePicture(picture.grid);
  pFrame_ = PaintFramePicture(picture.grid, picture.slotOps);
  {
    const QSignalBlocker block(scrollFrame_);
    scrollFrame_->setVisible(picture.scroll.visible);
    if (picture.scroll.visible) {
      scrollFrame_->setMaximum(static_cast<int>(std::max<int64_t>(0, picture.scroll.maximum)));
      scrollFrame_->setPageStep(static_cast<int>(picture.scroll.pageStep));
    }
  }
  canvas_->SetPicture(pFrame_);
}

void FrameView::FrameWheel(int deltaY) {
  const WheelScroll wheel = corvalis::FrameWheel(view_.YScroll, deltaY, pFrame_.height(), canvas_->height());
  view_.YScroll = wheel.yScroll;
  {
    // The bar is moved silently, because its valueChanged handler would compute the offset again
    // from the bar's value and replace the one from the wheel.
    const QSignalBlocker block(scrollFrame_);
    scrollFrame_->setValue(static_cast<int>(wheel.scrollValue));
  }
  canvas_->SetYScroll(view_.YScroll);
}

// ---- The stream list ---------------------------------------------------------------------------

void FrameView::ListRowPressed(QTreeWidgetItem* item, int column) {
  const int row = list_->indexOfTopLevelItem(item);
  if (row < 0) return;
  Module1Module& module1 = session_.Module1;
  ListDataStream_CellClick(form_, module1, row, column);
  Sync();
}

void FrameView::ListItemChanged(QTreeWidgetItem* item, int column) {
  // Only the check box of column 2 is handled here. Committing a description also raises
  // itemChanged, but its text has already been passed on by DescriptionEdited as it was typed.
  if (column != 2) return;
  const int row = list_->indexOfTopLevelItem(item);
  if (row < 0) return;
  ListDataStream_CellAction(form_, session_, links_.calls, row, 2, item->checkState(2) == Qt::Checked);
  Sync();
}

void FrameView::ListSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  const int row = selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.first());
  // Stops when the form already agrees with the list. With row 2, ListSelection 2 and
  // iSelectedStream 2 there is nothing to do; with iSelectedStream 0 the handler still runs. An
  // empty selection is row -1 and stops here if ListSelection is -1 too.
  if (row == form_.ListSelection && (row < 0 || row == form_.iSelectedStream)) return;
  Module1Module& module1 = session_.Module1;
  ListDataStream_KeySelect(form_, module1, row);
  Sync();
}

void FrameView::DescriptionEdited(int row, const QString& text) {
  // Changes the form but does not call Sync. The copy into rowsShown_ below matters later: without
  // it the next ShowList would find the rows different, rebuild the list and close the editor in
  // the middle of typing.
  ListDataStream_CellTextChange(form_, session_, row, 3, text.toStdString());
  // The row is being edited: its text is in the list already.
  if (row >= 0 && static_cast<size_t>(row) < rowsShown_.size() && static_cast<size_t>(row) < form_.ListRows.size())
    rowsShown_[static_cast<size_t>(row)] = form_.ListRows[static_cast<size_t>(row)];
}

void FrameView::DescriptionClosed(int row) {
  editingRow_ = -1;
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    const QSignalBlocker block(list_);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  }
  ListDataStream_CellAction(form_, session_, links_.calls, row, 3);
  // Cleared before Sync, because ShowList opens an editor when EditingDescription is 0 or more and
  // differs from editingRow_, which is -1 by now; the editor just closed would come up again.
  form_.EditingDescription = -1;
  Sync();
}

bool FrameView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    std::string text;
    // Both keys are turned into fixed one-character codes, whatever text the platform attaches to
    // them. Other keys go on to the list, and those without text, such as the cursor keys, are
    // caught by the empty test before text[0] is read.
    if (key->key() == Qt::Key_Backspace) {
      text = std::string(1, '\x08');
    } else if (key->key() == Qt::Key_Delete) {
      text = std::string(1, '\x7f');
    } else {
      text = key->text().toStdString();
    }
    if (!text.empty() && (text[0] == '\x08' || text[0] == '\x7f')) {
      StreamLibraryCalls calls = links_.calls;
      const bool handled = ListDataStream_KeyDown(form_, session_, calls, text);
      Sync();
      // True keeps the key from the list; false lets the list have it as well.
      return handled;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Window events -----------------------------------------------------------------------------

void FrameView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (opened_) Event_Resized();
}

void FrameView::Event_Resized() {
  // The picture is painted for the canvas's size, so a new size needs a new drawing, which
  // DrawPictures carries out during Sync.
  RequestDrawStreams(form_, 0);
  Sync();
}

void FrameView::CloseWithoutAsking() {
  // Turns the question off for this one close. The deletion asked for by WA_DeleteOnClose is
  // deferred to the event loop, so the object still exists when the flag is set back.
  askOnClose_ = false;
  close();
  askOnClose_ = true;
}

void FrameView::closeEvent(QCloseEvent* event) {
  // Event_CancelClose returns true when the window may close, not when closing is cancelled.
  if (!Event_CancelClose()) {
    event->ignore();
    return;
  }
  // The closed window can stay among the top-level widgets until its deferred deletion; the flag
  // lets StreamEditor pass it over.
  closed_ = true;
  event->accept();
}

bool FrameView::Event_CancelClose() {
  const Module1Module& module1 = session_.Module1;
  // Asks only when the library has unsaved edits and the close did not come from
  // CloseWithoutAsking.
  if (!askOnClose_ || module1.flgLibraryWasEdited == 0) return true;
  switch (links_.dialogs->AskSaveChangesWith(this, QString::fromUtf8(kSaveLibraryQuestion),
                                             UserDialogs::QuestionIcon::Question)) {
    case UserDialogs::SaveChoice::Save:
      // A failed or cancelled save gives false, so the window stays open with its edits.
      return SaveLibrary();
    case UserDialogs::SaveChoice::DontSave:
      return true;
    case UserDialogs::SaveChoice::Cancel:
      break;
  }
  return false;
}

bool FrameView::SaveLibrary() {
  if (links_.saveLibrary) return links_.saveLibrary();
  const QString path = links_.dialogs->GetSaveFileName(this, QStringLiteral("Stream Library"), QStringLiteral("ssl"),
                                                       QStringLiteral("StreamLib.ssl"));
  if (path.isEmpty()) return false;
  FileHooks hooks;
  hooks.ShowMessage = [this](const std::string& text) { ShowMessage(text); };
  hooks.SetStreamEditorTitle = [this](const std::string& name) { SetFileTitle(name); };
  return SaveStreamLibraryFile(session_, std::filesystem::path(path.toStdString()), hooks) == FileResult::kOk;
}

void FrameView::ShowMessage(const std::string& text) {
  if (links_.calls.ShowMessage) {
    links_.calls.ShowMessage(text);
  } else {
    links_.dialogs->ShowMessage(this, Q(text));
  }
}

// ---- Calls from outside ------------------------------------------------------------------------

void FrameView::SetFileTitle(const std::string& fileName) {
  // Kept in view_.Title as well, because ShowForm sets the window title from it at each Sync and
  // would otherwise bring the old one back.
  view_.Title = StreamEditorFileTitle(view_, fileName);
  setWindowTitle(Q(view_.Title));
}

void FrameView::ShowLoadedLibrary(const std::string& fileName) {
  SetFileTitle(fileName);
  ShowLoadedStreamLibrary(form_, session_);
  Sync();
}

void FrameView::Refresh() {
  Sync();
}

FrameView* StreamEditor() {
  // The window is searched for each time, since a stored pointer would dangle once the window has
  // deleted itself. Null means that no editor is open.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* editor = qobject_cast<FrameView*>(widget); editor != nullptr && !editor->IsClosed()) return editor;
  }
  return nullptr;
}

FrameView* ShowStreamEditor(Session& session, const StreamEditorLinks& links) {
  FrameView* editor = StreamEditor();
  // links are used only for a new window; one that is already open keeps those it was created
  // with. The new window frees itself when it is closed.
  if (editor == nullptr) editor = new FrameView(session, links);
  editor->show();
  editor->raise();
  editor->activateWindow();
  return editor;
}

void CloseStreamEditor() {
  // Unsaved changes are not asked about on this path, so a caller who wants them saved must do
  // that first. Without an open window nothing happens.
  if (FrameView* editor = StreamEditor()) editor->CloseWithoutAsking();
}

void SetStreamEditorHooks(FileHooks& hooks, Session& session, const StreamEditorLinks& links) {
  // session is captured by reference and must outlive the hooks, while links is copied. Either
  // hook opens the editor if it is not open yet.
  hooks.SetStreamEditorTitle = [&session, links](const std::string& fileName) {
    ShowStreamEditor(session, links)->SetFileTitle(fileName);
  };
  hooks.ShowStreamLibrary = [&session, links](const std::string& fileName) {
    ShowStreamEditor(session, links)->ShowLoadedLibrary(fileName);
  };
}

AddToSetResult AddStreamToLibrarySet(Session& session, int64_t set, const Stream& stream) {
  FrameView* editor = StreamEditor();
  // Works without an open editor too: the form pointer is then null, and no window is opened. With
  // an open one, Refresh shows what the call changed in its form.
  const AddToSetResult result = AddStreamToSet(session, set, stream, editor ? &editor->EditForm() : nullptr);
  if (editor != nullptr) editor->Refresh();
  return result;
}

}  // namespace corvalis
