// The sample extraction of a captured stream from the capture parser window: the progress display,
// the end that opens the viewer or reports the failure, repeated and superseding requests, and the
// stops (stream deleted or redefined, another capture, window closed).
//
// The capture writer comes before any Qt header: it names a variable `slots`, a word Qt defines.
#include "../../core/capture/command_walk_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "../app/window1_test_support.h"
#include "core/capture/zel_reader.h"
#include "core/model/device.h"
#include "gui/capture/data_streams_page.h"
#include "gui/capture/parser_layout.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using test_zel::ZelFrame;

constexpr uint32_t kFrames = 1300;  // progress in units of 512 frames: maximum 2

// Slave 1 with port `portNumber` holding one single-channel stream per entry of `streamRows`, in
// column 1 of the 48 x 2 frame on that many rows from row 0, over every frame; gives the port.
DataPort& AddSlave(ZelCapture& capture, int64_t portNumber, std::initializer_list<int> streamRows) {
  auto device = std::make_shared<Device>("Slave 1");
  device->Address = 1;
  auto port = std::make_shared<DataPort>();
  port->Number = portNumber;
  for (int rows : streamRows) {
    auto stream = std::make_shared<Stream>();
    stream->iSampleLength = rows;
    stream->iNbrOfChannels = 1;
    stream->iStartFrame = 0;
    stream->iEndFrame = kFrames;
    stream->iFrameRows = 48;
    stream->iFrameCols = 2;
    stream->iFrameBits.assign(96, 0);
    for (int r = 0; r < rows; ++r) stream->iFrameBits[static_cast<size_t>(r) * 2 + 1] = 1;
    port->Streams.push_back(stream);
  }
  device->Ports.push_back(port);
  capture.CapturedDevices.push_back(device);
  return *port;
}

// A capture of 48 x 2 frames whose column 1 carries the bits 1, 0, 1, 0, ... row after row, with
// slave 1 on port 0 holding two streams over it: 0 a 16-bit PCM channel on rows 0 to 15, 1 a PDM
// channel on row 0.
std::shared_ptr<ZelCapture> StreamCapture() {
  std::vector<ZelFrame> frames;
  for (uint32_t f = 0; f < kFrames; ++f) {
    ZelFrame frame = test_walk::Frame(test_walk::Ping());
    frame.Data.assign(48, 0);
    for (size_t r = 0; r < 48; r += 2) frame.Data[r] = 1 << 1;
    frames.push_back(frame);
  }
  std::shared_ptr<ZelCapture> capture = test_walk::Loaded(frames);
  AddSlave(*capture, 1, {16, 1});
  return capture;
}

struct ViewerCall {
  int slave, port, stream;
  bool operator==(const ViewerCall&) const = default;
};

class SampleExtractionJobTest : public ParserWindowTest {
 protected:
  ZelParser& OpenWithCapture(bool viewer = true) {
    ZelParser& window = Open();
    capture_ = StreamCapture();
    window.Capture() = capture_;
    window.RefreshAfterLoad();
    if (viewer) {
      window.Hooks().ShowDataStreamViewer = [this](int8_t slave, int8_t port, int8_t stream) {
        viewer_.push_back({slave, port, stream});
      };
    }
    return window;
  }

  Stream& StreamAt(int index) { return *capture_->CapturedDevices[0]->Ports[0]->Streams[static_cast<size_t>(index)]; }

  bool Request(int stream) {
    ZelParserState& state = window_->State();
    state.iAxSlaveID = 0;
    state.iAxPortID = 0;
    state.iAxStreamID = static_cast<int8_t>(stream);
    return window_->Hooks().StartSampleExtraction();
  }

  // The job ended and its events delivered, then one tick of Timer2.
  void EndAndTick() {
    TaskPump& pump = window_->TaskExtractSample();
    pump.GetTask().Join();
    pump.Drain();
    window_->Hooks().Timer2Action();
  }

  bool DisplayShown() {
    return !Find<QProgressBar>("ProgressBarImport")->isHidden() && !Find<QLabel>("L_ProgressImport")->isHidden();
  }

  std::shared_ptr<ZelCapture> capture_;
  std::vector<ViewerCall> viewer_;
};

// Sixteen bits 1, 0, 1, 0, ...: one sample per frame.
constexpr uint32_t kPcmSample = 0xAAAA0000u;

