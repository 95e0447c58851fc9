/*
 * Serves the right-click menu, the keyword search and the exports of the two command lists. A
 * search or export takes its snapshot on the user-interface thread and gives it to a task; the
 * worker posts dictionaries back, which SearchUpdate and ExportUpdate read by key. Search hits
 * count only while their generation is current and the lists still show the searched capture. An
 * export's result is stored first and reported when its pump signals the end. Both jobs use one
 * progress bar, which they leave to a running load or sample extraction, and once closed_ is set
 * their late events no longer reach the controls.
 */
#include "gui/capture/command_list_actions.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <any>
#include <limits>
#include <string>
#include <utility>

#include "core/capture/capture_search.h"
#include "core/capture/command_list_menu.h"
#include "core/capture/zel_reader.h"
#include "gui/shared/user_dialogs.h"
#include "gui/capture/popup_placement.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

using FrameList = std::shared_ptr<const std::vector<uint32_t>>;

const QString kListboxFull = QStringLiteral("ListboxFull");
const QString kListboxFiltered = QStringLiteral("ListboxFiltered");
const QString kProgressBar = QStringLiteral("ProgressBarImport");
const QString kSaveFilteredItem = QStringLiteral("FileSaveFilteredListasCSV");
const QString kSaveFullItem = QStringLiteral("FileSaveFullListasCSV");

// Gives null both for a missing key and for a value of another type, so the type asked for must be
// exactly the one posted, such as uint64_t for "Done".
template <class T>
const T* Arg(const Dictionary& args, const char* name) {
  const auto found = args.find(name);
  return found == args.end() ? nullptr : std::any_cast<T>(&found->second);
}

// Goes through UTF-16, so a file name with characters outside the local narrow encoding still
// gives the right path.
std::filesystem::path PathOf(const QString& file) { return std::filesystem::path(file.toStdU16String()); }

// Posts the progress of a job (called on its worker now and then).
JobControl ProgressPosting(Task& task, std::stop_token stop, uint64_t generation) {
  // The callback holds only a reference to the task, so the job must have ended before the pump
  // that owns the task goes. The generation travels with each post so that SearchUpdate can drop
  // those of a replaced search; exports pass 0 and do not compare it.
  return JobControl{std::move(stop), [&task, generation](uint64_t done, uint64_t total) {
                      task.UpdateUI({{"Generation", generation}, {"Done", done}, {"Total", total}});
                    }};
}

}  // namespace

CommandListActions::CommandListActions(ZelParser& window)
    : QObject(&window),
      ParserPageController(window),
      searchPump_(std::make_unique<TaskPump>()),
      exportPump_(std::make_unique<TaskPump>()) {
  setObjectName(QStringLiteral("CommandListActions"));
  searchPump_->setObjectName(QStringLiteral("TaskSearchEvents"));
  exportPump_->setObjectName(QStringLiteral("TaskExportList"));

  for (const QString& name : {kListboxFull, kListboxFiltered}) {
    QTableView* list = window.control<QTableView>(name);
    if (list == nullptr) continue;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { ListboxFull_ConstructContextualMenu(list, pos); });
  }
  if (auto* button = window.control<QPushButton>(QStringLiteral("B_Filter")))
    connect(button, &QPushButton::clicked, this, &CommandListActions::B_Filter_Action);
  // Return in the field does what the button does; the field still handles the key as usual.
  if (auto* field = window.control<QLineEdit>(QStringLiteral("T_Search")))
    connect(field, &QLineEdit::returnPressed, this, &CommandListActions::B_Filter_Action);

  connect(searchPump_.get(), &TaskPump::UpdateUI, this, &CommandListActions::SearchUpdate);
  for (auto signal : {&TaskPump::Finished, &TaskPump::Killed})
    connect(searchPump_.get(), signal, this, &CommandListActions::HideProgressWhenIdle);
  // Failed carries a message and so has another signal type than the two in the loop; the slot
  // simply ignores the argument.
  connect(searchPump_.get(), &TaskPump::Failed, this, &CommandListActions::HideProgressWhenIdle);

  connect(exportPump_.get(), &TaskPump::UpdateUI, this, &CommandListActions::ExportUpdate);
  connect(exportPump_.get(), &TaskPump::Finished, this, [this] {
    // Both values are copied before ExportEnded allows a new export, because SaveList resets them
    // when one starts.
    const int64_t result = exportResult_;
    const QString shortened = exportShortened_;
    ExportEnded();
    if (result >= 0 || closed_) return;
    // A capture file shortened since the load is named: no write of the list could mend it.
    window_.Dialogs().ShowMessage(&window_, shortened.isEmpty() ? QString::fromUtf8(kCommandListExportFailure)
                                                                : shortened);
  });
  // A stopped export (the window closes) reports nothing.
  connect(exportPump_.get(), &TaskPump::Killed, this, &CommandListActions::ExportEnded);
  // The export state is undone before the test of closed_, so exporting_ falls even when no
  // message may be shown any more.
  connect(exportPump_.get(), &TaskPump::Failed, this, [this](const QString&) {
    ExportEnded();
    if (!closed_) window_.Dialogs().ShowMessage(&window_, QString::fromUtf8(kCommandListExportFailure));
  });

  // The window enables every File item before the menu shows; this runs after it.
  if (QMenu* file = FindMenu(window.MenuBar4(), QStringLiteral("FileMenu")))
    connect(file, &QMenu::aboutToShow, this, &CommandListActions::EnableExportCommands);

  // The hooks hold a bare pointer to this object, so they must not be called after it is gone.
  ZelParserHooks& hooks = window.Hooks();
  hooks.SaveFilteredList = [this] { SaveList(ExportKind::kFiltered); };
  hooks.SaveFullList = [this] { SaveList(ExportKind::kFull); };
}

