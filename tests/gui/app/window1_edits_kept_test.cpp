// What the user did is kept or asked about: the post-processing settings that an event-list file
// saves mark the list as edited, quitting asks about unsaved stream-library edits, a file's values
// come back as read whichever path loaded it, opening the stream library editor changes nothing that
// a save writes, the PING field shows the interval in effect, and the README names the buttons that
// the questions show.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../core/test_support.h"
#include "gui/app/file_commands.h"
#include "gui/libraries/stream_editor_window.h"
#include "gui/menus/menu_table.h"
#include "gui/shared/user_dialogs.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

using test_support::ReadFileBytes;

const QString kCloseQuestion = QStringLiteral("Do you want save your script before closing?");
const QString kLoadQuestion = QString::fromUtf8(FileCommands::kSaveBeforeLoading);
const QString kNewQuestion = QString::fromUtf8(FileCommands::kSaveBeforeNew);
const QString kLibraryCloseQuestion = QStringLiteral("Do you want save your stream library before closing?");

QString Fixture(const QString& relative) {
  return QStringLiteral(CORVALIS_TEST_DATA "/") + relative;
}

// Replaces a field's text by typing, as the user does.
void Type(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

class Window1EditsKeptTest : public Window1Test {
 protected:
  // A copy of a fixture in the home folder.
  QString Copy(const QString& fixture, const QString& as) {
    const QString copy = HomeFile(as);
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(Fixture(fixture), copy)) << fixture.toStdString();
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return copy;
  }
  // File > Open Event List of `file`.
  void MenuOpen(const QString& file) {
    dialogs_.openFile = file;
    EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("menuFileLoad")));
  }
  std::string RemoteArgument(const char* code, const QString& file) {
    return Remote(std::string("x,") + code + "," + file.toStdString());
  }
};

// ---- The post-processing settings ----

TEST_F(Window1EditsKeptTest, ChangedPostProcessingSettingsAreAskedAboutBeforeTheListGoes) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool saved;  // the event-list file keeps the setting
  };
  const Case cases[] = {
      {"untick the auto restart", [this] { Find<QCheckBox>("CB_EnableAutoRestart")->click(); },
       true},
      {"type a restart delay", [this] { Type(Find<QLineEdit>("T_RestartDelay"), "5000"); },
       true},
      {"type a PING interval",
       [this] {
         auto* field = Find<QLineEdit>("T_PingFrame");
         Type(field, "17");
         QTest::keyClick(field, Qt::Key_Return);
       },
       true},
      {"untick the PING insertion", [this] { Find<QCheckBox>("CB_PingInsert")->click(); },
       true},
      {"open a stream library",
       [this] {
         dialogs_.openFile = Copy("ssl/sets_2_0_1_0.ssl", "library.ssl");
         EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("FileOpenStreamLibrary")));
       },
       true},
      // Not saved with the list: no question.
      {"tick ACK", [this] { Find<QCheckBox>("CB_AckAllFrames")->click(); }, false},
      {"tick VCD", [this] { Find<QCheckBox>("CB_EnableVCD")->click(); }, false},
      // Enter on the interval the field shows changes nothing that the file keeps.
      {"Enter in the PING field",
       [this] {
         auto* field = Find<QLineEdit>("T_PingFrame");
         field->setFocus();
         QTest::keyClick(field, Qt::Key_Return);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window1& window = Open();
    dialogs_ = RecordingDialogs{};
    // rev_1_2_21: PING insertion 1, auto restart on after 500 ms.
    const QString list = Copy("lst/rev_1_2_21.lst", "list.lst");
    const QString other = Copy("lst/rev_1_2_17.lst", "other.lst");
    MenuOpen(list);
    ASSERT_EQ(window.State().FileToSave, std::filesystem::path(list.toStdString()));
    ASSERT_EQ(window.State().flgScriptWasEdited, 0);

    c.change();
    EXPECT_EQ(window.State().flgScriptWasEdited, c.saved ? 1 : 0);

    dialogs_.answer = UserDialogs::SaveChoice::Cancel;
    dialogs_.questions.clear();
    MenuOpen(other);
    dialogs_.yes = true;
    EXPECT_TRUE(window.RunMenuCommand(QStringLiteral("FileNewEventList")));
    if (c.saved) {
      EXPECT_FALSE(window.close());
      EXPECT_EQ(dialogs_.questions, (std::vector<QString>{kLoadQuestion, kNewQuestion, kCloseQuestion}));
      // Cancel kept the list with its change.
      EXPECT_EQ(window.State().FileToSave, std::filesystem::path(list.toStdString()));
    } else {
      EXPECT_TRUE(window.close());
      EXPECT_TRUE(dialogs_.questions.empty());
    }
  }
}

