// The stream list of the stream library editor as the user works it: opened through Tools > "Stream
// Library Editor", a press on a cell, then keys typed into the window, which reach whatever holds its
// keyboard focus. Loading the pressed stream runs the popup handlers, whose focus requests must not
// take the focus off the list or the description being edited.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include "core/model/module1.h"
#include "gui/libraries/stream_editor_window.h"
#include "../app/window1_test_support.h"

namespace corvalis {
namespace {

class StreamEditorFocusTest : public Window1Test {
 protected:
  void TearDown() override {
    Window1Test::TearDown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The editor through the Tools menu, active, with `streams` streams added to set A.
  FrameView& OpenEditor(int streams) {
    Window1& window = Open();
    EXPECT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsStreamLibraryEditor")));
    editor_ = StreamEditor();
    EXPECT_NE(editor_, nullptr);
    editor_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor_));
    for (int i = 0; i < streams; ++i) QTest::mouseClick(Child<QPushButton>("B_Add"), Qt::LeftButton);
    return *editor_;
  }

  template <class T>
  T* Child(const char* name) {
    T* widget = editor_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QTreeWidget* List() { return Child<QTreeWidget>("ListDataStream"); }
  StreamCollection& SetA() { return *WindowModule1().Streams[0]; }

  // A click (or double-click) of the mouse on a cell, given to the window at the cell's place as the
  // screen gives it: it reaches whatever lies there.
  void ClickCell(int row, int column, bool twice = false) {
    const QPoint cell = List()->visualRect(List()->model()->index(row, column)).center();
    const QPoint at = List()->viewport()->mapTo(editor_, cell);
    if (twice)
      QTest::mouseDClick(editor_->windowHandle(), Qt::LeftButton, {}, at);
    else
      QTest::mouseClick(editor_->windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  }
  // Keys typed into the editor window: they go to the widget that holds its focus.
  void Press(Qt::Key key) {
    QTest::keyClick(editor_->windowHandle(), key);
    QCoreApplication::processEvents();
  }
  void Type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(editor_->windowHandle(), c.toLatin1());
    QCoreApplication::processEvents();
  }

  FrameView* editor_ = nullptr;
};

TEST_F(StreamEditorFocusTest, AClickedDescriptionTakesTheTypedName) {
  const struct {
    const char* how;
    bool idCellFirst;
    bool twice;
  } cases[] = {{"one click", false, false}, {"double-click", false, true}, {"ID cell first", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    OpenEditor(2);
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    ASSERT_EQ(SetA().DataStream[1]->Name, "Stream 1");
    if (c.idCellFirst) ClickCell(1, 1);
    ClickCell(1, 3, c.twice);
    EXPECT_EQ(Child<QPushButton>("B_Add")->text(), "Update");
    auto* line = List()->findChild<QLineEdit*>(QStringLiteral("DescriptionEditor"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(editor_->focusWidget(), line);
    // The editor opens with its text selected; a double-click selects the word clicked instead.
    Type(QStringLiteral("ABC"));
    const std::string name = SetA().DataStream[1]->Name;
    EXPECT_EQ(name, c.twice ? "Stream ABC" : "ABC");
    Press(Qt::Key_Return);
    EXPECT_EQ(List()->topLevelItem(1)->text(3), QString::fromStdString(name));
    EXPECT_EQ(SetA().DataStream[0]->Name, "Stream 0");
    EXPECT_EQ(WindowModule1().flgLibraryWasEdited, 1);
  }
}

// With the bus controls unlocked too: the refill after a deletion asks for the frequency field.
TEST_F(StreamEditorFocusTest, ArrowKeysMoveAndDeleteAndBackspaceRemoveTheSelectedStream) {
  for (const bool defined : {false, true}) {
    SCOPED_TRACE(defined ? "Define down" : "Define up");
    OpenEditor(4);
    if (defined) QTest::mouseClick(Child<QPushButton>("B_SetDefine"), Qt::LeftButton);
    SetA().DataStream[3]->Name = "last";
    ClickCell(0, 1);
    EXPECT_EQ(editor_->focusWidget(), List());
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(editor_->Form().iSelectedStream, 2);
    Press(Qt::Key_Up);
    EXPECT_EQ(editor_->Form().iSelectedStream, 1);
    EXPECT_EQ(List()->currentItem(), List()->topLevelItem(1));

    Press(Qt::Key_Delete);
    ASSERT_EQ(SetA().iNumberOfStream, 3);
    EXPECT_EQ(SetA().DataStream[2]->Name, "last");
    EXPECT_EQ(editor_->Form().iSelectedStream, -1);
    EXPECT_EQ(editor_->focusWidget(), List());

    // The list keeps the keys: a row chosen again with the arrows goes with Backspace.
    Press(Qt::Key_Down);
    ASSERT_GE(editor_->Form().iSelectedStream, 0);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(SetA().iNumberOfStream, 2);
    EXPECT_EQ(List()->topLevelItemCount(), 2);
    EXPECT_EQ(SetA().DataStream[1]->Name, "last");
  }
}

// A popup changed by the user still hands its focus on, away from the popup.
TEST_F(StreamEditorFocusTest, AChangedPopupGivesUpTheFocus) {
  OpenEditor(0);
  auto* type = Child<QComboBox>("PopDataType");
  type->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(editor_->focusWidget(), type);
  QTest::keyClick(editor_->windowHandle(), Qt::Key_Down);
  EXPECT_EQ(type->currentIndex(), 1);
  EXPECT_NE(editor_->focusWidget(), type);
}

}  // namespace
}  // namespace corvalis
