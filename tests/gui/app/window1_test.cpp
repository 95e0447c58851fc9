/*
 * Checks the main window as it stands right after opening, then the helpers that give windows
 * their icon and a set of libraries its manufacturer table. The Window1Test cases call Open()
 * first, look controls up by object name and compare their captions, places and start values; one
 * of them then works the post-processing controls and reads the result from the window's state.
 * The plain TEST cases need no main window: they build their own widgets or library objects, so
 * the widget ones rely on a QApplication that already exists when they run.
 */
#include "gui/app/window1.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/model/module1.h"
#include "gui/shared/application_icon.h"
#include "gui/shared/pictures.h"
#include "gui/shared/program_resources.h"
#include "gui/layout/control_table.h"
#include "gui/layout/tab_panel.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

// Qt sets this attribute when a widget is given a non-null icon of its own. Asking windowIcon()
// would not do, because it falls back to an inherited icon or the application's.
bool HasOwnIcon(const QWidget& widget) {
  return widget.testAttribute(Qt::WA_SetWindowIcon);
}

// One row of the table below. The place is compared with InWindow(), not with the button's
// geometry(), which counts from its parent: B_WriteFrame at 50, 130 lies at 15, 106 less the
// group's top edge offset only when its group box is taken into account.
struct InsertButtonCase {
  const char* name;
  const char* caption;
  int left, top, width;
  // Called inside the test, not while the table is initialised: a QPixmap may only be made once
  // the QGuiApplication exists, and namespace-scope tables are filled before main().
  PictureAccessor picture;
};

// The 26 insert buttons as the window is drawn, 24 pixels high each.
const InsertButtonCase kInsertButtons[] = {
    {"B_Reset", "Bus Reset", 251, 52, 100, &Pictures::B6},
    {"B_LoopBegin", "Loop Begin", 356, 52, 100, &Pictures::B6},
    {"B_StartStream", "Start Stream", 461, 52, 100, &Pictures::B6},
    {"B_SetSSP", "Set SSP", 566, 52, 100, &Pictures::B6},
    {"B_ClockPause", "Clock Pause", 671, 52, 100, &Pictures::B6},
    {"B_COMMENT", "Comment", 776, 52, 100, &Pictures::B6},
    {"B_FrameStart", "Frame Start", 251, 81, 100, &Pictures::B6},
    {"B_LoopEnd", "Loop End", 356, 81, 100, &Pictures::B6},
    {"B_StopStream", "Stop Stream", 461, 81, 100, &Pictures::B6},
    {"B_SetPDM", "PDM Enable", 566, 81, 100, &Pictures::B6},
    {"B_DataLineError", "Data Line Error", 671, 81, 100, &Pictures::B6},
    {"B_PingFrame", "PING", 50, 72, 174, &Pictures::B3},
    {"B_ReadFrame", "READ", 50, 101, 174, &Pictures::B3},
    {"B_WriteFrame", "WRITE", 50, 130, 174, &Pictures::B3},
    {"B_UserFrame", "USER DEFINED", 50, 159, 174, &Pictures::B3},
    {"B_DeviceEnum", "DEVICE ENUMERATION", 50, 230, 174, &Pictures::B5},
    {"B_SetFrameShape", "SET FRAME SHAPE", 50, 257, 174, &Pictures::B5},
    {"B_SetPageAddress", "SET PAGE ADDRESS", 50, 284, 174, &Pictures::B5},
    {"B_PrepareChannels", "PREPARE CHANNELS", 50, 311, 174, &Pictures::B4},
    {"B_ConfigDataPort", "CONFIGURE DATA PORT", 50, 337, 174, &Pictures::B4},
    {"B_ConfigureChannels", "CONFIGURE CHANNELS", 50, 363, 174, &Pictures::B4},
    {"B_SetPcmoClk", "SET PCMO CLOCK", 50, 389, 174, &Pictures::B4},
    {"B_PrepareClockStop", "PREPARE CLOCK STOP", 50, 416, 174, &Pictures::B2},
    {"B_ActivateClockStop1", "ACTIVATE CLOCK STOP", 50, 442, 174, &Pictures::B2},
    {"B_ChangeClockGear", "CHANGE CLOCK GEAR", 50, 467, 174, &Pictures::B2},
    {"B_SendMessage", "SEND DEBUG MESSAGE", 50, 511, 174, &Pictures::B1},
};