TEST_F(Window1EditsKeptTest, TheAutoRestartBoxBringsTheClockStopWarningsUpToDate) {
  Window1& window = Open();
  // rev_1_2_17: an ACTIVATE CLOCK STOP event and a WRITE of 0x04 to 0x0044, auto restart off.
  MenuOpen(Copy("lst/rev_1_2_17.lst", "list.lst"));
  const auto warned = [&window] {
    for (const std::string& text : window.State().strEventError)
      if (text.find("paused until an external event") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(warned());
  Find<QCheckBox>("CB_EnableAutoRestart")->click();
  EXPECT_FALSE(warned());
  Find<QCheckBox>("CB_EnableAutoRestart")->click();
  EXPECT_TRUE(warned());
}

// ---- Values read are written back as read ----

TEST_F(Window1EditsKeptTest, AListLoadedByTheProgramIsSavedAsTheFileReaderSavesIt) {
  struct Path {
    const char* what;
    std::function<void(const QString&)> load;
  };
  const Path paths[] = {
      {"File > Open", [this](const QString& file) { MenuOpen(file); }},
      {"remote code 4", [this](const QString& file) { EXPECT_EQ(RemoteArgument("4", file), "0\r\n"); }},
      {"File > Open and the stream library editor",
       [this](const QString& file) {
         MenuOpen(file);
         EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("ToolsStreamLibraryEditor")));
         EXPECT_NE(StreamEditor(), nullptr);
       }},
  };
  for (const char* name : {"rev_1_0_2", "rev_1_0_4", "rev_1_2_0", "rev_1_2_2", "rev_1_2_17"}) {
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(name) + " by " + path.what);
      Open();
      // The dates that a file of an older layout leaves as they were, as the reader's test has them.
      window_->State().dCreationDate.SetDate(2020, 6, 1);
      window_->State().dModificationDate.SetDate(2020, 6, 2);
      path.load(Copy(QStringLiteral("lst/%1.lst").arg(QString::fromUtf8(name)), "list.lst"));
      const QString saved = HomeFile("saved.lst");
      EXPECT_EQ(RemoteArgument("5", saved), "0\r\n");
      EXPECT_EQ(ReadFileBytes(saved.toStdString()),
                ReadFileBytes(Fixture(QStringLiteral("lst/saved/%1.lst").arg(QString::fromUtf8(name))).toStdString()));
      EXPECT_EQ(window_->State().flgScriptWasEdited, 0);
    }
  }
}

TEST_F(Window1EditsKeptTest, TheRestartDelayOfANewActivateClockStopSurvivesSaveAndLoad) {
  Window1& window = Open();
  EXPECT_EQ(Remote("x,9"), "0\r\n");
  Find<QPushButton>("B_ActivateClockStop1")->click();
  const QString first = HomeFile("a.lst");
  const QString second = HomeFile("b.lst");
  EXPECT_EQ(RemoteArgument("5", first), "0\r\n");
  EXPECT_EQ(RemoteArgument("4", first), "0\r\n");
  ASSERT_EQ(window.GetSession().Messages.EventList.size(), 1u);
  const MsgEvent& event = *window.GetSession().Messages.EventList[0];
  ASSERT_EQ(event.Frames.size(), 2u);
  EXPECT_EQ(event.Frames[1]->Name, "Clock Pause");
  EXPECT_EQ(event.Frames[1]->ParameterValue[0], "0");
  EXPECT_EQ(RemoteArgument("5", second), "0\r\n");
  EXPECT_EQ(ReadFileBytes(second.toStdString()), ReadFileBytes(first.toStdString()));
}

// ---- The stream library editor ----