CommandListActions::~CommandListActions() {
  // Raised before the pumps go, so an event delivered during the teardown returns before it
  // touches a control.
  closed_ = true;
  searchPump_.reset();  // stops and joins a running job before anything it reads goes
  exportPump_.reset();
}

void CommandListActions::Closing() {
  closed_ = true;
  if (lastMenu_) lastMenu_->close();
  // Each job is told to stop and then waited for, so neither worker is still running when this
  // returns.
  for (TaskPump* pump : {searchPump_.get(), exportPump_.get()}) {
    pump->Kill();
    pump->GetTask().Join();
  }
}

Task& CommandListActions::SearchTask() { return searchPump_->GetTask(); }
Task& CommandListActions::ExportTask() { return exportPump_->GetTask(); }
bool CommandListActions::SearchRunning() const { return searchPump_->GetTask().IsRunning(); }
bool CommandListActions::ExportRunning() const { return exporting_; }

std::shared_ptr<ZelCapture> CommandListActions::ListedCapture() const {
  const ZelParserHooks& hooks = window_.Hooks();
  // The hook may be unset or give null; the window's own capture is used then. Callers dereference
  // the result without a test, so State().Capture has to hold a capture, even if it has no frames.
  std::shared_ptr<ZelCapture> listed = hooks.ListedCapture ? hooks.ListedCapture() : nullptr;
  return listed ? listed : window_.State().Capture;
}

CaptureView CommandListActions::CurrentView(const ZelCapture& capture) const {
  // While the load task runs its worker writes the capture: only complete frames, no analysis.
  const bool loading = window_.TaskLoadZel().GetTask().IsRunning() || &capture != window_.State().Capture.get();
  // The two tests differ near the end of a load, when the window may already hold the capture
  // while the task still runs: the restricted view applies until both agree.
  return loading ? WhileLoading(capture) : HandedOver(capture);
}

std::optional<uint64_t> CommandListActions::RowFrame(const QTableView* list, int row) {
  const QAbstractItemModel* model = list->model();
  if (model == nullptr || row < 0 || row >= model->rowCount()) return std::nullopt;
  // The frame number is read back from the text shown in column 0, so this works with whatever
  // model the list has. " 42 " gives 42; an empty cell or one that is not a decimal number gives
  // none.
  const QString text = model->index(row, 0).data(Qt::DisplayRole).toString().trimmed();
  bool ok = false;
  const qulonglong frame = text.toULongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return frame;
}

// ---- Context menu ----

