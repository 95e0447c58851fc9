// The "Data Streams" page offscreen: the list's clicks, keys and menu, typing in the editor and
// the creation of a stream. The rows of ListboxDataPort are filled here from the core rows, as
// the port-list controller fills them.
// The capture helpers come first: they name variables "slots", which Qt makes a keyword.
#include "../../core/capture/stream_editor_support.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <chrono>

#include "core/capture/port_list_rows.h"
#include "gui/capture/data_streams_page.h"
#include "gui/capture/parser_layout.h"
#include "gui/capture/port_list.h"
#include "gui/menus/menu_table.h"
#include "gui/layout/tab_panel.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using test_stream_editor::AudioStream;
using test_stream_editor::ShapeCapture;

class DataStreamsPageTest : public ParserWindowTest {
 protected:
  // A capture at 12.288 MHz with an analysed stream (slave 1, port 3), a stream defined by hand
  // (slave 1, port 3) and a BRA stream (slave 2, port 0), shown on the "Data Streams" page.
  ZelParser& OpenWithStreams() {
    ZelParser& window = Open();
    auto capture = ShapeCapture(48, 2, 200, 12288000);
    AudioStream(*capture, 1, 3, 128, 2).fSampleRate = 192;
    Stream& manual = AudioStream(*capture, 1, 3, 64);
    manual.Mode = 1;
    manual.fSampleRate = 384;
    Stream& bra = AudioStream(*capture, 2, 0, 48);
    bra.iSampleLength = 48;
    window.Capture() = capture;
    list = window.control<QTreeWidget>(QStringLiteral("ListboxDataPort"));
    window.RefreshAfterLoad();
    SetContentSize(1034, 803);
    Find<TabPanel>(QStringLiteral("TabPanelAnalyzer"))->SetCurrentPage(kPageDataStreams);
    QApplication::processEvents();
    return window;
  }

  void ClickRow(int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  }

  DataStreamsPage& Page() {
    auto* page = window_->findChild<DataStreamsPage*>();
    EXPECT_NE(page, nullptr);
    return *page;
  }

  QString Caption() { return Find<QPushButton>(QStringLiteral("B_CreateNewStream"))->text(); }

  // A right-click on `row` as a user makes it: the press, the context menu, a mouse click on its
  // item `entry` (none: the menu is closed), the release. The items the menu showed (none: no menu).
  QStringList RightClickRow(int row, const QString& entry) {
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    QStringList shown;
    bool opened = false;
    QTimer::singleShot(0, list, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      opened = true;
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        shown << action->text();
        if (action->text() == entry) chosen = action;
      }
      if (chosen == nullptr) {
        menu->close();
        return;
      }
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    });
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    QApplication::processEvents();
    if (!opened) QApplication::processEvents();  // the pending check of a menu that never opened
    return shown;
  }

  // Waits until the extraction's timer has stopped.
  void WaitForExtraction() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (window_->Timer2().isActive() && std::chrono::steady_clock::now() < giveUp)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  QTreeWidget* list = nullptr;
};

TEST_F(DataStreamsPageTest, ClickOnAHandMadeRowGoesToUpdateMode) {
  OpenWithStreams();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  ClickRow(1);
  EXPECT_EQ(Caption(), QStringLiteral("Update Stream Definition"));
  EXPECT_FALSE(Find<QComboBox>(QStringLiteral("PopDevAddr"))->isEnabled());
  EXPECT_FALSE(Find<QComboBox>(QStringLiteral("PopPortNbr"))->isEnabled());
  EXPECT_EQ(window_->State().iAxStreamID, 1);
  EXPECT_EQ(Find<QLineEdit>(QStringLiteral("T_SampleInterval"))->text(), QStringLiteral("64"));
  ClickRow(0);
  EXPECT_EQ(Caption(), QStringLiteral("Create New Stream Definition"));
  EXPECT_TRUE(Find<QComboBox>(QStringLiteral("PopDevAddr"))->isEnabled());
  EXPECT_EQ(Find<QLabel>(QStringLiteral("L_PayloadRate"))->text(), QStringLiteral("96 kHz (interval=128)"));
  ClickRow(2);
  EXPECT_TRUE(Find<QLabel>(QStringLiteral("L_BRACapacity"))->isVisible());
  EXPECT_EQ(Find<QLabel>(QStringLiteral("L_SR1"))->text(), QStringLiteral("Max BRA net bandwidth :"));
}

