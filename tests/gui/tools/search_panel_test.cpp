// The search panel over a real main window (offscreen): opening, searching by Return, the marks in
// the event list, folding, the context menu with the result file, the keys of the hit list and
// closing.
#include "gui/tools/search_panel.h"

#include <cerrno>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "../app/window1_test_support.h"
#include "core/events/event_types.h"
#include "gui/eventlist/event_list_editor.h"
#include "gui/eventlist/event_list_rows.h"
#include "gui/layout/disclosure_triangle.h"

namespace corvalis {
namespace {

// Drives the search panel with key presses, clicks and direct calls, and checks the effect on the
// panel and on the main window's event list. SetUp opens a window and adds five events, so rows 0
// to 4 hold Write, Read, Write, Ping and Write. A search for "write" therefore hits rows 0, 2 and
// 4, and one for "ping" hits row 3. Panel opens the panel or returns the open one, Search fills
// its field and presses Return, and MarkedRows and SelectedRows read the result back from the main
// list.
class SearchPanelTest : public Window1Test {
 protected:
  void SetUp() override {
    Window1Test::SetUp();
    Window1& w = Open();
    for (EventKind kind : {EventKind::Write, EventKind::Read, EventKind::Write, EventKind::Ping, EventKind::Write})
      AddNewEvent(w.GetSession(), kind);
    w.EventList().ShowAllEvents();
    dialogs_.onlyEventListSaves = false;
  }

  SearchPanel* Panel() {
    return ShowSearchPanel(window_->GetSession(), window_->EventListbox(), &dialogs_, window_.get());
  }
  // Looks the list up by its object name. The result is null if no child has that name, and the
  // callers use it unchecked.
  static QTreeWidget* HitList(SearchPanel* panel) {
    return panel->findChild<QTreeWidget*>(QStringLiteral("SearchListbox"));
  }
  // setText replaces whatever an earlier search left in the field. The search itself starts with
  // the Return key, so the key handling is covered too.
  void Search(SearchPanel* panel, const QString& text) {
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("T_Search"));
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Rows of the main list whose column-2 tag is the search-hit mark.
  std::vector<int> MarkedRows() const {
    // Row numbers come out in ascending order, so the tests can compare the whole vector. This
    // also shows that no other row carries a mark.
    std::vector<int> marked;
    QTreeWidget* list = window_->EventListbox();
    for (int r = 0; r < list->topLevelItemCount(); ++r)
      if (list->topLevelItem(r)->data(2, kCellTagRole).toString() == QStringLiteral("s")) marked.push_back(r);
    return marked;
  }
  std::vector<int> SelectedRows() const {
    std::vector<int> selected;
    QTreeWidget* list = window_->EventListbox();
    for (int r = 0; r < list->topLevelItemCount(); ++r)
      if (list->topLevelItem(r)->isSelected()) selected.push_back(r);
    return selected;
  }
};

TEST_F(SearchPanelTest, EditSearchOpensThePanel) {
  ASSERT_TRUE(window_->RunMenuCommand(QStringLiteral("EditSearch")));
  SearchPanel* panel = SearchPanelOf(window_.get());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->height(), SearchPanel::kOpenHeight);
}

TEST_F(SearchPanelTest, OpensInItsFirstStateAndStaysOne) {
  SearchPanel* panel = Panel();
  // A second call while the panel is open has to hand back the same object, not build another
  // panel.
  EXPECT_EQ(Panel(), panel);
  EXPECT_EQ(panel->windowTitle(), "Search in Event list");
  EXPECT_EQ(panel->size(), QSize(SearchPanel::kWidth, SearchPanel::kOpenHeight));
  EXPECT_TRUE(panel->findChild<DisclosureTriangle*>(QStringLiteral("DisclosureTriangle1"))->IsOpen());
  // Without hits there is nothing to step through, so both step buttons start disabled while
  // B_Search can be used.
  EXPECT_FALSE(panel->findChild<QPushButton*>(QStringLiteral("B_Next"))->isEnabled());
  EXPECT_FALSE(panel->findChild<QPushButton*>(QStringLiteral("B_Previous"))->isEnabled());
  EXPECT_TRUE(panel->findChild<QPushButton*>(QStringLiteral("B_Search"))->isEnabled());
  // With NoFocus a click on the button leaves the keyboard focus where it was.
  EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("B_Next"))->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(HitList(panel)->geometry(), QRect(20, 60, 700, 418));
  EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("T_Search"))->geometry(), QRect(51, 14, 595, 24));
  EXPECT_EQ(HitList(panel)->topLevelItemCount(), 0);
}

