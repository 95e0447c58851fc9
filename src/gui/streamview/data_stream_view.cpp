/*
 * Shows one stream of a parser's capture in a window and keeps the sample work off the GUI thread.
 * Open takes the stream into state_, sizes the block table and starts a task that posts its
 * progress and result; the handlers wired in CreateControls store these, and Timer1_Action polls
 * them and fills the controls once the run has ended. The PDM box goes the same way through the
 * second task and Timer2_Action. Both tasks share the counter job_, by which updates of an earlier
 * run are told apart and dropped. Closing must stop the timers and join the tasks before the state
 * goes. The functions at the end keep one shared viewer and tie it to the parser's hooks.
 */
#include "gui/streamview/data_stream_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <climits>

#include "core/streamview/channel_colours.h"
#include "core/streamview/data_stream_view_logic.h"
#include "core/streamview/stream_view_texts.h"
#include "gui/capture/parser_window.h"
#include "gui/layout/paint_canvas.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/shared/application_icon.h"
#include "gui/shared/user_dialogs.h"
#include "gui/streamview/data_stream_view_layout.h"
#include "gui/streamview/rectangle_shape.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

constexpr int kControlFontPixels = 11;
// Used by both polling timers and by ProgressPoster, so a task posts timed updates no more often
// than a timer looks at them.
constexpr int kTimerPeriodMs = 50;
const QString kExtractionFailure = QStringLiteral("An error happened during the sample extraction");

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Scroll and progress bars take int, while the counts here are 64-bit. A value of 3,000,000,000
// becomes 2,147,483,647 instead of wrapping to a negative number.
int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Gives a pointer into `args`, valid only as long as the entry lives. It is null when the name is
// missing and also when the stored type is not exactly T, so a value posted as int would not be
// found by a reader that asks for int64_t.
template <class T>
const T* Value(const Dictionary& args, const char* name) {
  const auto it = args.find(name);
  return it == args.end() ? nullptr : std::any_cast<T>(&it->second);
}

// The progress of a job as task updates: the activity, the maximum and the value, posted when the
// activity changes and otherwise at most every 50 ms, so that the queue stays short whatever the
// speed of the steps.
class ProgressPoster {
 public:
  // last_ starts at the moment of construction, so the first timed update waits the full 50 ms
  // unless an activity change posts earlier.
  ProgressPoster(Task& task, uint64_t job) : task_(task), job_(job) {}

  // The callbacks hold `this`, so the poster must outlive the pass that uses the report; both
  // callers keep it on the stack of the running task for that reason.
  SampleProgressReport Report() {
    SampleProgressReport report;
    report.Activity = [this](SampleActivity a) {
      activity_ = static_cast<int64_t>(a);
      Post();
    };
    // Stored without posting: a new maximum goes out with the next activity change or timed
    // update.
    report.Maximum = [this](int64_t m) { maximum_ = m; };
    report.Update = [this](int64_t v) {
      update_ = v;
      // A value that comes too early is still kept in update_, so nothing is lost: the Post that
      // the task makes after the pass sends the last one.
      if (std::chrono::steady_clock::now() - last_ >= std::chrono::milliseconds(kTimerPeriodMs)) Post();
    };
    return report;
  }

  // Sends all the values each time, so one delivered update is complete in itself. The types of
  // the members must stay those that the handlers in CreateControls ask Value for.
  void Post() {
    last_ = std::chrono::steady_clock::now();
    task_.UpdateUI({{"Job", job_}, {"Activity", activity_}, {"Maximum", maximum_}, {"Update", update_}});
  }

 private:
  Task& task_;
  uint64_t job_;
  int64_t activity_ = 0;
  int64_t maximum_ = 0;
  int64_t update_ = 0;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The QPointer becomes null by itself when the window is deleted, so a viewer that the user closed
// leaves no dangling pointer here.
QPointer<DataStreamView>& SharedViewer() {
  static QPointer<DataStreamView> viewer;
  return viewer;
}

}  // namespace

// The order of the calls matters: CreateControls needs the central widget made by Layout and the
// two pumps that it wires, and AddMenuHandlers needs the menu bar. The window has no stream until
// Open succeeds.
DataStreamView::DataStreamView(ZelParser& parser, UserDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), parser_(&parser), dialogs_(dialogs) {
  setObjectName(QStringLiteral("DataStreamView"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Without dialogs from the caller the window makes and owns its own. Dialogs passed in are only
  // pointed to and must outlive the window.
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtUserDialogs>();
    dialogs_ = ownDialogs_.get();
  }
  taskProcess_ = std::make_unique<TaskPump>(this);
  taskProcess_->setObjectName(QStringLiteral("TaskProcessSamples"));
  taskDecimate_ = std::make_unique<TaskPump>(this);
  taskDecimate_->setObjectName(QStringLiteral("TaskDecimateSamples"));
  Layout();
  CreateControls();
  AddMenuHandlers();
  InstallViewerControllers(*this);
}

// Event_CancelClose sets closed_, so after an ordinary close the end sequence does not run a
// second time.
DataStreamView::~DataStreamView() {
  // A window deleted without a close still stops its work before its state goes.
  if (!closed_) Event_CancelClose();
}

// ---- Building the window ----

void DataStreamView::Layout() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("MenuBar5"));
  BuildMenuBar(menuBar_, MenuBar5Table());
  setMenuBar(menuBar_);

  setWindowTitle(QStringLiteral("Data Stream View"));
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("DataStreamViewContent"));
  QFont font = content->font();
  font.setPixelSize(kControlFontPixels);
  content->setFont(font);
  content->setMinimumSize(kDataStreamViewWidth, kDataStreamViewHeight);
  content->setMaximumSize(32000, 32000);
  content->resize(kDataStreamViewWidth, kDataStreamViewHeight);
  setCentralWidget(content);
  // The menu bar's height is added so that the content itself keeps the width and height of the
  // layout.
  resize(kDataStreamViewWidth, kDataStreamViewHeight + menuBar_->sizeHint().height());
}

