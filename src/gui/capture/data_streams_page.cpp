/*
 * Joins the list of captured streams and the fields of the stream editor to the editor state
 * behind them. Input from a widget goes first into that state, editor_, together with the window's
 * state, and Mirror() then copies the result back to the widgets, so the widgets hold no truth of
 * their own. A row travels as the text of its cells, from which the core finds the stream. Changes
 * to the set of streams are announced through the window's hooks, which may be unset and are
 * tested before each call.
 */
#include "gui/capture/data_streams_page.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

#include "core/capture/port_list_rows.h"
#include "core/capture/stream_creation.h"
#include "core/capture/zel_reader.h"
#include "core/model/session.h"
#include "gui/shared/user_dialogs.h"
#include "gui/capture/popup_placement.h"
#include "gui/layout/control_table.h"
#include "gui/libraries/stream_editor_window.h"
#include "gui/shared/open_questions.h"

namespace corvalis {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Finds the controls by name and wires them. A control the window lacks is left out of texts_ or
// popups_, so Mirror() does not meet a null there. The closing Mirror() gives the widgets the
// editor's initial values.
DataStreamsPage::DataStreamsPage(ZelParser& window) : QObject(&window), ParserPageController(window) {
  const std::pair<EditorText, const char*> texts[] = {
      {EditorText::T_StartFrame, "T_StartFrame"},     {EditorText::T_EndFrame, "T_EndFrame"},
      {EditorText::T_SampleSize, "T_SampleSize"},     {EditorText::T_SampleInterval, "T_SampleInterval"},
      {EditorText::T_BlockOffset, "T_BlockOffset"},   {EditorText::T_SubBlockOffset, "T_SubBlockOffset"}};
  for (const auto& [field, name] : texts) {
    QLineEdit* edit = window.control<QLineEdit>(QString::fromLatin1(name));
    if (edit == nullptr) continue;
    texts_.emplace_back(field, edit);
    // The init-capture copies the field out of the local array, which is gone by the time the
    // signal fires. Mirror() runs after each keystroke because one typed value can change
    // read-outs and other fields.
    connect(edit, &QLineEdit::textChanged, this, [this, field = field](const QString& text) {
      editor_.UserText(window_.State(), field, text.toStdString());
      Mirror();
    });
  }
  const std::pair<EditorPopup, const char*> popups[] = {
      {EditorPopup::PopDevAddr, "PopDevAddr"},
      {EditorPopup::PopPortNbr, "PopPortNbr"},
      {EditorPopup::PopBlockPackingMode, "PopBlockPackingMode"},
      {EditorPopup::PopBlockGroupCount, "PopBlockGroupCount"},
      {EditorPopup::PopPortFlowMode, "PopPortFlowMode"},
      {EditorPopup::PopActiveChannels, "PopActiveChannels"},
      {EditorPopup::PopHStart, "PopHStart"},
      {EditorPopup::PopHStop, "PopHStop"}};
  for (const auto& [popup, name] : popups) {
    QComboBox* box = window.control<QComboBox>(QString::fromLatin1(name));
    if (box == nullptr) continue;
    popups_.emplace_back(popup, box);
    // The index is -1 when the box has no current entry, and it is passed on like that.
    connect(box, &QComboBox::currentIndexChanged, this, [this, popup = popup](int index) {
      editor_.UserSelect(window_.State(), popup, index);
      Mirror();
    });
  }
  button_ = window.control<QPushButton>(QStringLiteral("B_CreateNewStream"));
  if (button_ != nullptr) connect(button_, &QPushButton::clicked, this, [this] { B_CreateNewStream_Action(); });

  list_ = window.control<QAbstractItemView>(QStringLiteral("ListboxDataPort"));
  if (list_ != nullptr) {
    connect(list_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { ListboxDataPort_CellClick(index.row()); });
    // Two filters are needed: the view receives the keys, while Qt delivers mouse presses to its
    // viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &DataStreamsPage::ShowContextMenu);
  }

  // At the end of a load: nothing chosen or typed for the old capture, the editor on the first row.
  window.Hooks().RefreshStreamDef = [this] {
    // The reset comes before the fill, so that row 0 is read into an editor free of the old
    // capture's input. With an empty list CellsOf(0) gives none and the fill runs without cells.
    ResetEditorForLoad(editor_, window_.State());
    RefreshStreamDef(0);
  };
  window.Hooks().ChooseSelectedStream = [this] { ChooseRowStream(SelectedRow()); };
  Mirror();
}

// Returned as a callback, so that the removal or creation it is handed to picks the moment to call
// it. The hook is looked up at that moment, not when the callback is made.
std::function<void()> DataStreamsPage::StopExtraction() {
  // A running extraction is stopped before the stream it may read is removed or redefined.
  return [this] {
    if (window_.Hooks().StopSampleExtraction) window_.Hooks().StopSampleExtraction();
  };
}

// Zero without a list or a model, which makes CellsOf() refuse every row before it dereferences
// either.
int DataStreamsPage::RowCount() const {
  return list_ != nullptr && list_->model() != nullptr ? list_->model()->rowCount() : 0;
}

// The first selected row, or -1 for none. Qt's selectedRows() counts a row only when all its
// columns are selected.
int DataStreamsPage::SelectedRow() const {
  if (list_ == nullptr || list_->selectionModel() == nullptr) return -1;
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// The texts of columns 2 to 6, which identify the row's stream to the core. Row -1, as from an
// empty selection or a press on blank space, gives none, so callers can pass it unchecked.
std::optional<PortRowCells> DataStreamsPage::CellsOf(int row) const {
  if (row < 0 || row >= RowCount()) return std::nullopt;
  const QAbstractItemModel& model = *list_->model();
  auto cell = [&](int column) { return model.index(row, column).data(Qt::DisplayRole).toString().toStdString(); };
  return PortRowCells{cell(2), cell(3), cell(4), cell(5), cell(6)};
}

void DataStreamsPage::RefreshStreamDef(int row) {
  // The qualified name is required: inside the class, the plain one would find this method instead
  // of the core's function.
  const FillResult result = corvalis::RefreshStreamDef(editor_, window_.State(), RowCount(), CellsOf(row));
  // The flag is taken before Mirror(), which would otherwise report the shortened file itself, and
  // a failed fill would then bring up two messages.
  const bool shortened = std::exchange(editor_.FileShortened, false);
  Mirror();
  if (result != FillResult::Failed) return;
  QString message = Q(kRefreshStreamDefError);
  // A start frame whose record the capture file has lost since the load: the file is named.
  if (shortened && window_.Capture())
    message += QStringLiteral("\n") + Q(CaptureShortenedText(window_.Capture()->SourceFile));
  window_.Dialogs().ShowMessage(&window_, message);
}

// The row's stream is made the chosen one before the editor is filled. For a row outside the list
// the choice stays as it is and the fill runs without cells.
void DataStreamsPage::ListboxDataPort_CellClick(int row) {
  const std::optional<PortRowCells> cells = CellsOf(row);
  if (cells) ChooseRow(editor_, window_.State(), *cells);
  RefreshStreamDef(row);
}

void DataStreamsPage::ListboxDataPort_KeyDown(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      // The filter sees the key before the view does, so SelectedRow() is still the row being
      // left; ArrowRow() works out the row the key leads to. Unlike a click, this path does not
      // call ChooseRow().
      RefreshStreamDef(static_cast<int>(ArrowRow(SelectedRow(), RowCount(), key == Qt::Key_Up)));
      break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
      // Without a selected row there are no cells, and the key does nothing. The lists are
      // refreshed only when a stream was really removed.
      const std::optional<PortRowCells> cells = CellsOf(SelectedRow());
      if (cells && RemoveRowStream(editor_, window_.State(), *cells, StopExtraction())) {
        Mirror();
        // Both lists of the captured streams follow, as after a stream is created.
        if (window_.Hooks().RefreshPortList) window_.Hooks().RefreshPortList();
        if (window_.Hooks().RefreshDP0List) window_.Hooks().RefreshDP0List();
        window_.CapturedStreamsChanged();
      }
      break;
    }
    case Qt::Key_Escape:
      if (list_ != nullptr) list_->clearSelection();
      editor_.SetMode(false);
      Mirror();
      break;
    default:
      break;
  }
}

