// FINALIZE from the main window opens the finalize-script window: the size line over repeats near
// the 64-bit limit, the window's opening size on its screen, the size line at every size the
// window allows, and row numbers that can be read on every row colour of the event list and of
// the script list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "../eventlist/event_list_test_support.h"
#include "gui/layout/screen_fit.h"
#include "gui/scriptview/script_list_view.h"
#include "gui/scriptview/script_view.h"
#include "gui/tools/search_panel.h"

namespace corvalis {
namespace {

double Luminance(QRgb colour) {
  const auto linear = [](int channel) {
    const double v = channel / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

// How well the text drawn in `cell` of `image` stands out: the largest contrast ratio between any
// pixel and the cell's most frequent colour, its background.
double TextContrast(const QImage& image, QRect cell) {
  cell = cell.adjusted(1, 1, -3, -1) & image.rect();
  QHash<QRgb, int> counts;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  QRgb background = 0;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it.value() > counts.value(background)) background = it.key();
  double best = 1.0;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    const double a = Luminance(it.key());
    const double b = Luminance(background);
    best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
  }
  return best;
}

// Where the text of cell (row, column) of a top-level row lies, in viewport coordinates (without
// the branch area of the first column, which the list draws itself).
QRect CellRect(QTreeWidget* list, QTreeWidgetItem* row, int column) {
  return list->visualRect(list->model()->index(list->indexOfTopLevelItem(row), column));
}

class Window1ScriptWindowTest : public EventListTest {
 protected:
  // Types `text` into the Repeat value of the Frame Start in row `row`, as the user does.
  void TypeRepeat(int row, const char* text) {
    QTreeWidgetItem* event = Row(row);
    event->setExpanded(true);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(event->child(0), 3));
    auto* editor = List()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromUtf8(text));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    event->setExpanded(false);
  }

  // Clicks FINALIZE and waits for the finalize-script window.
  ScriptView* Finalize() {
    FinalizeController& finalize = FinalizeAndWait();
    EXPECT_NE(finalize.ScriptWindow(), nullptr) << finalize.LastOutcome().failure;
    return finalize.ScriptWindow();
  }
};

TEST_F(Window1ScriptWindowTest, HugeRepeatsShowTheirFullSizeInRedOverTheLimit) {
  // 100000000000000001 frames of 48 rows and 2 columns: 9,600,000,000,000,000,096 bit slots, more
  // than a signed 64-bit number holds. A repeat typed in hexadecimal counts as its number.
  const std::string tenTo17 =
      "The script contains 100000000000000001 frames. Its size is 9600000000000000096 DododOzer BitSlots. "
      "It is over the limit of 128 Mbits.";
  const struct {
    const char* typed;
    std::string line;
  } cases[] = {
      {"100000000000000000", tenTo17},
      {"0x16345785D8A0000", tenTo17},
      {"0x7FFFFFFFFFFFFFFF",
       "The script contains 9223372036854775808 frames. Its size is 885443715538058477568 DododOzer BitSlots. "
       "It is over the limit of 128 Mbits."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    OpenShown();
    Press(EventKind::FrameStart);
    Press(EventKind::FrameStart);
    TypeRepeat(0, c.typed);
    ASSERT_EQ(Events().EventList[0]->ParameterValue[0], c.typed);
    ScriptView* view = Finalize();
    ASSERT_NE(view, nullptr);
    auto* label = view->findChild<QLabel*>(QStringLiteral("L_Warning"));
    EXPECT_EQ(label->text().toStdString(), c.line);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    view->close();
  }
}

// The size line over the limit is read whole at the window's design size and maximised on a
// 1366 x 768 screen (its 32-pixel panel and the title bar left out).
TEST_F(Window1ScriptWindowTest, TheSizeLineOverTheLimitIsWholeAtEverySize) {
  OpenShown();
  Press(EventKind::FrameStart);
  Press(EventKind::FrameStart);
  TypeRepeat(0, "100000000000000000");
  ScriptView* view = Finalize();
  ASSERT_NE(view, nullptr);
  auto* label = view->findChild<QLabel*>(QStringLiteral("L_Warning"));
  const QString whole =
      "The script contains 100000000000000001 frames. Its size is 9600000000000000096 DododOzer BitSlots. "
      "It is over the limit of 128 Mbits.";
  for (const QSize size : {QSize(ScriptView::kDesignWidth, ScriptView::kDesignHeight),
                           QSize(1366, 768 - 32 - kTitleBarAllowance), QSize(1600, 1000)}) {
    view->resize(size);
    QCoreApplication::processEvents();
    SCOPED_TRACE(view->width());
    EXPECT_EQ(label->text(), whole);
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
    // The line stays within its page.
    EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()));
  }
  view->close();
}

