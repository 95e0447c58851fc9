// The File menu commands of the main window: event lists (open, append, save, save as, new, CSV
// export), stream libraries (open, save, save as), reopening recent files and Reset All BRA Files.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/files/csv_export.h"
#include "core/files/event_list_reader.h"
#include "core/files/event_list_writer.h"
#include "core/fileio/file_result.h"
#include "core/fileio/line_reader.h"
#include "core/model/content.h"
#include "core/files/recent_files.h"
#include "gui/app/file_commands.h"
#include "gui/libraries/stream_editor_window.h"
#include "gui/menus/menu_table.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

// Drives the File menu by running its commands by name on a window whose dialogs are replaced by
// the fixture's dialogs_. A test first sets the answers there (openFile, saveFile, yes, answer),
// then runs a command and checks four places: what was asked or reported, the session, the
// window's state and title, and the bytes on disk. An empty openFile or saveFile stands for a
// cancelled dialog. The counts and lists in dialogs_ add up over a test unless it clears them, so
// a later expected count includes the earlier steps.
const QString kGoodFile = QStringLiteral(CORVALIS_TEST_DATA "/lst/rev_1_2_21.lst");
const QString kLibraryFile = QStringLiteral(CORVALIS_TEST_DATA "/ssl/sets_2_0_1_0.ssl");
const QString kWriteFailure = QString::fromUtf8(FileCommands::kWriteFailure);