TEST_F(Window1EditsKeptTest, OpeningTheStreamLibraryEditorChangesNothingThatASaveWrites) {
  for (const char* library : {"empty_sets.ssl", "sets_2_0_1_0.ssl"}) {
    SCOPED_TRACE(library);
    Window1& window = Open();
    ASSERT_EQ(StreamEditor(), nullptr);
    const QString file = Copy(QStringLiteral("ssl/") + QString::fromUtf8(library), "library.ssl");
    // Remote code 13 with the editor closed opens it on the sets read.
    EXPECT_EQ(RemoteArgument("13", file), "0\r\n");
    FrameView* editor = StreamEditor();
    ASSERT_NE(editor, nullptr);
    // Set A shows 12.288 MHz, its own or the one a set without a bus frequency works with.
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("T_BusFrequency"))->text(), "12.288");
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("T_FrameRate"))->text(), "256");
    EXPECT_EQ(window.GetSession().Module1.flgLibraryWasEdited, 0);
    // File > Save Stream Library writes the file it was read from: the same bytes.
    EXPECT_TRUE(window.RunMenuCommand(QStringLiteral("FileSaveStreamLibrary")));
    EXPECT_EQ(ReadFileBytes(file.toStdString()), ReadFileBytes(Fixture(QStringLiteral("ssl/") + library).toStdString()));
    window_.reset();
  }
}

// Answers each question by its text (the recorded `answer` for the others).
class AnsweringDialogs : public RecordingDialogs {
 public:
  std::map<QString, SaveChoice> answers;
  SaveChoice AskSaveChanges(QWidget* parent, const QString& question) override {
    RecordingDialogs::AskSaveChanges(parent, question);
    const auto it = answers.find(question);
    return it != answers.end() ? it->second : answer;
  }
};

TEST(Window1QuitTest, QuittingAsksAboutAnUnsavedUpdateInTheStreamLibraryEditor) {
  struct Quit {
    const char* what;
    std::function<void(Window1&)> quit;
  };
  const Quit quits[] = {
      {"the close box", [](Window1& window) { window.close(); }},
      {"File > Exit", [](Window1& window) { FindMenuItem(window.menuBar(), QStringLiteral("FileQuit"))->trigger(); }},
  };
  for (const Quit& q : quits) {
    SCOPED_TRACE(q.what);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    AnsweringDialogs dialogs;
    dialogs.onlyEventListSaves = false;
    dialogs.answers[kCloseQuestion] = UserDialogs::SaveChoice::DontSave;
    dialogs.answer = UserDialogs::SaveChoice::Cancel;
    auto window = std::make_unique<Window1>(home.path(), &dialogs);
    window->show();
    EXPECT_TRUE(window->RunMenuCommand(QStringLiteral("ToolsStreamLibraryEditor")));
    FrameView* editor = StreamEditor();
    ASSERT_NE(editor, nullptr);
    editor->findChild<QPushButton*>(QStringLiteral("B_Add"))->click();
    ASSERT_EQ(window->GetSession().Module1.flgLibraryWasEdited, 1);

    // Cancel keeps the program open with the editor and its edit.
    q.quit(*window);
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(StreamEditor(), editor);
    EXPECT_EQ(window->GetSession().Module1.flgLibraryWasEdited, 1);
    // The main window asks first, about the event list and then about the library.
    EXPECT_EQ(dialogs.questions, (std::vector<QString>{kCloseQuestion, kLibraryCloseQuestion}));

    // Save writes the library before the program goes.
    dialogs.answer = UserDialogs::SaveChoice::Save;
    dialogs.saveFile = home.filePath("library.ssl");
    q.quit(*window);
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(StreamEditor(), nullptr);
    EXPECT_NE(ReadFileBytes(dialogs.saveFile.toStdString()).find("Stream 0"), std::string::npos);
    window.reset();
  }
}

// ---- The PING interval field ----