TEST_F(Window1Test, StartsWithTitleIconPagesAndNoMessage) {
  Window1& window = Open();
  EXPECT_EQ(window.objectName(), "Window1");
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis");
  // Opening builds the window without showing it, so the places checked in these cases must
  // already hold on a hidden window.
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(HasOwnIcon(window));
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(dialogs_.questions.empty());

  TabPanel* panel = window.TabPanel2();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->objectName(), "TabPanel2");
  ASSERT_EQ(panel->TabBar()->count(), 2);
  EXPECT_EQ(panel->TabBar()->tabText(0), "Sequence of Events");
  EXPECT_EQ(panel->TabBar()->tabText(1), "Traffic Initialization");
  EXPECT_EQ(panel->CurrentPage(), 0);
  EXPECT_EQ(InWindow(panel), QRect(20, 9, 892, 561));

  // The opening sequence ran: built-in automator tags, the two connector rows, the work folder.
  EXPECT_EQ(WindowModule1().strAutomator[0][0], "%DA1");
  // The event list further down starts empty, but the channel content does not: it already has one
  // entry for each connector row.
  EXPECT_EQ(WindowMessages().ChannelContent.size(), 2u);
  EXPECT_TRUE(std::filesystem::is_directory(HomeFile("Qor/DododOzer/tmp").toStdString()));
  EXPECT_TRUE(WindowMessages().EventList.empty());
  // The window gives its own libraries the built-in manufacturer table.
  EXPECT_TRUE(WindowModule1().ManIDLoader);
}

TEST_F(Window1Test, InsertButtonsHaveTheirCaptionsPlacesAndPictures) {
  Open();
  for (const InsertButtonCase& c : kInsertButtons) {
    SCOPED_TRACE(c.name);
    auto* button = Find<QPushButton>(c.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), c.caption);
    EXPECT_EQ(InWindow(button), QRect(c.left, c.top, c.width, 24));
    // With NoFocus a click on an insert button leaves the keyboard focus where it was.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button->font().bold());
    EXPECT_TRUE(button->isEnabled());
    ASSERT_FALSE(button->icon().isNull());
    const QPixmap& picture = c.picture();
    // The icon is asked for the picture at the picture's own size, so no scaling comes between the
    // two and the images can be compared pixel by pixel.
    EXPECT_EQ(button->icon().pixmap(picture.size()).toImage(), picture.toImage());
  }
  // The two groups hold the buttons of their families.
  auto* controlWords = Find<QGroupBox>("GroupBox1");
  auto* macros = Find<QGroupBox>("GroupBox3");
  EXPECT_EQ(controlWords->title(), "Control Words");
  EXPECT_EQ(InWindow(controlWords), QRect(35, 46, 204, 146));
  EXPECT_EQ(macros->title(), "General Purpose Macros");
  EXPECT_EQ(InWindow(macros), QRect(35, 204, 204, 346));
  EXPECT_EQ(Find<QPushButton>("B_WriteFrame")->parentWidget(), controlWords);
  EXPECT_EQ(Find<QPushButton>("B_SendMessage")->parentWidget(), macros);
}