// Reads in binary mode so that the "\r\n" line ends survive and two files can be compared byte for
// byte. A file that cannot be opened gives an empty string and no error, so two missing files
// would compare as equal; a test that compares files needs another check that something was
// written.
std::string Bytes(const QString& file) {
  std::ifstream in(file.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path P(const QString& file) {
  return fs::path(file.toStdString());
}

class FileCommandsTest : public Window1Test {
 protected:
  // The base class is set up first. A failed ASSERT here keeps the test body from running, so the
  // tests can use files_ without checking it again.
  void SetUp() override {
    Window1Test::SetUp();
    ASSERT_TRUE(files_.isValid());
  }
  // Opening a stream library shows the stream editor, so it is closed here for every test, before
  // the base class takes down the rest.
  void TearDown() override {
    CloseStreamEditor();
    Window1Test::TearDown();
  }

  // A window holding the list, settings and stream list of a copy of the fixture (its current
  // file), with one more event added by its insert button (so the list is edited).
  Window1& Composed() {
    Window1& window = Open();
    const QString copy = files_.filePath("fixture.lst");
    // QFile::copy refuses to replace an existing file and returns false, so the copy is made on
    // the first call only. The tests work on this copy, and saving to the current file leaves the
    // shared test data alone.
    if (!QFile::exists(copy)) {
      EXPECT_TRUE(QFile::copy(kGoodFile, copy));
    }
    EXPECT_EQ(window.OpenCommandLineFile(copy), FileResult::kOk);
    // The click adds exactly one event and marks the list as edited. Tests that take the size of
    // the list afterwards therefore use "events - 1" for the number of events in the fixture file
    // itself.
    Find<QPushButton>("B_WriteFrame")->click();
    EXPECT_EQ(window.State().flgScriptWasEdited, 1);
    return window;
  }

  // Needs an open window, as it goes through window_ without a check.
  QAction* Item(const char* name) { return FindMenuItem(window_->menuBar(), QString::fromUtf8(name)); }

  // The event list as the writer writes it now (dates as held), for comparing two states.
  std::string Written(const char* name) {
    const QString file = files_.filePath(QString::fromUtf8(name));
    // The writer gets a deep copy and is called directly, not through the menu. Taking such a
    // snapshot therefore leaves the window's current file, title, dates and edited mark as they
    // are, and it can be done between any two steps. A name used again overwrites the earlier
    // snapshot.
    Session copy = DeepCopy(window_->GetSession());
    EXPECT_EQ(FileSave(copy, P(file)), FileResult::kOk);
    return Bytes(file);
  }

  QTemporaryDir files_;
};

TEST_F(FileCommandsTest, SaveNewAndOpenRestoreTheListSettingsAndStreamListExactly) {
  Window1& window = Composed();
  Window1State& w = window.State();
  // Counts the inserted event too, so the list read back later must have it as well.
  const size_t events = window.GetSession().Messages.EventList.size();
  const QString saved = files_.filePath("project.lst");

  // Save As: the dialog of event lists, the file becomes the current one, the title names it.
  dialogs_.saveFile = saved;
  EXPECT_TRUE(window.RunMenuCommand("menuFileSaveAs"));
  EXPECT_EQ(dialogs_.saveDialogs, 1);
  EXPECT_EQ(w.FileToSave, P(saved));
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis - project.lst");
  EXPECT_EQ(w.flgScriptWasEdited, 0);
  // Taken after the Save As, when the session already holds the new dates. The bytes match only if
  // those dates were set before the file was written and the writer adds no time of its own.
  const std::string before = Written("before.lst");
  EXPECT_EQ(Bytes(saved), before) << "the file carries the dates the window holds";

  // New: the question, then a blank sheet.
  dialogs_.yes = true;
  EXPECT_TRUE(window.RunMenuCommand("FileNewEventList"));
  ASSERT_EQ(dialogs_.yesNoQuestions.size(), 1u);
  EXPECT_EQ(dialogs_.yesNoQuestions[0], "Do you really want to clear everything and start with a blank sheet?");
  // The Save As above has cleared the edited mark, so the yes/no question is the only one New asks
  // here.
  EXPECT_TRUE(dialogs_.questions.empty()) << "nothing unsaved: no save question";
  EXPECT_TRUE(window.GetSession().Messages.EventList.empty());
  EXPECT_EQ(window.EventListbox()->topLevelItemCount(), 0);
  EXPECT_TRUE(w.FileToSave.empty());
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis");

  // Open: the list, the settings, the stream list and the title come back.
  dialogs_.openFile = saved;
  EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
  EXPECT_EQ(dialogs_.openDialogs, 1);
  EXPECT_EQ(dialogs_.dialogKinds.back(), QStringList({"open", "Event List", "lst;txt"}));
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(window.GetSession().Messages.EventList.size(), events);
  EXPECT_EQ(window.EventListbox()->topLevelItemCount(), static_cast<int>(events));
  EXPECT_EQ(w.FileToSave, P(saved));
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis - project.lst");
  // The list was emptied in between, so whatever matches here must have come from the file.
  // Comparing the written form covers the settings and the stream list as well as the events.
  EXPECT_EQ(Written("after.lst"), before);

  // Save with a current file: no dialog, only the modification date moves.
  w.dModificationDate = DateTime{};
  EXPECT_TRUE(window.RunMenuCommand("menuFileSave"));
  // Still the one dialog of the Save As at the start; Save has added none.
  EXPECT_EQ(dialogs_.saveDialogs, 1);
  EXPECT_TRUE(w.dModificationDate.isSet);
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis - project.lst");
}

TEST_F(FileCommandsTest, AFailedOpenKeepsTheProjectAndTheCurrentFile) {
  Window1& window = Composed();
  const QString saved = files_.filePath("good.lst");
  dialogs_.saveFile = saved;
  ASSERT_TRUE(window.RunMenuCommand("menuFileSaveAs"));
  const std::string before = Written("before.lst");
  const std::string bytes = Bytes(saved);

  const QString truncated = files_.filePath("truncated.lst");
  // Half of a good file starts with a valid header and breaks off later, so the reader fails after
  // it has already taken in part of the content.
  std::ofstream(truncated.toStdString(), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  const QString future = files_.filePath("future.lst");
  // A header line alone is enough here, because the revision it names is refused before the
  // missing rest matters.
  std::ofstream(future.toStdString(), std::ios::binary) << "[DododOzer][Corvalis][Rev 2.0.0] Event List\r\n";
  struct Case {
    QString file;
    QString message;
  };
  // The three cases fail at different points: within the content, at opening the file, and at the
  // header. "gone.lst" is never created. The last message goes on after "Visit ", which is why the
  // messages are compared by their beginning.
  for (const Case& c : {Case{truncated, "Invalid File Format"}, Case{files_.filePath("gone.lst"), "File not found"},
                        Case{future, "File Format revision not supported.\n Visit "}}) {
    SCOPED_TRACE(c.file.toStdString());
    dialogs_.messages.clear();
    dialogs_.openFile = c.file;
    // The command returns true although the file was not read. A failed open is told by its
    // message, whereas a failed Save As returns false.
    EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].startsWith(c.message)) << dialogs_.messages[0].toStdString();
    EXPECT_EQ(window.State().FileToSave, P(saved));
    EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis - good.lst");
    // Shows that nothing of the half-read file has reached the session: the events, settings and
    // dates are still written exactly as before the attempt.
    EXPECT_EQ(Written("now.lst"), before);
    EXPECT_TRUE(Item("menuFileSave")->isEnabled());
  }
  // Save still writes the file that was read, never the one that failed.
  EXPECT_TRUE(window.RunMenuCommand("menuFileSave"));
  EXPECT_EQ(Bytes(truncated), bytes.substr(0, bytes.size() / 2));
}

// A channel feed's value line without a waveform ratio is read as the value whole, and the writer
// adds " [0/0=0]" behind it: a list read from a line just under the reader's limit would be written
// past it. Save As and remote code 5 refuse it and leave the file as it was; a line that still fits
// with its ratio is saved and reads back alike.
TEST_F(FileCommandsTest, AListWhoseLineWouldGrowPastTheReadersLimitIsNotSaved) {
  Window1& window = Open();
  constexpr size_t kLimit = TextLineReader::kMaxLineLength;
  // The suffix is what the writer puts behind a value that has no ratio. Both feed lengths below
  // are derived from its size, so they follow if its form changes.
  const std::string suffix = WaveformRatioSuffix(0, 0, 0);
  // A list file of three generator streams whose third carries the feed text `feed` on its own line.
  const auto listWithFeed = [&](const QString& name, const std::string& feed) {
    // The rows go into a copy, so the window's own session stays as it was until the file is
    // opened through the menu.
    Session project = DeepCopy(window.GetSession());
    std::vector<std::shared_ptr<Content>> rows;
    for (const char* rowName : {"Set PDM Input Port", "Set PDM Output Port", "Set TG Stream"}) {
      auto row = std::make_shared<Content>();
      row->Name = rowName;
      row->ParameterCount = 3;
      for (size_t j = 0; j < 3; ++j) row->ParameterName[j] = "P" + std::to_string(j);
      row->ParameterValue[2] = "FEED";
      rows.push_back(row);
    }
    project.Messages.SetContent(rows);
    const QString file = files_.filePath(name);
    EXPECT_EQ(FileSave(project, P(file)), FileResult::kOk);
    std::string bytes = Bytes(file);
    // All three rows carry the marker, so the search runs from the end to find the one of the
    // third row. The "\r\n" is part of the search but not of the replaced length, which keeps the
    // line end in place.
    const size_t at = bytes.rfind("FEED" + suffix + "\r\n");
    // A lambda that returns a value cannot use the ASSERT macros, since they return without one;
    // hence EXPECT here.
    EXPECT_NE(at, std::string::npos);
    bytes.replace(at, 4 + suffix.size(), feed);
    std::ofstream(file.toStdString(), std::ios::binary | std::ios::trunc) << bytes;
    return file;
  };
  // With a suffix of 8 characters and a limit L, this text has L - 7 characters: short enough to
  // be read, but L + 1 once the suffix is added. The text below has L - 8 and comes to exactly L,
  // the longest line that is still allowed.
  const std::string tooLong(kLimit - suffix.size() + 1, 'f');
  const std::string fits(kLimit - suffix.size(), 'f');
  const QString grown = listWithFeed(QStringLiteral("grown.lst"), tooLong);
  const QString fitting = listWithFeed(QStringLiteral("fitting.lst"), fits);
  const QString target = files_.filePath("target.lst");
  // Known old content in the target shows whether a refused save has touched the file, which a
  // missing target could not show.
  std::ofstream(target.toStdString(), std::ios::binary) << "old\r\n";

  dialogs_.openFile = grown;
  ASSERT_TRUE(window.RunMenuCommand("menuFileLoad"));
  ASSERT_TRUE(dialogs_.messages.empty()) << "the file itself is within the limit";
  // Makes sure the long value arrived uncut; otherwise the refusal below would be tested with a
  // line that fits.
  ASSERT_EQ(WindowMessages().ChannelContent.at(2)->ParameterValue[2], tooLong);
  dialogs_.saveFile = target;
  EXPECT_TRUE(window.RunMenuCommand("menuFileSaveAs"));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  // The message counts from 1, so index 2 is both parameter 3 and stream 3, while the name "P2"
  // comes from the index itself. The length given is that of the line as it would be written,
  // suffix included.
  EXPECT_EQ(dialogs_.messages[0].toStdString(),
            std::string(kFileNotSavedText) +
                "the value of parameter 3 (P2) of generator stream 3 (Set TG Stream) (with its waveform ratio) "
                "would be a line of " +
                std::to_string(kLimit + 1) + " characters, more than the " + std::to_string(kLimit) +
                " a line of the file may hold");
  EXPECT_EQ(Bytes(target), "old\r\n");
  EXPECT_EQ(window.State().FileToSave, P(grown)) << "a refused Save As keeps the current file";
  // Remote code 5 answers -2 and writes nothing; a remote command shows no message.
  EXPECT_EQ(Remote("x,5," + target.toStdString()), "-2\r\n");
  EXPECT_EQ(Bytes(target), "old\r\n");
  // The one message is that of the refused Save As; the remote command has added none.
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  // The whole folder is compared, in the name order that QDir uses by default. A further file
  // created earlier in this test has to be added to this list.
  EXPECT_EQ(QDir(files_.path()).entryList(QDir::Files),
            QStringList({"fitting.lst", "grown.lst", "target.lst"}))
      << "no temporary file is left";

  // The line at the limit: saved, and opened again alike.
  dialogs_.openFile = fitting;
  ASSERT_TRUE(window.RunMenuCommand("menuFileLoad"));
  EXPECT_TRUE(window.RunMenuCommand("menuFileSaveAs"));
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  // The line ends on both sides make this match the complete line, so a value that was cut or
  // split would not be found.
  EXPECT_NE(Bytes(target).find("\r\n" + fits + suffix + "\r\n"), std::string::npos);
  dialogs_.openFile = target;
  ASSERT_TRUE(window.RunMenuCommand("menuFileLoad"));
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  // The file now holds the value with its suffix, and the reader takes the suffix off again. If it
  // did not, the value would grow with each save and load.
  EXPECT_EQ(WindowMessages().ChannelContent.at(2)->ParameterValue[2], fits);
  EXPECT_EQ(window.State().FileToSave, P(target));
}

TEST_F(FileCommandsTest, ResultsAreNotShownWhileARemoteCommandRuns) {
  Window1& window = Open();
  // Set directly, so the menu commands run as if a remote command had called them. Each of the
  // four commands below fails, and without this mark each would show a message.
  window.State().flgRemoteCommandRunning = 1;
  dialogs_.openFile = files_.filePath("gone.lst");
  EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
  EXPECT_TRUE(window.RunMenuCommand("FileAppendEventList"));
  dialogs_.onlyEventListSaves = false;
  dialogs_.openFile = files_.filePath("gone.ssl");
  EXPECT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  dialogs_.saveFile = files_.filePath("no/such/folder/x.lst");
  // The failure is still reported through the return value, even though no message is shown.
  EXPECT_FALSE(window.RunMenuCommand("menuFileSaveAs"));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(FileCommandsTest, OpenWithUnsavedEditsAsksAndStopsOnCancelOrACancelledSave) {
  Window1& window = Composed();
  const size_t events = window.GetSession().Messages.EventList.size();
  dialogs_.openFile = kGoodFile;

  dialogs_.answer = UserDialogs::SaveChoice::Cancel;
  EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0], "Do you want save your script before loading a new one?");
  EXPECT_EQ(dialogs_.openDialogs, 0);

  // Save with a current file that... has none: the save dialog, cancelled, stops the command.
  window.State().FileToSave.clear();
  dialogs_.answer = UserDialogs::SaveChoice::Save;
  dialogs_.saveFile.clear();
  // The command returns true when the user stops it, so the result alone does not tell a cancel
  // from a finished load. The dialog counts and the unchanged list do.
  EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
  EXPECT_EQ(dialogs_.saveDialogs, 1);
  EXPECT_EQ(dialogs_.openDialogs, 0);
  EXPECT_EQ(window.GetSession().Messages.EventList.size(), events);
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);

  // A save that fails stops it as well, after its message.
  dialogs_.saveFile = files_.filePath("no/such/folder/x.lst");
  // Also true when the save inside it fails: the failure is reported by the message, and the open
  // dialog is not reached.
  EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
  EXPECT_EQ(dialogs_.openDialogs, 0);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], kWriteFailure);
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);

  // Don't Save: the open dialog follows and the file replaces the list.
  dialogs_.answer = UserDialogs::SaveChoice::DontSave;
  EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
  EXPECT_EQ(dialogs_.openDialogs, 1);
  // One event less than before, because the file lacks the inserted one. This shows that the list
  // was replaced; an append would give more.
  EXPECT_EQ(window.GetSession().Messages.EventList.size(), events - 1);
  EXPECT_EQ(window.State().flgScriptWasEdited, 0);
}

