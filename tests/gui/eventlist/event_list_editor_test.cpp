// The "Sequence of Events" tab driven through its widgets: rows, insertion, value menus, in-place
// editing, the contextual menu, copy, cut, paste, delete, reordering, drops and the checker's marks.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextEdit>

#include "core/checker/protocol_checker.h"
#include "core/files/support_text_file.h"
#include "event_list_test_support.h"
#include "core/model/stream.h"
#include "gui/eventlist/captured_drag.h"

namespace corvalis {
namespace {

// Sends the event straight to the viewport with a viewport-relative position, as the list expects
// for hit testing. sendEvent returns only after the event was handled, so the menu answer in
// menuChoice_ must be set before this call, and popups_ and menuEntries_ can be read right after
// it.
void RightClick(QTreeWidget* list, const QPoint& pos) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
  QApplication::sendEvent(list->viewport(), &event);
}

// Hands dropped data to the list's drop handler, as the toolkit does at the end of a drag (the
// toolkit delivers drop events only while a drag of its own is under way).
bool Drop(EventListEditor& editor, QMimeData* data) {
  // The answer is kept before the data is deleted. This helper owns the object: callers pass one
  // made with new and must not touch it afterwards, whether the drop was taken or refused.
  const bool taken = editor.EventListbox_DropObject(data);
  delete data;
  return taken;
}

// A macro event unfolds into its own parameters followed by the frames derived from them, and the
// list gives up dragging while the row is open.
TEST_F(EventListTest, SetFrameShapeExpandsToItsParametersAndFrames) {
  OpenShown();
  Press(EventKind::SetFrameShape);
  QTreeWidgetItem* row = Row(0);
  EXPECT_TRUE(List()->dragEnabled());
  row->setExpanded(true);
  EXPECT_FALSE(List()->dragEnabled());
  // Five parameter rows come first, then two derived frames, so the frames sit at child 5 and 6.
  // Other tests rely on these positions.
  ASSERT_EQ(row->childCount(), 7);
  const char* names[] = {"Device Address (DA)", "Select Bank (BSEL)", "Row Control (ROW)", "Column Control (COL)",
                         "SSP Period (P)"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(row->child(i)->text(2), names[i]);
    EXPECT_EQ(row->child(i)->text(0), "");
    // Parameter rows hold no tag in column 0, while the frame rows below hold their frame index
    // there ("0" and "1"). That difference tells the two sorts of child row apart.
    EXPECT_FALSE(row->child(i)->data(0, kCellTagRole).isValid());
  }
  EXPECT_EQ(row->child(5)->text(2), "WRITE");
  // RA=0x0060 belongs to the default bank 0. Picking bank 1 turns it into 0x0070, which the menu
  // and paste tests use as proof that the macro was derived again.
  EXPECT_EQ(row->child(5)->text(3), "DA=15, RA=0x0060, D=0x00");
  EXPECT_EQ(row->child(5)->data(0, kCellTagRole).toString(), "0");
  EXPECT_TRUE(row->child(5)->font(2).bold());
  EXPECT_EQ(row->child(6)->text(2), "Set SSP");
  EXPECT_EQ(row->child(6)->text(3), "P=0");
  EXPECT_EQ(row->child(6)->data(0, kCellTagRole).toString(), "1");
  row->setExpanded(false);
  // Collapsing removes the child rows instead of hiding them, so a child pointer taken before a
  // collapse must not be used after it. Fetch the child again from its row once it is expanded.
  EXPECT_EQ(row->childCount(), 0);
  EXPECT_TRUE(List()->dragEnabled());
}

// Dragging depends on the whole list and not on the row last touched: it is off as long as at
// least one event is open.
TEST_F(EventListTest, ExpandAllCollapseAllAndTheDragSwitch) {
  Window1& window = OpenShown();
  for (int i = 0; i < 3; ++i) Press(EventKind::Write);
  EXPECT_TRUE(window.RunMenuCommand("EditExpendAll"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Row(i)->isExpanded());
    EXPECT_EQ(Row(i)->childCount(), 3);
  }
  EXPECT_FALSE(List()->dragEnabled());
  Row(0)->setExpanded(false);
  // One of three rows is closed and two are still open, so dragging has to stay off. A handler
  // that turned it on at each collapse would fail here.
  EXPECT_FALSE(List()->dragEnabled());
  EXPECT_TRUE(window.RunMenuCommand("EditColapseAll"));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Row(i)->isExpanded());
  EXPECT_TRUE(List()->dragEnabled());
}

// A new event goes in directly behind the selected one, becomes the selection itself, and causes a
// check of the full list.
TEST_F(EventListTest, InsertBehindTheSelectedEventRunsTheChecker) {
  OpenShown();
  for (int i = 0; i < 3; ++i) Press(EventKind::Comment);
  SelectRows({0});
  Edited() = 0;
  // The earlier presses have already filled the marks. Emptying them here makes the later size of
  // 4 proof that this insertion ran the checker, and not a leftover.
  State().Window1.strEventMark.clear();
  Press(EventKind::Write);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Comment", "WRITE", "Comment", "Comment"}));
  EXPECT_TRUE(Row(1)->isSelected());
  EXPECT_FALSE(Row(0)->isSelected());
  ExpectRowsNumberedInOrder();
  EXPECT_EQ(State().Window1.strEventMark.size(), 4u);  // the checker ran over the whole list
  EXPECT_EQ(Edited(), 1);
}