TEST_F(Window1Test, ListCommentAndPostProcessingControlsStartAtTheirDefaults) {
  Window1& window = Open();
  QTreeWidget* list = window.EventListbox();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->objectName(), "EventListbox");
  EXPECT_EQ(InWindow(list), QRect(251, 115, 649, 396));
  EXPECT_EQ(list->columnCount(), 4);
  // The first three columns take 64 + 24 + 218 = 306 of the list's 649 pixels; the width of the
  // fourth is left unchecked.
  EXPECT_EQ(list->columnWidth(0), 64);
  EXPECT_EQ(list->columnWidth(1), 24);
  EXPECT_EQ(list->columnWidth(2), 218);
  EXPECT_TRUE(list->isHeaderHidden());
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(list->topLevelItemCount(), 0);

  auto* comment = Find<QTextEdit>("T_EventComment");
  EXPECT_EQ(InWindow(comment), QRect(251, 514, 649, 36));
  EXPECT_TRUE(comment->isReadOnly());
  EXPECT_TRUE(comment->toPlainText().isEmpty());

  auto* group = Find<QGroupBox>("GroupBox4");
  EXPECT_EQ(group->title(), "Script Post Processing");
  EXPECT_EQ(InWindow(group), QRect(20, 574, 891, 82));

  // The inner braces of each entry fill a QRect as left, top, width and height, not as two
  // corners.
  struct Check {
    const char* name;
    const char* caption;
    QRect place;
  };
  for (const Check& c :
       {Check{"CB_PingInsert", "Insert a PING frame at least every", {29, 601, 210, 20}},
        Check{"CB_AckAllFrames", "ACK READ / WRITE frames", {355, 601, 179, 20}},
        Check{"CB_EnableVCD", "Enable VCD output", {539, 601, 138, 20}},
        Check{"CB_EnableAutoRestart", "Enable Clock Stop auto restart after ", {29, 626, 210, 20}}}) {
    SCOPED_TRACE(c.name);
    auto* box = Find<QCheckBox>(c.name);
    EXPECT_EQ(box->text(), c.caption);
    EXPECT_EQ(InWindow(box), c.place);
    EXPECT_FALSE(box->isChecked());
  }
  auto* pingFrame = Find<QLineEdit>("T_PingFrame");
  auto* restartDelay = Find<QLineEdit>("T_RestartDelay");
  EXPECT_EQ(pingFrame->text(), "32");
  EXPECT_TRUE(pingFrame->isEnabled());
  EXPECT_EQ(InWindow(pingFrame), QRect(244, 600, 43, 20));
  EXPECT_EQ(restartDelay->text(), "200");
  // Unlike the PING field, which can be edited while its box is unchecked, the delay field stays
  // disabled until CB_EnableAutoRestart is checked.
  EXPECT_FALSE(restartDelay->isEnabled());
  EXPECT_EQ(InWindow(restartDelay), QRect(244, 625, 43, 20));
  EXPECT_EQ(InWindow(Find<QPushButton>("B_SendToTG")), QRect(707, 596, 90, 44));
  EXPECT_EQ(InWindow(Find<QPushButton>("B_Finalize")), QRect(809, 596, 90, 44));
  EXPECT_EQ(Find<QPushButton>("B_SendToTG")->text(), "SEND TO TG");
  EXPECT_EQ(Find<QPushButton>("B_Finalize")->text(), "FINALIZE");
}

// Each step builds on the one before, so their order matters. The state is held by reference and
// read again after every change, which shows that the controls take effect at once.
TEST_F(Window1Test, PostProcessingSettingsFollowTheirControls) {
  Window1& window = Open();
  Window1State& w = window.State();
  auto* pingInsert = Find<QCheckBox>("CB_PingInsert");
  auto* pingFrame = Find<QLineEdit>("T_PingFrame");

  // setText() emits textChanged but neither textEdited nor editingFinished, so the state has to
  // follow without a finished edit.
  pingFrame->setText("1");
  EXPECT_EQ(w.iInsertPing, 0) << "unchecked: no PING insertion whatever the field holds";
  EXPECT_EQ(w.strPingFrame, "1");
  // Checking the box applies the text already in the field: 1 is raised to 2, and the field is
  // rewritten to match. While the box was unchecked the 1 stood as typed.
  pingInsert->click();
  EXPECT_EQ(w.iInsertPing, 2);
  EXPECT_EQ(pingFrame->text(), "2");
  // Leading digits count and the rest is dropped, so "48x" gives 48.
  pingFrame->setText("48x");
  EXPECT_EQ(w.iInsertPing, 48);
  pingInsert->click();
  EXPECT_EQ(w.iInsertPing, 0);

  auto* autoRestart = Find<QCheckBox>("CB_EnableAutoRestart");
  auto* restartDelay = Find<QLineEdit>("T_RestartDelay");
  autoRestart->click();
  EXPECT_EQ(w.flgEnableAutoRestart, 1);
  EXPECT_TRUE(restartDelay->isEnabled());
  // Text without leading digits counts as 0 and raises no error.
  restartDelay->setText("abc");
  EXPECT_EQ(w.iRestartDelay, 0);
  autoRestart->click();
  EXPECT_EQ(w.flgEnableAutoRestart, 0);
  EXPECT_FALSE(restartDelay->isEnabled());
  // Switching the option off disables the field but keeps its text.
  EXPECT_EQ(restartDelay->text(), "abc");

  Find<QCheckBox>("CB_AckAllFrames")->click();
  Find<QCheckBox>("CB_EnableVCD")->click();
  EXPECT_EQ(w.flgAckAllFrames, 1);
  EXPECT_EQ(w.flgEnableVCD, 1);
}

}  // namespace
}  // namespace corvalis

