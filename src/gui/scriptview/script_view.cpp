#include "gui/scriptview/script_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTreeWidget>

#include "core/events/event_list_colours.h"
#include "core/files/script_file_save.h"
#include "core/generation/finalization.h"
#include "core/generation/hand_over.h"
#include "core/generation/script_expansion.h"
#include "core/generation/script_listing.h"
#include "core/generation/xml_writer.h"
#include "core/model/event_records.h"
#include "core/model/session.h"
#include "gui/shared/application_icon.h"
#include "gui/shared/user_dialogs.h"
#include "gui/layout/control_table.h"
#include "gui/layout/screen_fit.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/libraries/stream_editor_canvas.h"
#include "gui/scriptview/bra_block_task.h"
#include "gui/scriptview/script_view_controls.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

const char* const kUnavailable =
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.";

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

QColor Rgb(uint32_t colour) {
  return QColor(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>(colour & 0xFF));
}

std::filesystem::path PathOf(const QString& file) {
  return std::filesystem::path(file.toStdU16String());
}

// Colours and fonts of a row by the command name in its name column: one background for every
// cell, index columns in black (white on the dark loop rows, where black does not read), the
// name's text colour in the name and summary columns, 13-pixel text.
void PaintRow(QTreeWidgetItem* row, bool boldName) {
  const std::string name = row->text(2).toStdString();
  const QBrush background(Rgb(ScriptRowBackground(name)));
  const QBrush text(Rgb(ScriptRowTextColour(name)));
  const QBrush index(Rgb(ReadableOn(list_colour::kBlack, ScriptRowBackground(name))));
  for (int column = 0; column < 4; ++column) {
    row->setBackground(column, background);
    row->setForeground(column, column < 2 ? index : text);
    QFont font = row->font(column);
    font.setPixelSize(13);
    font.setBold(column == 2 && boldName);
    row->setFont(column, font);
  }
}

}  // namespace

ScriptView::ScriptView(Session& session, ScriptViewSettings settings, UserDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      settings_(std::move(settings)),
      dialogs_(dialogs),
      braPump_(std::make_unique<TaskPump>()) {
  setObjectName(QStringLiteral("ScriptView"));
  setWindowTitle(QStringLiteral("Finalize Script"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  CreateControls();
  AddMenuHandlers();
  Event_Open();
  show();
}

ScriptView::~ScriptView() {
  // The build's job holds only its snapshot; stop it before the window's fields go.
  braPump_.reset();
}

void ScriptView::CreateControls() {
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("ScriptViewContent"));
  setCentralWidget(content);
  BuildMenuBar(menuBar(), MenuBar2Table());
  content->setMinimumSize(kDesignWidth, kMinimumHeight);
  content->resize(kDesignWidth, kDesignHeight);
  controls_ = new ControlTable(content, QSize(kDesignWidth, kDesignHeight));
  for (const ControlRecord& record : ScriptViewControls()) {
    if (record.kind == ControlKind::Custom && QLatin1String(record.name) == QLatin1String("C_FramePicture")) {
      canvas_ = new FrameCanvas(content);
      controls_->Adopt(record, canvas_);
    } else {
      controls_->Create(record);
    }
  }
  const int menuHeight = menuBar()->sizeHint().height();
  ResizeToFitScreen(*this, QSize(kDesignWidth, kDesignHeight + menuHeight), kMinimumHeight + menuHeight);
  setMaximumSize(32000, 32000);

  QTreeWidget* list = ScriptListbox();
  list->setColumnCount(4);
  list->setHeaderHidden(true);
  list->header()->setStretchLastSection(true);
  list->header()->setSectionResizeMode(QHeaderView::Fixed);
  list->header()->setSectionResizeMode(3, QHeaderView::Stretch);
  list->setColumnWidth(0, 64);
  list->setColumnWidth(1, 36);
  list->setColumnWidth(2, 218);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformRowHeights(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setDragEnabled(false);
  connect(list, &QTreeWidget::itemExpanded, this, &ScriptView::ScriptListbox_ExpandRow);
  connect(list, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* row) {
    // Closing a folder drops its child rows; opening it builds them anew.
    const QList<QTreeWidgetItem*> children = row->takeChildren();
    qDeleteAll(children);
  });

  QTextEdit* xml = XMLTextArea();
  xml->setReadOnly(true);
  xml->setAcceptRichText(false);
  xml->setTabChangesFocus(true);
  xml->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  xml->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette palette = xml->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  xml->setPalette(palette);

  CreateBraControls();

  for (const char* name : {"B_SaveScriptFile", "B_SaveXML", "B_SendXML"})
    controls_->Get<QPushButton>(QString::fromUtf8(name))->setFocusPolicy(Qt::NoFocus);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_SaveScriptFile")), &QPushButton::clicked, this,
          &ScriptView::B_SaveScriptFile_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_SaveXML")), &QPushButton::clicked, this,
          &ScriptView::B_SaveXML_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_SendXML")), &QPushButton::clicked, this,
          &ScriptView::B_SendXML_Action);
}

void ScriptView::AddMenuHandlers() {
  QMenuBar* bar = menuBar();
  const auto bind = [this, bar](const char* name, bool (ScriptView::*handler)()) {
    if (QAction* item = FindMenuItem(bar, QString::fromUtf8(name)))
      connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind("FileSaveXMLScript", &ScriptView::_FileSaveXMLScript_Action);
  bind("FileSandXMLtoTrafficGenerator", &ScriptView::_FileSandXMLtoTrafficGenerator_Action);
  bind("FileSaveAsScriptFile", &ScriptView::_FileSaveAsScriptFile_Action);
  bind("FileQuitXml", &ScriptView::_FileQuitXml_Action);
}

void ScriptView::Event_Open() {
  Window1State& w = session_.Window1;
  w.flgScriptViewOpen = 1;
  script_ = session_.Messages.ScriptList;
  xml_ = w.strXML;
  xmlFailure_ = w.strXMLFailure;
  bra_ = BraPageCopy(session_.Module1);
  SetIcon();
  BraOpeningSteps1To3();
  ShowScript();
  ShowXml();
  BraOpeningSteps4To12();
}

void ScriptView::ShowXml() {
  const XmlText& lines = xml_;
  const size_t count = lines.size();
  const size_t shown = std::min(count, static_cast<size_t>(kXmlLinesShown));
  auto* warning = controls_->Get<QLabel>(QStringLiteral("L_XMLWarning"));
  if (count > static_cast<size_t>(kXmlLinesShown)) {
    SetFittedText(warning, QStringLiteral(
                               "Warning: the XML file contains %1 lines.  Only the first %2 lines are shown.")
                               .arg(static_cast<qulonglong>(count))
                               .arg(kXmlLinesShown));
  } else {
    SetFittedText(warning, QString());
  }
  std::string text;
  auto line = lines.begin();
  for (size_t i = 0; i < shown; ++i, ++line) {
    text += *line;
    text += '\n';
  }
  XMLTextArea()->clear();
  XMLTextArea()->setPlainText(FromUtf8(text));
}

void ScriptView::ShowScript() {
  QTreeWidget* list = ScriptListbox();
  list->clear();
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(script_.size()));
  for (size_t i = 0; i < script_.size(); ++i) {
    // The entry's record with its texts, made for the row.
    const Script::Record entry = script_[i];
    auto* row = new QTreeWidgetItem();
    row->setText(0, QString::number(static_cast<qulonglong>(i)));
    if (entry) {
      row->setText(2, FromUtf8(entry->Name));
      row->setText(3, FromUtf8(entry->Summary()));
    }
    row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    PaintRow(row, true);
    rows.append(row);
  }
  list->addTopLevelItems(rows);

  const ScriptSize size = MeasureScript(script_);
  auto* label = controls_->Get<QLabel>(QStringLiteral("L_Warning"));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, size.OverLimit() ? QColor(0xFF, 0, 0) : QColor(Qt::black));
  label->setPalette(palette);
  SetFittedText(label, FromUtf8(ScriptSizeText(size)));
}