// Follows one menu choice through each place that has to change: the parameter row, the stored
// parameter value, the derived WRITE frame, the summary on the event row and the edited flag.
TEST_F(EventListTest, ChoosingBankOneFromTheContextMenuRewritesTheFrame) {
  OpenShown();
  Press(EventKind::SetFrameShape);
  QTreeWidgetItem* row = Row(0);
  row->setExpanded(true);
  Edited() = 0;
  menuChoice_ = "1 - Bank 1";
  RightClick(List(), CellPoint(row->child(1), 3));
  EXPECT_EQ(popups_, 1);
  EXPECT_EQ(menuEntries_, (std::vector<QString>{"0 - Bank 0", "1 - Bank 1"}));
  EXPECT_EQ(row->child(1)->text(3), "1 - Bank 1");
  EXPECT_EQ(Events().EventList[0]->ParameterValue[1], "1 - Bank 1");
  EXPECT_EQ(row->child(5)->text(3), "DA=15, RA=0x0070, D=0x00");
  // The row text is compared with a freshly made Summary(), so the test fails if the stored value
  // changed but the event row was not redrawn.
  EXPECT_EQ(row->text(3), QString::fromStdString(Events().EventList[0]->Summary()));
  EXPECT_EQ(Edited(), 1);
}

// The choice goes to the row the menu was opened on, not to the selected row.
TEST_F(EventListTest, ContextMenuChoiceAppliesToItsOwnRow) {
  // The selection is put on event 0 while the menu opens on event 1. With both at the same default
  // address, a choice that followed the selection would change event 0 and leave event 1 alone.
  OpenShown();
  Press(EventKind::Write);
  Press(EventKind::Write);
  Row(0)->setExpanded(true);
  Row(1)->setExpanded(true);
  List()->clearSelection();
  Row(0)->child(0)->setSelected(true);
  menuChoice_ = "14 - Master";
  RightClick(List(), CellPoint(Row(1)->child(0), 3));
  EXPECT_EQ(Events().EventList[1]->ParameterValue[0], "14 - Master");
  EXPECT_EQ(Events().EventList[0]->ParameterValue[0], "0 - Not Enumerated");
}

// Whether a menu opens depends on the parameter: a frame start's repeat has nothing to offer, a
// loop's repeat offers "Infinite" only. The popup count is what shows that no menu came up.
TEST_F(EventListTest, ContextMenusOfFrameStartRepeatAndLoopRepeat) {
  OpenShown();
  Press(EventKind::FrameStart);
  Press(EventKind::LoopBegin);
  Row(0)->setExpanded(true);
  RightClick(List(), CellPoint(Row(0)->child(0), 3));
  EXPECT_EQ(popups_, 0);  // no entries: no menu
  Row(1)->setExpanded(true);
  RightClick(List(), CellPoint(Row(1)->child(0), 3));
  EXPECT_EQ(menuEntries_, std::vector<QString>{"Infinite"});
  RightClick(List(), CellPoint(Row(1), 3));  // an event row offers nothing
  // The count stays at 1 from the loop's repeat row, so the click on the event row opened nothing.
  // menuEntries_ cannot show this, since it is only compared before that click.
  EXPECT_EQ(popups_, 1);
}

// Pins the horizontal hit range of the icon in a list value's cell from both sides.
TEST_F(EventListTest, ListIconOpensTheValueMenuOnItsPixelsOnly) {
  OpenShown();
  Press(EventKind::FrameStart);
  QTreeWidgetItem* row = Row(0);
  row->setExpanded(true);
  QTreeWidgetItem* phy = row->child(5);
  ASSERT_EQ(phy->text(2), "Select PHY (PHY)");
  ASSERT_EQ(phy->data(3, kCellTagRole).toString(), "0");
  // Offsets 0 and 22 are the nearest misses. The presses further down at 1 and 21 both open the
  // menu, so the active range is 1 to 21, both ends included.
  for (int dx : {0, 22}) QTest::mousePress(List()->viewport(), Qt::LeftButton, {}, CellPoint(phy, 3, dx));
  EXPECT_EQ(popups_, 0);
  Edited() = 0;
  menuChoice_ = "1 - High PHY";
  QTest::mousePress(List()->viewport(), Qt::LeftButton, {}, CellPoint(phy, 3, 1));
  QTest::mouseRelease(List()->viewport(), Qt::LeftButton, {}, CellPoint(phy, 3, 1));
  EXPECT_EQ(popups_, 1);
  EXPECT_EQ(menuEntries_, (std::vector<QString>{"0 - Basic PHY", "1 - High PHY", "Repeat - previous value"}));
  EXPECT_EQ(phy->text(3), "1 - High PHY");
  // The PHY row is child 5 and its value is stored under the same index 5. The forced flags of the
  // same event are stored apart from their rows, at 10 and 11.
  EXPECT_EQ(Events().EventList[0]->ParameterValue[5], "1 - High PHY");
  EXPECT_EQ(row->text(3), QString::fromStdString(Events().EventList[0]->Summary()));
  EXPECT_EQ(Edited(), 1);
  menuChoice_.clear();  // dismissed: nothing stored
  QTest::mousePress(List()->viewport(), Qt::LeftButton, {}, CellPoint(phy, 3, 21));
  // The popup counter rises to 2 although nothing is chosen. This shows that the menu did open and
  // that the unchanged value comes from the dismissal, not from a press that missed the icon.
  EXPECT_EQ(popups_, 2);
  EXPECT_EQ(Events().EventList[0]->ParameterValue[5], "1 - High PHY");
}