TEST_F(DataStreamsPageTest, TypingAnIntervalUpdatesTheRate) {
  OpenWithStreams();
  ClickRow(0);
  auto* interval = Find<QLineEdit>(QStringLiteral("T_SampleInterval"));
  interval->setFocus();
  interval->selectAll();
  QTest::keyClicks(interval, QStringLiteral("32"));
  EXPECT_EQ(window_->State().dumManualStream->iSampleInterval, 64);
  EXPECT_EQ(Find<QLabel>(QStringLiteral("L_SampleRate"))->text(), QStringLiteral("768 kHz"));
  EXPECT_EQ(Find<QLabel>(QStringLiteral("L_PayloadRate"))->text(), QStringLiteral("384 kHz (interval=64)"));
  // A cleared sample size comes back as "1", once.
  auto* size = Find<QLineEdit>(QStringLiteral("T_SampleSize"));
  size->clear();
  EXPECT_EQ(size->text(), QStringLiteral("1"));
}

TEST_F(DataStreamsPageTest, EveryEditUpdatesTheSpanAndThePayloadAtOnce) {
  OpenWithStreams();
  ClickRow(1);  // 48 x 2 frames, interval 64, group count 1
  auto* blocks = Find<QLabel>(QStringLiteral("L_XBlocks"));
  auto* frames = Find<QLabel>(QStringLiteral("L_YFrames"));
  EXPECT_EQ(blocks->text() + frames->text(), QStringLiteral("3 blocks2 frames"));
  auto* interval = Find<QLineEdit>(QStringLiteral("T_SampleInterval"));
  interval->setFocus();
  struct Case {
    const char* typed;
    const char* span;
  };
  for (const Case& c : {Case{"192", "1 blocks2 frames"}, Case{"96", "1 blocks1 frames"}, Case{"32", "3 blocks1 frames"},
                        Case{"48", "2 blocks1 frames"}, Case{"160", "3 blocks5 frames"}}) {
    interval->selectAll();
    QTest::keyClicks(interval, QString::fromLatin1(c.typed));
    EXPECT_EQ(blocks->text() + frames->text(), QString::fromLatin1(c.span)) << c.typed;
  }
  // The group count multiplies the interval: 2 x 160 slots.
  auto* group = Find<QComboBox>(QStringLiteral("PopBlockGroupCount"));
  group->setFocus();
  QTest::keyClick(group, Qt::Key_Down);
  EXPECT_EQ(blocks->text() + frames->text(), QStringLiteral("3 blocks10 frames"));
  EXPECT_EQ(Find<QLabel>(QStringLiteral("L_PayloadRate"))->text(), QStringLiteral("76.8 kHz (interval=320)"));

  // A BRA row moved to an audio port: the payload line follows the new sampling rate.
  ClickRow(2);
  EXPECT_EQ(Find<QLabel>(QStringLiteral("L_PayloadRate"))->text(), QStringLiteral("0 kHz (interval=48)"));
  auto* port = Find<QComboBox>(QStringLiteral("PopPortNbr"));
  port->setFocus();
  QTest::keyClick(port, Qt::Key_Down);
  EXPECT_EQ(Find<QLabel>(QStringLiteral("L_SampleRate"))->text(), QStringLiteral("512 kHz"));
  EXPECT_EQ(Find<QLabel>(QStringLiteral("L_PayloadRate"))->text(), QStringLiteral("512 kHz (interval=48)"));
}