TEST_F(SearchPanelTest, ReturnSearchesAndMarksTheFirstHit) {
  SearchPanel* panel = Panel();
  // This selection has to be gone after the search: SelectedRows is then {0}, not {0, 3}.
  window_->EventListbox()->topLevelItem(3)->setSelected(true);  // PING, selected by hand before
  Search(panel, QStringLiteral("write"));
  QTreeWidget* hits = HitList(panel);
  ASSERT_EQ(hits->topLevelItemCount(), 3);
  // Column 0 of a hit holds the zero-based row of its event in the main list. The second "write"
  // hit is the event in row 2, hence "2" at hit index 1.
  EXPECT_EQ(hits->topLevelItem(1)->text(0), "2");
  EXPECT_EQ(hits->topLevelItem(1)->text(2).left(7), "WRITE (");
  // The title counts hits from 1, whereas iSearchIndex counts from 0.
  EXPECT_EQ(panel->windowTitle(), "Search in Event list: 3 items found (1/3)");
  EXPECT_TRUE(hits->topLevelItem(0)->isSelected());
  EXPECT_EQ(MarkedRows(), std::vector<int>{0});
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  EXPECT_TRUE(panel->findChild<QPushButton*>(QStringLiteral("B_Next"))->isEnabled());
  // The first hit is current and has no predecessor, so only B_Next is enabled.
  EXPECT_FALSE(panel->findChild<QPushButton*>(QStringLiteral("B_Previous"))->isEnabled());

  QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("B_Next")), Qt::LeftButton);
  EXPECT_EQ(panel->windowTitle(), "Search in Event list: 3 items found (2/3)");
  // The mark moves with the current hit and does not pile up: row 0 loses it when row 2 gets it.
  EXPECT_EQ(MarkedRows(), std::vector<int>{2});
  EXPECT_EQ(SelectedRows(), std::vector<int>{2});
  EXPECT_TRUE(hits->topLevelItem(1)->isSelected());
}

TEST_F(SearchPanelTest, ArrowKeysAndDoubleClicksInTheHitList) {
  SearchPanel* panel = Panel();
  Search(panel, QStringLiteral("write"));
  QTreeWidget* hits = HitList(panel);
  hits->setFocus();
  QTest::keyClick(hits, Qt::Key_Down);
  // The key moves the selection in the hit list, and the panel follows: hit 1 becomes current and
  // its event, row 2, takes the mark.
  EXPECT_EQ(panel->iSearchIndex(), 1);
  EXPECT_TRUE(hits->topLevelItem(1)->isSelected());  // moved by the list itself
  EXPECT_EQ(MarkedRows(), std::vector<int>{2});
  QTest::keyClick(hits, Qt::Key_Down);
  QTest::keyClick(hits, Qt::Key_Down);  // the last hit: nothing moves
  // Three presses from hit 0 end at index 2, so stepping stops at the last hit and does not wrap
  // round to the first.
  EXPECT_EQ(panel->iSearchIndex(), 2);
  EXPECT_TRUE(hits->topLevelItem(2)->isSelected());
  EXPECT_EQ(MarkedRows(), std::vector<int>{4});
  EXPECT_EQ(panel->windowTitle(), "Search in Event list: 3 items found (3/3)");

  // A double click below the rows changes nothing; one on row 0 makes it current.
  QTest::mouseDClick(hits->viewport(), Qt::LeftButton, {}, QPoint(100, 400));
  // The point (100, 400) lies far below three rows at the top of a list 418 pixels high, so no
  // item is under the click.
  EXPECT_EQ(panel->iSearchIndex(), 2);
  // visualItemRect answers in viewport coordinates and the click is sent to the viewport, so the
  // centre needs no conversion.
  const QRect first = hits->visualItemRect(hits->topLevelItem(0));
  QTest::mouseDClick(hits->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_EQ(panel->iSearchIndex(), 0);
  EXPECT_EQ(MarkedRows(), std::vector<int>{0});
}

TEST_F(SearchPanelTest, FoldingKeepsRowsAndSelection) {
  SearchPanel* panel = Panel();
  Search(panel, QStringLiteral("write"));
  // Moves to hit 1 before folding. Index 0 is also the starting value, so a fold that reset the
  // panel would go unnoticed there.
  QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("B_Next")), Qt::LeftButton);
  auto* triangle = panel->findChild<DisclosureTriangle*>(QStringLiteral("DisclosureTriangle1"));
  QTest::mouseClick(triangle, Qt::LeftButton);
  EXPECT_FALSE(triangle->IsOpen());
  EXPECT_EQ(panel->size(), QSize(SearchPanel::kWidth, SearchPanel::kFoldedHeight));
  // Folding only hides the list. The rows and the selection are checked once it is unfolded again.
  EXPECT_FALSE(HitList(panel)->isVisible());
  QTest::mouseClick(triangle, Qt::LeftButton);
  EXPECT_EQ(panel->size(), QSize(SearchPanel::kWidth, SearchPanel::kOpenHeight));
  EXPECT_TRUE(HitList(panel)->isVisible());
  EXPECT_EQ(HitList(panel)->topLevelItemCount(), 3);
  EXPECT_TRUE(HitList(panel)->topLevelItem(1)->isSelected());
  EXPECT_EQ(panel->iSearchIndex(), 1);
}