// Typing into a value cell goes through a line edit that the view creates inside its viewport. On
// commit the text has to reach the stored parameter, the cell and the event's summary.
TEST_F(EventListTest, EditAValueInPlace) {
  OpenShown();
  Press(EventKind::Write);
  QTreeWidgetItem* row = Row(0);
  row->setExpanded(true);
  QTreeWidgetItem* data = row->child(2);
  Edited() = 0;
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(data, 3));
  auto* editor = List()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // The editor opens with the old value in it. Selecting everything first makes the typed text
  // replace that value instead of being added to it.
  editor->selectAll();
  QTest::keyClicks(editor, "0x1a");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor commits and closes through a queued call
  EXPECT_EQ(Events().EventList[0]->ParameterValue[2], "0x1a");
  EXPECT_EQ(data->text(3), "0x1a");
  EXPECT_EQ(row->text(3), "DA=0, RA=0x0000, D=0x1a");
  EXPECT_EQ(Edited(), 1);
  // The key-down flag must be back at 0 once the edit has been committed, although keys were
  // pressed during it.
  EXPECT_EQ(State().Window1.flgKeyDown, 0);
  // A list value opens no editor.
  row->setExpanded(false);
  Press(EventKind::FrameStart);
  Row(1)->setExpanded(true);
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(1)->child(7), 3));
  QApplication::processEvents();
  // findChild returns any line edit under the viewport, so this check also needs the editor of the
  // first edit to be gone by now.
  EXPECT_EQ(List()->viewport()->findChild<QLineEdit*>(), nullptr);
}

// A macro is derived again when its text changed, also when the text came without a key press.
TEST_F(EventListTest, PastedTextReexpandsTheMacro) {
  OpenShown();
  Press(EventKind::SetFrameShape);
  QTreeWidgetItem* row = Row(0);
  row->setExpanded(true);
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(row->child(1), 3));
  auto* editor = List()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // setText produces no key events for the characters. An expansion that waited for typed
  // characters would miss the change and leave the derived address at 0x0060; the Return key that
  // follows merely commits.
  editor->setText("1 - Bank 1");  // as an input method or a paste would
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor commits and closes through a queued call
  EXPECT_EQ(row->child(5)->text(3), "DA=15, RA=0x0070, D=0x00");
}

// The check boxes of a frame start are stored as text among its parameters: the box of child 1 in
// value 10 and that of child 2 in value 11, as "1" or "0".
TEST_F(EventListTest, ForcedFlagBoxesOfFrameStart) {
  OpenShown();
  Press(EventKind::FrameStart);
  QTreeWidgetItem* row = Row(0);
  row->setExpanded(true);
  EXPECT_EQ(row->child(1)->checkState(0), Qt::Unchecked);
  // Child 3 has no check state at all, which is not the same as an unchecked box: the role returns
  // an invalid value, so no box is drawn.
  EXPECT_FALSE(row->child(3)->data(0, Qt::CheckStateRole).isValid());
  Edited() = 0;
  row->child(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(Events().EventList[0]->ParameterValue[10], "1");
  row->child(2)->setCheckState(0, Qt::Checked);
  row->child(2)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(Events().EventList[0]->ParameterValue[11], "0");
  // Three box changes since the reset still leave this at 1, so it works as a flag and not as a
  // count of edits.
  EXPECT_EQ(Edited(), 1);
  // Collapsing drops the child rows and expanding makes new ones, so the box seen afterwards can
  // only come from the stored "1" and not from the old widget row.
  row->setExpanded(false);
  row->setExpanded(true);
  EXPECT_EQ(row->child(1)->checkState(0), Qt::Checked);
}

// Copying empties the selection, so the target is selected afresh before pasting. The pasted
// events land behind it in their copied order, and the last of them ends up selected.
TEST_F(EventListTest, CopyTwoEventsAndPasteThemBehindAThird) {
  Window1& window = OpenShown();
  Press(EventKind::Write);
  Press(EventKind::Read);
  Press(EventKind::Ping);
  Press(EventKind::Comment);
  // The copy, cut and paste commands of the menu act on events only while the list has the focus,
  // so the test secures it before using them.
  List()->setFocus();
  ASSERT_EQ(window.focusWidget(), List());
  SelectRows({0, 1});
  EXPECT_TRUE(window.RunMenuCommand("EditCopyEvent"));
  EXPECT_TRUE(List()->selectedItems().isEmpty());
  ASSERT_EQ(Events().CopyList.size(), 2u);
  SelectRows({2});
  Edited() = 0;
  EXPECT_TRUE(window.RunMenuCommand("EditPasteEvent"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"WRITE", "READ", "PING", "WRITE", "READ", "Comment"}));
  ExpectRowsNumberedInOrder();
  EXPECT_TRUE(Row(4)->isSelected());
  EXPECT_EQ(Edited(), 1);
  // Compares the pointers, not the contents: pasting must put in a new event. If the clipboard's
  // own object were inserted, editing the pasted row would change what the next paste delivers.
  EXPECT_NE(Events().EventList[3], Events().CopyList[0]);
}