TEST_F(DataStreamsPageTest, ShowStreamContentOpensTheRowTheMenuWasOpenedOn) {
  ZelParser& window = OpenWithStreams();
  // Both audio streams hold their samples already: the viewer opens at the first tick.
  std::vector<std::shared_ptr<Stream>> rows;
  for (int row = 0; row < 2; ++row) {
    const std::optional<PortStreamRef> ref = PortStreamOfRow(*list, row);
    ASSERT_TRUE(ref);
    rows.push_back(window.Capture()->CapturedDevices[ref->Slave]->Ports[ref->Port]->Streams[ref->StreamIndex]);
    rows.back()->flgPDM = 1;
  }
  std::vector<std::shared_ptr<Stream>> viewed;
  window.Hooks().ShowDataStreamViewer = [&](int8_t slave, int8_t port, int8_t stream) {
    viewed.push_back(window_->Capture()->CapturedDevices[slave]->Ports[port]->Streams[stream]);
  };
  const QString show = QStringLiteral("Show Stream Content");

  // No row clicked since the load: the right-clicked row opens.
  EXPECT_EQ(RightClickRow(1, show), (QStringList{QStringLiteral("Add definition to Stream Library"), show}));
  WaitForExtraction();
  ASSERT_EQ(viewed.size(), 1u);
  EXPECT_EQ(viewed[0], rows[1]);
  EXPECT_EQ(Caption(), QStringLiteral("Update Stream Definition"));  // the row chosen as a click chooses it

  // Another row left-clicked before: still the right-clicked one.
  ClickRow(1);
  EXPECT_EQ(RightClickRow(0, show).size(), 2);
  WaitForExtraction();
  ASSERT_EQ(viewed.size(), 2u);
  EXPECT_EQ(viewed[1], rows[0]);
  EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(0)});
  EXPECT_EQ(Find<QLineEdit>(QStringLiteral("T_SampleInterval"))->text(), QStringLiteral("64"));  // row 0: 128 / 2

  // Tools > "Data Stream Viewer" opens the row shown selected, also one reached by an arrow key.
  ClickRow(0);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  window.Event_EnableMenuItems();
  QAction* tools = FindMenuItem(window.MenuBar4(), QStringLiteral("ToolsDataStreamViewer"));
  ASSERT_TRUE(tools->isEnabled());
  tools->trigger();
  WaitForExtraction();
  ASSERT_EQ(viewed.size(), 3u);
  EXPECT_EQ(viewed[2], rows[1]);

  // Below the rows there is no row to act on: no menu.
  const QPoint below(list->viewport()->width() / 2, list->viewport()->height() - 4);
  ASSERT_EQ(list->indexAt(below).row(), -1);
  bool menu = false;
  QTimer::singleShot(0, list, [&menu] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      menu = true;
      popup->close();
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, below, list->viewport()->mapToGlobal(below));
  QApplication::sendEvent(list->viewport(), &event);
  QApplication::processEvents();
  EXPECT_FALSE(menu);
}

TEST_F(DataStreamsPageTest, CreateAddsAHandMadeRow) {
  OpenWithStreams();
  ClickRow(0);
  QTest::mouseClick(Find<QPushButton>(QStringLiteral("B_CreateNewStream")), Qt::LeftButton);
  ASSERT_EQ(list->topLevelItemCount(), 4);
  EXPECT_EQ(list->topLevelItem(2)->text(2), QStringLiteral("M"));
  EXPECT_EQ(list->topLevelItem(2)->text(5), QStringLiteral("2"));
  EXPECT_EQ(Caption(), QStringLiteral("Create New Stream Definition"));
}

TEST_F(DataStreamsPageTest, KeysOnTheList) {
  OpenWithStreams();
  ClickRow(1);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Backspace);  // a hand-made row: removed, back to create mode
  EXPECT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(Caption(), QStringLiteral("Create New Stream Definition"));
  EXPECT_EQ(window_->State().iAxStreamID, -1);  // it was the chosen stream
  ClickRow(0);
  QTest::keyClick(list, Qt::Key_Delete);  // analysed: stays
  EXPECT_EQ(list->topLevelItemCount(), 2);
  QTest::keyClick(list, Qt::Key_Down);  // fills the editor from row 1 (the BRA stream)
  EXPECT_EQ(Find<QLabel>(QStringLiteral("L_SR1"))->text(), QStringLiteral("Max BRA net bandwidth :"));
  ClickRow(0);
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(DataStreamsPageTest, DeletingAHandMadeStreamOfPort0RelistsTheBraSelector) {
  ZelParser& window = OpenWithStreams();
  window.Capture()->CapturedDevices[1]->Ports[0]->Streams[0]->Mode = 1;  // the BRA stream, made by hand
  window.RefreshAfterLoad();
  auto* selector = Find<QComboBox>(QStringLiteral("PopDeviceDP0"));
  ASSERT_EQ(selector->count(), 1);
  ClickRow(2);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(selector->count(), 0);
}