TEST_F(SampleExtractionJobTest, ShowStreamContentShowsTheProgressThenOpensTheViewerOnTheStream) {
  ZelParser& window = OpenWithCapture();
  window.State().flgShowDataStream = 0;
  ASSERT_TRUE(Request(0));
  // Before the job has reported anything: the bar at 0 and the caption.
  EXPECT_TRUE(DisplayShown());
  EXPECT_EQ(Find<QProgressBar>("ProgressBarImport")->value(), 0);
  EXPECT_EQ(Find<QLabel>("L_ProgressImport")->text(), "Sample Extraction...");
  EXPECT_TRUE(window.Timer2().isActive());

  EndAndTick();
  EXPECT_FALSE(Find<QProgressBar>("ProgressBarImport")->isVisible());
  EXPECT_TRUE(Find<QProgressBar>("ProgressBarImport")->isHidden());
  EXPECT_TRUE(Find<QLabel>("L_ProgressImport")->isHidden());
  EXPECT_FALSE(window.Timer2().isActive());
  EXPECT_EQ(window.State().iFrameMaximum, 2);
  EXPECT_EQ(window.State().iFrameUpdate, 2);
  EXPECT_EQ(Find<QProgressBar>("ProgressBarImport")->maximum(), 2);
  EXPECT_EQ(viewer_, (std::vector<ViewerCall>{{0, 0, 0}}));
  EXPECT_EQ(window.State().flgShowDataStream, 1);
  EXPECT_EQ(StreamAt(0).flgPCM, 1);
  EXPECT_EQ(StreamAt(0).iSamplesPCM, std::vector<uint32_t>(kFrames, kPcmSample));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(SampleExtractionJobTest, WithoutAViewerSuccessOnlyStoresTheSamples) {
  ZelParser& window = OpenWithCapture(/*viewer=*/false);
  ASSERT_TRUE(Request(1));
  EndAndTick();
  EXPECT_EQ(StreamAt(1).flgPDM, 1);
  // Row 0 of every frame is 1: every PDM word is full.
  EXPECT_EQ(StreamAt(1).iSamplesPDM, std::vector<uint32_t>(kFrames / 32, 0xFFFFFFFFu));
  EXPECT_EQ(window.State().flgShowDataStream, 0);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_FALSE(DisplayShown());
}

TEST_F(SampleExtractionJobTest, AStreamAlreadyExtractedReachesTheViewerAtTheFirstTickWithoutARun) {
  ZelParser& window = OpenWithCapture();
  StreamAt(0).flgPCM = 1;
  StreamAt(0).iSamplesPCM = {42};
  ASSERT_TRUE(Request(0));
  EXPECT_TRUE(DisplayShown());
  EXPECT_FALSE(window.TaskExtractSample().GetTask().IsRunning());
  window.Hooks().Timer2Action();
  EXPECT_EQ(viewer_, (std::vector<ViewerCall>{{0, 0, 0}}));
  EXPECT_FALSE(DisplayShown());
  EXPECT_FALSE(window.Timer2().isActive());
  EXPECT_EQ(StreamAt(0).iSamplesPCM, (std::vector<uint32_t>{42}));
}

TEST_F(SampleExtractionJobTest, AFailingStreamShowsTheMessageKeepsItsSamplesAndCanBeRetried) {
  ZelParser& window = OpenWithCapture();
  window.State().flgShowDataStream = 1;
  StreamAt(0).iNbrOfChannels = 0;  // a PCM stream without channels cannot be cut into samples
  StreamAt(0).iSamplesPCM = {7};
  ASSERT_TRUE(Request(0));
  EndAndTick();
  EXPECT_EQ(dialogs_.messages, (std::vector<QString>{"An error happened during the sample extraction"}));
  EXPECT_EQ(window.State().flgShowDataStream, 0);
  EXPECT_TRUE(viewer_.empty());
  EXPECT_FALSE(DisplayShown());
  EXPECT_EQ(StreamAt(0).flgPCM, 0);
  EXPECT_EQ(StreamAt(0).iSamplesPCM, (std::vector<uint32_t>{7}));

  // Asked again, it runs again; mended, the samples of one run replace the old ones.
  ASSERT_TRUE(Request(0));
  EndAndTick();
  EXPECT_EQ(dialogs_.messages.size(), 2u);
  StreamAt(0).iNbrOfChannels = 1;
  ASSERT_TRUE(Request(0));
  EndAndTick();
  EXPECT_EQ(viewer_, (std::vector<ViewerCall>{{0, 0, 0}}));
  EXPECT_EQ(StreamAt(0).iSamplesPCM, std::vector<uint32_t>(kFrames, kPcmSample));
}

TEST_F(SampleExtractionJobTest, TheJobHoldsItsStreamRepeatsAreIgnoredAndAnotherStreamSupersedes) {
  ZelParser& window = OpenWithCapture();
  {
    // A row click during the run: the result still goes to the stream asked for, and the viewer
    // opens on it.
    ASSERT_TRUE(Request(0));
    window.State().iAxStreamID = 1;
    EndAndTick();
    EXPECT_EQ(viewer_, (std::vector<ViewerCall>{{0, 0, 0}}));
    EXPECT_EQ(StreamAt(0).flgPCM, 1);
    EXPECT_EQ(StreamAt(1).flgPDM, 0);
    EXPECT_TRUE(StreamAt(1).iSamplesPDM.empty());
  }
  viewer_.clear();
  StreamAt(0).flgPCM = 0;
  StreamAt(0).iSamplesPCM.clear();
  {
    ASSERT_TRUE(Request(0));
    EXPECT_FALSE(Request(0));  // the same stream again: the request under way stands
    ASSERT_TRUE(Request(1));   // another stream: the first job stops, its result is dropped
    EndAndTick();
    EXPECT_EQ(viewer_, (std::vector<ViewerCall>{{0, 0, 1}}));
    EXPECT_EQ(StreamAt(0).flgPCM, 0);
    EXPECT_TRUE(StreamAt(0).iSamplesPCM.empty());
    EXPECT_EQ(StreamAt(1).flgPDM, 1);
  }
}

TEST_F(SampleExtractionJobTest, DeletingRedefiningReloadingOrClosingStopsTheJobAndDropsItsResult) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool stops;  // the hook ran: the job has ended and the display is down at once
  };
  const auto stop = [this] { window_->Hooks().StopSampleExtraction(); };
  const auto erase = [this] {
    auto& streams = capture_->CapturedDevices[0]->Ports[0]->Streams;
    streams.erase(streams.begin());
  };
  const auto redefine = [this] { StreamAt(0).iEndFrame = 64; };
  const auto reload = [this] { window_->Capture() = std::make_shared<ZelCapture>(); };
  const Case cases[] = {
      {"stream deleted", [&] { stop(), erase(); }, true},
      {"stream updated", [&] { stop(), redefine(); }, true},
      {"capture reloaded", [&] { stop(), reload(); }, true},
      // Changes made without a stop: the end finds the stream changed and stores nothing.
      {"deleted without a stop", erase, false},
      {"redefined without a stop", redefine, false},
      {"other capture without a stop", reload, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelParser& window = OpenWithCapture();
    std::shared_ptr<Stream> stream = capture_->CapturedDevices[0]->Ports[0]->Streams[0];
    viewer_.clear();
    ASSERT_TRUE(Request(0));
    c.act();
    if (c.stops) {
      EXPECT_FALSE(window.TaskExtractSample().GetTask().IsRunning());
      EXPECT_FALSE(window.Timer2().isActive());
      EXPECT_FALSE(DisplayShown());
    }
    EndAndTick();
    EXPECT_FALSE(window.TaskExtractSample().GetTask().IsRunning());
    EXPECT_FALSE(DisplayShown());
    EXPECT_FALSE(window.Timer2().isActive());
    EXPECT_EQ(stream->flgPCM, 0);
    EXPECT_TRUE(stream->iSamplesPCM.empty());
    EXPECT_TRUE(viewer_.empty());
    EXPECT_TRUE(dialogs_.messages.empty());
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(SampleExtractionJobTest, ClosingTheWindowStopsAndJoinsTheJob) {
  ZelParser& window = OpenWithCapture();
  std::shared_ptr<Stream> stream = capture_->CapturedDevices[0]->Ports[0]->Streams[0];
  ASSERT_TRUE(Request(0));
  window.close();
  EXPECT_FALSE(window.TaskExtractSample().GetTask().IsRunning());
  EXPECT_FALSE(window.Timer2().isActive());
  EXPECT_EQ(stream->flgPCM, 0);
  EXPECT_TRUE(viewer_.empty());
}

// The user's way from the main window: Tools > "ZEL Capture Parser", File > "Open ZEL Capture
// File", a stream chosen on the "Data Streams" page and "Show Stream Content", while another
// program has cut the capture file to its first page. The extraction ends with a message naming
// the file; the capture shown stays loaded, and the stream keeps what it held.
class ShortenedCaptureFromMainWindowTest : public Window1Test {
 protected:
  void TearDown() override {
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }
};

TEST_F(ShortenedCaptureFromMainWindowTest, ShowStreamContentNamesTheShortenedFileAndKeepsTheCapture) {
  // 1,300 frames of 48 x 2 slots, 136 bytes each, column 1 carrying 1, 0, 1, 0, ... row after row.
  const std::filesystem::path file = std::filesystem::path(home_.path().toStdString()) / "stream.zel";
  {
    std::vector<ZelFrame> frames(kFrames);
    for (ZelFrame& frame : frames) {
      frame.Data.assign(48, 0);
      for (size_t r = 0; r < 48; r += 2) frame.Data[r] = 1 << 1;
    }
    const std::vector<uint8_t> bytes = test_zel::WriteZel(frames);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  Window1& main = Open();
  QAction* item = FindMenuItem(main.menuBar(), "ToolsZELCaptureParsing");
  ASSERT_NE(item, nullptr);
  item->trigger();
  ZelParser* parser = FindZelParser();
  ASSERT_NE(parser, nullptr);
  dialogs_.openFile = QString::fromStdString(file.string());
  ASSERT_TRUE(parser->RunMenuCommand("FileOpenZELCapture"));
  ASSERT_TRUE(WaitForDecodedCapture(*parser));
  const std::shared_ptr<ZelCapture> capture = parser->Capture();
  ASSERT_EQ(capture->Frames.Size(), kFrames);

  // The stream to show: a 16-bit PCM channel in column 1 of a slave's port, listed on the page.
  const std::shared_ptr<Stream> stream = AddSlave(*capture, 1, {16}).Streams[0];
  stream->iSamplesPCM = {7};
  parser->RefreshAfterLoad();
  parser->show();
  parser->control<TabPanel>(QStringLiteral("TabPanelAnalyzer"))->SetCurrentPage(kPageDataStreams);
  QApplication::processEvents();
  auto* list = parser->control<QTreeWidget>(QStringLiteral("ListboxDataPort"));
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  ASSERT_EQ(parser->State().iAxStreamID, 0);

  std::filesystem::resize_file(file, 4096);
  int viewers = 0;
  parser->Hooks().ShowDataStreamViewer = [&viewers](int8_t, int8_t, int8_t) { ++viewers; };
  auto* page = parser->findChild<DataStreamsPage*>();
  ASSERT_NE(page, nullptr);
  page->ListboxDataPort_ContextualMenuAction(QStringLiteral("Show Stream Content"));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (parser->Timer2().isActive() && std::chrono::steady_clock::now() < end)
    QApplication::processEvents(QEventLoop::AllEvents, 20);

  EXPECT_EQ(dialogs_.messages, std::vector<QString>{QStringLiteral("An error happened during the sample extraction\n") +
                                                    QString::fromStdString(CaptureShortenedText(file))});
  EXPECT_TRUE(dialogs_.messages.empty() || dialogs_.messages.back().contains(QString::fromStdString(file.string())));
  EXPECT_EQ(viewers, 0);
  EXPECT_EQ(stream->flgPCM, 0);
  EXPECT_EQ(stream->iSamplesPCM, std::vector<uint32_t>{7});
  // The capture stays loaded and shown.
  EXPECT_EQ(parser->Capture(), capture);
  EXPECT_EQ(capture->Frames.Size(), kFrames);
  EXPECT_EQ(parser->State().flgFileDecoded, 1);
  EXPECT_EQ(list->topLevelItemCount(), 1);
}

// The picture of the window while a stream's samples are extracted, for the documentation
// (docs/capture-sample-extraction.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*SampleExtractionScreenshot*'
TEST_F(SampleExtractionJobTest, DISABLED_SampleExtractionScreenshot) {
  ZelParser& window = OpenWithCapture();
  SetContentSize(1034, 803);
  StreamAt(0).flgPCM = 1;  // no run: the display stays until the tick
  ASSERT_TRUE(Request(0));
  window.State().iFrameMaximum = 45;
  Find<QProgressBar>("ProgressBarImport")->setMaximum(45);
  Find<QProgressBar>("ProgressBarImport")->setValue(20);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  const QString folder =
      named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
  ASSERT_TRUE(window.grab().save(QDir(folder).filePath("capture-sample-extraction.png")));
}

}  // namespace
}  // namespace corvalis