TEST_F(FileCommandsTest, OpenWithoutEditsAsksNothingAndACancelledDialogChangesNothing) {
  Window1& window = Open();
  dialogs_.openFile.clear();
  EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
  EXPECT_TRUE(dialogs_.questions.empty());
  EXPECT_EQ(dialogs_.openDialogs, 1);
  EXPECT_TRUE(window.State().FileToSave.empty());
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis");
}

TEST_F(FileCommandsTest, AppendAddsTheEventsAndKeepsTheCurrentFileAndTitle) {
  Window1& window = Composed();
  const size_t events = window.GetSession().Messages.EventList.size();
  dialogs_.saveFile = files_.filePath("mine.lst");
  ASSERT_TRUE(window.RunMenuCommand("menuFileSaveAs"));
  dialogs_.openFile = kGoodFile;
  EXPECT_TRUE(window.RunMenuCommand("FileAppendEventList"));
  EXPECT_TRUE(dialogs_.questions.empty());
  // With n events in the fixture file, the window holds n + 1 and the append adds n, so 2n + 1 are
  // expected, which is events + events - 1.
  EXPECT_EQ(window.GetSession().Messages.EventList.size(), events + events - 1);
  EXPECT_EQ(window.EventListbox()->topLevelItemCount(), static_cast<int>(events + events - 1));
  EXPECT_EQ(window.State().FileToSave, P(files_.filePath("mine.lst")));
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis - mine.lst");
  // The Save As had cleared the mark. The append sets it again, since the list no longer matches
  // the current file.
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);
}