TEST_F(DataStreamsPageTest, TheExtractionStopsBeforeAStreamIsRemovedOrUpdated) {
  ZelParser& window = OpenWithStreams();
  ClickRow(1);  // the hand-made stream
  const ZelParserState& state = window.State();
  const std::shared_ptr<DataPort> port = window.Capture()->CapturedDevices[state.iAxSlaveID]->Ports[state.iAxPortID];
  const std::shared_ptr<Stream> stream = port->Streams[state.iAxStreamID];
  struct Seen {
    size_t streams;
    int64_t interval;
  };
  std::vector<Seen> stops;  // what the stream's port and the stream held when the stop came
  window.Hooks().StopSampleExtraction = [&] { stops.push_back({port->Streams.size(), stream->iSampleInterval}); };

  // An update: the stop comes before the stream takes its new interval.
  auto* interval = Find<QLineEdit>(QStringLiteral("T_SampleInterval"));
  interval->selectAll();
  QTest::keyClicks(interval, QStringLiteral("32"));
  QTest::mouseClick(Find<QPushButton>(QStringLiteral("B_CreateNewStream")), Qt::LeftButton);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].interval, 64);
  EXPECT_EQ(stream->iSampleInterval, 32);

  // Delete on an analysed stream removes nothing: no stop.
  ClickRow(0);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(stops.size(), 1u);

  // A removal: the stop comes while the stream is still in its port.
  ClickRow(1);
  QTest::keyClick(list, Qt::Key_Backspace);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[1].streams, 2u);
  EXPECT_EQ(port->Streams.size(), 1u);

  // A new stream changes no existing one: no stop.
  ClickRow(0);
  QTest::mouseClick(Find<QPushButton>(QStringLiteral("B_CreateNewStream")), Qt::LeftButton);
  EXPECT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(stops.size(), 2u);
}

TEST_F(DataStreamsPageTest, ContextMenuAndAFailedFill) {
  OpenWithStreams();
  EXPECT_EQ(Page().ContextMenuItems(2), QStringList{QStringLiteral("Add definition to Stream Library")});
  EXPECT_EQ(Page().ContextMenuItems(0),
            (QStringList{QStringLiteral("Add definition to Stream Library"), QStringLiteral("Show Stream Content")}));
  int started = 0;
  window_->Hooks().StartSampleExtraction = [&started] { return ++started > 0; };
  Page().ListboxDataPort_ContextualMenuAction(QStringLiteral("Show Stream Content"));
  EXPECT_EQ(started, 1);

  // The chosen stream goes into the first empty library set, shown through the hook.
  for (size_t set = 0; set < 4; ++set) *session_.Module1.Streams[set] = StreamCollection{};
  ClickRow(0);
  int64_t shown = -1;
  window_->Hooks().ShowStreamLibrarySet = [&shown](int64_t set) { shown = set; };
  Page().ListboxDataPort_ContextualMenuAction(QStringLiteral("Add definition to Stream Library"));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(session_.Module1.Streams[0]->iNumberOfStream, 1);
  EXPECT_EQ(session_.Module1.Streams[0]->iBusFrequency, 12288000);

  window_->Capture()->CapturedDevices[0]->Ports[0]->Streams[0]->iStartFrame = 500;
  dialogs_.messages.clear();
  ClickRow(0);
  EXPECT_EQ(dialogs_.messages, std::vector<QString>{QStringLiteral("Error in RefreshStreamDef")});
}

// Draws the page for the documentation (docs/capture-data-streams.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*DataStreamsScreenshot*'
TEST_F(DataStreamsPageTest, DISABLED_DataStreamsScreenshot) {
  ZelParser& window = OpenWithStreams();
  if (window.Hooks().ShowFiltered) window.Hooks().ShowFiltered({0, 1, 2, 3});
  ClickRow(0);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  const QString folder =
      named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
  ASSERT_TRUE(window.grab().save(QDir(folder).filePath(QStringLiteral("capture-data-streams.png"))));
}

}  // namespace
}  // namespace corvalis