void DataStreamView::CreateControls() {
  controls_ = new ControlTable(centralWidget(), QSize(kDataStreamViewWidth, kDataStreamViewHeight));
  for (const ControlRecord& record : DataStreamViewControls()) {
    const QString name = QString::fromUtf8(record.name);
    if (record.kind != ControlKind::Custom) {
      controls_->Create(record);
      continue;
    }
    // The swatches: the stream's colour in the group box, and the set RectChannel.
    int index = -1;
    // The digit is the 13th character of the name: "RectChannel(3)" gives mid(12, 1) = "3". A
    // swatch with another name keeps -1 and is coloured later by RefreshStreamInfo, not here.
    if (name.startsWith(QStringLiteral("RectChannel("))) index = name.mid(12, 1).toInt();
    auto* swatch = new RectangleShape(index);
    controls_->Adopt(record, swatch);
    if (index >= 0) {
      swatch->setProperty("Index", index);
      swatch->SetFillColor(QColor::fromRgb(kSwatchFills[index]));
      swatch->SetTopLeftColor(QColor::fromRgb(kSwatchLight));
      swatch->SetBottomRightColor(QColor::fromRgb(kSwatchDark));
      swatch->SetBorderWidth(kSwatchBorder);
    }
  }
  ApplySettings(*controls_, DataStreamViewSettings());

  if (auto* panel = control<TabPanel>(QStringLiteral("TabPanelSignal"))) {
    // The page is set before the signal is connected, so TabPanelSignal_Change does not run while
    // state_ still holds no stream.
    panel->SetCurrentPage(kPageDataBlocks);
    connect(panel, &TabPanel::CurrentPageChanged, this, &DataStreamView::TabPanelSignal_Change);
  }

  list_ = control<QTreeWidget>(QStringLiteral("ListboxData"));
  if (list_ != nullptr) {
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSortingEnabled(false);  // a click on a heading never re-sorts the rows
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list holds only one page of rows, so it has nothing to scroll vertically;
    // ScrollBarSamples chooses which blocks these rows show.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setDragEnabled(false);
    list_->header()->setSectionsClickable(false);
    list_->setFocusPolicy(Qt::StrongFocus);
    // A whole word ("0xFFFFFFFF") fits its 74-pixel column: the font goes down until it does.
    QFont font = list_->font();
    // Fixes the font's size in pixels first: a font given in points reports a pixel size of -1,
    // and the loop below would then end before its first step.
    font.setPixelSize(QFontInfo(font).pixelSize());
    // With 16 pixels added for the margins, the text itself may take up to 58 of the 74. The size
    // stops at 8 pixels even if the word is still too wide there.
    while (font.pixelSize() > 8 &&
           QFontMetrics(font).horizontalAdvance(QStringLiteral("0xFFFFFFFF")) + 16 > 74)
      font.setPixelSize(font.pixelSize() - 1);
    list_->setFont(font);
    // Two filters are needed because key presses arrive at the list itself, while mouse and wheel
    // events arrive at its viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
      ListboxData_CellClick(list_->indexOfTopLevelItem(item), column);
    });
  }
  if (auto* bar = control<QScrollBar>(QStringLiteral("ScrollBarSamples"))) {
    connect(bar, &QScrollBar::valueChanged, this, &DataStreamView::ScrollBarSamples_ValueChanged);
    bar->raise();
  }
  // Canvases and zoom buttons take no focus, so clicking them leaves the arrow keys and Escape
  // with the list if it had the focus.
  for (const char* name : {"CanvasWaveForm", "CanvasZoom", "CanvasFFT", "CanvasBitUsage"})
    if (auto* canvas = control<PaintCanvas>(QString::fromUtf8(name))) canvas->setFocusPolicy(Qt::NoFocus);
  for (const char* name : {"B_ZoomPlus", "B_ZoomMinus"})
    if (auto* button = control<QWidget>(QString::fromUtf8(name))) button->setFocusPolicy(Qt::NoFocus);
  if (auto* popup = control<QComboBox>(QStringLiteral("PopFFTSize"))) {
    connect(popup, &QComboBox::currentIndexChanged, this, [this] {
      // The hook is looked up when the signal comes, so it may be attached after this connection
      // is made.
      if (hooks_.PopFFTSize_Change) hooks_.PopFFTSize_Change();
    });
  }
  if (auto* field = control<QLineEdit>(QStringLiteral("T_SampleRate"))) field->setReadOnly(true);
  if (auto* label = control<QLabel>(QStringLiteral("L_SlaveEA"))) label->setAlignment(Qt::AlignCenter);

  for (int i = 0; i < 8; ++i) {
    if (QCheckBox* box = CB_Channel(i)) {
      box->setProperty("Index", i);
      // Connected to toggled, which setChecked emits too: Open relies on this to enable the
      // channels by checking their boxes.
      connect(box, &QCheckBox::toggled, this, [this, i] { CB_Channel_Action(i); });
    }
  }
  // Connected to clicked, which only a user's action emits, so Timer2_Action can set the box back
  // after a failed rebuild without starting another one.
  if (auto* box = control<QCheckBox>(QStringLiteral("CB_ConvertPDM")))
    connect(box, &QCheckBox::clicked, this, &DataStreamView::CB_ConvertPDM_Action);
  if (auto* bar = control<QScrollBar>(QStringLiteral("ScrollBarSampleID")))
    connect(bar, &QScrollBar::valueChanged, this, &DataStreamView::ScrollBarSampleID_ValueChanged);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(kTimerPeriodMs);
  connect(timer1_, &QTimer::timeout, this, &DataStreamView::Timer1_Action);
  timer2_ = new QTimer(this);
  timer2_->setObjectName(QStringLiteral("Timer2"));
  timer2_->setInterval(kTimerPeriodMs);
  connect(timer2_, &QTimer::timeout, this, &DataStreamView::Timer2_Action);

  // The tasks' updates and ends, delivered on this thread.
  auto wire = [this](TaskPump& pump, bool process) {
    // One handler serves both tasks; `process` picks the members of the first pass or of the PDM
    // rebuild. It only stores values, and the timers do the drawing.
    connect(&pump, &TaskPump::UpdateUI, this, [this, process](const Dictionary& args) {
      const uint64_t* job = Value<uint64_t>(args, "Job");
      // Drops updates that were queued by an earlier run, or before the window closed, since both
      // a new run and the closing raise job_.
      if (job == nullptr || *job != job_) return;
      if (const auto* a = Value<int64_t>(args, "Activity")) state_.flgActivity = *a;
      if (const auto* m = Value<int64_t>(args, "Maximum")) state_.iSampleMaximum = *m;
      if (const auto* v = Value<int64_t>(args, "Update")) state_.iSampleUpdate = *v;
      if (const auto* r = Value<std::shared_ptr<const StreamSamples>>(args, "Result"))
        (process ? processResult_ : decimateResult_) = *r;
    });
    auto ended = [this, process] { (process ? processRunning_ : decimateRunning_) = false; };
    connect(&pump, &TaskPump::Finished, this, ended);
    connect(&pump, &TaskPump::Killed, this, ended);
    // The message is only stored here. The timer's end sequence reports it, after it has stopped
    // itself and hidden the progress controls.
    connect(&pump, &TaskPump::Failed, this, [this, process](const QString& message) {
      (process ? processFailure_ : decimateFailure_) = message;
      (process ? processRunning_ : decimateRunning_) = false;
    });
  };
  wire(*taskProcess_, true);
  wire(*taskDecimate_, false);
}