namespace corvalis {
namespace {

TEST(SetApplicationIcon, WindowWithOwnerGivesTheIconToBoth) {
  QWidget owner;
  // The tool is declared after its owner, so it is destroyed first and detaches itself. In the
  // other order the owner would try to delete an object on the stack.
  QDialog tool(&owner);
  const QIcon icon = ProgramIcon();
  SetApplicationIcon(&tool, icon);
  // QIcon has no equality operator. Copies of one icon share a cache key, so equal keys show that
  // both windows hold this very icon.
  EXPECT_EQ(tool.windowIcon().cacheKey(), icon.cacheKey());
  EXPECT_EQ(owner.windowIcon().cacheKey(), icon.cacheKey());
}

TEST(SetApplicationIcon, WindowWithoutOwnerGetsItsIcon) {
  QDialog tool;
  // This call passes a resource path where the case above passes a QIcon.
  SetApplicationIcon(&tool, QStringLiteral(":/icons/corvalis_32.png"));
  EXPECT_TRUE(HasOwnIcon(tool));
  EXPECT_FALSE(tool.windowIcon().isNull());
  const QList<QSize> sizes = ProgramIcon().availableSizes();
  // These sizes are those of the program icon, not of the single picture given to the dialog.
  for (int size : {16, 32, 48, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

TEST(SetApplicationIcon, MissingOrUnreadableFileLeavesNoIconAndRaisesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString notAnImage = dir.filePath("Corvalis.ico");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is used as an icon.
  std::ofstream(notAnImage.toStdString()) << "not an icon";
  for (const QString& file : {dir.filePath("missing.ico"), notAnImage}) {
    SCOPED_TRACE(file.toStdString());
    // Owner and tool are made anew for each file, so nothing set in one round can show up in the
    // next.
    QWidget owner;
    QDialog tool(&owner);
    SetApplicationIcon(&tool, file);
    EXPECT_FALSE(HasOwnIcon(tool));
    EXPECT_FALSE(HasOwnIcon(owner));
  }
}

TEST(ProgramResources, ManIDLoaderReadsTheBuiltInTable) {
  // The expected text comes from the source tree, in the resources folder two levels above the
  // test data, and not from the built-in copy under test.
  const std::filesystem::path table =
      std::filesystem::path(CORVALIS_TEST_DATA).parent_path().parent_path() / "resources" / "ManID.csv";
  // Binary mode keeps line endings as they are, so the comparison is byte for byte.
  std::ifstream source(table, std::ios::binary);
  ASSERT_TRUE(source.is_open());
  // The parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::string expected((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  // Two empty texts would compare equal, so the source must have content for the checks below to
  // prove anything.
  ASSERT_FALSE(expected.empty());

  Module1Module module1;
  InstallManIDLoader(module1);
  ASSERT_TRUE(module1.ManIDLoader);
  EXPECT_EQ(module1.ManIDLoader(), expected);
  // The loader is tried directly and then through ManID(), which has to hand on the same text.
  EXPECT_EQ(module1.ManID(), expected);
  EXPECT_EQ(ReadResource(QStringLiteral(":/no/such/file")), "");

  // Installing it on one set of libraries leaves another without it.
  Module1Module other;
  // The loader belongs to the object it was installed on, so each new Module1Module needs its own
  // InstallManIDLoader() call before ManID() can return the table.
  EXPECT_FALSE(other.ManIDLoader);
  EXPECT_EQ(other.ManID(), "");
}

}  // namespace
}  // namespace corvalis
