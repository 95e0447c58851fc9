// The GPI logic analyser from the main window: Tools > "ZEL Capture Parser" loads a capture made by
// the test writer; the parser's Tools item and the command list's "Show in GPI logic analyzer" open
// the analyser, another capture and the parser's close close it, and the canvas, the zoom buttons,
// the scroll bar and the cursor legend move the view.
// The writer names a variable "slots": it comes before any Qt header.
// clang-format off
#include "gpi_test_support.h"
// clang-format on

#include "gui/capture/gpi_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "../app/window1_test_support.h"
#include "gui/capture/command_list_actions.h"
#include "gui/capture/parser_window.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

// The columns of `picture` from row `top` to row `bottom` - 1 that hold a pixel `ink` accepts, in order.
std::vector<int> InkColumns(const QImage& picture, int top, int bottom, const std::function<bool(QColor)>& ink) {
  std::vector<int> columns;
  for (int x = 0; x < picture.width(); ++x) {
    bool found = false;
    for (int y = top; y < bottom && !found; ++y) found = ink(picture.pixelColor(x, y));
    if (found) columns.push_back(x);
  }
  return columns;
}

// The pixels of that band that `ink` accepts.
int InkCount(const QImage& picture, int top, int bottom, const std::function<bool(QColor)>& ink) {
  int count = 0;
  for (int x = 0; x < picture.width(); ++x)
    for (int y = top; y < bottom; ++y) count += ink(picture.pixelColor(x, y)) ? 1 : 0;
  return count;
}

// Ink on black: cursor 1's number (FFD0D0), cursor 2's (D0D0FF), white (grey where faint); cursor 1's
// red mark, cursor 2's blue one (A0A0FF).
bool CursorOneText(QColor c) { return c.red() > 40 && c.red() > c.blue() + 12; }
bool CursorTwoText(QColor c) { return c.blue() > 40 && c.blue() > c.red() + 12; }
bool WhiteText(QColor c) { return c.red() > 40 && std::abs(c.red() - c.blue()) <= 3; }
bool RedMark(QColor c) { return c.red() > 160 && c.green() < 80 && c.blue() < 80; }
bool BlueMark(QColor c) { return c.blue() > 160 && c.blue() > c.red() + 40; }