void DataStreamView::AddMenuHandlers() {
  // The export items stay disabled until their part attaches an action.
  for (const char* name : {"FileExportDataBlocks", "FileExportSamples", "FileExportTraces",
                           "FileExportFFTdata", "FileExportSamplesinBinary", "FileExportDataBlocksinBinary"})
    if (QAction* item = FindMenuItem(menuBar_, QString::fromUtf8(name))) item->setEnabled(false);
  menuActions_.emplace_back(QStringLiteral("FileQuit"), [this] {
    close();
    return true;
  });
  // Connects the direct entries of each top menu by name rather than to an action. RunMenuCommand
  // looks the action up at the click, so one attached later through SetMenuAction is found without
  // a new connection.
  for (QAction* top : menuBar_->actions()) {
    QMenu* menu = top->menu();
    if (menu == nullptr) continue;
    for (QAction* entry : menu->actions()) {
      if (entry->isSeparator() || entry->menu() != nullptr) continue;
      const QString name = entry->objectName();
      connect(entry, &QAction::triggered, this, [this, name] { RunMenuCommand(name); });
    }
  }
}

// Replaces the action of an item that already has one, otherwise adds it, and then enables the
// item; this is how the disabled export items come to life.
void DataStreamView::SetMenuAction(const QString& name, std::function<bool()> action) {
  auto it =
      std::find_if(menuActions_.begin(), menuActions_.end(), [&](const auto& e) { return e.first == name; });
  if (it != menuActions_.end())
    it->second = std::move(action);
  else
    menuActions_.emplace_back(name, std::move(action));
  if (QAction* item = FindMenuItem(menuBar_, name)) item->setEnabled(true);
}

// Gives false for a name without an action and for an empty function, otherwise whatever the
// action returns.
bool DataStreamView::RunMenuCommand(const QString& name) {
  for (const auto& [item, action] : menuActions_)
    if (item == name && action) return action();
  return false;
}

RectangleShape* DataStreamView::RectChannel(int index) const {
  return control<RectangleShape>(QStringLiteral("RectChannel(%1)").arg(index));
}

QCheckBox* DataStreamView::CB_Channel(int index) const {
  return control<QCheckBox>(QStringLiteral("CB_Channel(%1)").arg(index));
}

void DataStreamView::SetIcon() {
  SetApplicationIcon(this, ProgramIcon());
}

void DataStreamView::SetChannelColor() {
  // The namespace must be written out: the unqualified name would find this member, which takes no
  // argument, and hide the free function.
  corvalis::SetChannelColor(state_.cChannelColor);
}

// ---- Opening ----