// With a text field focused, copy and cut report false and leave both the clipboard and the list
// as they were, so the same commands remain free for the field.
TEST_F(EventListTest, ClipboardCommandsNeedTheListFocus) {
  Window1& window = OpenShown();
  Press(EventKind::Write);
  auto* field = window.findChild<QLineEdit*>("T_PingFrame");
  ASSERT_NE(field, nullptr);
  field->setFocus();
  SelectRows({0});
  EXPECT_FALSE(window.RunMenuCommand("EditCopyEvent"));
  EXPECT_FALSE(window.RunMenuCommand("EditCutEvent"));
  EXPECT_TRUE(Events().CopyList.empty());
  EXPECT_EQ(Events().EventItemCount, 1);
  EXPECT_TRUE(window.RunMenuCommand("EditClear"));  // Delete needs no focus
  EXPECT_EQ(Events().EventItemCount, 0);
}

// Removing events changes how the remaining ones are judged, so each removal has to produce a full
// new set of marks, one for each event that is left.
TEST_F(EventListTest, CutAndDeleteRerunTheChecker) {
  Window1& window = OpenShown();
  Press(EventKind::LoopBegin);
  Press(EventKind::Write);
  Press(EventKind::LoopEnd);
  Press(EventKind::Write);
  List()->setFocus();
  const std::string markOfLoop = EventMark(State().Window1, 0);
  // A precondition: the loop must carry a mark before the cut, otherwise the comparison of new
  // marks and rows below would say little about the rerun.
  ASSERT_FALSE(markOfLoop.empty());
  SelectRows({0});
  Edited() = 0;
  EXPECT_TRUE(window.RunMenuCommand("EditCutEvent"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"WRITE", "Loop End", "WRITE"}));
  EXPECT_EQ(Events().CopyList.size(), 1u);
  EXPECT_EQ(Edited(), 1);
  ExpectRowsNumberedInOrder();
  EXPECT_EQ(State().Window1.strEventMark.size(), 3u);
  // Column 1 of each row must show the mark for its new position. Rows that kept their text after
  // the shift by one would still show marks of the old numbering.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Row(i)->text(1), QString::fromStdString(EventMark(State().Window1, i)));
  EXPECT_TRUE(Row(0)->isSelected());  // the event behind the deleted one

  // Cut with nothing selected keeps the clipboard.
  List()->clearSelection();
  // The command still returns true because the list has the focus. The result tells whether the
  // list took the command, not whether an event was cut.
  EXPECT_TRUE(window.RunMenuCommand("EditCutEvent"));
  EXPECT_EQ(Events().CopyList.size(), 1u);
  EXPECT_EQ(Events().CopyList[0]->Name, "Loop Begin");

  // The Delete key removes the selected events and checks again.
  SelectRows({0, 2});
  Edited() = 0;
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_EQ(Names(), std::vector<std::string>{"Loop End"});
  EXPECT_EQ(State().Window1.strEventMark.size(), 1u);
  EXPECT_EQ(Edited(), 1);
  SelectRows({0});
  QTest::keyClick(List(), Qt::Key_Escape);
  EXPECT_TRUE(List()->selectedItems().isEmpty());
}

// Calls the reorder handler directly with a target position. The number is the index the moved
// event has afterwards: row 4 moved to 1 pushes READ, PING and Comment down by one.
TEST_F(EventListTest, DragAnEventToANewPlace) {
  OpenShown();
  const EventKind kinds[] = {EventKind::Write, EventKind::Read, EventKind::Ping, EventKind::Comment,
                             EventKind::SetFrameShape};
  for (EventKind kind : kinds) Press(kind);
  SelectRows({4});
  Edited() = 0;
  State().Window1.strEventMark.clear();
  window_->EventList().EventListbox_DragReorderRows(1);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"WRITE", "SET FRAME SHAPE", "READ", "PING", "Comment"}));
  ExpectRowsNumberedInOrder();
  // The derived frames must travel with the macro event. Losing them would leave a row without the
  // two frames it had before the move.
  EXPECT_EQ(Events().EventList[1]->Frames.size(), 2u);
  EXPECT_EQ(State().Window1.strEventMark.size(), 5u);
  EXPECT_EQ(Edited(), 1);
  EXPECT_TRUE(Row(1)->font(2).bold());

  // Dropped on its own place: nothing moves, the checker still runs.
  SelectRows({2});
  State().Window1.strEventMark.clear();
  window_->EventList().EventListbox_DragReorderRows(2);
  EXPECT_EQ(Names()[2], "READ");
  EXPECT_EQ(State().Window1.strEventMark.size(), 5u);

  // Rows of another list are no captured commands.
  auto* foreign = new QMimeData();
  foreign->setData("application/x-qabstractitemmodeldatalist", QByteArray("x"));
  SelectRows({0});
  EXPECT_FALSE(Drop(window_->EventList(), foreign));
  EXPECT_EQ(Names()[0], "WRITE");
}