QStringList CommandListActions::ContextMenuItems(QTableView* list, const QPoint& pos) const {
  if (list == nullptr) return {};
  const int column = list->columnAt(pos.x());
  const int row = list->rowAt(pos.y());
  // rowAt gives -1 for a click below the last row. The column is still passed on, so
  // CommandListMenuItems then decides without a frame.
  const std::optional<uint64_t> frame = row >= 0 ? RowFrame(list, row) : std::nullopt;
  const std::shared_ptr<ZelCapture> capture = ListedCapture();
  QStringList items;
  for (const std::string& item : CommandListMenuItems(CurrentView(*capture), column, frame))
    items << QString::fromStdString(item);
  return items;
}

QMenu* CommandListActions::ListboxFull_ConstructContextualMenu(QTableView* list, const QPoint& pos) {
  if (lastMenu_) lastMenu_->close();
  lastMenu_ = nullptr;
  const QStringList items = ContextMenuItems(list, pos);
  if (items.isEmpty() || list == nullptr) return nullptr;
  // popup returns while the menu is still open, so the menu must live on the heap. It deletes
  // itself on closing, and the QPointer lastMenu_ then becomes null by itself.
  auto* menu = new QMenu(list);
  menu->setObjectName(QStringLiteral("CommandListMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  MakeMenuScrollable(*menu);
  for (const QString& item : items) {
    QAction* action = menu->addAction(item);
    // The item text is captured by value, since the list it comes from is gone by the time the
    // user chooses.
    connect(action, &QAction::triggered, this, [this, item] { ListboxFull_ContextualMenuAction(item); });
  }
  lastMenu_ = menu;
  menu->popup(list->viewport()->mapToGlobal(pos));
  return menu;
}

QMenu* CommandListActions::LastMenu() const { return lastMenu_.data(); }

bool CommandListActions::ListboxFull_ContextualMenuAction(const QString& item) {
  // The error items only inform; the GPI item opens the analyser at the frame of the frame view.
  ZelParserHooks& hooks = window_.Hooks();
  if (IsShowInGpiItem(item.toStdString()) && hooks.ShowGpiAnalyzerAt) {
    ZelParserState& state = window_.State();
    // CommandLists reads this flag when a new capture is opened, to know whether an analyser has
    // to be closed.
    state.flgShowGPI = 1;
    hooks.ShowGpiAnalyzerAt(state.iFrameID);
  }
  return false;
}

// ---- Keyword search ----

void CommandListActions::StopSearch() {
  // Raised even when nothing runs, because a finished search may still have posts queued: those
  // carry, say, 4 and fail the comparison with 5.
  ++searchGeneration_;  // whatever a running search still reports is dropped
  Task& task = searchPump_->GetTask();
  if (task.IsRunning()) {
    task.Kill();
    task.Join();
  }
}

void CommandListActions::B_Filter_Action() {
  if (closed_) return;
  const auto* field = window_.control<QLineEdit>(QStringLiteral("T_Search"));
  const QString text = field != nullptr ? field->text() : QString();
  ZelParserState& state = window_.State();
  ZelParserHooks& hooks = window_.Hooks();
  // Comes before the test for an empty field, so clearing the field and pressing Return also
  // cancels a running search.
  StopSearch();
  if (text.isEmpty()) {
    // An exactly empty field brings the whole filtered list back; iSearchResults stays.
    HideProgressWhenIdle();
    if (hooks.ShowFiltered) hooks.ShowFiltered(state.iFilteredID);
    return;
  }

  // The snapshot: the capture kept alive by its pointer and copies of the candidate lists. The
  // error and alert lists are only read once the load has handed the capture over.
  std::shared_ptr<const ZelCapture> capture = ListedCapture();
  // The view is chosen here because it depends on whether the load task runs at this moment; the
  // worker uses it unchanged.
  const CaptureView view = CurrentView(*capture);
  auto filtered = std::make_shared<const std::vector<uint32_t>>(state.iFilteredID);
  auto errors = std::make_shared<const std::vector<uint32_t>>(view.Analysed ? capture->iErrorID
                                                                            : std::vector<uint32_t>{});
  auto alerts = std::make_shared<const std::vector<uint32_t>>(view.Analysed ? capture->iAlertID
                                                                            : std::vector<uint32_t>{});
  const uint64_t generation = searchGeneration_;
  // Kept for comparison only and never dereferenced, so it does not have to keep the capture
  // alive.
  searchedCapture_ = capture.get();

  Task& task = searchPump_->GetTask();
  // Apart from the task, the closure owns what it reads: shared pointers to the capture and the
  // lists and a copy of the field's text. Later changes to iFilteredID or to the field do not
  // reach the worker.
  task.OnRun = [&task, capture, view, filtered, errors, alerts, fieldText = text.toStdString(),
                generation](std::stop_token stop) {
    SearchResult result = SearchEvents(view, SearchLists{*filtered, *errors, *alerts}, fieldText,
                                       ProgressPosting(task, stop, generation));
    if (result.Stopped) return;
    if (result.FileShortened) {
      task.UpdateUI({{"Generation", generation},
                     {"Shortened", "Error in SearchEvents\n" + CaptureShortenedText(capture->SourceFile)}});
      return;
    }
    // The hits travel as a shared pointer, so copying the dictionary does not copy the list. The
    // explicit FrameList makes the stored type the one SearchUpdate asks for.
    task.UpdateUI({{"Generation", generation},
                   {"Results", FrameList(std::make_shared<const std::vector<uint32_t>>(
                                   std::move(result.iSearchResults)))}});
  };
  // 0 of 1 draws an empty bar; 0 of 0 would draw a full one, because ShowProgress takes a total of
  // 0 as finished.
  ShowProgress(0, 1);
  searchPump_->Run();
}

void CommandListActions::SearchUpdate(const Dictionary& args) {
  const uint64_t* generation = Arg<uint64_t>(args, "Generation");
  // Posts already queued when a search was replaced arrive here with the old generation and are
  // dropped, progress included.
  if (closed_ || generation == nullptr || *generation != searchGeneration_) return;
  if (const std::string* shortened = Arg<std::string>(args, "Shortened")) {
    // The search read a frame whose record the capture file has lost: the lists keep what they show.
    if (ListedCapture().get() == searchedCapture_)
      window_.Dialogs().ShowMessage(&window_, QString::fromStdString(*shortened));
    return;
  }
  if (const FrameList* results = Arg<FrameList>(args, "Results")) {
    // The lists show another capture now (a load began, or one failed): the hits are stale.
    if (ListedCapture().get() != searchedCapture_) return;
    ZelParserState& state = window_.State();
    // Handing over iSearchResults rather than iFilteredID tells CommandLists that search hits are
    // shown, so it stops appending newly examined frames, unless both lists hold the same frames.
    state.iSearchResults = **results;
    if (window_.Hooks().ShowFiltered) window_.Hooks().ShowFiltered(state.iSearchResults);
    return;
  }
  const uint64_t* done = Arg<uint64_t>(args, "Done");
  const uint64_t* total = Arg<uint64_t>(args, "Total");
  if (done != nullptr && total != nullptr) ShowProgress(*done, *total);
}

// ---- Exports ----

std::vector<uint32_t> CommandListActions::ShownFilteredFrames() const {
  // The hook gives the model's own frame numbers; only without it are they read back from the
  // cells.
  if (window_.Hooks().FilteredRows) return window_.Hooks().FilteredRows();
  std::vector<uint32_t> frames;
  const auto* list = window_.control<QTableView>(kListboxFiltered);
  const QAbstractItemModel* model = list != nullptr ? list->model() : nullptr;
  if (model == nullptr) return frames;
  const int rows = model->rowCount();
  frames.reserve(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    if (model->index(row, 0).data(Qt::DisplayRole).toString().trimmed().isEmpty()) continue;
    // A row that names no frame makes the export fail (no frame has the largest number).
    const std::optional<uint64_t> frame = RowFrame(list, row);
    // Numbers too large for 32 bits fall back to the same marker, 4294967295, instead of being cut
    // down to some other valid frame.
    frames.push_back(frame && *frame < std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(*frame)
                                                                            : std::numeric_limits<uint32_t>::max());
  }
  return frames;
}

void CommandListActions::SaveList(ExportKind kind) {
  if (exporting_ || closed_) return;
  const bool filtered = kind == ExportKind::kFiltered;
  const QString name = window_.Dialogs().GetSaveFileName(
      &window_, QString::fromUtf8(kCommandListFileType), QStringLiteral("csv;txt"),
      QString::fromUtf8(filtered ? kFilteredListFileName : kFullListFileName));
  if (name.isEmpty()) return;

  // Capture and rows are taken after the dialog has closed, so the export holds what the lists
  // show then and not when the command was chosen.
  std::shared_ptr<const ZelCapture> capture = ListedCapture();
  const CaptureView view = CurrentView(*capture);
  auto rows = std::make_shared<const std::vector<uint32_t>>(filtered ? ShownFilteredFrames()
                                                                     : std::vector<uint32_t>{});
  Task& task = exportPump_->GetTask();
  task.OnRun = [&task, capture, view, rows, file = PathOf(name), kind](std::stop_token stop) {
    const JobControl control = ProgressPosting(task, stop, 0);
    bool shortened = false;
    const FileResult result = kind == ExportKind::kFiltered
                                  ? FileSaveFilteredList(file, view, *rows, control, &shortened)
                                  : FileSaveFullList(file, view, control, &shortened);
    // Tested after the write, so a stopped export leaves exportResult_ at the 0 that SaveList gave
    // it.
    if (stop.stop_requested()) return;  // stopped: nothing to report
    Dictionary report{{"Result", CaptureExportCode(result)}};
    if (shortened) {
      report["Shortened"] = (kind == ExportKind::kFiltered ? std::string("Error in FileSaveFilteredList\n")
                                                           : std::string("Error in FileSaveFullList\n")) +
                            CaptureShortenedText(capture->SourceFile);
    }
    task.UpdateUI(report);
  };
  // Set before the job starts, so that its events and the menu already find the export running.
  exporting_ = true;
  exportResult_ = 0;
  exportShortened_.clear();
  EnableExportCommands();
  ShowProgress(0, 1);
  // A job that did not start brings no end signal, so the state set above is undone here.
  if (!exportPump_->Run()) ExportEnded();
}

void CommandListActions::ExportUpdate(const Dictionary& args) {
  if (const int64_t* result = Arg<int64_t>(args, "Result")) {
    // Only stored here: the message waits for the Finished signal, after ExportEnded has released
    // the menu items and the bar.
    exportResult_ = *result;
    if (const std::string* shortened = Arg<std::string>(args, "Shortened"))
      exportShortened_ = QString::fromStdString(*shortened);
    return;
  }
  const uint64_t* done = Arg<uint64_t>(args, "Done");
  const uint64_t* total = Arg<uint64_t>(args, "Total");
  if (!closed_ && done != nullptr && total != nullptr) ShowProgress(*done, *total);
}

void CommandListActions::ExportEnded() {
  // Falls before the two calls below, since both read it: the items would stay disabled and the
  // bar would stay visible otherwise.
  exporting_ = false;
  if (closed_) return;
  EnableExportCommands();
  HideProgressWhenIdle();
}

void CommandListActions::EnableExportCommands() {
  // Both items are switched together, because the two kinds of export share one task.
  for (const QString& name : {kSaveFilteredItem, kSaveFullItem}) {
    if (QAction* item = FindMenuItem(window_.MenuBar4(), name)) item->setEnabled(!exporting_);
  }
}

// ---- Progress ----

void CommandListActions::ShowProgress(uint64_t done, uint64_t total) {
  // The load and the sample extraction show their own progress in the same bar: they keep it.
  if (window_.TaskLoadZel().GetTask().IsRunning() || window_.TaskExtractSample().GetTask().IsRunning()) return;
  auto* bar = window_.control<QProgressBar>(kProgressBar);
  if (bar == nullptr) return;
  const int64_t span = int64_t{bar->maximum()} - bar->minimum();
  // The bar's own range is kept, since a load sets it too. With a range of 0 to 6 and 50 of 200
  // done, the part is 250 and the value 6 * 250 / 1000 = 1.
  const uint64_t part = total == 0 || done >= total ? 1000 : done * 1000 / total;  // per mille
  bar->setValue(static_cast<int>(bar->minimum() + span * static_cast<int64_t>(part) / 1000));
  bar->setVisible(true);
}

void CommandListActions::HideProgressWhenIdle() {
  // A search and an export can run at the same time, so the one that ends first leaves the bar to
  // the other.
  if (closed_ || SearchRunning() || exporting_) return;
  if (window_.TaskLoadZel().GetTask().IsRunning() || window_.TaskExtractSample().GetTask().IsRunning()) return;
  if (auto* bar = window_.control<QProgressBar>(kProgressBar)) bar->setVisible(false);
}

}  // namespace corvalis