class GpiViewTest : public Window1Test {
 protected:
  void TearDown() override {
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  QString WriteCapture(const std::string& name, size_t count) {
    return WriteGpiCapture(home_.path(), name, count);
  }

  // The main window with one register signal, and its capture parser over a capture of `count`
  // frames.
  ZelParser& OpenParser(size_t count = 2000) { return OpenParserOn(WriteCapture("gpi.zel", count)); }

  // The same over the capture file `file`.
  ZelParser& OpenParserOn(const QString& file) {
    Window1& window = Open();
    Module1Module& m = window.GetSession().Module1;
    UseRegisterSignal(m);
    m.strGPISearchText = "0b1";
    QAction* item = FindMenuItem(window.menuBar(), "ToolsZELCaptureParsing");
    EXPECT_NE(item, nullptr);
    if (item != nullptr) item->trigger();
    ZelParser* parser = FindZelParser();
    EXPECT_NE(parser, nullptr);
    parser->Event_EnableMenuItems();
    EXPECT_FALSE(GpiItem(*parser)->isEnabled());
    Load(*parser, file);
    return *parser;
  }

  // The parser's File > "Open ZEL Capture File" on `file`, waited for to its end.
  void Load(ZelParser& parser, const QString& file) {
    dialogs_.openFile = file;
    ASSERT_TRUE(parser.RunMenuCommand("FileOpenZELCapture"));
    TaskPump& pump = parser.TaskLoadZel();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((pump.GetTask().IsRunning() || pump.IsArmed() || parser.State().flgFileDecoded != 1) &&
           std::chrono::steady_clock::now() < giveUp)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_EQ(parser.State().flgFileDecoded, 1);
  }

  static QAction* GpiItem(ZelParser& parser) { return FindMenuItem(parser.MenuBar4(), "ToolsGPILogicAnalyzer"); }

  // The parser's Tools > "GPI Logic Analyzer".
  static GpiView* OpenFromTools(ZelParser& parser) {
    parser.Event_EnableMenuItems();
    QAction* item = GpiItem(parser);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    return FindGpiView();
  }

  // "Show in GPI logic analyzer" of the full command list, with `frame` in the frame view.
  static GpiView* OpenFromCommandList(ZelParser& parser, uint32_t frame) {
    parser.Hooks().ShowFrame(frame);
    auto* list = parser.control<QTableView>(QStringLiteral("ListboxFull"));
    const QPoint at = list->visualRect(list->model()->index(1, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    auto* actions = parser.findChild<CommandListActions*>(QStringLiteral("CommandListActions"));
    EXPECT_NE(actions, nullptr);
    QMenu* menu = actions != nullptr ? actions->LastMenu() : nullptr;
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr || menu->actions().isEmpty()) return nullptr;
    EXPECT_EQ(menu->actions().front()->text(), "Show in GPI logic analyzer");
    menu->actions().front()->trigger();
    menu->close();
    return FindGpiView();
  }

  template <class T>
  static T* Control(GpiView& view, const char* name) {
    T* found = view.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static QString Text(GpiView& view, const char* name) { return Control<QLabel>(view, name)->text(); }

  static void CloseAndSettle(QWidget* window) {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(GpiViewTest, TheToolsItemOpensTheAnalyserAtTheFirstFrame) {
  ZelParser& parser = OpenParser();
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->windowTitle(), "GPI Logic Analyzer");
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(parser.State().flgShowGPI, 1);
  const GpiViewState& s = view->State();
  EXPECT_EQ(s.iStartFrame, 0);
  EXPECT_EQ(s.fZoom, 1.0);
  EXPECT_EQ(s.iEndFrame, 568);
  EXPECT_EQ(s.iCursor1Pos, 0);
  EXPECT_EQ(s.iCursor2Pos, 1999);
  EXPECT_EQ(s.iNbrOfTraces, 9);
  auto* bar = Control<QScrollBar>(*view, "ScrollBarGPI");
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(bar->maximum(), 1999 - 568);

  // The readouts of the two cursors: frames 3906 ns apart.
  EXPECT_EQ(Text(*view, "L_Cursor1"), "Frame 0\nT=0.000.000.000 ns");
  EXPECT_EQ(Text(*view, "L_Cursor2"), "Frame 1999\nT=0.007.808.094 ns");
  EXPECT_EQ(Text(*view, "L_DF"), QString::fromUtf8("\xE2\x96\xB2" "Frame: 1999"));
  EXPECT_EQ(Text(*view, "L_DT"), QString::fromUtf8("\xE2\x96\xB2T=0.007.808.094 ns"));

  // The signal list, the search text of the run, and the traces of the capture.
  auto* list = Control<QTreeWidget>(*view, "ListboxSignal");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QStringList cells;
  for (int c = 0; c < 5; ++c) cells << list->topLevelItem(0)->text(c);
  EXPECT_EQ(cells, (QStringList{"1", "0x00000040", "0xFF", "Reg 0x40", ""}));
  EXPECT_EQ(list->headerItem()->text(0), "Slv");
  EXPECT_EQ(Control<QLineEdit>(*view, "T_GPISearchValue")->text(), "0b1");
  EXPECT_TRUE(Control<QCheckBox>(*view, "CB_Transition")->isChecked());
  const GpiTraces& traces = *s.LogicTraces;
  EXPECT_EQ(traces.LogicTraces(10, 0), 1);
  EXPECT_EQ(traces.LogicTraces(55, 7), 0x25);
  EXPECT_EQ(traces.LogicTraces(100, 8), 0);
  EXPECT_EQ(traces.LogicTraces(101, 8), 0x5A);
  EXPECT_EQ(traces.LogicTraces(300, 8), 0x03);

  // The picture: the canvas's size; GPI line 0 high (y = 30) over frames 10 to 19, low before.
  auto* canvas = Control<PaintCanvas>(*view, "C_LogicAnalyzer");
  EXPECT_EQ(view->TracesPicture().size(), canvas->size());
  EXPECT_EQ(canvas->Backdrop(), view->TracesPicture());
  const QColor line0 = QColor::fromRgb(WindowModule1().ColorSet[0]);
  EXPECT_EQ(view->TracesPicture().pixelColor(80 + 15, 30), line0);
  EXPECT_EQ(view->TracesPicture().pixelColor(80 + 5, 42), line0);
  EXPECT_EQ(view->TracesPicture().pixelColor(80 + 5, 30), QColor(Qt::black));
  // Hidden until a search: the result label, Prev., Next and the progress bar.
  for (const char* name : {"L_SearchID", "B_SearchPrev", "B_SearchNext", "ProgressBarSearch"})
    EXPECT_FALSE(Control<QWidget>(*view, name)->isVisible()) << name;
}

TEST_F(GpiViewTest, ShowInGpiOpensAtTheFrameShownAndMovesAnOpenAnalyserOnly) {
  ZelParser& parser = OpenParser();
  GpiView* view = OpenFromCommandList(parser, 1234);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(parser.State().flgShowGPI, 1);
  EXPECT_EQ(view->State().iStartFrame, 1234);
  EXPECT_EQ(Control<QScrollBar>(*view, "ScrollBarGPI")->value(), 1234);
  EXPECT_EQ(view->State().iEndFrame, 1234 + 568);
  EXPECT_EQ(view->State().iCursor1Pos, 0);
  EXPECT_EQ(view->State().iCursor2Pos, 1999);

  // Zoom in and place cursor 1, then ask again for a frame past the last start the range allows.
  Control<QPushButton>(*view, "B_ZoomIn")->click();
  EXPECT_EQ(view->State().fZoom, 0.5);
  QTest::mouseClick(Control<QWidget>(*view, "C_LogicAnalyzer"), Qt::LeftButton, Qt::ShiftModifier, QPoint(90, 100));
  EXPECT_EQ(view->State().iCursor1Pos, 1239);
  EXPECT_EQ(OpenFromCommandList(parser, 1990), view);
  EXPECT_EQ(FindGpiView(), view);
  EXPECT_EQ(view->State().iStartFrame, 1999 - 284);
  EXPECT_EQ(view->State().iEndFrame, 1999);
  EXPECT_EQ(view->State().fZoom, 0.5);
  EXPECT_EQ(view->State().iCursor1Pos, 1239);
  // The Tools item goes back to frame 0, zoom and cursors as they are.
  EXPECT_EQ(OpenFromTools(parser), view);
  EXPECT_EQ(view->State().iStartFrame, 0);
  EXPECT_EQ(view->State().fZoom, 0.5);
  EXPECT_EQ(view->State().iCursor1Pos, 1239);
}

TEST_F(GpiViewTest, ReopeningStartsFreshButKeepsTheSignalsAndTheSearchText) {
  ZelParser& parser = OpenParser();
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  Control<QPushButton>(*view, "B_ZoomOut")->click();
  QTest::mouseClick(Control<QWidget>(*view, "C_LogicAnalyzer"), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
  EXPECT_EQ(view->State().fZoom, 2.0);
  EXPECT_EQ(view->State().iCursor2Pos, 40);
  EXPECT_EQ(Text(*view, "L_DF"), QString::fromUtf8("\xE2\x96\xB2" "Frame: 40"));
  CloseAndSettle(view);
  EXPECT_EQ(FindGpiView(), nullptr);
  EXPECT_EQ(parser.State().flgShowGPI, 0);

  view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->State().fZoom, 1.0);
  EXPECT_EQ(view->State().iCursor1Pos, 0);
  EXPECT_EQ(view->State().iCursor2Pos, 1999);
  EXPECT_EQ(Control<QTreeWidget>(*view, "ListboxSignal")->topLevelItemCount(), 1);
  EXPECT_EQ(view->State().iNbrOfTraces, 9);
  EXPECT_EQ(Control<QLineEdit>(*view, "T_GPISearchValue")->text(), "0b1");
}

TEST_F(GpiViewTest, AnotherCaptureOrTheParsersCloseClosesTheAnalyser) {
  ZelParser& parser = OpenParser();
  ASSERT_NE(OpenFromTools(parser), nullptr);
  Load(parser, WriteCapture("second.zel", 700));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FindGpiView(), nullptr);
  EXPECT_EQ(parser.State().flgShowGPI, 0);
  // Opened again, it shows the new capture.
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->State().LogicTraces->FrameCount(), 700u);
  EXPECT_EQ(view->State().iCursor2Pos, 699);
  EXPECT_EQ(Control<QScrollBar>(*view, "ScrollBarGPI")->maximum(), 699 - 568);

  CloseAndSettle(&parser);
  EXPECT_EQ(FindGpiView(), nullptr);
}

TEST_F(GpiViewTest, ResizingRedrawsForTheCanvasAndKeepsTheView) {
  ZelParser& parser = OpenParser();
  GpiView* view = OpenFromCommandList(parser, 300);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  EXPECT_EQ(view->minimumSize(), QSize(668, 480));
  view->resize(900, 600);
  QApplication::processEvents();
  auto* canvas = Control<QWidget>(*view, "C_LogicAnalyzer");
  EXPECT_EQ(canvas->size(), QSize(900, 338));
  EXPECT_EQ(view->GridPicture().size(), QSize(900, 338));
  EXPECT_EQ(view->TracesPicture().size(), QSize(900, 338));
  EXPECT_EQ(view->State().iStartFrame, 300);
  EXPECT_EQ(view->State().iEndFrame, 300 + 800);
  EXPECT_EQ(Control<QScrollBar>(*view, "ScrollBarGPI")->geometry(), QRect(131, 338, 768, 22));
  EXPECT_EQ(Control<QWidget>(*view, "TabPanel1")->geometry(), QRect(20, 368, 628, 212));
  view->resize(668, 480);
  QApplication::processEvents();
  EXPECT_EQ(canvas->size(), QSize(668, 218));
  EXPECT_EQ(view->TracesPicture().size(), QSize(668, 218));
}

TEST_F(GpiViewTest, TheCanvasTheScrollBarAndTheLegendMoveTheView) {
  ZelParser& parser = OpenParser();
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  QWidget* canvas = Control<QWidget>(*view, "C_LogicAnalyzer");

  // A drag in the trace zone: 30 pixels to the left, 30 frames on.
  Control<QScrollBar>(*view, "ScrollBarGPI")->setValue(100);
  EXPECT_EQ(view->State().iStartFrame, 100);
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(270, 100), canvas->mapToGlobal(QPointF(270, 100)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(270, 100));
  EXPECT_EQ(view->State().iStartFrame, 130);
  EXPECT_EQ(Control<QScrollBar>(*view, "ScrollBarGPI")->value(), 130);
  EXPECT_EQ(view->State().flgTraceMove, 0);

  // Shift places cursor 1; its readout follows.
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
  EXPECT_EQ(view->State().iCursor1Pos, 150);
  EXPECT_EQ(Text(*view, "L_Cursor1"), "Frame 150\nT=0.000.585.900 ns");
  EXPECT_EQ(Text(*view, "L_DF"), QString::fromUtf8("\xE2\x96\xB2" "Frame: 1849"));
  // The cursor is drawn: its line at x = 100 in red.
  EXPECT_EQ(view->TracesPicture().pixelColor(100, 200), QColor(0xFF, 0, 0));

  // The legend's lower half centres cursor 2 (as far as the capture allows), the upper half cursor 1.
  QWidget* legend = Control<QWidget>(*view, "CanvasCursor");
  QTest::mouseClick(legend, Qt::LeftButton, Qt::NoModifier, QPoint(5, 29));
  EXPECT_EQ(view->State().iStartFrame, 1999 - 568);
  QTest::mouseClick(legend, Qt::LeftButton, Qt::NoModifier, QPoint(5, 28));
  EXPECT_EQ(view->State().iStartFrame, 0);
  EXPECT_EQ(view->State().iCursor1Pos, 150);

  // Three "+" give 8 pixels a frame; "-" back out stops once the capture fits.
  for (int i = 0; i < 3; ++i) Control<QPushButton>(*view, "B_ZoomIn")->click();
  EXPECT_EQ(view->State().fZoom, 0.125);
  for (int i = 0; i < 10; ++i) Control<QPushButton>(*view, "B_ZoomOut")->click();
  EXPECT_EQ(view->State().fZoom, 4.0);
  EXPECT_EQ(view->State().iEndFrame, 1999);

  // A heading click leaves the signal list as it is.
  auto* list = Control<QTreeWidget>(*view, "ListboxSignal");
  QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(list->header()->sectionPosition(1) + 5, 5));
  EXPECT_EQ(list->topLevelItem(0)->text(1), "0x00000040");
}

// A view that ends at the capture's last frame shows more frames once scrolled back: the kept grid
// is drawn again, so that its right border stays at the end of the last frame.
TEST_F(GpiViewTest, ScrollingAViewThatEndsAtTheLastFrameMovesTheRightBorder) {
  ZelParser& parser = OpenParser(700);
  GpiView* view = OpenFromCommandList(parser, 100);
  ASSERT_NE(view, nullptr);
  Control<QPushButton>(*view, "B_ZoomOut")->click();
  ASSERT_EQ(view->State().iStartFrame, 100);
  ASSERT_EQ(view->State().iEndFrame, 699);
  const QColor border(0xA0, 0xA0, 0xA0);
  // Two frames a pixel: the last frame ends at 80 + 600 / 2.
  EXPECT_EQ(view->GridPicture().pixelColor(80 + 600 / 2, 200), border);
  Control<QScrollBar>(*view, "ScrollBarGPI")->setValue(50);
  EXPECT_EQ(view->State().iStartFrame, 50);
  EXPECT_EQ(view->State().iEndFrame, 699);
  EXPECT_EQ(view->GridPicture().pixelColor(80 + 650 / 2, 200), border);
  EXPECT_EQ(view->TracesPicture().pixelColor(80 + 650 / 2, 200), border);
  // Cursor 2 stands where the last frame begins.
  EXPECT_EQ(view->TracesPicture().pixelColor(80 + 649 / 2, 200), QColor(0xA0, 0xA0, 0xFF));
  EXPECT_EQ(view->TracesPicture().pixelColor(80 + 600 / 2, 200), QColor(Qt::black));
}

// "+" until it stops: a whole frame still fits in the trace area, and the frames in view are drawn.
TEST_F(GpiViewTest, TheTightestZoomDrawsTheFramesInView) {
  ZelParser& parser = OpenParser();
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  auto* zoomIn = Control<QPushButton>(*view, "B_ZoomIn");
  for (int press = 0; press < 12; ++press) QTest::mouseClick(zoomIn, Qt::LeftButton);
  const GpiViewState& s = view->State();
  const int canvasWidth = Control<QWidget>(*view, "C_LogicAnalyzer")->width();
  const int frameWidth = static_cast<int>(1 / s.fZoom);
  EXPECT_LE(frameWidth, canvasWidth - 100);
  EXPECT_GT(frameWidth * 2, canvasWidth - 100);  // "+" stopped only there
  EXPECT_GE(s.iEndFrame, s.iStartFrame + 1);
  // Frame 0: GPI line 0 low, the GPI byte 0 (its bottom line).
  const QColor line0 = QColor::fromRgb(WindowModule1().ColorSet[0]);
  const int mid = 80 + frameWidth / 2;
  EXPECT_EQ(view->TracesPicture().pixelColor(mid, 42), line0);
  EXPECT_EQ(view->TracesPicture().pixelColor(mid, 162), QColor(Qt::white));
  // Frame 10: line 0 high, the GPI byte 0x01 (a box).
  Control<QScrollBar>(*view, "ScrollBarGPI")->setValue(10);
  EXPECT_EQ(s.iStartFrame, 10);
  EXPECT_EQ(view->TracesPicture().pixelColor(mid, 30), line0);
  EXPECT_EQ(view->TracesPicture().pixelColor(mid, 146), QColor(Qt::white));
  // A wider window takes wider frames; narrowed again, the zoom goes out until a frame fits.
  view->resize(1200, 512);
  QApplication::processEvents();
  QTest::mouseClick(zoomIn, Qt::LeftButton);
  EXPECT_EQ(s.fZoom * frameWidth, 0.5);
  view->resize(668, 512);
  QApplication::processEvents();
  EXPECT_EQ(static_cast<int>(1 / s.fZoom), frameWidth);
  EXPECT_GE(s.iEndFrame, s.iStartFrame + 1);
  EXPECT_EQ(view->TracesPicture().pixelColor(mid, 146), QColor(Qt::white));
}

// The one frame of a capture is drawn as wide as the zoom makes it, its GPI byte with it.
TEST_F(GpiViewTest, AOneFrameCaptureShowsItsGpiByteAtEveryZoom) {
  std::vector<test_zel::ZelFrame> frames = GpiTestFrames(1);
  frames[0].GPI = 0x25;
  ZelParser& parser = OpenParserOn(WriteGpiFrames(home_.path(), "one.zel", frames));
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  const int canvasWidth = Control<QWidget>(*view, "C_LogicAnalyzer")->width();
  const auto frameEnd = [&] { return std::min(80 + static_cast<int>(1 / view->State().fZoom), canvasWidth - 20); };
  // The GPI byte 0x25 is a box: its top and bottom lines over the frame.
  const auto shown = [&] {
    const int x = std::max(81, (80 + frameEnd()) / 2);
    return view->TracesPicture().pixelColor(x, 146) == QColor(Qt::white) &&
           view->TracesPicture().pixelColor(x, 162) == QColor(Qt::white);
  };
  EXPECT_TRUE(shown()) << view->State().fZoom;
  auto* zoomIn = Control<QPushButton>(*view, "B_ZoomIn");
  for (double zoom = 1; ; zoom = view->State().fZoom) {
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    if (view->State().fZoom == zoom) break;
    EXPECT_TRUE(shown()) << view->State().fZoom;
  }
  // Wide enough for its value, "25", in white in the box.
  bool text = false;
  for (int x = 84; x < 84 + 14; ++x)
    for (int y = 148; y < 160; ++y) text |= view->TracesPicture().pixelColor(x, y) == QColor(Qt::white);
  EXPECT_TRUE(text);
  // And back out to one pixel a frame.
  auto* zoomOut = Control<QPushButton>(*view, "B_ZoomOut");
  for (int press = 0; press < 12; ++press) QTest::mouseClick(zoomOut, Qt::LeftButton);
  EXPECT_EQ(view->State().fZoom, 1.0);
  EXPECT_TRUE(shown());
}

// Time stamps are shown as the analyser recorded them, past 10,000 s and up to the latest that the
// capture's fields hold: each readout shows its whole text.
TEST_F(GpiViewTest, TheCursorReadoutsFitTheLatestTimeStamps) {
  std::vector<test_zel::ZelFrame> frames = GpiTestFrames(3);
  frames[0].TimeStamp = 0;
  frames[1].TimeStamp = 12345678901234;
  frames[2].TimeStamp = uint64_t{UINT32_MAX} * 1000000 + 999999;
  ZelParser& parser = OpenParserOn(WriteGpiFrames(home_.path(), "late.zel", frames));
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  QWidget* canvas = Control<QWidget>(*view, "C_LogicAnalyzer");
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(81, 100));
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(81, 5));  // Shift let go
  EXPECT_EQ(Text(*view, "L_Cursor1"), "Frame 1\nT=12345.678.901.234 ns");
  EXPECT_EQ(Text(*view, "L_Cursor2"), "Frame 2\nT=4294967.295.999.999 ns");
  EXPECT_EQ(Text(*view, "L_DT"), QString::fromUtf8("\xE2\x96\xB2T=4282621.617.098.765 ns"));
  for (const char* name : {"L_Cursor1", "L_Cursor2", "L_DF", "L_DT"}) {
    auto* label = Control<QLabel>(*view, name);
    for (const QString& line : label->text().split(QLatin1Char('\n')))
      EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
          << name << " " << line.toStdString();
  }
}