// Rows of the list whose picture holds the selection colour (active or inactive), by row index.
std::vector<int> RowsDrawnSelected(QTreeWidget* list) {
  // The picture is taken from the viewport, so its origin matches that of visualItemRect and no
  // header offset is needed.
  const QImage picture = list->viewport()->grab().toImage();
  const double ratio = picture.devicePixelRatio();
  // Both colour groups are accepted because the window may or may not be the active one when the
  // picture is taken, and the selection may then be painted differently.
  const QColor colours[] = {list->palette().color(QPalette::Active, QPalette::Highlight),
                            list->palette().color(QPalette::Inactive, QPalette::Highlight)};
  std::vector<int> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QRect rect = list->visualItemRect(list->topLevelItem(i));
    bool found = false;
    for (int y = rect.top(); y <= rect.bottom() && !found; ++y) {
      for (int x = 0; x < list->viewport()->width() && !found; ++x) {
        const QColor pixel = picture.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
        // One pixel of exactly the selection colour is enough, so text and icons painted over the
        // row do no harm as long as some background shows.
        for (const QColor& colour : colours) found = found || pixel == colour;
      }
    }
    if (found) rows.push_back(i);
  }
  return rows;
}

// A row dropped below the last row of the main window's list: the moved event is the selection and
// the current row, every other row is drawn as an unselected row, also after a click elsewhere.
TEST_F(EventListTest, TheMovedEventIsTheOnlySelectedRow) {
  Window1& window = OpenShown();
  // The later checks look at painted pixels and send real mouse clicks, so the window has to be on
  // screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const EventKind kinds[] = {EventKind::Write, EventKind::Read, EventKind::Ping, EventKind::Comment,
                             EventKind::SetFrameShape};
  for (EventKind kind : kinds) Press(kind);
  List()->clearSelection();
  // Two plain clicks leave a real history behind: row 1 was selected and current before row 3 took
  // over. A stale selection or current row would come to light after the move.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(1), 2));
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(3), 2));
  ASSERT_EQ(List()->selectedItems(), QList<QTreeWidgetItem*>{Row(3)});

  // A drop below the last row hands the last row's position to the handler.
  window_->EventList().EventListbox_DragReorderRows(List()->topLevelItemCount() - 1);
  // The event of row 3 leaves its place before it is put in at 4, so SET FRAME SHAPE moves up to 3
  // and the moved Comment becomes the last row.
  EXPECT_EQ(Names(), (std::vector<std::string>{"WRITE", "READ", "PING", "SET FRAME SHAPE", "Comment"}));
  ExpectRowsNumberedInOrder();
  EXPECT_EQ(List()->selectedItems(), QList<QTreeWidgetItem*>{Row(4)});
  EXPECT_EQ(List()->currentItem(), Row(4));
  EXPECT_EQ(RowsDrawnSelected(List()), std::vector<int>{4});

  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(0), 2));
  EXPECT_EQ(List()->selectedItems(), QList<QTreeWidgetItem*>{Row(0)});
  EXPECT_EQ(RowsDrawnSelected(List()), std::vector<int>{0});

  // Moved upwards the same way.
  window_->EventList().EventListbox_DragReorderRows(2);
  // WRITE goes from row 0 to row 2, and READ and PING each move up by one to fill the gap.
  EXPECT_EQ(Names(), (std::vector<std::string>{"READ", "PING", "WRITE", "SET FRAME SHAPE", "Comment"}));
  EXPECT_EQ(List()->selectedItems(), QList<QTreeWidgetItem*>{Row(2)});
  EXPECT_EQ(RowsDrawnSelected(List()), std::vector<int>{2});
}

