// A capture without frames opened after a long one, from the main window: Tools > "ZEL Capture
// Parser", its File > "Open ZEL Capture File" on a capture of a few thousand frames, the lists
// scrolled down with the real scroll bar and keys, then on a 0-byte file. The parser then shows
// every list, page and scroll bar as a new parser shows that same empty capture: no range, row or
// selection of the capture before stays. The frame view's empty grid scrolls with its bar.
// The writer names a variable "slots": it comes before any Qt header.
// clang-format off
#include "../../core/capture/command_walk_support.h"
// clang-format on

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../app/window1_test_support.h"
#include "gui/capture/gpi_view.h"
#include "gui/capture/parser_layout.h"
#include "gui/capture/parser_window.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using test_walk::Ping;
using test_walk::Read;
using test_walk::Write;

constexpr int kLongFrames = 3000;

class ParserEmptyCaptureTest : public Window1Test {
 protected:
  void TearDown() override {
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  QString WriteCapture(const std::string& name, const std::vector<uint64_t>& commands) {
    const std::string path = home_.path().toStdString() + "/" + name;
    test_walk::WriteCaptureFile(path, commands);
    return QString::fromStdString(path);
  }

  // Tools > "ZEL Capture Parser" of the main window, shown.
  ZelParser& OpenParser() {
    QAction* item = FindMenuItem(window_->menuBar(), "ToolsZELCaptureParsing");
    EXPECT_NE(item, nullptr);
    if (item != nullptr) item->trigger();
    ZelParser* parser = FindZelParser();
    EXPECT_NE(parser, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(parser));
    return *parser;
  }

  // The parser's File > "Open ZEL Capture File" on `file`, waited for until the load has ended.
  static void Load(ZelParser& parser, RecordingDialogs& dialogs, const QString& file) {
    dialogs.openFile = file;
    QAction* item = FindMenuItem(parser.MenuBar4(), QStringLiteral("FileOpenZELCapture"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(WaitForLoadEnd(parser));
  }

  // The parser's Tools > "GPI Logic Analyzer", when the item is enabled.
  static GpiView* OpenGpiAnalyzer(ZelParser& parser) {
    parser.Event_EnableMenuItems();
    QAction* item = FindMenuItem(parser.MenuBar4(), QStringLiteral("ToolsGPILogicAnalyzer"));
    if (item == nullptr || !item->isEnabled()) return nullptr;
    item->trigger();
    QApplication::processEvents();
    return FindGpiView();
  }
};

// A capture whose commands keep changing, so that the filtered list holds thousands of rows too:
// slaves 3 and 5 written and read over 40 registers, PINGs between.
std::vector<uint64_t> LongCapture() {
  std::vector<uint64_t> commands;
  for (uint32_t k = 0; commands.size() < kLongFrames; ++k) {
    commands.push_back(Write(3 + 2 * (k % 2), k % 40, k & 0xFF));
    commands.push_back(Read(3 + 2 * (k % 2), k % 40, k & 0xFF));
    commands.push_back(Ping());
  }
  commands.resize(kLongFrames);
  return commands;
}

QString CellTexts(const QAbstractItemModel& model) {
  QString texts;
  for (int row = 0; row < model.rowCount(); ++row) {
    for (int column = 0; column < model.columnCount(); ++column)
      texts += model.index(row, column).data().toString() + QLatin1Char('|');
    texts += QLatin1Char('\n');
  }
  return texts;
}

QString Range(const QScrollBar* bar) {
  return QStringLiteral("%1..%2 at %3%4")
      .arg(bar->minimum())
      .arg(bar->maximum())
      .arg(bar->value())
      .arg(bar->isEnabled() ? QString() : QStringLiteral(" disabled"));
}

// What the parser shows of each named list, scroll bar, field, selector, button and label.
std::map<QString, QString> Shown(ZelParser& parser) {
  std::map<QString, QString> shown;
  for (QWidget* widget : parser.findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) continue;
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      const QAbstractItemModel* model = view->model();
      const int selected =
          view->selectionModel() != nullptr ? view->selectionModel()->selectedRows().size() : 0;
      // A list scrolled by a bar of its own beside it (the full list) never shows its inner one.
      const QString bar = view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                              ? QStringLiteral("none")
                              : Range(view->verticalScrollBar());
      shown[name] = QStringLiteral("%1 rows, %2 selected, bar %3\n")
                        .arg(model != nullptr ? model->rowCount() : 0)
                        .arg(selected)
                        .arg(bar) +
                    (model != nullptr ? CellTexts(*model) : QString());
    } else if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
      shown[name] = Range(bar);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      shown[name] = QStringLiteral("%1 entries, \"%2\"").arg(combo->count()).arg(combo->currentText());
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      shown[name] = field->text() + (field->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      shown[name] = button->text() + (button->isEnabled() ? QString() : QStringLiteral(" (disabled)")) +
                    (button->isChecked() ? QStringLiteral(" (checked)") : QString());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      shown[name] = label->text();
    }
  }
  return shown;
}

// The controls whose texts differ between two views of the parser, each with both texts.
std::string Differences(const std::map<QString, QString>& got, const std::map<QString, QString>& fresh) {
  std::string differences;
  for (const auto& [name, text] : fresh) {
    const auto found = got.find(name);
    const QString other = found != got.end() ? found->second : QStringLiteral("(missing)");
    if (other != text)
      differences += name.toStdString() + ": \"" + other.toStdString() + "\", a new parser: \"" +
                     text.toStdString() + "\"\n";
  }
  return differences;
}

TEST_F(ParserEmptyCaptureTest, AnEmptyCaptureAfterALongOneShowsEveryListAsANewParserDoes) {
  Open();
  window_->show();
  const QString empty = WriteCapture("empty.zel", {});

  // What a new parser shows of the empty capture.
  std::map<QString, QString> fresh;
  {
    ZelParser& parser = OpenParser();
    Load(parser, dialogs_, empty);
    fresh = Shown(parser);
    parser.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ZelParser& parser = OpenParser();
  Load(parser, dialogs_, WriteCapture("long.zel", LongCapture()));
  ASSERT_EQ(parser.State().flgFileDecoded, 1);
  ASSERT_EQ(parser.Capture()->Frames.Size(), static_cast<uint64_t>(kLongFrames));

  // The long capture scrolled down: the full list by its scroll bar's keys and a row stepped with
  // the arrow key, the filtered list to its end; the GPI analyser open over it.
  parser.control<TabPanel>(QStringLiteral("TabPanelCmd"))->SetCurrentPage(kPageFull);
  QApplication::processEvents();
  auto* full = parser.control<QTableView>(QStringLiteral("ListboxFull"));
  auto* bar = parser.control<QScrollBar>(QStringLiteral("ScrollBarFull"));
  ASSERT_NE(full, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->maximum(), kLongFrames - 1);
  QTest::keyClick(bar, Qt::Key_End);
  for (int i = 0; i < 10; ++i) QTest::keyClick(bar, Qt::Key_PageUp);
  ASSERT_EQ(bar->value(), kLongFrames - 1 - 10 * bar->pageStep());
  const int fullRows = full->model()->rowCount();
  ASSERT_GT(fullRows, 0);
  QTest::mouseClick(full->viewport(), Qt::LeftButton, {},
                    full->visualRect(full->model()->index(fullRows - 1, 0)).center());
  QTest::keyClick(full, Qt::Key_Down);
  ASSERT_EQ(full->model()->index(0, 0).data().toString(), QString::number(bar->value()));
  ASSERT_GT(bar->value(), kLongFrames / 2);

  parser.control<TabPanel>(QStringLiteral("TabPanelCmd"))->SetCurrentPage(kPageFiltered);
  QApplication::processEvents();
  auto* filtered = parser.control<QTableView>(QStringLiteral("ListboxFiltered"));
  ASSERT_NE(filtered, nullptr);
  ASSERT_GT(filtered->model()->rowCount(), 1000);
  QTest::mouseClick(filtered->viewport(), Qt::LeftButton, {},
                    filtered->visualRect(filtered->model()->index(0, 0)).center());
  QTest::keyClick(filtered, Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_GT(filtered->verticalScrollBar()->value(), 0);
  // The lists of the pages scrolled to their ends.
  struct PageList {
    int page;
    const char* list;
  };
  for (const PageList& shown :
       {PageList{kPageSlaves, "ListboxSlaves"}, PageList{kPageRegisters, "ListboxRegister"},
        PageList{kPageStatistics, "ListboxStats"}}) {
    SCOPED_TRACE(shown.list);
    parser.control<TabPanel>(QStringLiteral("TabPanelAnalyzer"))->SetCurrentPage(shown.page);
    QApplication::processEvents();
    auto* list = parser.control<QAbstractItemView>(QString::fromLatin1(shown.list));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->model()->rowCount(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
  }
  ASSERT_NE(OpenGpiAnalyzer(parser), nullptr);

  Load(parser, dialogs_, empty);
  ASSERT_EQ(parser.Capture()->Frames.Size(), 0u);

  // The empty capture is loaded to its end like any other: the analyser of the capture before is
  // closed, and the full list has nothing to scroll; its rows, all blank, are those its height
  // holds.
  EXPECT_EQ(parser.State().flgFileDecoded, 1);
  EXPECT_EQ(FindGpiView(), nullptr);
  EXPECT_EQ(parser.State().iFullFrameIndex, 0);
  EXPECT_EQ(Range(bar).toStdString(), "0..0 at 0");
  EXPECT_EQ(full->model()->rowCount(), fullRows);
  EXPECT_EQ(CellTexts(*full->model()).remove(QLatin1Char('|')).trimmed().toStdString(), "");
  EXPECT_EQ(filtered->model()->rowCount(), 0);
  EXPECT_EQ(Range(filtered->verticalScrollBar()).toStdString(), "0..0 at 0");

  // Every list, page and scroll bar as the new parser showed the same capture.
  EXPECT_EQ(Differences(Shown(parser), fresh), "");

  // The keys and the wheel find nothing to scroll over.
  parser.control<TabPanel>(QStringLiteral("TabPanelCmd"))->SetCurrentPage(kPageFull);
  QApplication::processEvents();
  for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_End, Qt::Key_Down}) QTest::keyClick(bar, key);
  const QPoint middle = full->viewport()->rect().center();
  QWheelEvent wheel(middle, full->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -360), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(full->viewport(), &wheel);
  QTest::keyClick(full, Qt::Key_Down);
  EXPECT_EQ(Range(bar).toStdString(), "0..0 at 0");
  EXPECT_EQ(parser.State().iFullFrameIndex, 0);
  EXPECT_EQ(CellTexts(*full->model()).remove(QLatin1Char('|')).trimmed().toStdString(), "");

  // The GPI analyser opens over it with nothing to scroll and no cursor.
  GpiView* gpi = OpenGpiAnalyzer(parser);
  ASSERT_NE(gpi, nullptr);
  auto* gpiBar = gpi->findChild<QScrollBar*>(QStringLiteral("ScrollBarGPI"));
  ASSERT_NE(gpiBar, nullptr);
  EXPECT_EQ(Range(gpiBar).toStdString(), "0..0 at 0");
  // Its zoom, its search and a click on its canvas find no frame and keep the view.
  for (const char* name : {"B_ZoomIn", "B_ZoomOut", "B_Search"}) {
    auto* button = gpi->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  auto* traces = gpi->findChild<QWidget*>(QStringLiteral("C_LogicAnalyzer"));
  ASSERT_NE(traces, nullptr);
  QTest::mouseClick(traces, Qt::LeftButton, {}, traces->rect().center());
  QTest::keyClick(gpiBar, Qt::Key_End);
  EXPECT_EQ(Range(gpiBar).toStdString(), "0..0 at 0");
  gpi->close();
}

// The frame view of a capture without frames shows the empty grid, taller than its canvas: the
// wheel over it moves the grid and its scroll bar together, as over a frame.
TEST_F(ParserEmptyCaptureTest, TheWheelOverTheEmptyGridMovesItsScrollBar) {
  Open();
  window_->show();
  ZelParser& parser = OpenParser();
  Load(parser, dialogs_, WriteCapture("long.zel", LongCapture()));
  Load(parser, dialogs_, WriteCapture("empty.zel", {}));
  ASSERT_EQ(parser.Capture()->Frames.Size(), 0u);
  parser.control<TabPanel>(QStringLiteral("TabPanelAnalyzer"))->SetCurrentPage(kPageFrameContent);
  QApplication::processEvents();
  auto* canvas = parser.control<QWidget>(QStringLiteral("C_FramePicture"));
  auto* bar = parser.control<QScrollBar>(QStringLiteral("ScrollFrame"));
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_GT(bar->maximum(), 30);
  ASSERT_EQ(bar->value(), 0);

  // Two notches towards the user: 30 pixels down the grid.
  const QPoint middle = canvas->rect().center();
  QWheelEvent wheel(middle, canvas->mapToGlobal(middle), QPoint(), QPoint(0, -240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &wheel);
  EXPECT_EQ(parser.State().YScroll, -30);
  EXPECT_EQ(bar->value(), 30);

  // The bar moved back by its key takes the grid with it.
  QTest::keyClick(bar, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(parser.State().YScroll, 0);
}

}  // namespace
}  // namespace corvalis
