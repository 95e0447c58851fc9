// The windows that show what an operation of the main window replaced follow it, whichever path ran
// the operation: the device and stream library editors opened from the Tools menu, then a remote
// command or a File menu command that replaces the event list or a library; what they show
// afterwards is what their buttons write. A remote command that comes while the user answers a
// question of the program waits until the question is answered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../core/test_support.h"
#include "../libraries/device_editor_test_support.h"
#include "core/files/event_list_writer.h"
#include "core/files/stream_library_file.h"
#include "core/model/device.h"
#include "core/model/session.h"
#include "gui/app/file_commands.h"
#include "gui/libraries/device_editor.h"
#include "gui/libraries/stream_editor_window.h"
#include "gui/menus/menu_table.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

const QString kStreamEditorTitle = QStringLiteral("DododOzer Data Stream Library Editor");

std::shared_ptr<Device> NamedDevice(const char* name, uint8_t id) {
  auto device = std::make_shared<Device>(name);
  device->SCP_DevID_1 = 0x23;
  device->SCP_DevID_2 = 0x45;
  device->SCP_DevID_3 = id;
  return device;
}

class Window1FollowTest : public Window1Test {
 protected:
  void TearDown() override {
    if (DeviceEditor* editor = CurrentDeviceEditor()) editor->CloseWithoutQuestion();
    CloseStreamEditor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  // The window's program state, changed by `change`, written as the event-list file `name` of the
  // home folder.
  std::string WriteList(const QString& name, const std::function<void(Session&)>& change) {
    Session copy = DeepCopy(window_->GetSession());
    change(copy);
    const std::string file = HomeFile(name).toStdString();
    EXPECT_EQ(FileSave(copy, file), FileResult::kOk);
    return file;
  }

  // The texts of column `column` of every row of `list`.
  static QStringList Column(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int r = 0; r < list->topLevelItemCount(); ++r) texts << list->topLevelItem(r)->text(column);
    return texts;
  }

  DeviceEditor* OpenDeviceEditor() {
    EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("ToolsDeviceLibraryEditor")));
    return CurrentDeviceEditor();
  }
  // The editor gone: closed and deleted.
  static bool DeviceEditorGone() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return CurrentDeviceEditor() == nullptr;
  }

  FrameView* OpenStreamLibrary(const fs::path& file) {
    dialogs_.openFile = QString::fromStdString(file.string());
    EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("FileOpenStreamLibrary")));
    return StreamEditor();
  }
  static QTreeWidget* StreamList(FrameView* editor) {
    return editor->findChild<QTreeWidget*>(QStringLiteral("ListDataStream"));
  }
  // Clicks the ID cell of row `row` of the editor's stream list, which loads the stream into the
  // form; Add becomes Update.
  static void ClickStream(FrameView* editor, int row) {
    QTreeWidget* list = StreamList(editor);
    const QPoint centre = list->visualRect(list->model()->index(row, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
  }
  // Types the sample interval and presses Add (or Update).
  static void AddOrUpdate(FrameView* editor, const QString& interval) {
    editor->findChild<QLineEdit*>(QStringLiteral("T_SampleInterval"))->setText(interval);
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("B_Add")), Qt::LeftButton);
  }
  // Save As Stream Library into `name` of the home folder; the stream names of set A it wrote.
  std::vector<std::string> SaveAsStreamLibrary(const QString& name) {
    dialogs_.onlyEventListSaves = false;
    dialogs_.saveFile = HomeFile(name);
    EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("FileSaveAsStreamLibrary")));
    std::istringstream in(test_support::ReadFileBytes(dialogs_.saveFile.toStdString()));
    StreamSets sets;
    EXPECT_EQ(ReadStreamLibrary(in, WindowModule1().ColorSet, sets), FileResult::kOk);
    std::vector<std::string> names;
    if (sets[0])
      for (const auto& stream : sets[0]->DataStream) names.push_back(stream ? stream->Name : std::string());
    return names;
  }

  static fs::path LibraryFixture() { return fs::path(CORVALIS_TEST_DATA) / "ssl/sets_2_0_1_0.ssl"; }

  test_support::FakeDeviceEditorDialogs deviceDialogs_;
};