bool DataStreamView::Open(int8_t slave, int8_t port, int8_t stream) {
  // A window opens on a stream once. False means that it was already open, that the parser is gone
  // or that the stream could not be taken; ShowDataStreamView then deletes the window unseen.
  if (opened_ || parser_.isNull()) return false;
  SetIcon();
  // The colours must be in state_ before the swatches are filled from it below.
  SetChannelColor();
  if (!TakeViewedStream(state_, *parser_->Capture(), slave, port, stream)) return false;
  for (int i = 0; i < 8; ++i) {
    if (RectangleShape* swatch = RectChannel(i))
      swatch->SetFillColor(QColor::fromRgb(state_.cChannelColor[static_cast<size_t>(i)]));
    state_.TraceBold[static_cast<size_t>(i)] = 0;
  }
  if (auto* label = control<QLabel>(QStringLiteral("L_TestMode"))) {
    const std::optional<std::string> text = TestModeText(state_.iDataMode);
    if (text) label->setText(Q(*text));
    label->setVisible(text.has_value());
  }
  const bool pcm = state_.flgPCM > 0;
  // Column 0 holds the block number, column 1 the flow cell, and each channel has one more: 2
  // channels give 4 columns. A negative channel count is taken as 0.
  const int columns = ClampToInt(std::max<int64_t>(0, state_.iNbrOfChannels) + 2);
  if (auto* box = control<QCheckBox>(QStringLiteral("CB_ConvertPDM"))) {
    box->setVisible(!pcm);
    box->setEnabled(false);  // until the opening pass has ended
  }
  if (list_ != nullptr) {
    list_->setColumnCount(columns);
    SetColumnWidths(list_, columns, QString::fromLatin1(SampleTableWidths(pcm)));
  }
  // The page is sized once the stream's columns are in: whether they need the horizontal scroll
  // bar decides the height left for rows.
  InitSampleTable();
  const std::vector<std::string> headings = SampleTableHeadings(state_.iPortEnable);
  for (int j = 0; j < 8; ++j) {
    QCheckBox* box = CB_Channel(j);
    RectangleShape* swatch = RectChannel(j);
    if (box != nullptr) box->setEnabled(false);
    if (swatch != nullptr) swatch->setEnabled(false);
    // Bit j of the mask stands for channel j: a mask of 5 (binary 101) enables channels 0 and 2,
    // and the others stay disabled.
    if (((state_.iPortEnable >> j) & 1) == 0) continue;
    if (box != nullptr) {
      box->setEnabled(true);
      box->setChecked(true);  // runs CB_Channel_Action, which enables the channel
    }
    if (swatch != nullptr) swatch->setEnabled(true);
  }
  if (list_ != nullptr) {
    QTreeWidgetItem* header = list_->headerItem();
    for (int c = 0; c < columns; ++c)
      header->setText(
          c, c < static_cast<int>(headings.size()) ? Q(headings[static_cast<size_t>(c)]) : QString());
  }
  if (auto* canvas = control<QWidget>(QStringLiteral("CanvasFFT"))) {
    // The grid leaves 45 pixels of the canvas free in each direction, so a width of 400 gives 355.
    // Event_Resized and CB_ConvertPDM_Action use the same margin and must change with it.
    state_.iFFTGridWidth = canvas->width() - 45;
    state_.iFFTGridHeight = canvas->height() - 45;
  }
  state_.iFFTXoffset = 0;
  state_.iFFTYoffset = 0;
  for (const char* name : {"L_Freq", "L_Amplitude"})
    if (auto* label = control<QLabel>(QString::fromUtf8(name))) label->clear();
  RefreshStreamInfo();
  ShowActivity(true);
  // Set only once the state and the table stand: until then resizeEvent skips its work, and a
  // close leaves the parser's flags alone.
  opened_ = true;
  StartProcessing();
  timer1_->start();
  return true;
}

void DataStreamView::ShowActivity(bool visible) {
  if (auto* label = control<QLabel>(QStringLiteral("L_Activity"))) label->setVisible(visible);
  if (auto* bar = control<QProgressBar>(QStringLiteral("ProgressBarActivity"))) bar->setVisible(visible);
}

void DataStreamView::StartProcessing() {
  // The number is raised before anything else, so that updates still queued from an earlier run no
  // longer match and cannot fill the members cleared below.
  const uint64_t job = ++job_;
  // The input is gathered on this thread and copied into the task's function, so the pass does not
  // read state_, which the window goes on changing.
  const SampleProcessingInput input = ProcessingInputOf(state_);
  processResult_.reset();
  processFailure_.clear();
  Task& task = taskProcess_->GetTask();
  task.OnRun = [&task, input, job](std::stop_token stop) {
    ProgressPoster poster(task, job);
    StreamSamples result = ProcessSamples(input, stop, poster.Report());
    // Sends the last progress values, which the 50 ms limit may have held back.
    poster.Post();
    // The samples are handed over as a shared pointer to const, so passing them to this thread
    // copies no sample data. The handler asks for exactly this pointer type.
    task.UpdateUI({{"Job", job}, {"Result", std::make_shared<const StreamSamples>(std::move(result))}});
  };
  // If Run gives false, the first tick of timer1_ finds neither a run nor a result and reports a
  // failure.
  processRunning_ = taskProcess_->Run();
}

// Finds the stream by the IDs in the parser's state, while flow mode and sample rate come from
// state_. Open calls it for a first display and Timer1_Action again after the pass. When the
// stream is not found the panel stays as it is.
void DataStreamView::RefreshStreamInfo() {
  if (parser_.isNull()) return;
  const ZelParserState& parser = parser_->State();
  const std::optional<ViewedStream> viewed =
      ResolveViewedStream(*parser.Capture, parser.iAxSlaveID, parser.iAxPortID, parser.iAxStreamID);
  if (!viewed) return;
  const StreamInfoTexts t =
      StreamInfoOf(*viewed->device, *viewed->port, *viewed->stream, state_.iFlowMode, state_.fSampleRate);
  auto set = [this](const char* name, const std::string& text) {
    if (auto* label = control<QLabel>(QString::fromUtf8(name))) label->setText(Q(text));
  };
  set("L_SlaveAddr", t.L_SlaveAddr);
  set("L_SlaveEA", t.L_SlaveEA);
  set("L_PortNbr", t.L_PortNbr);
  SetFittedText(control<QLabel>(QStringLiteral("L_ChannelRate")), Q(t.L_ChannelRate));
  set("L_SampleRate", t.L_SampleRate);
  set("L_BlockSize", t.L_BlockSize);
  set("L_SampleSize", t.L_SampleSize);
  if (auto* field = control<QLineEdit>(QStringLiteral("T_SampleRate"))) {
    SetFittedText(field, Q(t.T_SampleRate));
    field->setReadOnly(t.T_SampleRateReadOnly);
  }
  if (auto* swatch = control<RectangleShape>(QStringLiteral("Rect_StreamColor"))) {
    const QColor color = QColor::fromRgb(t.StreamColor);
    // Fill and both edges get the same colour, so this swatch looks flat, unlike the channel
    // swatches with their light and dark edges.
    swatch->SetFillColor(color);
    swatch->SetBottomRightColor(color);
    swatch->SetTopLeftColor(color);
  }
}

// ---- Data-block table ----

