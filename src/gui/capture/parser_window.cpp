/*
 * Builds the capture parser window and ties its widgets, menu commands, timers and tasks to
 * behaviour supplied from outside through the hook table. The constructor fixes the order: layout,
 * controls, menu handlers, page controllers, then the opening, which already calls hooks the
 * controllers filled. Afterwards a menu item, timer tick, resize or finished load mostly ends in a
 * hook call, and an empty hook is skipped. The flags opened_ and closed_ bound the window's
 * working life, so that redraws wait for the opening and late messages or lent captures are
 * dropped after closing. The free functions at the end keep one open parser in use.
 */
#include "gui/capture/parser_window.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "core/capture/frame_view_picture.h"
#include "core/capture/zel_reader.h"
#include "core/files/work_folder.h"
#include "gui/shared/application_icon.h"
#include "gui/shared/user_dialogs.h"
#include "gui/capture/parser_layout.h"
#include "gui/capture/parser_options_window.h"
#include "gui/layout/oval_shape.h"
#include "gui/layout/paint_canvas.h"
#include "gui/layout/screen_fit.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

// Pixel size of the controls' font: the system font at the size of the desktop's small controls,
// for which the pixel geometry of the layout is made.
constexpr int kControlFontPixels = 11;

// Empty and blank pieces are kept, so a column without a visible heading still holds its place: "
// \tEn\t \tSlv" gives four headings, the first and third a single space.
QStringList Split(const char* texts) { return QString::fromUtf8(texts).split(QLatin1Char('\t')); }

// Gives the columns of a list its headings.
void SetHeadings(QWidget* list, const QStringList& headings) {
  // A tree widget creates the columns itself from the labels. A table view has headings only
  // through its model, so one without a model gets none here.
  if (auto* tree = qobject_cast<QTreeWidget*>(list)) {
    tree->setHeaderLabels(headings);
  } else if (auto* view = qobject_cast<QTableView*>(list); view != nullptr && view->model() != nullptr) {
    // The base QAbstractItemModel ignores setHeaderData, so a model that does not store headings
    // has to answer headerData itself.
    for (int i = 0; i < headings.size(); ++i) view->model()->setHeaderData(i, Qt::Horizontal, headings[i]);
  }
  // Widths come after the headings because setHeaderLabels may first have to create the columns.
  ApplyColumnWidths(list);
}

}  // namespace

QStringList CommandListHeadings() { return Split("Frame ID\tGPI\tErr\tSSP\tR\tN\tA\tCMD\tParameters"); }
QStringList DataPortHeadings() { return Split(" \tEn\t \tSlv\tDP\t#\tDescription"); }
QStringList RegisterHeadings() { return Split("#\tAddress\tCW Wr\tCW Rd\tBRA Wr\tBRA Rd"); }

ZelParser::ZelParser(Session& session, std::filesystem::path home, UserDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), session_(session), home_(std::move(home)), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ZelParser"));
  // Closing schedules the deletion of the window, so an instance that gets closed must have been
  // made with new.
  setAttribute(Qt::WA_DeleteOnClose);
  // Without a caller's answerer the window makes and owns one; dialogs_ points to whichever is in
  // use, and only ownDialogs_ is freed here.
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtUserDialogs>();
    dialogs_ = ownDialogs_.get();
  }
  // The order matters: control() dereferences controls_, the menu rules look up a list, and the
  // controllers need the finished controls, timers and tasks. opened_ is set last, so a resize
  // event during construction does not redraw a half-built window.
  Layout();
  CreateControls();
  AddMenuHandlers();
  InstallPageControllers(*this);
  Event_Open();
  opened_ = true;
}

// Members are destroyed in reverse order of declaration: the controllers first, then the two
// tasks, and the state they use later.
ZelParser::~ZelParser() {
  // A window deleted without a close still stops its work before its state goes.
  if (!closed_) Event_CancelClose();
}

// ---- Building the window ----