TEST_F(GpiViewTest, TheToolsItemWaitsForADecodedCapture) {
  Window1& window = Open();
  window.RunMenuCommand("ToolsZELCaptureParsing");
  ZelParser* parser = FindZelParser();
  ASSERT_NE(parser, nullptr);
  // Asked anyway (the hook) before any capture: nothing opens and the flag stays clear.
  ASSERT_TRUE(parser->Hooks().ShowGpiAnalyzer);
  parser->State().flgShowGPI = 1;
  parser->Hooks().ShowGpiAnalyzer();
  EXPECT_EQ(FindGpiView(), nullptr);
  EXPECT_EQ(parser->State().flgShowGPI, 0);
}

// A capture of three frames at the opening zoom, one pixel a frame: the marks of the cursors on
// frames 0 and 2 stand side by side, the whole triangle in view, and their numbers apart.
TEST_F(GpiViewTest, TheCursorsOfNeighbouringFramesShowTheirMarksAndNumbersApart) {
  ZelParser& parser = OpenParserOn(WriteCapture("three.zel", 3));
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->State().fZoom, 1.0);
  ASSERT_EQ(view->State().iCursor1Pos, 0);
  ASSERT_EQ(view->State().iCursor2Pos, 2);
  const QImage& picture = view->TracesPicture();
  const std::vector<int> one = InkColumns(picture, 0, 16, CursorOneText);
  const std::vector<int> two = InkColumns(picture, 0, 16, CursorTwoText);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  EXPECT_GE(two.front() - one.back(), 3) << "\"0\" ends at " << one.back() << ", \"2\" starts at " << two.front();
  const std::vector<int> triangle = InkColumns(picture, 16, 29, RedMark);
  const std::vector<int> circle = InkColumns(picture, 16, 29, BlueMark);
  ASSERT_FALSE(triangle.empty());
  ASSERT_FALSE(circle.empty());
  EXPECT_LT(triangle.back(), circle.front());
  EXPECT_GE(InkCount(picture, 16, 29, RedMark), 60);  // a 12 x 12 triangle, not a sliver
  EXPECT_GE(InkCount(picture, 16, 29, BlueMark), 60);
}