void ScriptView::ScriptListbox_ExpandRow(QTreeWidgetItem* row) {
  if (row == nullptr || row->parent() != nullptr || row->text(0).isEmpty()) return;
  if (row->childCount() > 0) return;
  bool ok = false;
  const qulonglong index = row->text(0).toULongLong(&ok);
  if (!ok || index >= script_.size()) return;
  const Script::Record record = script_[index];
  if (!record) return;
  const MsgEvent& entry = *record;
  QList<QTreeWidgetItem*> children;
  const auto parameters = std::min<int64_t>(entry.ParameterCount, static_cast<int64_t>(entry.ParameterName.size()));
  for (int64_t l = 0; l < parameters; ++l) {
    auto* child = new QTreeWidgetItem();
    child->setText(2, FromUtf8(entry.ParameterName[static_cast<size_t>(l)]));
    child->setText(3, FromUtf8(entry.ParameterValue[static_cast<size_t>(l)]));
    children.append(child);
  }
  const auto frames = std::min<int64_t>(entry.FrameCount, static_cast<int64_t>(entry.Frames.size()));
  for (int64_t h = 0; h < frames; ++h) {
    const std::shared_ptr<Frame>& frame = entry.Frames[static_cast<size_t>(h)];
    auto* child = new QTreeWidgetItem();
    child->setData(2, Qt::UserRole, true);  // a frame row: bold name
    if (frame) {
      child->setText(2, FromUtf8(frame->Name));
      child->setText(3, FromUtf8(frame->Summary()));
    }
    children.append(child);
  }
  // Child rows take the colours of their own name column, as every row does.
  for (QTreeWidgetItem* child : children) PaintRow(child, child->data(2, Qt::UserRole).toBool());
  row->addChildren(children);
}

QTreeWidget* ScriptView::ScriptListbox() const {
  return controls_->Get<QTreeWidget>(QStringLiteral("ScriptListbox"));
}

QTextEdit* ScriptView::XMLTextArea() const {
  return controls_->Get<QTextEdit>(QStringLiteral("XMLTextArea"));
}

void ScriptView::ShowMessage(const QString& text) {
  if (dialogs_ != nullptr) dialogs_->ShowMessage(this, text);
}