TEST_F(Window1EditsKeptTest, ThePingFieldShowsTheIntervalInEffect) {
  // rev_1_2_21 inserts a PING every 2 frames for its first PING line of 1; a line of -5 does the same.
  std::string negative = ReadFileBytes(Fixture("lst/rev_1_2_21.lst").toStdString());
  const std::string pingLines = "\n1\n64\n2\n0\n";
  const size_t at = negative.find(pingLines);
  ASSERT_NE(at, std::string::npos);
  negative.replace(at, pingLines.size(), "\n-5\n64\n2\n0\n");
  test_support::WriteFileBytes(HomeFile("negative.lst").toStdString(), negative);

  struct Case {
    const char* file;
    int64_t read;
  };
  for (const Case& c : {Case{"rev_1_2_21.lst", 1}, Case{"negative.lst", -5}}) {
    for (bool remote : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (remote ? " by remote code 4" : " by File > Open"));
      Window1& window = Open();
      const QString file = QString::fromUtf8(c.file) == "negative.lst" ? HomeFile("negative.lst")
                                                                     : Copy(QStringLiteral("lst/rev_1_2_21.lst"), "list.lst");
      if (remote)
        EXPECT_EQ(RemoteArgument("4", file), "0\r\n");
      else
        MenuOpen(file);
      EXPECT_EQ(window.State().iInsertPing, c.read) << "the value read is kept";
      EXPECT_TRUE(Find<QCheckBox>("CB_PingInsert")->isChecked());
      EXPECT_EQ(Find<QLineEdit>("T_PingFrame")->text(), "2");
      EXPECT_EQ(window.State().flgScriptWasEdited, 0);
    }
  }
}

// ---- The README ----

// The texts of the buttons of the box that `ask` shows, read from the real box, which is then
// cancelled.
QStringList ButtonsOfBox(const std::function<void()>& ask) {
  QStringList texts;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&texts, &poll] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(top);
      if (box == nullptr || !box->isVisible()) continue;
      poll.stop();
      for (QAbstractButton* button : box->buttons()) texts << button->text().remove(QLatin1Char('&'));
      box->reject();
      return;
    }
  });
  poll.start();
  ask();
  poll.stop();
  return texts;
}

TEST(ReadmeButtons, TheReadmeNamesTheButtonsThatTheQuestionsShow) {
  QtUserDialogs dialogs;
  const QStringList save =
      ButtonsOfBox([&dialogs] { dialogs.AskSaveChanges(nullptr, QStringLiteral("Save?")); });
  const QStringList yesNo = ButtonsOfBox([&dialogs] { dialogs.AskYesNo(nullptr, QStringLiteral("Yes?")); });
  ASSERT_EQ(save.size(), 3);
  ASSERT_EQ(yesNo.size(), 2);
  const auto text = [](QMessageBox::StandardButton button) {
    QMessageBox box;
    box.setStandardButtons(button);
    return box.button(button)->text().remove(QLatin1Char('&'));
  };
  const QString saveText = text(QMessageBox::Save);
  const QString discardText = text(QMessageBox::Discard);
  const QString cancelText = text(QMessageBox::Cancel);
  for (const QString& button : {saveText, discardText, cancelText}) EXPECT_TRUE(save.contains(button)) << button.toStdString();
  EXPECT_TRUE(yesNo.contains(text(QMessageBox::Yes)));
  EXPECT_TRUE(yesNo.contains(text(QMessageBox::No)));

  QFile readme(QStringLiteral(CORVALIS_TEST_DATA "/../../README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString words = QString::fromUtf8(readme.readAll()).simplified();
  // Every three-button list the README quotes is the box's: Save, the button that goes on without
  // saving, Cancel.
  int lists = 0;
  QRegularExpressionMatchIterator it =
      QRegularExpression(QStringLiteral(R"(\(Save, ([^,()]+), Cancel\)|to go on without \(([^()]+)\))")).globalMatch(words);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    const QString named = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    EXPECT_EQ(named, discardText) << match.captured(0).toStdString();
    ++lists;
  }
  EXPECT_GE(lists, 3);
  const QRegularExpressionMatch yesNoList = QRegularExpression(QStringLiteral(R"(\((Yes), (No)\))")).match(words);
  ASSERT_TRUE(yesNoList.hasMatch());
  EXPECT_EQ(yesNoList.captured(1), text(QMessageBox::Yes));
  EXPECT_EQ(yesNoList.captured(2), text(QMessageBox::No));
}

}  // namespace
}  // namespace corvalis