TEST_F(FileCommandsTest, SaveAsSetsTheDatesBeforeWritingAndAFailureKeepsEverything) {
  Window1& window = Composed();
  Window1State& w = window.State();
  DateTime old;
  // A year long past can be told from the moment of saving without any allowance for the clock.
  old.SetDate(2001, 2, 3);
  w.dCreationDate = old;
  w.dModificationDate = old;
  const fs::path current = w.FileToSave;

  // A file that cannot be created: the message, false, and nothing changed.
  dialogs_.saveFile = files_.filePath("no/such/folder/x.lst");
  EXPECT_FALSE(window.RunMenuCommand("menuFileSaveAs"));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], kWriteFailure);
  // The dates belong to the file's content and are set before writing, so after a failed write the
  // window must hold the old ones again.
  EXPECT_EQ(w.dCreationDate.Year, 2001);
  EXPECT_EQ(w.dModificationDate.Year, 2001);
  EXPECT_EQ(w.FileToSave, current);
  EXPECT_EQ(w.flgScriptWasEdited, 1);

  // Written: the file carries the moment of the Save As.
  const QString saved = files_.filePath("dated.lst");
  dialogs_.saveFile = saved;
  EXPECT_TRUE(window.RunMenuCommand("menuFileSaveAs"));
  EXPECT_NE(w.dCreationDate.Year, 2001);
  // The file is read into a copy, so the window's session is not replaced and its dates remain
  // there to compare with.
  Session reread = DeepCopy(window.GetSession());
  ASSERT_EQ(FileLoad(reread, P(saved), 0).code, FileResult::kOk);
  EXPECT_EQ(reread.Window1.dCreationDate.Year, w.dCreationDate.Year);
  EXPECT_EQ(reread.Window1.dCreationDate.Second, w.dCreationDate.Second);
  EXPECT_EQ(reread.Window1.dModificationDate.Minute, w.dModificationDate.Minute);
}