// A long capture, the scroll bar clicked and End pressed: the last frame, on which cursor 2
// stands, is written once, in cursor 2's colour, whole and inside the canvas, clear of every other
// number.
TEST_F(GpiViewTest, TheLastFrameAtTheEndIsWrittenOnceWholeAndClear) {
  ZelParser& parser = OpenParser(100001);
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  auto* bar = Control<QScrollBar>(*view, "ScrollBarGPI");
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() / 2));
  QTest::keyClick(bar, Qt::Key_End);
  ASSERT_EQ(view->State().iEndFrame, 100000);
  ASSERT_EQ(view->State().iCursor2Pos, 100000);
  const QImage& picture = view->TracesPicture();
  // "100000" drawn alone in the canvas's font: the ink that a whole number has.
  QImage alone(200, 20, QImage::Format_RGB32);
  alone.fill(Qt::black);
  {
    QPainter painter(&alone);
    painter.setFont(view->font());
    painter.setPen(QColor(0xD0, 0xD0, 0xFF));
    painter.drawText(QPoint(50, 14), QStringLiteral("100000"));
  }
  const std::vector<int> whole = InkColumns(alone, 0, 20, CursorTwoText);
  const std::vector<int> blue = InkColumns(picture, 0, 16, CursorTwoText);
  ASSERT_FALSE(whole.empty());
  ASSERT_FALSE(blue.empty());
  EXPECT_EQ(blue.back() - blue.front(), whole.back() - whole.front());
  for (int x : InkColumns(picture, 0, 16, WhiteText))
    EXPECT_TRUE(x < blue.front() - 2 || x > blue.back() + 2) << "white ink at " << x << ", blue from " << blue.front() << " to " << blue.back();
}

// Draws the picture of the analyser for the documentation (docs/gpi-analyser.png). Not part of the
// normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*GpiAnalyserScreenshot*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
TEST_F(GpiViewTest, DISABLED_GpiAnalyserScreenshot) {
  ZelParser& parser = OpenParser();
  Module1Module& m = WindowModule1();
  m.iGPISlave = {1, 1};
  m.iGPIReg = {0x40, 0x40};
  m.iGPIMask = {0xFF, 0x0C};
  m.strGPILabel = {"Reg 0x40", "Bits 3:2"};
  m.strGPISearchValue = {"", ""};
  m.strGPISearchText = "";
  GpiView* view = OpenFromTools(parser);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  QWidget* canvas = Control<QWidget>(*view, "C_LogicAnalyzer");
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(80 + 50, 100));
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(80 + 300, 100));
  QApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  const QString folder =
      named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
  ASSERT_TRUE(view->grab().save(QDir(folder).filePath("gpi-analyser.png")));
}

}  // namespace
}  // namespace corvalis