void DataStreamView::InitSampleTable() {
  // Rebuilds the table as one page of empty rows for the list's present height. The rows have no
  // text yet, so ShowSamples must run before the user sees blocks; Open leaves that to the end of
  // the processing.
  if (list_ == nullptr) return;
  list_->clear();
  // The row height of the list's rows, measured on one row.
  auto* probe = new QTreeWidgetItem(list_);
  probe->setText(0, QStringLiteral("0"));
  // Falls back to the font's height plus 4 when the list gives no size for the row: a height of 14
  // gives 18.
  const int rowHeight =
      list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : list_->fontMetrics().height() + 4;
  // Also deletes the probe, which the list owns.
  list_->clear();
  // The rows area below the heading for the list's present size (the list lays out its heading,
  // scroll bars and viewport now, not at its next resize event).
  list_->doItemsLayout();
  // Only the rows that fit are created, so the number of items depends on the window's height and
  // not on the length of the stream.
  const int64_t rows = SamplePageRows(list_->viewport()->height(), rowHeight);
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(rows));
  for (int64_t i = 0; i < rows; ++i) items.push_back(new QTreeWidgetItem());
  list_->addTopLevelItems(items);
}

// Writes the blocks from state_.iSampleIndex on into the existing rows. Whoever changes that index
// must have this run afterwards, directly or through ScrollBarSamples.
void DataStreamView::ShowSamples() {
  if (list_ == nullptr) return;
  const int rows = list_->topLevelItemCount();
  const int channelCells = ClampToInt(std::clamp<int64_t>(state_.iNbrOfChannels, 0, 8));
  // Keeps the text and selection changes below from emitting the list's signals.
  const QSignalBlocker blocker(list_);
  for (int i = 0; i < rows; ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    // With iSampleIndex at 100, row 3 shows block 103.
    const int64_t block = state_.iSampleIndex + i;
    const std::optional<std::vector<std::string>> cells = SampleRowCells(state_, block);
    if (!cells) {
      // A row without a block is blanked, so no text of the previous page remains and a click on
      // it finds no block number to select.
      for (int c = 0; c < 2 + channelCells; ++c) item->setText(c, QString());
      continue;
    }
    for (size_t c = 0; c < cells->size(); ++c) {
      if (c == 1 && state_.flgPCM != 1) continue;  // the flow cell of a PDM stream is not written
      item->setText(static_cast<int>(c), Q((*cells)[c]));
    }
    // The selection belongs to the block, not the row: when the page moves on by three blocks, the
    // highlight moves up by three rows.
    item->setSelected(block == state_.iSelectedSample);
  }
}

// The path by which a move of the scroll bar, by the user or by SetScrollValue, reaches the table.
void DataStreamView::ScrollBarSamples_ValueChanged(int value) {
  state_.iSampleIndex = value;
  ShowSamples();
}

void DataStreamView::SetScrollValue(QWidget* widget, int64_t value) {
  if (auto* bar = qobject_cast<QScrollBar*>(widget)) bar->setValue(ClampToInt(value));
}

void DataStreamView::TabPanelSignal_Change(int page) {
  if (page != kPageDataBlocks) return;
  ShowBlocksTab(state_);
  auto* bar = control<QScrollBar>(QStringLiteral("ScrollBarSamples"));
  // setValue signals only a changed value, and that signal draws the table through
  // ScrollBarSamples_ValueChanged. When the bar already stands at the index no signal comes, so
  // the rows are drawn directly.
  if (bar != nullptr && bar->value() != state_.iSampleIndex)
    SetScrollValue(bar, state_.iSampleIndex);
  else
    ShowSamples();
}

// Takes the block number from the text in column 0 of the pressed row. A press beside the rows or
// on an empty cell keeps the old selection.
bool DataStreamView::ListboxData_MouseDown(int x, int y) {
  if (list_ == nullptr) return false;
  QTreeWidgetItem* item = list_->itemAt(x, y);
  const int column = list_->columnAt(x);
  if (item == nullptr || column < 0 || item->text(column).isEmpty()) return false;
  bool ok = false;
  const qlonglong block = item->text(0).toLongLong(&ok);
  if (ok) state_.iSelectedSample = block;
  return false;
}

// Unlike a mouse press, this accepts any column of the row, as long as column 0 holds a number. A
// row of -1, which the list gives for an unknown item, is refused.
bool DataStreamView::ListboxData_CellClick(int row, int column) {
  Q_UNUSED(column);
  if (list_ == nullptr || row < 0 || row >= list_->topLevelItemCount()) return false;
  bool ok = false;
  const qlonglong block = list_->topLevelItem(row)->text(0).toLongLong(&ok);
  if (ok) state_.iSelectedSample = block;
  return false;
}

bool DataStreamView::ListboxData_KeyDown(int key) {
  switch (key) {
    case Qt::Key_Up:
      SelectPreviousBlock(state_);
      break;
    case Qt::Key_Down:
      SelectNextBlock(state_);
      break;
    case Qt::Key_Escape:
      // -1 means that no block is selected; it matches no block number from 0 up, so later redraws
      // highlight nothing.
      state_.iSelectedSample = -1;
      if (list_ != nullptr)
        for (int i = 0; i < list_->topLevelItemCount(); ++i) list_->topLevelItem(i)->setSelected(false);
      EndParserHighlight();
      break;
    default:
      break;
  }
  return false;
}

bool DataStreamView::ListboxData_MouseWheel(int delta) {
  // When WheelSamples reports false, the table is left as drawn.
  if (!WheelSamples(state_, delta)) return false;
  auto* bar = control<QScrollBar>(QStringLiteral("ScrollBarSamples"));
  if (bar != nullptr && bar->value() != state_.iSampleIndex)
    SetScrollValue(bar, state_.iSampleIndex);
  else
    ShowSamples();
  return false;
}