TEST_F(SearchPanelTest, ContextMenuOffersTheSaveOnlyWithHits) {
  SearchPanel* panel = Panel();
  {
    QMenu menu;
    // The call returns true even when it adds no entry, so the test has to look at the actions to
    // tell the two cases apart.
    EXPECT_TRUE(panel->SearchListbox_ConstructContextualMenu(menu));
    EXPECT_TRUE(menu.actions().isEmpty());
  }
  Search(panel, QStringLiteral("ping"));
  QMenu menu;
  panel->SearchListbox_ConstructContextualMenu(menu);
  ASSERT_EQ(menu.actions().size(), 1);
  EXPECT_EQ(menu.actions()[0]->text(), "Save content in text file");

  // Cancelled: nothing written, nothing shown.
  EXPECT_TRUE(panel->SearchListbox_ContextualMenuAction(menu.actions()[0]));
  // The request is recorded although the dialog is cancelled, which shows that the action got as
  // far as asking for a file.
  EXPECT_EQ(dialogs_.dialogKinds.back(), (QStringList{"save", "Search Result List", "txt", "Search.txt"}));
  EXPECT_TRUE(dialogs_.messages.empty());

  // With a file name as the answer, the same action now writes the file.
  dialogs_.saveFile = HomeFile(QStringLiteral("hits.txt"));
  panel->SearchListbox_ContextualMenuAction(menu.actions()[0]);
  QFile file(dialogs_.saveFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A hit is written as its row in the main list, a colon and the text of column 2, so the Ping
  // event in row 3 begins with "3:PING (".
  const QString ping = QStringLiteral("3:") + HitList(panel)->topLevelItem(0)->text(2);
  EXPECT_TRUE(ping.startsWith("3:PING ("));
  // The file is opened without text translation, so the comparison covers the line ends as well: a
  // title line and one line for the hit, each closed by CR LF.
  EXPECT_EQ(QString::fromUtf8(file.readAll()),
            QStringLiteral("[DododOzer][Corvalis][Rev 1.2.21] Search Result List\r\n") + ping + "\r\n");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(SearchPanelTest, FailedSaveIsReported) {
  SearchPanel* panel = Panel();
  Search(panel, QStringLiteral("ping"));
  // A folder that already has the target's name makes opening it for writing fail with EISDIR,
  // without depending on file permissions.
  ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("folder.txt")));
  // Calls the save directly to see its result. The caller gets SystemError(EISDIR), while the
  // message shown carries the plain errno value.
  EXPECT_EQ(panel->SaveSearchContent(HomeFile(QStringLiteral("folder.txt")).toStdString()), SystemError(EISDIR));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], QStringLiteral("File Access Error : %1").arg(EISDIR));
}

TEST_F(SearchPanelTest, SaveIntoAMissingFolderReportsTheSystemError) {
  // Through the hit list's context menu: the file cannot be created, and the
  // message names the system's error number, not the program's own -5.
  SearchPanel* panel = Panel();
  Search(panel, QStringLiteral("ping"));
  QMenu menu;
  panel->SearchListbox_ConstructContextualMenu(menu);
  ASSERT_EQ(menu.actions().size(), 1);
  // The test never creates the folder "gone", so opening the file fails with ENOENT.
  dialogs_.saveFile = HomeFile(QStringLiteral("gone/hits.txt"));
  panel->SearchListbox_ContextualMenuAction(menu.actions()[0]);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], QStringLiteral("File Access Error : %1").arg(ENOENT));
  EXPECT_FALSE(QFile::exists(dialogs_.saveFile));
}