// Handles only presses on blank space, where indexAt() yields row -1. A press on a row is left to
// the clicked signal.
void DataStreamsPage::ListboxDataPort_MouseDown(int row) {
  if (row >= 0) return;
  editor_.SetMode(false);
  Mirror();
}

QStringList DataStreamsPage::ContextMenuItems(int row) const {
  QStringList items;
  for (const std::string& item : PortListMenuItems(CellsOf(row))) items << Q(item);
  return items;
}

// Does nothing when slave, port and stream index all match the stream already chosen, so opening
// the menu again on the same row does not refill the editor. Otherwise it acts as a click on the
// row.
void DataStreamsPage::ChooseRowStream(int row) {
  const std::optional<PortRowCells> cells = CellsOf(row);
  if (!cells) return;
  const ZelParserState& state = window_.State();
  const PortStreamRef ref = RowStream(state, *cells);
  if (ref.Slave == state.iAxSlaveID && ref.Port == state.iAxPortID && ref.StreamIndex == state.iAxStreamID) return;
  ListboxDataPort_CellClick(row);
}

void DataStreamsPage::ShowContextMenu(const QPoint& position) {
  // The menu acts on the row it is opened on: that row becomes the chosen stream first.
  const int row = list_->indexAt(position).row();
  // Asked before the row is chosen, so a row without menu items leaves the chosen stream alone.
  const QStringList items = ContextMenuItems(row);
  if (items.isEmpty()) return;
  ChooseRowStream(row);
  QMenu menu(list_);
  MakeMenuScrollable(menu);
  for (const QString& item : items) menu.addAction(item);
  // Null when the menu is closed without a choice. The action belongs to the local menu, so its
  // text is used before the menu goes out of scope.
  if (QAction* chosen = ExecPopupMenu(menu, list_->viewport()->mapToGlobal(position))) {
    ListboxDataPort_ContextualMenuAction(chosen->text());
  }
}