// The value of this bar picks an error, not a block. BrowseError gives the caption for it, or
// nothing, in which case the display stays; the table is then brought to state_.iSampleIndex.
void DataStreamView::ScrollBarSampleID_ValueChanged(int value) {
  const std::optional<std::string> caption = BrowseError(state_, value);
  if (!caption) return;
  if (auto* label = control<QLabel>(QStringLiteral("L_SampleID"))) label->setText(Q(*caption));
  auto* bar = control<QScrollBar>(QStringLiteral("ScrollBarSamples"));
  if (bar != nullptr && bar->value() != state_.iSampleIndex)
    SetScrollValue(bar, state_.iSampleIndex);
  else
    ShowSamples();
}

void DataStreamView::EndParserHighlight() {
  if (parser_.isNull()) return;
  ZelParserState& parser = parser_->State();
  // A parser without a capture counts as having 0 frames.
  const uint64_t frames = parser.Capture ? parser.Capture->Frames.Size() : 0;
  // EndBlockHighlight must stay first in the condition: it has to run even when no ShowFrame hook
  // is set. The frame is drawn again only when it returns true.
  if (EndBlockHighlight(parser, frames) && parser_->Hooks().ShowFrame)
    parser_->Hooks().ShowFrame(parser.iFrameID);
}

