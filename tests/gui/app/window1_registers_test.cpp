// The register configuration import of the main window: File > "Import Register Configuration",
// the recent-files entries of type 2 and remote command 7, all showing the one Register
// Configuration List window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/recent_files.h"
#include "core/model/stream.h"
#include "core/remote/remote_commands.h"
#include "gui/menus/menu_table.h"
#include "gui/registers/register_command.h"
#include "gui/remote/remote_command_poller.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

// Drives the import of register configuration files through a real main window and checks what the
// user then sees. A test writes the user's CSV file, and often a preference file, into the home
// folder, imports it by menu, recent entry or remote command, and reads the list window back as
// text rows. Conversion, by the "Generate" button or by remote command 7, appends events to the
// main event list and closes the list window, so tests note the event count first and look at what
// follows it. The list window is deleted later through a posted event, which is why tests hold it
// in a QPointer and flush DeferredDelete before expecting null. The derived fixture adds files
// that describe streams and one shared check of their conversion.
class Window1RegistersTest : public Window1Test {
 protected:
  // Replaces a file in the home folder. The folders are made first because an ofstream does not
  // create them, and binary mode keeps the line ends as given, which matters for the texts with
  // "\r\n".
  void Write(const QString& relative, const std::string& text) {
    QDir().mkpath(QFileInfo(HomeFile(relative)).absolutePath());
    std::ofstream(HomeFile(relative).toStdString(), std::ios::binary) << text;
  }
  // The preference file and the user's file "regs.csv"; returns the user's file.
  QString Files(const std::string& user) {
    // These two preference rows frame the user's rows in the list: "BOOT||1|" comes first and
    // "LOOP||2|" last. A row of the user's file therefore has a list number one above its line
    // number.
    Write("Qor/DododOzer/libs/RegPref.txt", "[BOOT] = 1\n[LOOP] 2\n");
    Write("regs.csv", user);
    return HomeFile("regs.csv");
  }
  // Gives the first four columns of each list row, joined by '|', so that an empty cell still
  // shows as a gap: "LOOP||2|" has no text in columns 1 and 3.
  QStringList Rows() {
    QStringList rows;
    RegisterCommand* list = window_->OpenRegisterCommand();
    // An empty result also means that no list window is open, so a test that expects no rows has
    // to check separately that the window is there.
    if (list == nullptr) return rows;
    QAbstractItemModel* model = list->RegisterList()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < 4; ++c) cells << model->index(r, c).data().toString();
      rows << cells.join('|');
    }
    return rows;
  }
  bool ImportFromMenu(const QString& file) {
    dialogs_.openFile = file;
    return window_->RunMenuCommand("FileImportRegisterConfiguration");
  }
};

// The user's line has five fields, "REG_WRITE,0x10,0x20,,3", and the list shows the fifth, the 3,
// in its fourth column.
TEST_F(Window1RegistersTest, MenuImportShowsTheRowsAndEntersTheFileInRecentFiles) {
  Window1& window = Open();
  const QString file = Files("REG_WRITE,0x10,0x20,,3\n");
  EXPECT_TRUE(ImportFromMenu(file));
  ASSERT_FALSE(dialogs_.dialogKinds.empty());
  EXPECT_EQ(dialogs_.dialogKinds.back(), QStringList({"open", "Register Configuration", "csv;txt"}));
  ASSERT_NE(window.OpenRegisterCommand(), nullptr);
  EXPECT_TRUE(window.OpenRegisterCommand()->isVisible());
  EXPECT_EQ(Rows(), QStringList({"BOOT||1|", "REG_WRITE|0x10|0x20|3", "LOOP||2|"}));
  EXPECT_TRUE(dialogs_.messages.empty());
  const Module1Module& module1 = WindowModule1();
  ASSERT_FALSE(module1.OpenRecentFileType.empty());
  EXPECT_EQ(module1.OpenRecentFileType[0], kRecentRegisterConfiguration);
  QMenu* recent = FindMenu(window.menuBar(), "FileOpenRecent");
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(recent->actions().at(0)->text(), "1. regs.csv");
  EXPECT_TRUE(recent->actions().at(0)->isEnabled());

  // A second import appends to the open list, preference rows included.
  RegisterCommand* shown = window.OpenRegisterCommand();
  ImportFromMenu(file);
  EXPECT_EQ(window.OpenRegisterCommand(), shown);
  // Three rows from each import: BOOT, the user's REG_WRITE and LOOP.
  EXPECT_EQ(Rows().size(), 6);
}