// The item is recognised by its text, so the texts made by PortListMenuItems() and those known to
// PortListMenuActionOf() must agree. Showing and adding are tested separately; an add ends quietly
// when no library target can be prepared.
void DataStreamsPage::ListboxDataPort_ContextualMenuAction(const QString& item) {
  const PortListMenuAction action = PortListMenuActionOf(item.toStdString());
  if (action.show && window_.Hooks().StartSampleExtraction) window_.Hooks().StartSampleExtraction();
  if (!action.add) return;
  Session& session = window_.GetSession();
  const std::optional<LibraryTarget> target = PrepareLibraryAdd(session.Module1, window_.State());
  if (!target) return;
  if (window_.Hooks().ShowStreamLibrarySet) window_.Hooks().ShowStreamLibrarySet(target->set);
  AddStreamToLibrarySet(session, target->set, *target->stream);
}

void DataStreamsPage::B_CreateNewStream_Action() {
  const CreateStreamResult result =
      corvalis::B_CreateNewStream_Action(editor_, window_.State(), window_.GetSession().Module1, StopExtraction());
  // Mirrored before the result is tested, so that whatever the attempt changed in the editor shows
  // even when no stream was created.
  Mirror();
  if (!result.Done()) return;
  ZelParserHooks& hooks = window_.Hooks();
  if (hooks.RefreshPortList) hooks.RefreshPortList();
  if (hooks.RefreshDP0List) hooks.RefreshDP0List();
  // The new stream is passed along, whereas a removal announces the change without one.
  window_.CapturedStreamsChanged(StreamOf(*window_.Capture(), {result.slave, result.port, result.stream}));
}

// Copies the whole editor state to the widgets and may be called after any change, since repeating
// it alters nothing further.
void DataStreamsPage::Mirror() {
  // The start frame typed names a frame whose record the capture file has lost since the load.
  if (editor_.FileShortened) {
    // Cleared before the message, so that a Mirror() reached while it is shown does not report the
    // same loss again.
    editor_.FileShortened = false;
    window_.TellCaptureShortened(window_.Capture());
  }
  for (const auto& [field, edit] : texts_) {
    const QString text = Q(editor_.Text(field));
    // An equal text is not set again, because setText() would move the cursor to the end while the
    // user types in the middle.
    if (edit->text() == text) continue;
    // Without the blocker, setText() would emit textChanged, and the editor would take its own
    // value for user input and enter Mirror() again. The boxes below are blocked for the same
    // reason.
    const QSignalBlocker blocker(edit);
    edit->setText(text);
  }
  for (const auto& [popup, box] : popups_) {
    const int index = static_cast<int>(editor_.Selected(popup));
    if (box->currentIndex() == index) continue;
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
  }
  auto set = [this](const char* name, const std::string& text) {
    if (auto* label = window_.control<QLabel>(QString::fromLatin1(name))) label->setText(Q(text));
  };
  set("L_SR1", editor_.L_SR1);
  // The read-outs of computed numbers, whose texts have no fixed width.
  auto readout = [this](const char* name, const std::string& text) {
    SetFittedText(window_.control<QLabel>(QString::fromLatin1(name)), Q(text));
  };
  readout("L_StartShape", editor_.L_StartShape);
  readout("L_SampleRate", editor_.L_SampleRate);
  readout("L_PayloadRate", editor_.L_PayloadRate);
  readout("L_BRACapacity", editor_.L_BRACapacity);
  readout("L_XBlocks", editor_.L_XBlocks);
  readout("L_YFrames", editor_.L_YFrames);
  auto show = [this](const char* name, bool visible) {
    if (auto* widget = window_.control<QWidget>(QString::fromLatin1(name))) widget->setVisible(visible);
  };
  for (const char* name : {"T_SubBlockOffset", "Label20", "Label25"}) show(name, editor_.SubBlockVisible);
  for (const char* name : {"L_SR2", "L_BRACapacity"}) show(name, editor_.BraVisible);
  // One flag governs both boxes: device address and port number are enabled or disabled together.
  for (const char* name : {"PopDevAddr", "PopPortNbr"}) {
    if (auto* widget = window_.control<QWidget>(QString::fromLatin1(name))) widget->setEnabled(editor_.PopDevAddrEnabled);
  }
  if (button_ != nullptr) button_->setText(Q(editor_.B_CreateNewStream));
}

// Keys are taken from the view and presses from its viewport. Both handlers run before the list's
// own reaction, so they see the selection as it was before the event.
bool DataStreamsPage::eventFilter(QObject* watched, QEvent* event) {
  if (list_ != nullptr && watched == list_ && event->type() == QEvent::KeyPress) {
    ListboxDataPort_KeyDown(static_cast<QKeyEvent*>(event)->key());
  } else if (list_ != nullptr && watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
    ListboxDataPort_MouseDown(list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
  }
  return false;  // the list's own handling goes on
}

}  // namespace corvalis