TEST_F(FileCommandsTest, SaveWithoutACurrentFileAsksForOneAndACancelWritesNothing) {
  Window1& window = Open();
  Find<QPushButton>("B_WriteFrame")->click();
  dialogs_.saveFile.clear();
  // Without a current file Save takes the way of Save As. A cancel counts as a normal end and
  // returns true, and the edits stay marked as unsaved.
  EXPECT_TRUE(window.RunMenuCommand("menuFileSave"));
  EXPECT_EQ(dialogs_.saveDialogs, 1);
  EXPECT_TRUE(window.State().FileToSave.empty());
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis");
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);

  const QString file = files_.filePath("first.lst");
  dialogs_.saveFile = file;
  EXPECT_TRUE(window.RunMenuCommand("menuFileSave"));
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis - first.lst");
  EXPECT_TRUE(window.State().dCreationDate.isSet);
  EXPECT_EQ(window.State().flgScriptWasEdited, 0);
}

TEST_F(FileCommandsTest, NewAsksFirstAndWithUnsavedEditsOffersTheSave) {
  Window1& window = Composed();
  const size_t events = window.GetSession().Messages.EventList.size();

  // The first of two questions. Answering no ends the command before the question about saving is
  // reached, even though the list has been edited.
  dialogs_.yes = false;
  EXPECT_TRUE(window.RunMenuCommand("FileNewEventList"));
  EXPECT_EQ(window.GetSession().Messages.EventList.size(), events);
  EXPECT_TRUE(dialogs_.questions.empty());

  dialogs_.yes = true;
  dialogs_.answer = UserDialogs::SaveChoice::Cancel;
  EXPECT_TRUE(window.RunMenuCommand("FileNewEventList"));
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0], "Do you want save your script before starting a new one?");
  EXPECT_EQ(window.GetSession().Messages.EventList.size(), events);

  // Save into the current file, then the blank sheet.
  const QString current = files_.filePath("kept.lst");
  // This path does not exist yet, so finding the file afterwards proves that the save ran before
  // the list was cleared.
  window.State().FileToSave = P(current);
  dialogs_.answer = UserDialogs::SaveChoice::Save;
  EXPECT_TRUE(window.RunMenuCommand("FileNewEventList"));
  EXPECT_TRUE(QFile::exists(current));
  EXPECT_TRUE(window.GetSession().Messages.EventList.empty());
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis");
}

TEST_F(FileCommandsTest, ExportWritesTheCsvOfTheListAndACancelWritesNothing) {
  Window1& window = Composed();
  dialogs_.onlyEventListSaves = false;
  const QString csv = files_.filePath("list.csv");
  dialogs_.saveFile = csv;
  // Kept for comparison because an export is not a save: the list remains edited, and the event
  // list file remains the current one.
  const int64_t edited = window.State().flgScriptWasEdited;
  EXPECT_TRUE(window.RunMenuCommand("FileExportEventListasCSV"));
  EXPECT_EQ(dialogs_.dialogKinds.back(), QStringList({"save", "Event List", "csv;txt", "EventList.csv"}));
  const QString expected = files_.filePath("expected.csv");
  ASSERT_EQ(FileExportCSVList(window.GetSession(), P(expected)), FileResult::kOk);
  EXPECT_EQ(Bytes(csv), Bytes(expected));
  // Needed beside the comparison above, which two missing or empty files would pass as well.
  EXPECT_FALSE(Bytes(csv).empty());
  EXPECT_EQ(window.State().flgScriptWasEdited, edited);
  EXPECT_EQ(window.State().FileToSave, P(files_.filePath("fixture.lst")));

  dialogs_.saveFile.clear();
  EXPECT_TRUE(window.RunMenuCommand("FileExportEventListasCSV"));
  EXPECT_TRUE(dialogs_.messages.empty());

  dialogs_.saveFile = files_.filePath("no/such/folder/list.csv");
  EXPECT_FALSE(window.RunMenuCommand("FileExportEventListasCSV"));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], kWriteFailure);
}