TEST_F(Window1RegistersTest, MenuImportReportsFailuresAndAddsNoRow) {
  Window1& window = Open();
  dialogs_.openFile.clear();
  EXPECT_TRUE(window.RunMenuCommand("FileImportRegisterConfiguration"));
  EXPECT_EQ(window.OpenRegisterCommand(), nullptr) << "a cancelled dialog does nothing";

  // The empty third line fails the import as a whole: the two good lines before it leave no row,
  // nor do the preference rows, and the file does not enter the recent files. The list window
  // opens all the same.
  ImportFromMenu(Files("A,1,2\nB,1,2\n\n"));
  EXPECT_EQ(dialogs_.messages, std::vector<QString>({"Invalid File Format\nregs.csv, line 3"}));
  ASSERT_NE(window.OpenRegisterCommand(), nullptr);
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_TRUE(WindowModule1().OpenRecentFileType.empty());

  // A file deleted after the dialog.
  ImportFromMenu(HomeFile("gone.csv"));
  EXPECT_EQ(dialogs_.messages.back(), "File not found");
  EXPECT_TRUE(window.OpenRegisterCommand()->isVisible());
  EXPECT_TRUE(Rows().isEmpty());
}

// Follows one list window from import to deletion and shows that its settings die with it: the box
// ticked and the device chosen here are back at their defaults in the window of the next import.
TEST_F(Window1RegistersTest, GenerateConvertsAndClosesAndTheNextImportStartsAFreshWindow) {
  Window1& window = Open();
  const QString file = Files("DELAY_MS,,1\n");
  ImportFromMenu(file);
  QPointer<RegisterCommand> list = window.OpenRegisterCommand();
  ASSERT_FALSE(list.isNull());
  list->findChild<QCheckBox*>("CB_SCP_FrameCtrl")->click();
  EXPECT_EQ(WindowModule1().flgUseBroadcastAddress, 0);
  list->PopDeviceAddr()->setCurrentIndex(5);
  const int64_t before = WindowMessages().EventItemCount;
  list->findChild<QPushButton*>("B_Generate")->click();
  EXPECT_GT(WindowMessages().EventItemCount, before);
  QTreeWidget* shown = window.EventListbox();
  QStringList rows;
  // The event count before the click serves as a row index, which works because the event list has
  // one top-level item for each event; the rows from there on are those of this conversion.
  for (int r = static_cast<int>(before); r < shown->topLevelItemCount(); ++r)
    rows << shown->topLevelItem(r)->text(2) + "|" + shown->topLevelItem(r)->text(3);
  const QString frameStart = ", ROW=0, COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0";
  // One millisecond at 3.90625 us a frame is 256 frames, and the conversion adds one, hence 257.
  // The loop holds a frame start repeated 15 times and runs twice, hence the 30 frames in the
  // comment above it.
  EXPECT_EQ(rows, QStringList({"RESET|NBC=2048", "Frame Start|1" + frameStart, "Comment|Delay of about 1 ms.",
                               "Frame Start|257" + frameStart, "PING|SSP=0, BREQ=0, BREL=0",
                               "Comment|The script will stop after 30 frames", "Loop Begin|CNT=2",
                               "Frame Start|15" + frameStart, "Loop End|"}));
  // The window stops counting as open at once, while the object lives on until its deferred
  // deletion is delivered; without the flush on the next line the pointer would not be null yet.
  EXPECT_EQ(window.OpenRegisterCommand(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(list.isNull());

  ImportFromMenu(file);
  RegisterCommand* fresh = window.OpenRegisterCommand();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->findChild<QCheckBox*>("CB_SCP_FrameCtrl")->isChecked());
  EXPECT_EQ(fresh->PopDeviceAddr()->currentText(), "1 -Slave 1");
  EXPECT_EQ(Rows(), QStringList({"BOOT||1|", "DELAY_MS||1|", "LOOP||2|"}));
}

// A negative delay is no delay: it converts as a delay of 0 does, without a clamp note. Huge delays
// keep their clamp and ordinary ones their frame counts (3.90625 us a frame).
TEST_F(Window1RegistersTest, GenerateConvertsANegativeDelayAsNoDelay) {
  Window1& window = Open();
  // No preference file is written here, so the list holds the seven delays alone. They cover a
  // negative in both units, one after a space, a hexadecimal 10, an ordinary value and two beyond
  // the signed 64-bit range, the first of which would be -1 if its bits were taken as signed.
  Write("regs.csv",
        "DELAY_US,,-5\nDELAY_MS,,-2\nDELAY_US,, -1\nDELAY_MS,,0x0A\nDELAY_US,,100\n"
        "DELAY_US,,0xFFFFFFFFFFFFFFFF\nDELAY_MS,,99999999999999999999\n");
  ImportFromMenu(HomeFile("regs.csv"));
  RegisterCommand* list = window.OpenRegisterCommand();
  ASSERT_NE(list, nullptr);
  const int before = window.EventListbox()->topLevelItemCount();
  list->findChild<QPushButton*>("B_Generate")->click();
  EXPECT_TRUE(dialogs_.messages.empty());
  QTreeWidget* shown = window.EventListbox();
  std::vector<std::string> delays;
  for (int r = before; r < shown->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* item = shown->topLevelItem(r);
    // A comment starts a new entry and a later frame start adds its repeat count, the part of its
    // text before the first comma. Frame starts ahead of the first comment belong to no delay and
    // are left out.
    if (item->text(2) == "Comment") delays.push_back(item->text(3).toStdString());
    if (item->text(2) == "Frame Start" && !delays.empty())
      delays.back() += " | " + item->text(3).section(',', 0, 0).toStdString();
  }
  // The count is the whole frames in the delay plus one: 0 gives 1, 100 us is 25.6 frames and
  // gives 26, 10 ms is 2560 and gives 2561. The clamp is 9223372036854775807 us, or that divided
  // by 1000 for milliseconds. The two huge counts differ by 512, the distance between neighbouring
  // doubles of that size, so an exact integer computation would give other digits.
  EXPECT_EQ(delays, std::vector<std::string>(
                        {"Delay of about 0 us. | 1", "Delay of about 0 ms. | 1", "Delay of about 0 us. | 1",
                         "Delay of about 10 ms. | 2561", "Delay of about 100 us. | 26",
                         "Delay of about 9223372036854775807 us. (clamped to the largest count) | "
                         "2361183241434822656",
                         "Delay of about 9223372036854775 ms. (clamped to the largest count) | "
                         "2361183241434822144"}));
}

// The comment above a converted loop states the frames the loop runs, counted exactly, or says at the
// row of the list that its count cannot be used (negative, not a count, beyond the largest count);
// the loop is still converted so that the list shows it. A hexadecimal count is a count and a
// negative hexadecimal delay is no delay. The same through "Generate Event List" (a real click) and
// through remote command 7.
TEST_F(Window1RegistersTest, GenerateStatesTheLoopFramesOrWhyTheLoopCountCannotBeUsed) {
  Window1& window = Open();
  const QString file = Files(
      "WRITE,0x0060,0x01,,1\nLOOP,0,-5\nLOOP,0,99999999999999999999\nLOOP,0,0x10\n"
      "LOOP,0,9223372036854775807\nLOOP,0,abc\nDELAY_US,,-0x10\n");
  const std::vector<std::string> expected = {
      "Row 3 (LOOP): the loop count is negative, so the loop cannot run.",
      "CNT=-5",
      "Row 4 (LOOP): the loop count is beyond 9223372036854775807, the largest a loop can run, so the loop "
      "cannot run.",
      "CNT=99999999999999999999",
      "The script will stop after 240 frames",
      "CNT=0x10",
      "The script will stop after 138350580552821637105 frames",
      "CNT=9223372036854775807",
      "Row 7 (LOOP): the loop count is not a count in decimal or hexadecimal digits, so the loop cannot run.",
      "CNT=abc",
      "Delay of about 0 us.",
      "1",
      "The script will stop after 30 frames",
      "CNT=2",
  };
  for (const bool remote : {false, true}) {
    SCOPED_TRACE(remote ? "remote command 7" : "Generate Event List");
    // Both passes append to the same event list, so the start is taken anew in each; the first
    // pass has closed its list window, and the second thus begins with fresh rows.
    const int before = window.EventListbox()->topLevelItemCount();
    if (remote) {
      EXPECT_EQ(Remote("T,7," + file.toStdString() + ",1"), "0\r\n");
    } else {
      ImportFromMenu(file);
      RegisterCommand* list = window.OpenRegisterCommand();
      ASSERT_NE(list, nullptr);
      auto* generate = list->findChild<QPushButton*>("B_Generate");
      ASSERT_NE(generate, nullptr);
      QTest::mouseClick(generate, Qt::LeftButton);
    }
    EXPECT_EQ(window.OpenRegisterCommand(), nullptr);
    // A loop count that cannot be used is told in the event list and raises no message box, by the
    // button as by the remote command.
    EXPECT_TRUE(dialogs_.messages.empty());
    // The comments, loop counts and delay repeats as the event list shows them.
    QTreeWidget* shown = window.EventListbox();
    std::vector<std::string> texts;
    for (int r = before; r < shown->topLevelItemCount(); ++r) {
      const QTreeWidgetItem* item = shown->topLevelItem(r);
      const QString name = item->text(2);
      if (name == "Comment" || name == "Loop Begin") texts.push_back(item->text(3).toStdString());
      // Of the frame starts, those directly below a delay comment are kept, which leaves out the
      // ones inside loops. The test of `r > before` keeps the look at the row above within this
      // conversion, and away from row -1 when the list was empty.
      if (name == "Frame Start" && r > before && shown->topLevelItem(r - 1)->text(3).startsWith("Delay"))
        texts.push_back(item->text(3).section(',', 0, 0).toStdString());
    }
    EXPECT_EQ(texts, expected);
  }
}

// The preference file's "[LOOP]" count reaches the conversion with every digit, so a count no loop can
// run is said to be one instead of becoming another count (the largest, or -1 for endless).
TEST_F(Window1RegistersTest, APreferenceLoopCountNoLoopCanRunIsSaidToBeOne) {
  Window1& window = Open();
  const QString file = Files("WRITE,0x0060,0x01,,1\n");
  // One preference line with the comment and the "Loop Begin" text it has to produce. Counts in
  // range are shown in decimal, so "&h10" becomes CNT=16, while one out of range keeps its digits,
  // with "&h" written as "0x".
  struct Case {
    std::string loop;
    std::string comment;
    std::string count;
  };
  const Case cases[] = {
      {"[LOOP] 99999999999999999999",
       "Row 2 (LOOP): the loop count is beyond 9223372036854775807, the largest a loop can run, so the loop "
       "cannot run.",
       "CNT=99999999999999999999"},
      {"[LOOP] &hFFFFFFFFFFFFFFFF",
       "Row 2 (LOOP): the loop count is beyond 9223372036854775807, the largest a loop can run, so the loop "
       "cannot run.",
       "CNT=0xFFFFFFFFFFFFFFFF"},
      {"[LOOP] &h10", "The script will stop after 240 frames", "CNT=16"},
      {"[LOOP] 0x10", "The script will stop after 240 frames", "CNT=16"},
      {"[LOOP] 0X0F", "The script will stop after 225 frames", "CNT=15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    // Replaces the preference file that Files() wrote. Without its BOOT line the user's single row
    // is row 1 and the LOOP is row 2, the number the expected comments name.
    Write("Qor/DododOzer/libs/RegPref.txt", c.loop + "\n");
    const int before = window.EventListbox()->topLevelItemCount();
    EXPECT_EQ(Remote("T,7," + file.toStdString() + ",1"), "0\r\n");
    QTreeWidget* shown = window.EventListbox();
    std::vector<std::string> texts;
    for (int r = before; r < shown->topLevelItemCount(); ++r) {
      const QString name = shown->topLevelItem(r)->text(2);
      if (name == "Comment" || name == "Loop Begin")
        texts.push_back(shown->topLevelItem(r)->text(3).toStdString());
    }
    // The size is checked before 2 is taken from it, as the unsigned difference would wrap. The
    // preference loop comes last in the list, so its comment and its count are the last two texts.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], c.comment);
    EXPECT_EQ(texts.back(), c.count);
  }
}

// A preference file's "[LOOP] 0x10" through File > "Import Register Configuration" and "Generate Event
// List": the list loops sixteen times and remote command 8 builds the script of "[LOOP] 16".
TEST_F(Window1RegistersTest, AHexadecimalPreferenceLoopCountLoopsItsNumberOfTimes) {
  std::string built[2];
  // Each round opens the window again and scans its event list from row 0; expecting exactly one
  // loop relies on Open() giving a list without the loop of the round before.
  for (const int twin : {0, 1}) {
    SCOPED_TRACE(twin == 0 ? "0x10" : "16");
    Window1& window = Open();
    Write("regs.csv", "REG_WRITE,0x0010,0x20\n");
    Write("Qor/DododOzer/libs/RegPref.txt", twin == 0 ? "[LOOP] 0x10\n" : "[LOOP] 16\n");
    ImportFromMenu(HomeFile("regs.csv"));
    EXPECT_EQ(Rows(), QStringList({"REG_WRITE|0x0010|0x20|", "LOOP||16|"}));
    RegisterCommand* list = window.OpenRegisterCommand();
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->findChild<QPushButton*>("B_Generate"), Qt::LeftButton);
    QTreeWidget* shown = window.EventListbox();
    QStringList loops;
    for (int r = 0; r < shown->topLevelItemCount(); ++r) {
      const QString name = shown->topLevelItem(r)->text(2);
      if (name == "Loop Begin" || name == "Loop End" || shown->topLevelItem(r)->text(3).startsWith("The script"))
        loops << name + "|" + shown->topLevelItem(r)->text(3);
    }
    EXPECT_EQ(loops, QStringList({"Comment|The script will stop after 240 frames", "Loop Begin|CNT=16",
                                  "Loop End|"}));
    const std::string out = HomeFile(QStringLiteral("regs%1.xml").arg(twin)).toStdString();
    EXPECT_EQ(Remote("T,8," + out), "0\r\n");
    EXPECT_TRUE(dialogs_.messages.empty());
    std::ifstream in(out, std::ios::binary);
    built[twin] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(built[0].find("<Loop Repeat=\"16\" >"), std::string::npos);
  // The two scripts are compared byte for byte, so the spelling of the count may leave no trace
  // anywhere in the output.
  EXPECT_EQ(built[0], built[1]);
}

TEST_F(Window1RegistersTest, RecentEntriesOfTypeTwoImportAgain) {
  const QString file = Files("X,1,2\n");
  // An entry takes three lines: the shown name, the full path and the type, here 2. The file is
  // written before Open() so that the window starts with both entries in its menu.
  Write("Qor/DododOzer/tmp/CV_OpenRecent.txt",
        "regs.csv\n" + file.toStdString() + "\n2\ngone.csv\n" + HomeFile("gone.csv").toStdString() + "\n2\n");
  Window1& window = Open();
  QMenu* recent = FindMenu(window.menuBar(), "FileOpenRecent");
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ(recent->actions().size(), 4);
  ASSERT_TRUE(recent->actions().at(0)->isEnabled());
  // The missing file goes first: its message is then the only one, and the count still being 1 at
  // the end shows that the good import added none. The rows at the end are those of one import.
  recent->actions().at(1)->trigger();
  EXPECT_EQ(dialogs_.messages, std::vector<QString>({"File not found"}));
  EXPECT_TRUE(dialogs_.questions.empty()) << "no save prompt before an import";
  recent->actions().at(0)->trigger();
  EXPECT_EQ(Rows(), QStringList({"BOOT||1|", "X|1|2|", "LOOP||2|"}));
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

TEST_F(Window1RegistersTest, RemoteCommandSevenImportsSetsThePopupAndConvertsOnlyAfterSuccess) {
  Window1& window = Open();
  // With an empty file name the command fails before any window opens. A named but missing file
  // gives the same -4, yet leaves the list window open with the popup already set to the address
  // sent.
  EXPECT_EQ(Remote("T,7,,15"), "-4\r\n");
  EXPECT_EQ(window.OpenRegisterCommand(), nullptr);

  const int64_t events = WindowMessages().EventItemCount;
  EXPECT_EQ(Remote("T,7," + HomeFile("gone.csv").toStdString() + ",3"), "-4\r\n");
  ASSERT_NE(window.OpenRegisterCommand(), nullptr);
  EXPECT_EQ(window.OpenRegisterCommand()->PopDeviceAddr()->currentIndex(), 3);
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_TRUE(window.OpenRegisterCommand()->isVisible());
  EXPECT_EQ(WindowMessages().EventItemCount, events) << "no conversion after a failed import";

  // After a successful import the conversion runs and closes the window.
  const std::string file = Files("DELAY_MS,,1\n").toStdString();
  for (const char* address : {"0x0F", "15"}) {
    // RegisterCommandWindow() supplies a window even in the second round, after the first one was
    // deleted, and the command then works on that same window. OpenRegisterCommand() would give
    // null there.
    QPointer<RegisterCommand> list = window.RegisterCommandWindow();
    const int64_t before = WindowMessages().EventItemCount;
    EXPECT_EQ(Remote("T,7," + file + "," + address), "0\r\n") << address;
    ASSERT_FALSE(list.isNull());
    // The closed window can still be read here because its deletion is only posted; these checks
    // have to stay ahead of the flush below.
    EXPECT_EQ(list->PopDeviceAddr()->currentText(), "15 - Broadcast") << address;
    EXPECT_TRUE(list->IsClosed()) << address;
    EXPECT_EQ(window.OpenRegisterCommand(), nullptr);
    EXPECT_GT(WindowMessages().EventItemCount, before) << address;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
  }
  EXPECT_TRUE(dialogs_.messages.empty()) << "remote commands show no message";
}

// The popup ends at 15, so 16 is refused, but after the import: the rows are in the list, the
// popup stays at its default index 1 and nothing is converted, so the window remains open. When
// the import fails too, its -4 wins over the bad address.
TEST_F(Window1RegistersTest, RemoteCommandSevenRefusesAnAddressOutsideThePopup) {
  Window1& window = Open();
  const std::string file = Files("X,1,2\n").toStdString();
  EXPECT_EQ(Remote("T,7," + file + ",16"), std::to_string(kRemoteBadArgument) + "\r\n");
  ASSERT_NE(window.OpenRegisterCommand(), nullptr);
  EXPECT_EQ(window.OpenRegisterCommand()->PopDeviceAddr()->currentIndex(), 1);
  EXPECT_EQ(Rows(), QStringList({"BOOT||1|", "X|1|2|", "LOOP||2|"})) << "the rows stay for the user";
  // A failed import keeps its own result.
  EXPECT_EQ(Remote("T,7," + HomeFile("gone.csv").toStdString() + ",0x20"), "-4\r\n");
}

// Stream rows end to end: the preference file names a PDM input on port 1 and a generator stream
// on port 2 of slave 3, the user's file sets both ports up and switches the bank; the conversion,
// run by the button or by remote command 7, gives the same events, port rows, stream list and
// library.
class Window1RegisterStreamsTest : public Window1RegistersTest {
 protected:
  QString StreamFiles() {
    Write("Qor/DododOzer/libs/RegPref.txt", "[PDM IN] SLAVE=3, PORT=1\r\n[tg stream] SLAVE=3, PORT=2\r\n");
    Write("regs.csv",
          "REG_WRITE,0x0120,0x0F,,3\nREG_WRITE,0x0103,0x00,,3\nREG_WRITE,0x0122,0x00,,3\n"
          "REG_WRITE,0x0220,0x0F,,3\nREG_WRITE,0x0203,0x0F,,3\nREG_WRITE,0x0222,0x03,,3\n"
          "REG_WRITE,0x0060,0x00,,3\n");
    return HomeFile("regs.csv");
  }
  // Checks a conversion against the event and stream counts taken before it. The seven register
  // lines give seven WRITE events in file order, and the events for the streams follow them.
  void ExpectConverted(size_t eventsBefore, int64_t streamsBefore) {
    const MessagesModule& messages = WindowMessages();
    std::vector<std::string> names;
    for (size_t k = eventsBefore; k < messages.EventList.size(); ++k)
      names.push_back(messages.EventList[k]->Name);
    const std::vector<std::string> expected = {"WRITE", "WRITE", "WRITE",        "WRITE",      "WRITE",
                                               "WRITE", "WRITE", "Start Stream", "PDM Enable", "Set SSP"};
    EXPECT_EQ(names, expected);
    ASSERT_GE(messages.ChannelContent.size(), 3u);
    EXPECT_EQ(messages.ChannelContent[0]->ParameterValue[0], "A0 - Slave 3, Port 1");
    // Values 2 to 9 are eight channels. The 0x0F written for port 1 has its four low bits set, and
    // the first four channels are active.
    for (size_t i = 2; i <= 9; ++i)
      EXPECT_EQ(messages.ChannelContent[0]->ParameterValue[i], i <= 5 ? "1 - Active" : "0 - Deactivate") << i;
    EXPECT_EQ(messages.ChannelContent.back()->Name, "Set TG Stream");
    EXPECT_EQ(messages.ChannelContent.back()->ParameterValue[0], "A1 - Slave 3, Port 2");
    // Two port rows appear, but the stream count grows by one.
    EXPECT_EQ(messages.iStreamCount, streamsBefore + 1);
    const auto& library = WindowModule1().Streams[0]->DataStream;
    ASSERT_EQ(library.size(), 2u);
    EXPECT_EQ(library[0]->Name, "Slave 3, Port 1");
    EXPECT_EQ(library[1]->Name, "Slave 3, Port 2");
  }
};

TEST_F(Window1RegisterStreamsTest, GenerateButtonMakesTheStreamsEventsAndLibraryEntries) {
  Window1& window = Open();
  ImportFromMenu(StreamFiles());
  RegisterCommand* list = window.OpenRegisterCommand();
  ASSERT_NE(list, nullptr);
  const size_t events = WindowMessages().EventList.size();
  const int64_t streams = WindowMessages().iStreamCount;
  list->findChild<QPushButton*>("B_Generate")->click();
  ExpectConverted(events, streams);
  EXPECT_EQ(window.OpenRegisterCommand(), nullptr);
  EXPECT_TRUE(dialogs_.messages.empty());
  // The event list shows the new events with their names and summaries.
  QTreeWidget* shown = window.EventListbox();
  ASSERT_EQ(shown->topLevelItemCount(), static_cast<int>(WindowMessages().EventList.size()));
  // Event indexes serve as row indexes, which the equal sizes checked above allow. The seven
  // writes take `first` to `first + 6`, so the stream events begin at `first + 7`.
  const int first = static_cast<int>(events);
  EXPECT_EQ(shown->topLevelItem(first)->text(2), "WRITE");
  EXPECT_EQ(shown->topLevelItem(first)->text(3), "DA=3, RA=0x0120, D=0x0F");
  EXPECT_EQ(shown->topLevelItem(first + 7)->text(2), "Start Stream");
  EXPECT_EQ(shown->topLevelItem(first + 8)->text(2), "PDM Enable");
  EXPECT_EQ(shown->topLevelItem(first + 9)->text(2), "Set SSP");
  EXPECT_EQ(shown->topLevelItem(first + 9)->text(3), "P=1");
}

TEST_F(Window1RegisterStreamsTest, RemoteCommandSevenConvertsTheSameWay) {
  Window1& window = Open();
  const std::string file = StreamFiles().toStdString();
  const size_t events = WindowMessages().EventList.size();
  const int64_t streams = WindowMessages().iStreamCount;
  // The address sent is 1, yet the shared check still expects slave 3: the device named in the
  // files stands.
  EXPECT_EQ(Remote("T,7," + file + ",1"), "0\r\n");
  ExpectConverted(events, streams);
  EXPECT_EQ(window.OpenRegisterCommand(), nullptr);
}

// Draws docs/register-configuration.png. Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*RegisterConfigurationScreenshot*'
TEST_F(Window1RegistersTest, DISABLED_RegisterConfigurationScreenshot) {
  Window1& window = Open();
  Write("Qor/DododOzer/libs/RegPref.txt",
        "[WRITE] WRITE\n[READ] READ\n[BOOT] Reset = 1\n[ENUM] CODEC = 0x01\n[ENUM] AMP = 0x02\n"
        "[PDM OUT] slave=2,port=1,0x40=0x01,0x41=0x10\n[LOOP] INFINITE\n");
  Write("regs.csv",
        "# I2C CODEC setup\n; WRITE 0x60 ; DATA 0x03\n; WRITE 0x70 ; DATA 0x10\n; READ 0x62 ; DATA 0\n"
        "# I2C AMP gain\n; WRITE 0x31 ; DATA 0x7F\nDELAY_MS,,10\nREG_WRITE,0x32,0x01,,2\nDELAY_US,,250\n");
  ImportFromMenu(HomeFile("regs.csv"));
  ASSERT_TRUE(dialogs_.messages.empty());
  RegisterCommand* list = window.OpenRegisterCommand();
  ASSERT_NE(list, nullptr);
  list->RegisterList()->selectRow(4);
  // Lets the selection and pending layout take effect before the window is grabbed.
  QCoreApplication::processEvents();
  // The variable names another output folder; when it is unset or empty, the path is built from
  // the test data folder. The folder has to exist, because save() does not create it and the
  // assertion then fails.
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  const QString folder =
      named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
  ASSERT_TRUE(list->grab().save(QDir(folder).filePath("register-configuration.png")));
}

}  // namespace
}  // namespace corvalis