// The messages of one event are shown in two ways, in the comment area after a click and as menu
// entries on its mark column, and both have to agree.
TEST_F(EventListTest, CheckerMarksAndMessagesOfABrokenLoop) {
  OpenShown();
  Press(EventKind::LoopBegin);
  for (int i = 0; i < 3; ++i) Press(EventKind::Write);
  Press(EventKind::LoopEnd);
  const CheckerOutput& checker = State().Window1;
  ASSERT_FALSE(checker.iEventErrorID.empty());
  EXPECT_FALSE(Row(0)->text(1).isEmpty());
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(0), 2));
  auto* comment = window_->findChild<QTextEdit*>("T_EventComment");
  ASSERT_NE(comment, nullptr);
  EXPECT_FALSE(comment->toPlainText().isEmpty());
  // The stored messages end with a line end. The area must drop the last one, or the comparison
  // with the joined menu entries below would not match.
  EXPECT_FALSE(comment->toPlainText().endsWith('\n'));
  RightClick(List(), CellPoint(Row(0), 1, 5));
  EXPECT_EQ(State().Window1.iMenuType, 1);
  ASSERT_FALSE(menuEntries_.empty());
  EXPECT_EQ(QStringList(menuEntries_.begin(), menuEntries_.end()).join('\n'), comment->toPlainText());
  // An event without messages empties the area.
  int clean = -1;
  // The loop runs on after a hit, so it settles on the last row without a mark. If each row had
  // one, clean stays at -1 and the assertion stops the test before Row is called with it.
  for (int i = 0; i < List()->topLevelItemCount(); ++i)
    if (Row(i)->text(1).isEmpty()) clean = i;
  ASSERT_GE(clean, 0);
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(clean), 2));
  EXPECT_TRUE(comment->toPlainText().isEmpty());
}

TEST_F(EventListTest, LoopsThatDoNotPairAreErrorsNamingTheirRows) {
  using K = EventKind;
  // Rows in marks and messages are counted from 0 after the deletion: without its first row, a
  // loop's end moves from row 2 to row 1. An end pairs with the nearest open begin, so of two
  // begins and one end, row 0 is left over.
  const struct {
    std::vector<EventKind> pressed;
    int deleted;  // the row deleted with the Delete key; -1 none
    std::vector<QString> marks;
    int row;  // the row whose messages hold `message`; -1 none
    const char* message;
  } cases[] = {
      {{K::LoopBegin, K::FrameStart, K::LoopEnd}, 0, {"", "E"}, 1, "Error: The Loop End of row 1 has no Loop Begin before it. "},
      {{K::LoopBegin, K::FrameStart, K::LoopEnd}, 2, {"E", ""}, 0, "Error: The Loop Begin of row 0 has no Loop End after it. "},
      {{K::LoopBegin, K::LoopEnd, K::LoopEnd}, -1, {"", "", "E"}, 2,
       "Error: The Loop End of row 2 has no Loop Begin before it. "},
      {{K::LoopBegin, K::LoopBegin, K::LoopEnd}, -1, {"E", "", ""}, 0,
       "Error: The Loop Begin of row 0 has no Loop End after it. "},
      // Loops that pair, nested or not, are untouched.
      {{K::LoopBegin, K::LoopEnd}, -1, {"", ""}, -1, ""},
      {{K::LoopBegin, K::LoopBegin, K::LoopEnd, K::LoopEnd}, -1, {"", "", "", ""}, -1, ""},
  };
  for (const auto& c : cases) {
    OpenShown();
    for (const EventKind kind : c.pressed) Press(kind);
    if (c.deleted >= 0) {
      SelectRows({c.deleted});
      List()->setFocus();
      QTest::keyClick(List(), Qt::Key_Delete);
    }
    // One mark is expected for each remaining row, so this also fails if events of the previous
    // case were still in the list. It guards the indexing of marks in the loop below.
    ASSERT_EQ(List()->topLevelItemCount(), static_cast<int>(c.marks.size()));
    for (int i = 0; i < List()->topLevelItemCount(); ++i) EXPECT_EQ(Row(i)->text(1), c.marks[static_cast<size_t>(i)]) << i;
    const CheckerOutput& checker = State().Window1;
    std::string messages;
    for (size_t k = 0; k < checker.iEventErrorID.size(); ++k)
      if (checker.iEventErrorID[k] == c.row) messages += checker.strEventError[k];
    // Everything reported for the row is joined before comparing, so a second message or a
    // duplicate fails as well as a wrong text.
    EXPECT_EQ(messages, c.row < 0 ? std::string() : std::string(c.message) + kPlatformLineEnd);
    if (c.row < 0) {
      // For loops that pair, row is -1 and the sum above has no real row to collect from. The
      // demand for an empty error list is what covers these cases.
      EXPECT_TRUE(checker.iEventErrorID.empty());
    }
  }
}