TEST_F(FileCommandsTest, OpenRecentListsTheSavedFileAndReopensIt) {
  Window1& window = Composed();
  const size_t events = window.GetSession().Messages.EventList.size();
  const QString saved = files_.filePath("again.lst");
  dialogs_.saveFile = saved;
  ASSERT_TRUE(window.RunMenuCommand("menuFileSaveAs"));
  const std::string before = Written("before.lst");

  dialogs_.yes = true;
  ASSERT_TRUE(window.RunMenuCommand("FileNewEventList"));
  // The new list was empty, so after this click it holds exactly one event. That is the count
  // expected below when reopening is cancelled.
  Find<QPushButton>("B_PingFrame")->click();  // an edit, so reopening asks

  QMenu* recent = FindMenu(window.menuBar(), "FileOpenRecent");
  ASSERT_NE(recent, nullptr);
  // Guards the access to the first entry, where the file saved last is expected.
  ASSERT_GE(recent->actions().size(), 3);
  EXPECT_EQ(recent->actions().at(0)->text(), "1. again.lst");
  EXPECT_TRUE(recent->actions().at(0)->isEnabled());

  dialogs_.answer = UserDialogs::SaveChoice::Cancel;
  recent->actions().at(0)->trigger();
  EXPECT_EQ(window.GetSession().Messages.EventList.size(), 1u) << "cancelled: the edits stay";

  dialogs_.answer = UserDialogs::SaveChoice::DontSave;
  recent->actions().at(0)->trigger();
  EXPECT_EQ(window.GetSession().Messages.EventList.size(), events);
  EXPECT_EQ(window.State().FileToSave, P(saved));
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis - again.lst");
  EXPECT_EQ(Written("after.lst"), before);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(FileCommandsTest, AMissingRecentFileIsReportedAndStaysListed) {
  Open();  // makes the work folder
  // The first window is closed before the list file is written, and a second one is opened
  // afterwards to take the entries from it. The first was needed because std::ofstream does not
  // create missing folders.
  window_.reset();
  const QString listFile = HomeFile("Qor/DododOzer/tmp/CV_OpenRecent.txt");
  const QString gone = files_.filePath("gone.lst");
  // An entry takes three lines: the name to show, the full path and a number. The path leads to no
  // file.
  std::ofstream(listFile.toStdString()) << "gone.lst\n" << gone.toStdString() << "\n0\n";
  Window1& window = Open();
  QMenu* recent = FindMenu(window.menuBar(), "FileOpenRecent");
  ASSERT_EQ(recent->actions().size(), 3);
  recent->actions().at(0)->trigger();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], "File not found");
  EXPECT_EQ(recent->actions().at(0)->text(), "1. gone.lst");
  EXPECT_TRUE(window.State().FileToSave.empty());
}