// Remote codes 4, 6 and 9 replace the device library while the device library editor is open
// with an edit of its own: the editor closes as after File > Open (a remote command asks no
// question, the edit goes with the library it was made in), and opened again it lists the library
// the command left, which is what Export Devices then writes.
TEST_F(Window1FollowTest, TheDeviceLibraryEditorFollowsRemoteLoadAppendAndNew) {
  Window1& window = Open();
  window.SetDeviceEditorDialogs(&deviceDialogs_);
  const std::string list = WriteList(QStringLiteral("devices.lst"),
                                     [](Session& s) { s.Module1.Devices = {NamedDevice("Loaded", 7)}; });
  const struct {
    std::string line;
    QStringList listed;
  } cases[] = {
      {"x,4," + list, {QStringLiteral("Loaded")}}, {"x,6," + list, {QStringLiteral("Loaded")}}, {"x,9,", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 3));
    WindowModule1().Devices = {NamedDevice("Shown", 1)};
    WindowModule1().flgDevicesWereEdited = 0;
    DeviceEditor* editor = OpenDeviceEditor();
    ASSERT_NE(editor, nullptr);
    auto* devices = editor->findChild<QTreeWidget*>(QStringLiteral("ListboxDevice"));
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(Column(devices, 1), QStringList{QStringLiteral("Shown")});
    // "+" adds a device: an edit that no export has written.
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("B_AddDevice")), Qt::LeftButton);
    ASSERT_EQ(devices->topLevelItemCount(), 2);
    ASSERT_EQ(WindowModule1().flgDevicesWereEdited, 1);

    EXPECT_EQ(Remote(c.line), "0\r\n");
    EXPECT_TRUE(DeviceEditorGone());
    EXPECT_TRUE(deviceDialogs_.questions.empty());
    EXPECT_EQ(WindowModule1().flgDevicesWereEdited, 0);

    editor = OpenDeviceEditor();
    ASSERT_NE(editor, nullptr);
    devices = editor->findChild<QTreeWidget*>(QStringLiteral("ListboxDevice"));
    EXPECT_EQ(Column(devices, 1), c.listed);
    // Export writes into the work folder's "libs".
    const QString folder = HomeFile(QStringLiteral("Qor/DododOzer/libs"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    QAction* exportDevices = FindMenuItem(editor->MenuBar3(), QStringLiteral("FileExportDevice"));
    ASSERT_NE(exportDevices, nullptr);
    exportDevices->trigger();
    EXPECT_TRUE(deviceDialogs_.messages.empty());
    QStringList written;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.toStdString())) {
      const std::string bytes = test_support::ReadFileBytes(entry.path());
      written << (bytes.find("Loaded") != std::string::npos ? QStringLiteral("Loaded") : QStringLiteral("?"));
    }
    EXPECT_EQ(written, c.listed);
    editor->CloseWithoutQuestion();
    ASSERT_TRUE(DeviceEditorGone());
  }
}