// A count typed in place that the generator cannot run marks its row "E" with a message naming the
// row and the parameter; a count that is one clears it, and the bus reset's warning stays for counts.
TEST_F(EventListTest, TypedCountsThatAreNotCountsAreErrorsNamingRowAndParameter) {
  using K = EventKind;
  // The upper limit is the largest signed 64-bit number. The case with twenty nines lies beyond it
  // and must be reported as an error, not wrapped or cut to fit.
  const std::string range = "a whole number from 0 to 9223372036854775807";
  // An empty mark with an empty message stands for an accepted value. The bus reset shows both
  // levels: -5 is no count and gives "E", while 2047 is one but lies one below the required 2048
  // and gives "W".
  const struct {
    std::vector<EventKind> pressed;  // the event under test is row 0
    int child;                       // its parameter row
    const char* typed;
    const char* mark;
    std::string message;  // the messages of row 0
  } cases[] = {
      {{K::FrameStart}, 0, "abc", "E",
       "Error: The Repeat of row 0 is \"abc\", not a count the generator can run (it takes " + range +
           ", decimal or hexadecimal after 0x). "},
      {{K::FrameStart}, 0, "-5", "E",
       "Error: The Repeat of row 0 is \"-5\", not a count the generator can run (it takes " + range +
           ", decimal or hexadecimal after 0x). "},
      {{K::FrameStart}, 0, "0x10", "", ""},
      {{K::LoopBegin, K::LoopEnd}, 0, "-5", "E",
       "Error: The Repeat (CNT) of row 0 is \"-5\", not a count the generator can run (it takes " + range +
           ", decimal or hexadecimal after 0x, or \"Infinite\"). "},
      {{K::LoopBegin, K::LoopEnd}, 0, "99999999999999999999", "E",
       "Error: The Repeat (CNT) of row 0 is \"99999999999999999999\", not a count the generator can run (it "
       "takes " + range + ", decimal or hexadecimal after 0x, or \"Infinite\"). "},
      {{K::LoopBegin, K::LoopEnd}, 0, "Infinite", "", ""},
      {{K::Reset}, 0, "-5", "E",
       "Error: The Number of clock cycles (NBC) of row 0 is \"-5\", not a count the generator can run (it takes " +
           range + ", decimal or hexadecimal after 0x). "},
      {{K::Reset}, 0, "2047", "W",
       "Warning: The bus reset must contain at least 2048 clock cycles to trigger a slave hard reset. "},
      {{K::ClockPause}, 0, "-1", "E",
       "Error: The Restart Delay in frames (RD) of row 0 is \"-1\", not a count the generator can run (it takes " +
           range + ", decimal or hexadecimal after 0x or &h, or empty for 0). "},
      {{K::ClockPause}, 1, "2 - x", "E",
       "Error: The Stopping Frame (SF) of row 0 is \"2 - x\", not a count the generator can run (it takes 0 or 1, "
       "as \"0 - No\" or \"1 - Yes\"). "},
      {{K::SetSSP}, 0, "-5", "E",
       "Error: The Period (P) of row 0 is \"-5\", not a count the generator can run (it takes " + range +
           " in decimal). "},
      {{K::SetSSP}, 0, "4", "", ""},
      // The period of SET FRAME SHAPE becomes its Set SSP frame's.
      {{K::SetFrameShape}, 4, "abc", "E",
       "Error: The Period (P) of the Set SSP frame of row 0 is \"abc\", not a count the generator can run (it "
       "takes " + range + " in decimal). "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + EventTypeOf(c.pressed[0]).name);
    OpenShown();
    for (const EventKind kind : c.pressed) Press(kind);
    QTreeWidgetItem* row = Row(0);
    row->setExpanded(true);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(row->child(c.child), 3));
    auto* editor = List()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, c.typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor commits and closes through a queued call
    // The text stays in the cell just as typed even when it is no count. Bad input is stored and
    // marked, not refused by the editor, so the user can see and correct it.
    ASSERT_EQ(row->child(c.child)->text(3), c.typed);
    EXPECT_EQ(row->text(1), c.mark);
    const CheckerOutput& checker = State().Window1;
    std::string messages;
    // Collects the messages of row 0 only, since that is the event under test; a loop case also
    // has a Loop End in row 1.
    for (size_t k = 0; k < checker.iEventErrorID.size(); ++k)
      if (checker.iEventErrorID[k] == 0) messages += checker.strEventError[k];
    EXPECT_EQ(messages, c.message.empty() ? std::string() : c.message + kPlatformLineEnd);
  }
}

TEST_F(EventListTest, ClearAllEventsAsksFirst) {
  Window1& window = OpenShown();
  Press(EventKind::Write);
  // The question is answered while the command runs, so the answer has to be set beforehand. With
  // "no", both the event and the edited flag stay untouched, though the command still returns
  // true.
  answerYes_ = false;
  Edited() = 0;
  EXPECT_TRUE(window.RunMenuCommand("EditClearAllEvents"));
  EXPECT_EQ(questions_, std::vector<QString>{"Do you really want to clear the Event list?"});
  EXPECT_EQ(Events().EventItemCount, 1);
  EXPECT_EQ(Edited(), 0);
  answerYes_ = true;
  EXPECT_TRUE(window.RunMenuCommand("EditClearAllEvents"));
  EXPECT_EQ(Events().EventItemCount, 0);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_EQ(Edited(), 1);
}