TEST_F(FileCommandsTest, StreamLibraryOpenSaveAndSaveAs) {
  Window1& window = Open();
  Window1State& w = window.State();
  Module1Module& module1 = window.GetSession().Module1;
  dialogs_.onlyEventListSaves = false;

  // Open: the library's dialog, its sets, the current library file, the recent entry.
  const QString library = files_.filePath("lib.ssl");
  ASSERT_TRUE(QFile::copy(kLibraryFile, library));
  dialogs_.openFile = library;
  EXPECT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  EXPECT_EQ(dialogs_.dialogKinds.back(), QStringList({"open", "Stream Library", "ssl;txt"}));
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(w.StreamLibFileToSave, P(library));
  EXPECT_EQ(module1.Streams[0]->iNumberOfStream, 2);
  ASSERT_FALSE(module1.OpenRecentFileType.empty());
  EXPECT_EQ(module1.OpenRecentFileType[0], kRecentStreamLibrary);
  ASSERT_NE(StreamEditor(), nullptr) << "the editor shows the sets read";
  EXPECT_TRUE(w.FileToSave.empty());
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis");
  // The event list saves the sets with it: it now holds other sets than its file.
  EXPECT_EQ(w.flgScriptWasEdited, 1);

  // Save right after Open writes back without a dialog.
  std::ofstream(library.toStdString(), std::ios::binary | std::ios::trunc) << "overwritten";
  EXPECT_TRUE(window.RunMenuCommand("FileSaveStreamLibrary"));
  EXPECT_EQ(dialogs_.saveDialogs, 0);
  // This is the text the program wrote, not that of the test data file. Save As below must produce
  // the same bytes, as the sets have not changed in between.
  const std::string original = Bytes(library);
  EXPECT_TRUE(original.starts_with("[DododOzer][Corvalis][Rev ")) << original;

  // Save As always asks; the chosen file becomes the current one.
  const QString other = files_.filePath("other.ssl");
  dialogs_.saveFile = other;
  EXPECT_TRUE(window.RunMenuCommand("FileSaveAsStreamLibrary"));
  EXPECT_EQ(dialogs_.dialogKinds.back(), QStringList({"save", "Stream Library", "ssl;txt", "StreamLib.ssl"}));
  EXPECT_EQ(w.StreamLibFileToSave, P(other));
  EXPECT_EQ(Bytes(other), original);
  EXPECT_TRUE(w.FileToSave.empty());

  // A library that cannot be read is reported and does not become the current one.
  const QString broken = files_.filePath("broken.ssl");
  std::ofstream(broken.toStdString()) << "no library\r\n";
  dialogs_.openFile = broken;
  EXPECT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], "Invalid File Format");
  EXPECT_EQ(w.StreamLibFileToSave, P(other));
  // Still the two sets of the first library: a failed read must not leave the module empty or half
  // filled.
  EXPECT_EQ(module1.Streams[0]->iNumberOfStream, 2);

  // Cancelled dialog: nothing changes.
  dialogs_.openFile.clear();
  EXPECT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  EXPECT_EQ(w.StreamLibFileToSave, P(other));
}

TEST_F(FileCommandsTest, AStreamLibraryReopensFromTheRecentFilesWithoutTouchingTheEventList) {
  Window1& window = Composed();
  const QString library = files_.filePath("lib.ssl");
  ASSERT_TRUE(QFile::copy(kLibraryFile, library));
  dialogs_.openFile = library;
  ASSERT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  Module1Module& module1 = window.GetSession().Module1;
  // The set count and the current file are both cleared by hand, so the values checked after the
  // reopening cannot be left over from the first open.
  module1.Streams[0]->iNumberOfStream = 0;
  window.State().StreamLibFileToSave.clear();

  QMenu* recent = FindMenu(window.menuBar(), "FileOpenRecent");
  ASSERT_NE(recent, nullptr);
  ASSERT_GE(recent->actions().size(), 3);
  EXPECT_EQ(recent->actions().at(0)->text(), "1. lib.ssl");
  ASSERT_TRUE(recent->actions().at(0)->isEnabled());
  recent->actions().at(0)->trigger();
  // The event list and the library have separate edited marks, and opening a library asks only
  // about its own. Composed has edited just the list, so there is no question.
  EXPECT_TRUE(dialogs_.questions.empty()) << "the edited event list is not asked about";
  EXPECT_EQ(module1.Streams[0]->iNumberOfStream, 2);
  EXPECT_EQ(window.State().StreamLibFileToSave, P(library));
  EXPECT_EQ(window.State().FileToSave, P(files_.filePath("fixture.lst")));
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);
}

TEST_F(FileCommandsTest, SaveStreamLibraryWithoutAFileAsksAndACancelWritesNothing) {
  Window1& window = Open();
  dialogs_.onlyEventListSaves = false;
  dialogs_.saveFile.clear();
  EXPECT_TRUE(window.RunMenuCommand("FileSaveStreamLibrary"));
  EXPECT_EQ(dialogs_.saveDialogs, 1);
  EXPECT_TRUE(window.State().StreamLibFileToSave.empty());
  EXPECT_TRUE(dialogs_.messages.empty());

  dialogs_.saveFile = files_.filePath("no/such/folder/lib.ssl");
  // A failed write returns false, while the cancelled dialog above returned true.
  EXPECT_FALSE(window.RunMenuCommand("FileSaveStreamLibrary"));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], kWriteFailure);
}

TEST_F(FileCommandsTest, OpenStreamLibraryAsksBeforeUnsavedLibraryEditsAreReplaced) {
  Window1& window = Open();
  Module1Module& module1 = window.GetSession().Module1;
  dialogs_.onlyEventListSaves = false;
  // Set directly in place of an edit in the stream editor; it is this mark that brings up the
  // question.
  module1.flgLibraryWasEdited = 1;
  dialogs_.openFile = kLibraryFile;

  dialogs_.answer = UserDialogs::SaveChoice::Cancel;
  EXPECT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0], "Do you want save your stream library before loading a new one?");
  EXPECT_EQ(dialogs_.openDialogs, 0);

  dialogs_.answer = UserDialogs::SaveChoice::Save;
  dialogs_.saveFile.clear();
  EXPECT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  EXPECT_EQ(dialogs_.openDialogs, 0) << "a cancelled save stops the command";
  // The edits are still unsaved after the cancelled dialog, so the next attempt has to ask again.
  EXPECT_EQ(module1.flgLibraryWasEdited, 1);

  const QString saved = files_.filePath("edits.ssl");
  dialogs_.saveFile = saved;
  EXPECT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  EXPECT_TRUE(QFile::exists(saved));
  EXPECT_EQ(dialogs_.openDialogs, 1);
  EXPECT_EQ(module1.flgLibraryWasEdited, 0);
  // The save made edits.ssl the library file for a moment, but the library opened after it takes
  // its place. A later Save goes to the opened file.
  EXPECT_EQ(window.State().StreamLibFileToSave, P(kLibraryFile));
}