void ZelParser::Layout() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("MenuBar4"));
  BuildMenuBar(menuBar_, MenuBar4Table());
  setMenuBar(menuBar_);

  setWindowTitle(QStringLiteral("DododOzer Bit Stream Parser"));
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("ZelParserContent"));
  // The controls are created inside this widget and inherit its font.
  QFont font = content->font();
  font.setPixelSize(kControlFontPixels);
  content->setFont(font);
  content->setMinimumSize(kZelParserMinimumWidth, kZelParserMinimumHeight);
  content->setMaximumSize(32000, 32000);
  content->resize(kZelParserWidth, kZelParserHeight);
  setCentralWidget(content);
  // The layout sizes cover the content alone, so the menu bar's height is added to both the wanted
  // and the minimum height. It is measured after the menus are built, as the size hint depends on
  // them.
  const int menuHeight = menuBar_->sizeHint().height();
  ResizeToFitScreen(*this, QSize(kZelParserWidth, kZelParserHeight + menuHeight), kZelParserMinimumHeight + menuHeight);
}

void ZelParser::CreateControls() {
  controls_ = new ControlTable(centralWidget(), QSize(kZelParserWidth, kZelParserHeight));
  controls_->CreateAll(ZelParserFrameControls());
  controls_->CreateAll(ZelParserPageControls());
  ApplySettings(*controls_, ZelParserFrameSettings());
  ApplySettings(*controls_, ZelParserPageSettings());

  // The names run from O_Dev(0) to O_Dev(11); an oval missing from the layout is passed over.
  for (int i = 0; i < 12; ++i) {
    if (auto* oval = control<OvalShape>(QStringLiteral("O_Dev(%1)").arg(i))) {
      oval->SetBorderColor(QColor::fromRgb(kOvalBorder));
      oval->SetBorderWidth(kOvalBorderWidth);
      oval->SetFillColor(QColor::fromRgb(kOvalFill));
    }
  }
  // The command lists: the filtered one selects several rows and lets them be dragged out; the
  // full one selects one row and is scrolled by ScrollBarFull alone.
  if (auto* filtered = control<QTableView>(QStringLiteral("ListboxFiltered"))) {
    filtered->setSelectionMode(QAbstractItemView::ExtendedSelection);
    filtered->setDragEnabled(true);
    filtered->setDragDropMode(QAbstractItemView::DragOnly);
  }
  if (auto* full = control<QTableView>(QStringLiteral("ListboxFull"))) {
    full->setSelectionMode(QAbstractItemView::SingleSelection);
    full->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  // Raised above its siblings, so that a list overlapping it cannot cover the only scroll bar of
  // the full list.
  if (auto* bar = control<QScrollBar>(QStringLiteral("ScrollBarFull"))) bar->raise();
  // The lists of the pages select one row at a time.
  for (const char* name : {"ListboxSlaves", "ListboxDataPort", "ListboxDataBytes", "ListboxRegister", "ListboxStats"}) {
    if (auto* list = control<QTreeWidget>(QString::fromUtf8(name)))
      list->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  if (auto* panel = control<TabPanel>(QStringLiteral("TabPanelCmd"))) {
    // The page is chosen before the signal is connected, so this first choice does not run
    // TabPanelCmd_Change and move the focus.
    panel->SetCurrentPage(kPageFiltered);
    connect(panel, &TabPanel::CurrentPageChanged, this, &ZelParser::TabPanelCmd_Change);
  }
  if (auto* panel = control<TabPanel>(QStringLiteral("TabPanelAnalyzer"))) {
    // Six pages in 430 pixels: narrow tabs, all of them in view.
    panel->TabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
    panel->TabBar()->setUsesScrollButtons(false);
    panel->SetCurrentPage(kPageFrameContent);
  }

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(25);
  // The hook is looked up at each tick, so it may be filled or replaced after the timer has
  // started.
  connect(timer1_, &QTimer::timeout, this, [this] {
    if (hooks_.Timer1Action) hooks_.Timer1Action();
  });
  // Timer2 is only prepared here; the Data Stream Viewer command starts it once an extraction has
  // begun.
  timer2_ = new QTimer(this);
  timer2_->setObjectName(QStringLiteral("Timer2"));
  timer2_->setInterval(50);
  connect(timer2_, &QTimer::timeout, this, [this] {
    if (hooks_.Timer2Action) hooks_.Timer2Action();
  });

  // The tasks are children of the window, so control() finds them by name, but the unique_ptrs
  // delete them first, before the QObject base would delete its children.
  taskLoadZel_ = std::make_unique<TaskPump>(this);
  taskLoadZel_->setObjectName(QStringLiteral("TaskLoadZel"));
  taskExtractSample_ = std::make_unique<TaskPump>(this);
  taskExtractSample_->setObjectName(QStringLiteral("TaskExtractSample"));

  // The progress timer fires from the window's creation.
  timer1_->start();
}

// Fills one table of item names and handlers that serves three uses: connecting the menu actions,
// running a command by name and enabling the items. A name the menu bar lacks stays in the table
// and can still be run through RunMenuCommand.
void ZelParser::AddMenuHandlers() {
  const auto add = [this](const char* name, bool (ZelParser::*handler)()) {
    menuHandlers_.emplace_back(QString::fromUtf8(name), [this, handler] { return (this->*handler)(); });
  };
  add("FileOpenLastCapture", &ZelParser::_FileOpenLastCapture_Action);
  add("FileOpenZELCapture", &ZelParser::_FileOpenZELCapture_Action);
  add("FileSaveFilteredListasCSV", &ZelParser::_FileSaveFilteredListasCSV_Action);
  add("FileSaveFullListasCSV", &ZelParser::_FileSaveFullListasCSV_Action);
  add("FileExportCurrentRegisterList", &ZelParser::_FileExportCurrentRegisterList_Action);
  add("FileQuit", &ZelParser::_FileQuit_Action);
  add("EditOptions", &ZelParser::_EditOptions_Action);
  add("ToolsGPILogicAnalyzer", &ZelParser::_ToolsGPILogicAnalyzer_Action);
  add("ToolsDataStreamViewer", &ZelParser::_ToolsDataStreamViewer_Action);
  for (const auto& [name, handler] : menuHandlers_) {
    if (QAction* action = FindMenuItem(menuBar_, name)) {
      // "E&xit" closes this window only, never the program.
      action->setMenuRole(QAction::NoRole);
      // The lambda keeps its own copy of the name and finds the handler when triggered, so a click
      // and a call by name take the same path.
      connect(action, &QAction::triggered, this, [this, name = name] { RunMenuCommand(name); });
    }
  }
  for (const char* menu : {"FileMenu", "EditMenu", "ToolsMenu"}) {
    if (QMenu* shown = FindMenu(menuBar_, QString::fromUtf8(menu)))
      connect(shown, &QMenu::aboutToShow, this, &ZelParser::Event_EnableMenuItems);
  }
  // Gives the items their first state, before a menu has been shown.
  Event_EnableMenuItems();
}

void ZelParser::SetIcon() { SetApplicationIcon(this, ProgramIcon()); }

// Runs after the controllers are installed, because SetHeadings passes over a command list that
// has no model yet and the two hooks at the end are theirs to fill.
void ZelParser::Event_Open() {
  SetIcon();
  const QStringList commandHeadings = CommandListHeadings();
  SetHeadings(control<QWidget>(QStringLiteral("ListboxFull")), commandHeadings);
  SetHeadings(control<QWidget>(QStringLiteral("ListboxFiltered")), commandHeadings);
  SetHeadings(control<QWidget>(QStringLiteral("ListboxDataPort")), DataPortHeadings());
  SetHeadings(control<QWidget>(QStringLiteral("ListboxRegister")), RegisterHeadings());
  FillParserTables(state_);
  if (hooks_.InitFullList) hooks_.InitFullList();
  if (hooks_.LoadManID) hooks_.LoadManID();
}

// ---- Resizing and the command tabs ----

void ZelParser::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (opened_) Event_Resized();
}

// Rebuilds the pictures in a chain: the slot grid, then the channel colours on it, then the bit
// values on those. A stage whose hook is empty hands on the picture before it, and without
// DrawFrame the earlier pictures stay.
void ZelParser::Event_Resized() {
  ParserPictures& p = pictures_;
  const ZelCapture& capture = *state_.Capture;
  const uint64_t frames = capture.Frames.CompleteCount();
  if (frames > 0 && hooks_.DrawFrame) {
    // Keeps the chosen frame within the complete ones: with 100 complete frames, frame 250 becomes
    // 99 and frame 40 stays 40. The test above rules out zero frames, so the subtraction cannot
    // wrap.
    const uint32_t shown = state_.iFrameID < frames ? state_.iFrameID : static_cast<uint32_t>(frames - 1);
    // A frame whose record the capture file has lost since the load: the empty grid, no digits.
    const std::optional<FrameShape> shape = capture.Frames.Shape(shown);
    p.pFrameSlots = shape ? hooks_.DrawFrame(shape->Rows, shape->Columns, capture.Frames.SSP(shown))
                          : hooks_.DrawFrame(kEmptyFrameRows, kEmptyFrameColumns, 0);
    p.pFrameChannels = hooks_.DrawChannels ? hooks_.DrawChannels(p.pFrameSlots, shown) : p.pFrameSlots;
    p.pFrame = hooks_.DrawFrameBits ? hooks_.DrawFrameBits(p.pFrameChannels, shown) : p.pFrameChannels;
  } else if (hooks_.DrawFrame) {
    p.pFrameSlots = hooks_.DrawFrame(kEmptyFrameRows, kEmptyFrameColumns, 0);
    p.pFrame = hooks_.DrawFrame(kEmptyFrameRows, kEmptyFrameColumns, 0);
  }
  auto* canvas = control<PaintCanvas>(QStringLiteral("C_FramePicture"));
  if (canvas != nullptr) canvas->SetBackdrop(p.pFrame);
  if (auto* bar = control<QScrollBar>(QStringLiteral("ScrollFrame")); bar != nullptr && canvas != nullptr) {
    bar->setVisible(true);
    // The range is the part of the picture that does not fit: 600 pixels on a canvas of 400 give a
    // maximum of 200, while a picture shorter than the canvas gives 0.
    bar->setMaximum(std::max(0, p.pFrameSlots.height() - canvas->height()));
    bar->setPageStep(17);
  }
  state_.YScroll = 0;
  if (canvas != nullptr) canvas->repaint();
  if (hooks_.InitFullList) hooks_.InitFullList();
  if (hooks_.ShowFull) hooks_.ShowFull();
}

// The filter button and search field work on the filtered page alone; on another page both are
// disabled and the full list takes the focus.
void ZelParser::TabPanelCmd_Change(int page) {
  const bool filtered = page == kPageFiltered;
  if (auto* button = control<QWidget>(QStringLiteral("B_Filter"))) button->setEnabled(filtered);
  if (auto* field = control<QWidget>(QStringLiteral("T_Search"))) field->setEnabled(filtered);
  if (QWidget* list = control<QWidget>(filtered ? QStringLiteral("ListboxFiltered") : QStringLiteral("ListboxFull")))
    list->setFocus();
}

void ZelParser::RefreshAfterLoad() {
  // The loop holds pointers to the hooks, as a list of the hooks themselves would copy each
  // std::function.
  for (const auto* refresh : {&hooks_.RefreshPortList, &hooks_.RefreshDP0List, &hooks_.RefreshSlaveList,
                              &hooks_.RefreshSlaveListBox, &hooks_.RefreshStreamDef, &hooks_.RefreshStatistics}) {
    if (*refresh) (*refresh)();
  }
  if (hooks_.ShowFrame) hooks_.ShowFrame(state_.iFrameID);
  if (hooks_.RefreshFiltered) hooks_.RefreshFiltered();
  if (hooks_.ShowFull) hooks_.ShowFull();
}

void ZelParser::CapturedStreamsChanged(const Stream* redefined) {
  if (hooks_.FollowCapturedStreams) hooks_.FollowCapturedStreams(redefined);
}

void ZelParser::TellCaptureShortened(const std::shared_ptr<const ZelCapture>& capture) {
  if (!capture || closed_) return;
  // Two pointers share an owner when neither orders before the other. This needs no lock and stays
  // correct after the told capture is freed, whereas a plain address could be reused by a new
  // capture. The empty weak pointer at the start matches no capture.
  const bool told = !shortenedTold_.owner_before(capture) && !capture.owner_before(shortenedTold_);
  if (told) return;
  shortenedTold_ = capture;
  const QString text = QString::fromStdString(CaptureShortenedText(capture->SourceFile));
  // The text is made beforehand, so the posted call does not need the capture. With the window as
  // context the call is dropped if the window is deleted first, and closed_ is tested again
  // because it may close in between.
  QTimer::singleShot(0, this, [this, text] {
    if (!closed_) dialogs_->ShowMessage(this, text);
  });
}

std::filesystem::path ZelParser::LastCaptureFile() const { return HandOverFile(home_, "grabdata.zel"); }

// ---- Menus ----

bool ZelParser::RunMenuCommand(const QString& name) {
  for (const auto& [item, handler] : menuHandlers_) {
    if (item == name) return handler();
  }
  return false;
}

void ZelParser::Event_EnableMenuItems() {
  // Every item is enabled first and the two conditional ones are then set by their own rule, so
  // this loop has to come before them.
  for (const auto& [name, handler] : menuHandlers_) {
    if (QAction* action = FindMenuItem(menuBar_, name)) action->setEnabled(true);
  }
  if (QAction* gpi = FindMenuItem(menuBar_, QStringLiteral("ToolsGPILogicAnalyzer")))
    gpi->setEnabled(state_.flgFileDecoded == 1);
  if (QAction* viewer = FindMenuItem(menuBar_, QStringLiteral("ToolsDataStreamViewer"))) {
    auto* ports = control<QTreeWidget>(QStringLiteral("ListboxDataPort"));
    viewer->setEnabled(ports != nullptr && !ports->selectedItems().isEmpty());
  }
}

// Like the other commands that only pass on to a hook, this returns true even when the hook is
// empty: the command counts as handled.
bool ZelParser::_FileOpenLastCapture_Action() {
  if (hooks_.OpenLastCapture) hooks_.OpenLastCapture();
  return true;
}

bool ZelParser::_FileOpenZELCapture_Action() {
  if (hooks_.OpenZELCapture) hooks_.OpenZELCapture();
  return true;
}

bool ZelParser::_FileSaveFilteredListasCSV_Action() {
  if (hooks_.SaveFilteredList) hooks_.SaveFilteredList();
  return true;
}

bool ZelParser::_FileSaveFullListasCSV_Action() {
  if (hooks_.SaveFullList) hooks_.SaveFullList();
  return true;
}

bool ZelParser::_FileExportCurrentRegisterList_Action() {
  if (hooks_.ExportRegisterList) hooks_.ExportRegisterList();
  return true;
}

bool ZelParser::_FileQuit_Action() {
  // Runs closeEvent at once, but the deletion waits for the event loop, so returning from this
  // member is still valid.
  close();
  return true;
}

bool ZelParser::_EditOptions_Action() {
  // The QPointer turns null when the options window is deleted, so a new one is made then;
  // otherwise the existing one is brought to the front.
  if (options_.isNull()) options_ = new ParserOptionsWindow(state_, this);
  options_->show();
  options_->raise();
  options_->activateWindow();
  return true;
}

bool ZelParser::_ToolsGPILogicAnalyzer_Action() {
  if (!hooks_.ShowGpiAnalyzer) return true;
  // Event_CancelClose closes the analyser only while this flag is 1, so it is set when the
  // analyser is asked for.
  state_.flgShowGPI = 1;
  hooks_.ShowGpiAnalyzer();
  return true;
}

bool ZelParser::_ToolsDataStreamViewer_Action() {
  // The extraction decides whether the request starts (or supersedes) a job; a repeated request
  // for the stream being extracted changes nothing.
  if (hooks_.ChooseSelectedStream) hooks_.ChooseSelectedStream();
  // The selected row has to become the chosen stream before this call, which extracts the chosen
  // one. An ignored request returns here and leaves a running job's progress display as it is.
  if (!hooks_.StartSampleExtraction || !hooks_.StartSampleExtraction()) return true;
  if (auto* bar = control<QProgressBar>(QStringLiteral("ProgressBarImport"))) {
    bar->setValue(0);
    bar->setVisible(true);
    // repaint draws immediately instead of waiting for the event loop, so the reset bar shows at
    // once.
    bar->repaint();
  }
  if (auto* label = control<QLabel>(QStringLiteral("L_ProgressImport"))) {
    label->setText(QStringLiteral("Sample Extraction..."));
    label->setVisible(true);
    label->repaint();
  }
  timer2_->setSingleShot(false);
  timer2_->start();
  return true;
}

// ---- Closing ----

void ZelParser::closeEvent(QCloseEvent* event) {
  // A repeated close event must not run the shutdown again; the destructor makes the same test.
  if (!closed_) Event_CancelClose();
  event->accept();
}

void ZelParser::Event_CancelClose() {
  // Set first, so that whatever the steps below call already sees a closed window: FindZelParser
  // passes over it, TellCaptureShortened stays silent and LendCapturedCommands lends nothing.
  closed_ = true;
  if (state_.flgShowDataStream == 1 && hooks_.CloseDataStreamViewer) hooks_.CloseDataStreamViewer();
  if (state_.flgShowGPI == 1 && hooks_.CloseGpiAnalyzer) hooks_.CloseGpiAnalyzer();
  if (!options_.isNull()) options_->close();
  // Nothing may write the state once it goes: the timers stop, the tasks stop and are waited for.
  timer1_->stop();
  timer2_->stop();
  // Each task is told to stop and then waited for, so the controllers' Closing runs with no job
  // still writing the state.
  for (TaskPump* pump : {taskLoadZel_.get(), taskExtractSample_.get()}) {
    pump->Kill();
    pump->GetTask().Join();
  }
  for (auto& controller : controllers_) controller->Closing();
  // Frames of this window dropped later find no capture.
  LendCapturedCommands(nullptr);
}

void ZelParser::LendCapturedCommands(std::shared_ptr<const ZelCapture> capture) {
  // Once the window is closing, a capture handed in late is replaced by null. The hook is called
  // even with null, as that is how the receiver learns to let go, and lent_ is updated first so
  // LentCapture() already agrees with it.
  if (closed_) capture.reset();
  lent_ = std::move(capture);
  if (hooks_.LendCapturedCommands) hooks_.LendCapturedCommands(lent_);
}

// ---- The one shared parser ----

ZelParser* FindZelParser() {
  // A closed parser stays among the top-level widgets until its deferred deletion, hence the
  // IsClosed test.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* parser = qobject_cast<ZelParser*>(widget); parser != nullptr && !parser->IsClosed()) return parser;
  }
  return nullptr;
}

ZelParser* ShowZelParser(Session& session, const std::filesystem::path& home, UserDialogs* dialogs) {
  ZelParser* parser = FindZelParser();
  // The session, home folder and dialogs count only when a window is made; an open parser keeps
  // those it was given.
  if (parser == nullptr) parser = new ZelParser(session, home, dialogs);
  parser->show();
  parser->raise();
  parser->activateWindow();
  return parser;
}

bool ToolsZELCaptureParsing(Session& session, const std::filesystem::path& home, UserDialogs* dialogs) {
  ShowZelParser(session, home, dialogs);
  return true;
}

void CloseZelParser() {
  // Deleted at once: the parser holds the program state of the main window that closes it.
  if (ZelParser* parser = FindZelParser()) {
    parser->close();
    // close() has already run the shutdown, so the destructor skips it. Deleting now also removes
    // the deletion that close() posted, so the window is not deleted twice.
    delete parser;
  }
}

}  // namespace corvalis