TEST_F(SearchPanelTest, ClosingClearsMarksAndReopeningIsEmpty) {
  SearchPanel* panel = Panel();
  Search(panel, QStringLiteral("write"));
  QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("B_Next")), Qt::LeftButton);
  // The current hit is row 2, so this puts a second mark on row 4 by hand. Closing has to clear it
  // too, not just the mark of the current hit.
  window_->EventListbox()->topLevelItem(4)->setData(2, kCellTagRole, QStringLiteral("s"));
  ASSERT_FALSE(MarkedRows().empty());
  panel->close();
  EXPECT_TRUE(MarkedRows().empty());
  // The window must have no panel as soon as close returns, because the next Panel call has to
  // build a new one.
  EXPECT_EQ(SearchPanelOf(window_.get()), nullptr);

  SearchPanel* again = Panel();
  EXPECT_NE(again, panel);
  EXPECT_EQ(HitList(again)->topLevelItemCount(), 0);
  EXPECT_EQ(again->iNumberOfFoundItems(), 0);
  // Index 0 is reported both without hits and on the first hit; only iNumberOfFoundItems tells the
  // two apart.
  EXPECT_EQ(again->iSearchIndex(), 0);
  EXPECT_EQ(again->windowTitle(), "Search in Event list");
  EXPECT_FALSE(again->findChild<QPushButton*>(QStringLiteral("B_Next"))->isEnabled());
  EXPECT_FALSE(again->findChild<QPushButton*>(QStringLiteral("B_Previous"))->isEnabled());
}

TEST_F(SearchPanelTest, MainWindowClosingClearsTheMarks) {
  SearchPanel* panel = Panel();
  Search(panel, QStringLiteral("write"));
  CloseSearchPanel(window_.get(), window_->EventListbox());
  EXPECT_TRUE(MarkedRows().empty());
  // Sets a mark while no panel exists. The second call has to clear it, so the clearing must not
  // depend on finding an open panel.
  window_->EventListbox()->topLevelItem(1)->setData(2, kCellTagRole, QStringLiteral("s"));
  CloseSearchPanel(window_.get(), window_->EventListbox());  // no panel open
  EXPECT_TRUE(MarkedRows().empty());
}

// Draws the panel for the documentation (docs/search-panel.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*SearchPanelDocs*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
TEST_F(SearchPanelTest, DISABLED_SearchPanelDocsScreenshot) {
  // One line per event row and one column per parameter. The text "0x0005" stands in the lines for
  // rows 0, 1 and 4; the line for the Ping in row 3 is empty.
  const char* values[][3] = {{"1", "0x0005", "0x10"}, {"2", "0x0005", "0x00"}, {"1", "0x0040", "0x05"},
                             {"", "", ""}, {"3", "0x0005", "0x7F"}};
  for (int e = 0; e < 5; ++e) {
    MsgEvent& event = *WindowMessages().EventList[static_cast<size_t>(e)];
    // The check against ParameterCount keeps the loop from writing past the values of an event
    // with fewer than three parameters.
    for (int p = 0; p < 3 && p < event.ParameterCount; ++p) event.ParameterValue[static_cast<size_t>(p)] = values[e][p];
  }
  // The values were written straight into the events, so the list is refreshed before the panel is
  // opened and searched.
  window_->EventList().EventListRefresh();
  SearchPanel* panel = Panel();
  Search(panel, QStringLiteral("0x0005"));
  QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("B_Next")), Qt::LeftButton);
  panel->findChild<QLineEdit*>(QStringLiteral("T_Search"))->clearFocus();  // no text cursor in the picture
  QCoreApplication::processEvents();
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  // An unset variable and an empty one both give an empty string and lead to the default folder.
  const QString folder =
      named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
  // Saving does not create folders, so the target folder has to exist already.
  ASSERT_TRUE(panel->grab().save(QDir(folder).filePath(QStringLiteral("search-panel.png"))));
}

}  // namespace
}  // namespace corvalis