FileResult ScriptView::FileSave(const std::filesystem::path& file) {
  const QDateTime moment = QDateTime::currentDateTime();
  DateTime now;
  now.SetDate(moment.date().year(), moment.date().month(), moment.date().day());
  now.Hour = moment.time().hour();
  now.Minute = moment.time().minute();
  now.Second = moment.time().second();
  FileHooks hooks;
  hooks.ShowMessage = [this](const std::string& text) { ShowMessage(FromUtf8(text)); };
  const FileResult result = SaveScriptFile(session_, file, now, hooks);
  if (result == FileResult::kOk) emit EventListSaved(QString::fromStdU16String(file.u16string()));
  return result;
}

bool ScriptView::SaveScriptFileCommand() {
  const QString chosen = dialogs_ == nullptr ? QString()
                                             : dialogs_->GetSaveFileName(this, QStringLiteral("Event List"),
                                                                         QStringLiteral("lst;txt"),
                                                                         QStringLiteral("EventList.lst"));
  const FileResult result = FileSave(chosen.isEmpty() ? std::filesystem::path() : PathOf(chosen));
  if (result == FileResult::kNotCreated) {
    if (session_.Window1.flgRemoteCommandRunning == 0) ShowMessage(QString::fromUtf8(kUnavailable));
    return false;
  }
  return true;
}

void ScriptView::B_SaveScriptFile_Action() {
  SaveScriptFileCommand();
}

bool ScriptView::_FileSaveAsScriptFile_Action() {
  return SaveScriptFileCommand();
}

bool ScriptView::XmlBuilt() {
  if (xmlFailure_.empty()) return true;
  ShowMessage(FromUtf8(XmlNotBuiltText(xmlFailure_)));
  return false;
}

bool ScriptView::SaveXmlCommand() {
  const Window1State& w = session_.Window1;
  if (!XmlBuilt()) return false;
  const QString proposed = FromUtf8(ProposedXmlFileName(w.FileToSave));
  const QString chosen =
      dialogs_ == nullptr
          ? QString()
          : dialogs_->GetSaveFileName(this, QStringLiteral("XML Script"), QStringLiteral("xml"), proposed);
  if (chosen.isEmpty()) return true;
  if (WriteXmlLines(PathOf(chosen), xml_) != FileResult::kOk) {
    if (w.flgRemoteCommandRunning == 0) ShowMessage(QString::fromUtf8(kUnavailable));
    return false;
  }
  return true;
}

void ScriptView::B_SaveXML_Action() {
  SaveXmlCommand();
}

bool ScriptView::_FileSaveXMLScript_Action() {
  return SaveXmlCommand();
}

void ScriptView::B_SendXML_Action() {
  Window1State& w = session_.Window1;
  if (!XmlBuilt()) return;
  const SendResult sent = SendXmlToGenerator(w, xml_, settings_.home);
  if (sent.script != FileResult::kOk) {
    ShowMessage(FromUtf8(FileUnavailableText(DefaultScriptFile(settings_.home))));
  } else if (sent.command != FileResult::kOk) {
    ShowMessage(FromUtf8(FileUnavailableText(CommandFile(settings_.home))));
  }
}

bool ScriptView::_FileSandXMLtoTrafficGenerator_Action() {
  emit SendToGeneratorRequested();
  return true;
}

bool ScriptView::_FileQuitXml_Action() {
  close();
  return true;
}

bool ScriptView::ShowsCurrentBuild() const {
  const XmlText& current = session_.Window1.strXML;
  // A build writes its XML into blocks of its own; the window's copy shares the blocks it copied.
  const bool sameXml = xml_.size() == current.size() && xml_.BlockCount() == current.BlockCount() &&
                       (xml_.BlockCount() == 0 || xml_.Block(0).data() == current.Block(0).data());
  return sameXml && xmlFailure_ == session_.Window1.strXMLFailure &&
         script_.size() == session_.Messages.ScriptList.size();
}

void ScriptView::closeEvent(QCloseEvent* event) {
  if (!closingReplaced_ && !KeepOrDropEditedBlocks()) {
    event->ignore();
    return;
  }
  // A running block build stops here; its updates are no longer wanted.
  braPump_->Kill();
  braPump_->GetTask().Join();
  session_.Window1.flgScriptViewOpen = 0;
  event->accept();
  QMainWindow::closeEvent(event);
}

QString ScriptView::IconFileFor(const QString& executablePath) {
  const QFileInfo executable(executablePath);
  QString folder = executable.fileName() + QStringLiteral(" Resources");
  const qsizetype at = folder.indexOf(QStringLiteral(".exe"), 0, Qt::CaseInsensitive);
  if (at >= 0) folder.remove(at, 4);
  return QDir(executable.absolutePath()).filePath(folder + QStringLiteral("/Corvalis.ico"));
}

void ScriptView::SetIcon() {
  // A missing or unreadable icon file leaves this window (and its owner) as they are.
  const QString file = IconFileFor(QCoreApplication::applicationFilePath());
  if (QImageReader(file).canRead()) SetApplicationIcon(this, file);
}

}  // namespace corvalis