// Key and mouse events are passed on after their handler has run, so the list still does its own
// selection and focus work; only the wheel is consumed.
bool DataStreamView::eventFilter(QObject* watched, QEvent* event) {
  if (list_ != nullptr && watched == list_ && event->type() == QEvent::KeyPress) {
    ListboxData_KeyDown(static_cast<QKeyEvent*>(event)->key());
  } else if (list_ != nullptr && watched == list_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      ListboxData_MouseDown(at.x(), at.y());
    } else if (event->type() == QEvent::Wheel) {
      // One notch (120 eighths of a degree) moves the page by three blocks; turning the wheel
      // toward the user goes to later blocks.
      const int delta = -static_cast<QWheelEvent*>(event)->angleDelta().y() / 40;
      // The division drops the remainder: +120 gives -3 and -80 gives 2, while a turn of less than
      // 40 units gives 0 and moves nothing.
      if (delta != 0) ListboxData_MouseWheel(delta);
      return true;  // the list has no scroll range of its own
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- Channel options ----

void DataStreamView::CB_Channel_Action(int index) {
  if (index < 0 || index >= 8) return;
  QCheckBox* box = CB_Channel(index);
  // A channel whose box is missing counts as switched off.
  state_.iTraceEnable[static_cast<size_t>(index)] = box != nullptr && box->isChecked() ? 1 : 0;
  if (hooks_.ChannelShown) hooks_.ChannelShown(index);
}

// ---- Processing: progress and the end sequences ----

void DataStreamView::RebuildFFTSizes() {
  auto* popup = control<QComboBox>(QStringLiteral("PopFFTSize"));
  if (popup == nullptr) return;
  {
    // Clearing, filling and selecting would each signal a change of index and start the spectra
    // anew. With the signals blocked, the change handler runs once, from the call after this
    // block.
    const QSignalBlocker blocker(popup);
    popup->clear();
    for (const std::string& item : FftSizeItemsOf(state_)) popup->addItem(Q(item));
    popup->setCurrentIndex(0);
  }
  // "Auto" selected: its change handling computes the spectra and draws for the first time. A
  // stream without samples gets no spectrum.
  if (state_.iNbrOfSamples > 0 && hooks_.PopFFTSize_Change) hooks_.PopFFTSize_Change();
}

// The state gives up its samples before the message is shown, because a message box can run the
// event loop and let the window repaint meanwhile. Timer1_Action then carries on with its end
// sequence.
void DataStreamView::ProcessingFailed(const QString& reason) {
  TakeSamples(state_, nullptr, true);
  dialogs_->ShowMessage(this, reason);
}

// The activity text and the progress pair as the running pass left them
// (`decimation`: the texts of the PDM rebuild).
void DataStreamView::ShowProgress(bool decimation) {
  // The label is written only when the activity changes. An activity without a text leaves the
  // previous one standing but is still noted as seen.
  if (state_.flgActivity != state_.flgActivityOld) {
    if (const std::optional<std::string> text = ActivityText(state_.flgActivity, decimation))
      if (auto* label = control<QLabel>(QStringLiteral("L_Activity"))) label->setText(Q(*text));
    state_.flgActivityOld = state_.flgActivity;
  }
  if (auto* bar = control<QProgressBar>(QStringLiteral("ProgressBarActivity"))) {
    bar->setMaximum(ClampToInt(std::max<int64_t>(0, state_.iSampleMaximum)));
    // The value is held at the maximum because QProgressBar ignores one outside its range: 130 of
    // 100 is shown as 100, where the bar would otherwise stand still.
    bar->setValue(ClampToInt(std::min(state_.iSampleUpdate, state_.iSampleMaximum)));
  }
}

// While the pass runs, a tick only shows the progress. The first tick that finds it ended runs the
// end sequence below, once.
void DataStreamView::Timer1_Action() {
  ShowProgress(false);
  if (processRunning_) return;

  // Stopped before anything is reported, so that no tick can enter this sequence again while a
  // message box is open.
  timer1_->stop();
  ShowActivity(false);
  const std::shared_ptr<const StreamSamples> result = std::move(processResult_);
  processResult_.reset();
  // A stored failure message comes first, then a run that ended without a result, then a result
  // that is not Ok. Only the last case takes the samples.
  if (!processFailure_.isEmpty()) {
    ProcessingFailed(
        QStringLiteral("The samples of the stream could not be processed: %1.").arg(processFailure_));
  } else if (!result) {
    ProcessingFailed(QStringLiteral("The samples of the stream could not be processed."));
  } else if (!result->Ok) {
    if (result->Stopped) return;  // the window is closing
    ProcessingFailed(Q(ProcessingFailureText(*result)));
  } else {
    TakeSamples(state_, result, true);
  }
  // The panel again, now that the processing has found the flow mode and the sample rate.
  RefreshStreamInfo();
  if (auto* bar = control<QScrollBar>(QStringLiteral("ScrollBarSamples"))) {
    // The signal is blocked because the table is drawn once at the end, after ShowFirstError has
    // had its turn at the index.
    const QSignalBlocker blocker(bar);
    bar->setMaximum(ClampToInt(std::max<int64_t>(0, state_.iTracesLastRow())));
    bar->setValue(0);
    state_.iSampleIndex = 0;
  }
  if (hooks_.DrawFFTGrid) hooks_.DrawFFTGrid();
  RebuildFFTSizes();
  if (state_.flgPCM == 1 && hooks_.DrawBitUsage) hooks_.DrawBitUsage();
  // Must come before ShowSamples: it works on state_, and the bar below is then set to the
  // iSampleIndex that it leaves, so the page opens there.
  const ErrorDisplay errors = ShowFirstError(state_);
  auto* errorsLabel = control<QLabel>(QStringLiteral("L_Errors"));
  auto* errorBar = control<QScrollBar>(QStringLiteral("ScrollBarSampleID"));
  auto* sampleLabel = control<QLabel>(QStringLiteral("L_SampleID"));
  if (errors.shown) {
    if (errorsLabel != nullptr) {
      errorsLabel->setText(Q(errors.errorsCaption));
      errorsLabel->show();
    }
    if (errorBar != nullptr) {
      const QSignalBlocker blocker(errorBar);
      errorBar->setMaximum(ClampToInt(errors.maximum));
      errorBar->setValue(0);
      errorBar->show();
    }
    if (auto* bar = control<QScrollBar>(QStringLiteral("ScrollBarSamples"))) {
      const QSignalBlocker blocker(bar);
      bar->setValue(ClampToInt(state_.iSampleIndex));
    }
    if (sampleLabel != nullptr) {
      sampleLabel->setText(Q(errors.sampleIdCaption));
      sampleLabel->show();
    }
  } else {
    for (QWidget* widget : std::initializer_list<QWidget*>{errorsLabel, errorBar, sampleLabel})
      if (widget != nullptr) widget->hide();
  }
  ShowSamples();
  // Freed only now, so a PDM rebuild cannot start before the first pass has ended and its result
  // has been dealt with.
  if (auto* box = control<QCheckBox>(QStringLiteral("CB_ConvertPDM"))) box->setEnabled(true);
}

// Starts the rebuild for the new PDM mode on the second task. The present samples stay in state_
// until Timer2_Action takes the new ones.
void DataStreamView::CB_ConvertPDM_Action() {
  auto* box = control<QCheckBox>(QStringLiteral("CB_ConvertPDM"));
  if (box == nullptr || IsProcessing()) return;
  state_.iPdmMode = box->isChecked() ? 1 : 0;
  // Stays disabled until Timer2_Action finds the run ended, so the user cannot start two rebuilds
  // at once.
  box->setEnabled(false);
  if (auto* canvas = control<QWidget>(QStringLiteral("CanvasFFT"))) {
    state_.iFFTGridWidth = canvas->width() - 45;
    state_.iFFTGridHeight = canvas->height() - 45;
  }
  state_.iFFTXoffset = 0;
  state_.iFFTYoffset = 0;
  for (const char* name : {"L_Freq", "L_Amplitude"})
    if (auto* label = control<QLabel>(QString::fromUtf8(name))) label->clear();
  state_.Spectrum.iAverage = 1;
  ShowActivity(true);
  if (auto* bar = control<QProgressBar>(QStringLiteral("ProgressBarActivity"))) bar->setValue(0);

  const uint64_t job = ++job_;
  // The task holds a share of the current samples, so they live until it is done even if state_
  // lets go of them.
  const std::shared_ptr<const StreamSamples> samples = state_.Samples;
  const uint8_t mode = state_.iPdmMode;
  // An old failure text left here would make Timer2_Action treat the new run as failed, even with
  // a good result.
  decimateResult_.reset();
  decimateFailure_.clear();
  Task& task = taskDecimate_->GetTask();
  task.OnRun = [&task, samples, mode, job](std::stop_token stop) {
    ProgressPoster poster(task, job);
    StreamSamples result = RebuildPdmSamples(*samples, mode, stop, poster.Report());
    poster.Post();
    task.UpdateUI({{"Job", job}, {"Result", std::make_shared<const StreamSamples>(std::move(result))}});
  };
  decimateRunning_ = taskDecimate_->Run();
  timer2_->start();
}

void DataStreamView::Timer2_Action() {
  ShowProgress(true);
  if (decimateRunning_) return;

  // As in Timer1_Action, the timer stops before a message can be shown.
  timer2_->stop();
  auto* box = control<QCheckBox>(QStringLiteral("CB_ConvertPDM"));
  if (box != nullptr) box->setEnabled(true);
  ShowActivity(false);
  const std::shared_ptr<const StreamSamples> result = std::move(decimateResult_);
  decimateResult_.reset();
  // A failed rebuild does not empty the window as a failed first pass does: TakeSamples is
  // skipped, and the mode that was switched before the run is switched back.
  if (!result || !result->Ok || !decimateFailure_.isEmpty()) {
    // A stopped run ends without a message and without touching the box.
    if (result && result->Stopped) return;
    // The samples shown stay; the box goes back to them.
    state_.iPdmMode = state_.iPdmMode != 0 ? 0 : 1;
    if (box != nullptr) {
      const QSignalBlocker blocker(box);
      box->setChecked(state_.iPdmMode != 0);
    }
    dialogs_->ShowMessage(
        this,
        !decimateFailure_.isEmpty()
            ? QStringLiteral("The samples of the stream could not be processed: %1.").arg(decimateFailure_)
            : Q(result ? ProcessingFailureText(*result) : std::string("No samples.")));
    return;
  }
  TakeSamples(state_, result, false);
  if (auto* bar = control<QScrollBar>(QStringLiteral("ScrollBarSamples"))) {
    bar->setMaximum(ClampToInt(std::max<int64_t>(0, state_.iTracesLastRow())));
    bar->setValue(0);
  }
  if (hooks_.DrawFFTGrid) hooks_.DrawFFTGrid();
  RebuildFFTSizes();
}

// ---- Resizing and closing ----

void DataStreamView::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (opened_ && !closed_) Event_Resized();
}

void DataStreamView::Event_Resized() {
  // The controls move first, since everything after it reads their new sizes.
  controls_->Apply();
  if (state_.flgPCM == 1 && hooks_.DrawBitUsage) hooks_.DrawBitUsage();
  if (hooks_.DrawWaveform) hooks_.DrawWaveform();
  if (auto* canvas = control<QWidget>(QStringLiteral("CanvasFFT"))) {
    state_.iFFTGridWidth = canvas->width() - 45;
    state_.iFFTGridHeight = canvas->height() - 45;
  }
  state_.iFFTXoffset = 0;
  state_.iFFTYoffset = 0;
  if (hooks_.DrawFFTGrid) hooks_.DrawFFTGrid();
  if (hooks_.DrawSpectrum) hooks_.DrawSpectrum();
  // The new height may hold another number of rows, so the rows are made anew, and they stay empty
  // until ShowSamples fills them.
  InitSampleTable();
  ShowSamples();
}

void DataStreamView::closeEvent(QCloseEvent* event) {
  if (!closed_) Event_CancelClose();
  event->accept();
}

void DataStreamView::Event_CancelClose() {
  // Set first: from here on resizeEvent skips its work and FindDataStreamView no longer offers
  // this window, although the object lives until it is deleted.
  closed_ = true;
  // A window that never opened on a stream leaves the parser's flags to the viewer that did.
  if (opened_ && !parser_.isNull()) {
    ZelParserState& parser = parser_->State();
    // The highlight is ended while the parser is still known to exist and before its viewer flag
    // is cleared.
    if (parser.flgShowBlockInFrame == 1) EndParserHighlight();
    parser.flgShowDataStream = 0;
  }
  // Nothing may reach the state once it goes: the timers stop, the tasks stop and are waited for.
  timer1_->stop();
  timer2_->stop();
  // Updates that the tasks have already queued now carry an old number and are ignored.
  ++job_;
  // Kill comes before Join, so that the wait is for a run already told to stop. The tasks'
  // functions refer to the pumps' Task objects, which must not go while they run.
  for (TaskPump* pump : {taskProcess_.get(), taskDecimate_.get()}) {
    pump->Kill();
    pump->GetTask().Join();
  }
  processRunning_ = false;
  decimateRunning_ = false;
  // The controllers are told last, when neither a timer nor a task can work on the state any more.
  for (auto& controller : controllers_) controller->Closing();
}

// ---- The one shared viewer ----

DataStreamView* FindDataStreamView() {
  // A closed viewer may wait a while for its deletion by the event loop; it counts as none, so a
  // new one can be opened meanwhile.
  DataStreamView* viewer = SharedViewer().data();
  return viewer != nullptr && !viewer->IsClosed() ? viewer : nullptr;
}

// The stream IDs are used only when no viewer is open. With one open, the call brings it to the
// front and it keeps its own stream.
DataStreamView* ShowDataStreamView(ZelParser& parser, int8_t slave, int8_t port, int8_t stream,
                                   UserDialogs* dialogs) {
  QPointer<DataStreamView>& shared = SharedViewer();
  if (FindDataStreamView() == nullptr) {
    auto* viewer = new DataStreamView(parser, dialogs);
    if (!viewer->Open(slave, port, stream)) {
      delete viewer;
      return nullptr;
    }
    // Shared only after Open has succeeded, so a window that failed to open is never found by
    // others.
    shared = viewer;
  }
  shared->show();
  shared->raise();
  shared->activateWindow();
  return shared.data();
}

void CloseDataStreamView() {
  // Deleted at once: it holds the parser, which may be about to go.
  if (DataStreamView* viewer = SharedViewer().data()) {
    // With WA_DeleteOnClose, close only schedules the deletion, so the pointer is still good for
    // the delete that follows, and deleting the window also removes the scheduled one.
    viewer->close();
    delete viewer;
  }
}

void InstallDataStreamViewerHooks(ZelParser& parser, UserDialogs* dialogs) {
  // The hooks can be called after the parser is gone, so they hold a guarded pointer and do
  // nothing once it is null. `dialogs` is a plain pointer and must live as long as the hooks.
  QPointer<ZelParser> guarded(&parser);
  parser.Hooks().ShowDataStreamViewer = [guarded, dialogs](int8_t slave, int8_t port, int8_t stream) {
    if (guarded.isNull()) return;
    if (ShowDataStreamView(*guarded, slave, port, stream, dialogs) != nullptr) return;
    guarded->Dialogs().ShowMessage(guarded.data(), kExtractionFailure);
    // No viewer came up, so the flag that Event_CancelClose would otherwise clear is cleared here.
    guarded->State().flgShowDataStream = 0;
  };
  parser.Hooks().CloseDataStreamViewer = [] { CloseDataStreamView(); };
  parser.Hooks().FollowCapturedStreams = [guarded](const Stream* redefined) {
    const DataStreamView* viewer = FindDataStreamView();
    // Only a viewer of this same parser is followed; one opened from another parser stays
    // untouched.
    if (guarded.isNull() || viewer == nullptr || viewer->Parser() != guarded.data()) return;
    if (!ViewedStreamStands(viewer->State(), *guarded->Capture(), redefined)) CloseDataStreamView();
  };
}

}  // namespace corvalis