TEST_F(EventListTest, DroppedCapturedCommandsBecomeEvents) {
  OpenShown();
  Press(EventKind::Comment);
  Press(EventKind::Comment);
  std::vector<CapturedCommand> capture(4);
  capture[0] = {3, 5, 0x12, 0x5, 0};
  capture[1] = {1, 0, 0, 0, 1};
  capture[2] = {2, 15, 0x100, 0x9, 2};
  capture[3] = {0, 0, 0, 0, 3};
  // The lambdas refer to the local vector and do not copy it, so the source may be used only while
  // capture exists. The first one gives the bound that must be checked before the second, because
  // at() throws for a frame outside it.
  window_->EventList().SetCapturedCommandSource(
      {[&] { return static_cast<int64_t>(capture.size()); },
       [&](int64_t frame) { return capture.at(static_cast<size_t>(frame)); }});
  SelectRows({0});
  Edited() = 0;
  // Four frames are dropped but two events result: frame 1 has a command for which no event is
  // made, and 99 lies beyond the four captured ones and is skipped without spoiling the rest.
  const std::vector<int64_t> frames = {0, 1, 2, 99};
  EXPECT_TRUE(Drop(window_->EventList(), MakeCapturedFramesMimeData(frames)));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Comment", "WRITE", "READ", "Comment"}));
  const MsgEvent& write = *Events().EventList[1];
  EXPECT_EQ(write.ParameterValue[0], "5");
  EXPECT_EQ(write.ParameterValue[1], "0x0012");
  EXPECT_EQ(write.ParameterValue[2], "0x05");
  EXPECT_EQ(Row(1)->text(3), "DA=5, RA=0x0012, D=0x05");
  // The captured read carried 0x9 as its data, yet the new event shows CD=0x00: the address fields
  // are taken over, the data of a read is not.
  EXPECT_EQ(Row(2)->text(3), "DA=15, RA=0x0100, CD=0x00");
  EXPECT_TRUE(Row(2)->isSelected());
  ExpectRowsNumberedInOrder();
  EXPECT_EQ(State().Window1.flgSpotError, 1);
  EXPECT_EQ(State().Window1.strEventMark.size(), 4u);
  EXPECT_EQ(Edited(), 1);

  // Data that this run of the program did not make is refused.
  auto* forged = new QMimeData();
  // The type is the right one and the payload names a frame, yet the drop is refused. The type
  // alone is therefore not enough for data to be accepted.
  forged->setData(kCapturedFramesMimeType, QByteArray("token\nFI:3\r\n"));
  EXPECT_FALSE(Drop(window_->EventList(), forged));
  auto* text = new QMimeData();
  text->setText("FI:3\r\n");
  EXPECT_FALSE(Drop(window_->EventList(), text));
  EXPECT_EQ(Events().EventItemCount, 4);
}

TEST_F(EventListTest, ChoosingAStreamResetsAndShowsItsChannels) {
  OpenShown();
  auto stream = std::make_shared<Stream>();
  stream->Name = "Stereo";
  stream->iNbrOfChannels = 2;
  State().Module1.Streams[1]->DataStream.push_back(stream);
  // The count is kept separately from the vector, so a stream added by hand needs both to be set
  // to match.
  State().Module1.Streams[1]->iNumberOfStream = 1;
  Press(EventKind::StartStream);
  // Puts in a value that differs from the default. Finding "1 - Activate" later shows that
  // choosing a stream resets the channels and does not just reveal what was stored.
  Events().EventList[0]->ParameterValue[1] = "0 - Deactivate";
  QTreeWidgetItem* row = Row(0);
  row->setExpanded(true);
  ASSERT_EQ(row->childCount(), 1);
  menuChoice_ = "B0 - Stereo";
  RightClick(List(), CellPoint(row->child(0), 3));
  ASSERT_FALSE(menuEntries_.empty());
  EXPECT_EQ(menuEntries_.back(), "B0 - Stereo");
  // One row for the stream plus one for each of its 2 channels. Before the choice there was only
  // the stream row, so the children depend on the stream picked.
  ASSERT_EQ(row->childCount(), 3);
  EXPECT_EQ(row->child(0)->text(3), "B0 - Stereo");
  EXPECT_EQ(row->child(1)->text(2), "Channel 1 (Ch1)");
  EXPECT_EQ(row->child(1)->text(3), "1 - Activate");
  EXPECT_EQ(row->child(2)->text(2), "Channel 2 (Ch2)");
  // Value 8 is reset too, although the stream has only two channels and no row shows it. Values
  // without a row must not keep an old state.
  EXPECT_EQ(Events().EventList[0]->ParameterValue[8], "1 - Activate");
}

// An event keeps its stream as text with the name inside, so a rename leaves that text outdated.
// The "A0" in front stays the same and the name behind it has to follow.
TEST_F(EventListTest, RefreshFollowsARenamedStream) {
  Window1& window = OpenShown();
  auto stream = std::make_shared<Stream>();
  stream->Name = "Speaker";
  State().Module1.Streams[0]->DataStream.push_back(stream);
  State().Module1.Streams[0]->iNumberOfStream = 1;
  Press(EventKind::StopStream);
  Events().EventList[0]->ParameterValue[0] = "A0 - Speaker";
  Row(0)->setExpanded(true);
  stream->Name = "Mic";
  window.UpdateEventList();
  window.EventListRefresh();
  EXPECT_EQ(Row(0)->child(0)->text(3), "A0 - Mic");
  // The refresh must leave an open event open, otherwise each rename would fold up the rows the
  // user was working in.
  EXPECT_TRUE(Row(0)->isExpanded());
}

}  // namespace
}  // namespace corvalis