TEST_F(FileCommandsTest, NewEventListForgetsTheStreamLibraryFile) {
  Window1& window = Open();
  dialogs_.onlyEventListSaves = false;
  const QString library = files_.filePath("lib.ssl");
  ASSERT_TRUE(QFile::copy(kLibraryFile, library));
  dialogs_.openFile = library;
  ASSERT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  const std::string original = Bytes(library);

  dialogs_.yes = true;
  ASSERT_TRUE(window.RunMenuCommand("FileNewEventList"));
  EXPECT_TRUE(window.State().StreamLibFileToSave.empty());
  dialogs_.saveFile.clear();
  EXPECT_TRUE(window.RunMenuCommand("FileSaveStreamLibrary"));
  // The single dialog belongs to this Save, so New has not asked for a file on its own.
  EXPECT_EQ(dialogs_.saveDialogs, 1) << "Save asks for a file instead of overwriting the library";
  EXPECT_EQ(Bytes(library), original);
}

TEST_F(FileCommandsTest, AReadOnlyFileOpensWithSaveDisabled) {
  Window1& window = Open();
  const QString file = files_.filePath("locked.lst");
  ASSERT_TRUE(QFile::copy(kGoodFile, file));
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // Some users, such as root, may write a file in spite of its permissions. The item would then
  // rightly stay enabled, and the checks below would fail for no reason.
  if (QFileInfo(file).isWritable()) GTEST_SKIP() << "this user may write any file";
  dialogs_.openFile = file;
  EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
  EXPECT_FALSE(Item("menuFileSave")->isEnabled());
  // Works out the state of the menu items anew, which must not turn Save back on for a file that
  // cannot be written.
  window.Event_EnableMenuItems();
  EXPECT_FALSE(Item("menuFileSave")->isEnabled()) << "the state survives the menu update";
  dialogs_.saveFile = files_.filePath("free.lst");
  EXPECT_TRUE(window.RunMenuCommand("menuFileSaveAs"));
  EXPECT_TRUE(Item("menuFileSave")->isEnabled());
}

TEST_F(FileCommandsTest, SaveItemsFollowTheWritabilityOfTheOpenedFile) {
  Window1& window = Open();
  dialogs_.openFile = kGoodFile;
  EXPECT_TRUE(window.RunMenuCommand("menuFileLoad"));
  // Compared with the real state of the file, since the test data may or may not be writable where
  // the tests run.
  EXPECT_EQ(Item("menuFileSave")->isEnabled(), QFileInfo(kGoodFile).isWritable());
  dialogs_.openFile = kLibraryFile;
  EXPECT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  EXPECT_EQ(Item("FileSaveStreamLibrary")->isEnabled(), QFileInfo(kLibraryFile).isWritable());
}

TEST_F(FileCommandsTest, ResetAllBraFilesMarksEveryRowOutOfDate) {
  Window1& window = Open();
  MessagesModule& messages = window.GetSession().Messages;
  // With no rows the loops below would check nothing and the test would pass without meaning.
  ASSERT_FALSE(messages.ChannelContent.empty());
  for (const auto& row : messages.ChannelContent) row->flgFileIsGenerated = 1;
  EXPECT_TRUE(window.RunMenuCommand("ToolsClearAllBRAFiles"));
  // The second run finds the rows already reset and must succeed in the same way.
  EXPECT_TRUE(window.RunMenuCommand("ToolsClearAllBRAFiles"));
  for (const auto& row : messages.ChannelContent) EXPECT_EQ(row->flgFileIsGenerated, 0);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(FileCommandsTest, MenuSeparatorsAreBareLines) {
  Window1& window = Open();
  int separators = 0;
  for (QAction* top : window.menuBar()->actions()) {
    // An action placed directly in the menu bar has no menu to look through.
    if (top->menu() == nullptr) continue;
    for (QAction* entry : top->menu()->actions()) {
      if (!entry->isSeparator()) continue;
      ++separators;
      EXPECT_TRUE(entry->text().isEmpty()) << entry->objectName().toStdString();
    }
  }
  // Counts the separators directly inside the top menus, not those in submenus. Adding or removing
  // one there means changing this number.
  EXPECT_EQ(separators, 14);
}

}  // namespace
}  // namespace corvalis