// An event list read by remote code 4 or by File > Open replaces the stream-library sets: the open
// stream library editor shows the list's sets, their frame shape and the plain title (the sets
// come from no library file), and Save As Stream Library writes what it shows.
TEST_F(Window1FollowTest, TheStreamLibraryEditorShowsTheSetsOfALoadedList) {
  Window1& window = Open();
  const std::string list = WriteList(QStringLiteral("sets.lst"), [](Session& s) {
    ASSERT_EQ(LoadStreamLibrary(s.Module1, LibraryFixture()), FileResult::kOk);
    s.Module1.Streams[0]->DataStream[0]->Name = "From the list";
    s.Module1.Streams[0]->iFrameRows = 3;
  });
  const struct {
    const char* path;
    std::function<void()> load;
  } cases[] = {{"remote code 4", [&] { EXPECT_EQ(Remote("x,4," + list), "0\r\n"); }},
               {"File > Open", [&] {
                  dialogs_.openFile = QString::fromStdString(list);
                  EXPECT_TRUE(window.RunMenuCommand(QStringLiteral("menuFileLoad")));
                }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FrameView* editor = OpenStreamLibrary(LibraryFixture());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->windowTitle(), kStreamEditorTitle + QStringLiteral(" - sets_2_0_1_0.ssl"));
    ASSERT_EQ(Column(StreamList(editor), 3).value(0), QStringLiteral("Stream 0"));
    ASSERT_EQ(editor->findChild<QComboBox*>(QStringLiteral("PopRows"))->currentText(),
              QStringLiteral("0 - 48 rows"));

    c.load();
    ASSERT_EQ(StreamEditor(), editor);
    EXPECT_EQ(editor->windowTitle(), kStreamEditorTitle);
    EXPECT_EQ(Column(StreamList(editor), 3).value(0), QStringLiteral("From the list"));
    EXPECT_EQ(editor->findChild<QComboBox*>(QStringLiteral("PopRows"))->currentText(),
              QStringLiteral("3 - 64 rows"));
    // Save As writes the rows shown; Save no longer names the library file the sets replaced.
    const QStringList shown = Column(StreamList(editor), 3);
    std::vector<std::string> expected;
    for (const QString& name : shown) expected.push_back(name.toStdString());
    EXPECT_EQ(SaveAsStreamLibrary(QStringLiteral("shown.ssl")), expected);
    // Nothing is left to ask about when the editor closes.
    dialogs_.questions.clear();
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(dialogs_.questions.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A stream updated in the editor and not saved is asked about before File > Open replaces the sets,
// as Open Stream Library asks; Cancel keeps the list and the edited library on display.
TEST_F(Window1FollowTest, AnUnsavedUpdateIsAskedAboutBeforeFileOpenReplacesTheSets) {
  Window1& window = Open();
  const std::string list = WriteList(QStringLiteral("other.lst"), [](Session& s) {
    ASSERT_EQ(LoadStreamLibrary(s.Module1, LibraryFixture()), FileResult::kOk);
    s.Module1.Streams[0]->DataStream[0]->Name = "From the list";
  });
  FrameView* editor = OpenStreamLibrary(LibraryFixture());
  ASSERT_NE(editor, nullptr);
  ClickStream(editor, 0);
  ASSERT_EQ(editor->findChild<QPushButton*>(QStringLiteral("B_Add"))->text(), QStringLiteral("Update"));
  AddOrUpdate(editor, QStringLiteral("256"));
  ASSERT_EQ(WindowModule1().Streams[0]->DataStream[0]->iSampleInterval, 256);
  ASSERT_EQ(WindowModule1().flgLibraryWasEdited, 1);
  // The event list saved (it carries the sets); the library file is not.
  dialogs_.saveFile = HomeFile(QStringLiteral("edited.lst"));
  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("menuFileSaveAs")));
  ASSERT_EQ(window.State().flgScriptWasEdited, 0);

  dialogs_.openFile = QString::fromStdString(list);
  dialogs_.answer = UserDialogs::SaveChoice::Cancel;
  EXPECT_TRUE(window.RunMenuCommand(QStringLiteral("menuFileLoad")));
  EXPECT_EQ(dialogs_.questions,
            std::vector<QString>{QString::fromUtf8(FileCommands::kSaveLibraryBeforeLoading)});
  EXPECT_EQ(window.State().FileToSave, fs::path(dialogs_.saveFile.toStdString()));
  EXPECT_EQ(WindowModule1().Streams[0]->DataStream[0]->iSampleInterval, 256);
  EXPECT_EQ(WindowModule1().flgLibraryWasEdited, 1);
  ASSERT_EQ(StreamEditor(), editor);
  EXPECT_EQ(Column(StreamList(editor), 3).value(0), QStringLiteral("Stream 0"));

  // Don't Save: the list is read and the editor shows its sets; closing it asks nothing.
  dialogs_.questions.clear();
  dialogs_.answer = UserDialogs::SaveChoice::DontSave;
  EXPECT_TRUE(window.RunMenuCommand(QStringLiteral("menuFileLoad")));
  EXPECT_EQ(dialogs_.questions,
            std::vector<QString>{QString::fromUtf8(FileCommands::kSaveLibraryBeforeLoading)});
  EXPECT_EQ(window.State().FileToSave, fs::path(list));
  EXPECT_EQ(Column(StreamList(editor), 3).value(0), QStringLiteral("From the list"));
  dialogs_.questions.clear();
  EXPECT_TRUE(editor->close());
  EXPECT_TRUE(dialogs_.questions.empty());
}

// Remote code 13 replaces the sets that the editor holds edits of: the editor shows the library
// read, and its close then asks nothing, since nothing it shows is unsaved. Code 9 closes it, as
// New does.
TEST_F(Window1FollowTest, AfterRemoteLibraryLoadTheEditorClosesWithoutAQuestionAndNewClosesIt) {
  Window1& window = Open();
  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsStreamLibraryEditor")));
  FrameView* editor = StreamEditor();
  ASSERT_NE(editor, nullptr);
  AddOrUpdate(editor, QStringLiteral("64"));
  ASSERT_EQ(WindowModule1().flgLibraryWasEdited, 1);

  EXPECT_EQ(Remote("x,13," + LibraryFixture().string()), "0\r\n");
  ASSERT_EQ(StreamEditor(), editor);
  EXPECT_EQ(editor->windowTitle(), kStreamEditorTitle + QStringLiteral(" - sets_2_0_1_0.ssl"));
  EXPECT_EQ(Column(StreamList(editor), 3).value(0), QStringLiteral("Stream 0"));
  EXPECT_TRUE(editor->close());
  EXPECT_TRUE(dialogs_.questions.empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsStreamLibraryEditor")));
  ASSERT_NE(StreamEditor(), nullptr);
  EXPECT_EQ(Remote("x,9,"), "0\r\n");
  EXPECT_EQ(StreamEditor(), nullptr);
  EXPECT_TRUE(dialogs_.questions.empty());
}

// Remote code 6 of a list with another creator and description: the Traffic Initialization page
// shows what the append read, as File > Append Event List shows it.
TEST_F(Window1FollowTest, RemoteAppendShowsTheCreatorAndDescriptionItRead) {
  Window1& window = Open();
  const std::string list = WriteList(QStringLiteral("other.lst"), [](Session& s) {
    s.Window1.strCreator = "Someone else";
    s.Window1.strScriptDefArray = {"Another", "description"};
  });
  EXPECT_EQ(Remote("x,6," + list), "0\r\n");
  EXPECT_EQ(window.State().strCreator, "Someone else");
  EXPECT_EQ(Find<QLineEdit>("T_Creator")->text(), QStringLiteral("Someone else"));
  EXPECT_EQ(Find<QTextEdit>("T_ScriptDef")->toPlainText(), QStringLiteral("Another\ndescription"));
}

// A remote command posted while the question "Export the devices before going on?" of File > Open
// is open is not taken: neither the poll's own ticks nor one more tick take the command file. It
// runs once the question is answered and the menu command has ended.
TEST_F(Window1FollowTest, ARemoteCommandWaitsWhileTheUserAnswersAQuestion) {
  Window1& window = Open();  // the device editor's questions are the real message boxes
  const std::string list =
      WriteList(QStringLiteral("opened.lst"), [](Session& s) { s.Messages.SetEvents({}); });
  Find<QPushButton>("B_PingFrame")->click();
  const int64_t eventsBefore = WindowMessages().EventItemCount;
  ASSERT_GT(eventsBefore, 0);
  DeviceEditor* editor = OpenDeviceEditor();
  ASSERT_NE(editor, nullptr);
  QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("B_AddDevice")), Qt::LeftButton);
  ASSERT_EQ(WindowModule1().flgDevicesWereEdited, 1);

  const fs::path tmp = HomeFile(QStringLiteral("Qor/DododOzer/tmp")).toStdString();
  auto* poller = window.findChild<RemoteCommandPoller*>(QStringLiteral("RemoteCommandPoller"));
  ASSERT_NE(poller, nullptr);
  struct Seen {
    QString question;
    bool taken = true;
    bool commandWaits = false;
    bool answered = false;
    int64_t events = -1;
  } seen;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QMessageBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* shown = qobject_cast<QMessageBox*>(top); shown != nullptr && shown->isVisible()) box = shown;
    if (box == nullptr) return;
    watch.stop();
    seen.question = box->text();
    std::ofstream(tmp / "__CV_cmd.txt", std::ios::binary) << "x,9,\r\n";
    seen.taken = poller->DllComTimer_Action();
    QTest::qWait(350);  // the window's own poll ticks meanwhile
    seen.commandWaits = fs::exists(tmp / "__CV_cmd.txt") && !fs::exists(tmp / "__CV_status.txt");
    seen.events = WindowMessages().EventItemCount;
    if (QAbstractButton* discard = box->button(QMessageBox::Discard)) {
      discard->click();
      seen.answered = true;
    } else {
      box->reject();
    }
  });
  watch.start();
  dialogs_.openFile = QString::fromStdString(list);
  EXPECT_TRUE(window.RunMenuCommand(QStringLiteral("menuFileLoad")));
  watch.stop();

  EXPECT_EQ(seen.question, QString::fromUtf8(kUnexportedDevicesQuestion));
  EXPECT_TRUE(seen.answered);
  EXPECT_FALSE(seen.taken);
  EXPECT_TRUE(seen.commandWaits);
  EXPECT_EQ(seen.events, eventsBefore);
  // The question answered, the menu's load ran: the list opened holds no event.
  EXPECT_EQ(window.State().FileToSave, fs::path(list));
  EXPECT_EQ(WindowMessages().EventItemCount, 0);
  // The next tick takes the command.
  ASSERT_TRUE(poller->DllComTimer_Action());
  EXPECT_FALSE(fs::exists(tmp / "__CV_cmd.txt"));
  EXPECT_EQ(test_support::ReadFileBytes(tmp / "__CV_status.txt"), "0\r\n");
  EXPECT_TRUE(window.State().FileToSave.empty());
}

}  // namespace
}  // namespace corvalis