TEST_F(Window1ScriptWindowTest, TheWindowFitsItsScreenAndKeepsTheSizeLineInView) {
  OpenShown();
  Press(EventKind::FrameStart);
  ScriptView* view = Finalize();
  ASSERT_NE(view, nullptr);
  QCoreApplication::processEvents();
  // With its title bar the window stands on the screen's free area.
  EXPECT_LE(view->height() + kTitleBarAllowance, view->screen()->availableGeometry().height());

  auto* label = view->findChild<QLabel*>(QStringLiteral("L_Warning"));
  auto* list = view->findChild<QWidget*>(QStringLiteral("ScriptListbox"));
  auto* save = view->findChild<QWidget*>(QStringLiteral("B_SaveScriptFile"));
  auto* xmlLine = view->findChild<QLabel*>(QStringLiteral("L_XMLWarning"));
  auto* send = view->findChild<QWidget*>(QStringLiteral("B_SendXML"));
  for (const int height : {view->minimumSizeHint().height(), view->height(), 1000}) {
    view->resize(view->width(), height);
    QCoreApplication::processEvents();
    SCOPED_TRACE(height);
    // Each line stays on its page, below the list and level with the buttons of the bottom row.
    EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()));
    EXPECT_GT(label->geometry().top(), list->geometry().bottom());
    EXPECT_EQ(label->geometry().top(), save->geometry().top());
    EXPECT_TRUE(xmlLine->parentWidget()->rect().contains(xmlLine->geometry()));
    EXPECT_EQ(xmlLine->geometry().top(), send->geometry().top());
  }
  view->close();
}

// Every row colour of the event list (plain, comment, loop, search hit), with and without the
// checker's marks and the selection: the row number and the mark stand out from the row.
TEST_F(Window1ScriptWindowTest, RowNumbersAndMarksCanBeReadOnEveryEventRow) {
  OpenShown();
  window_->resize(1200, 800);
  for (EventKind kind : {EventKind::Write, EventKind::Comment, EventKind::LoopBegin, EventKind::Read,
                         EventKind::LoopEnd, EventKind::Ping})
    Press(kind);
  dialogs_.onlyEventListSaves = false;
  ASSERT_TRUE(window_->RunMenuCommand(QStringLiteral("EditSearch")));
  SearchPanel* panel = SearchPanelOf(window_.get());
  ASSERT_NE(panel, nullptr);
  auto* field = panel->findChild<QLineEdit*>(QStringLiteral("T_Search"));
  field->setText(QStringLiteral("READ"));
  QTest::keyClick(field, Qt::Key_Return);
  QApplication::processEvents();
  int hits = 0;
  for (int r = 0; r < List()->topLevelItemCount(); ++r)
    if (Row(r)->data(2, kCellTagRole).toString() == QStringLiteral("s")) ++hits;
  ASSERT_EQ(hits, 1);

  for (const bool selected : {false, true}) {
    for (const char* mark : {"", "E", "W"}) {
      List()->clearSelection();
      for (int r = 0; r < List()->topLevelItemCount(); ++r) {
        Row(r)->setText(1, QString::fromUtf8(mark));
        Row(r)->setSelected(selected);
      }
      const QImage image = List()->viewport()->grab().toImage();
      for (int r = 0; r < List()->topLevelItemCount(); ++r) {
        SCOPED_TRACE(Row(r)->text(2).toStdString() + (selected ? " selected" : "") + " mark " + mark);
        EXPECT_GE(TextContrast(image, CellRect(List(), Row(r), 0)), 3.0);
        if (*mark != 0) {
          EXPECT_GE(TextContrast(image, CellRect(List(), Row(r), 1)), 3.0);
        }
      }
    }
  }
}

// The index column of the script list on its comment and loop rows.
TEST_F(Window1ScriptWindowTest, IndexesCanBeReadOnEveryScriptRow) {
  OpenShown();
  for (EventKind kind : {EventKind::Comment, EventKind::LoopBegin, EventKind::FrameStart, EventKind::LoopEnd})
    Press(kind);
  ScriptView* view = Finalize();
  ASSERT_NE(view, nullptr);
  ScriptListView* list = view->ScriptListbox();
  list->clearSelection();
  list->setCurrentIndex(QModelIndex());
  const QImage image = list->viewport()->grab().toImage();
  const ScriptListModel& rows = *view->ScriptRows();
  ASSERT_GE(rows.rowCount(), 4);
  for (int r = 0; r < rows.rowCount(); ++r) {
    SCOPED_TRACE(rows.data(rows.index(r, 2)).toString().toStdString());
    // The number, right of the row's arrow.
    QRect cell = list->visualRect(rows.index(r, 0));
    cell.setLeft(cell.left() + ScriptListView::kArrowWidth);
    EXPECT_GE(TextContrast(image, cell), 3.0);
  }
  view->close();
}

}  // namespace
}  // namespace corvalis
