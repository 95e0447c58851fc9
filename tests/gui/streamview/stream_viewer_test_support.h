// Shared fixtures of the data stream viewer's GUI tests: a small capture whose slave carries the
// stream under test, and the viewer opened the user's way from the main window.
//
// The capture writer comes before any Qt header: it names a variable `slots`, a word Qt defines.
#pragma once

// clang-format off
#include "../../core/capture/command_walk_support.h"
// clang-format on

#include <QCoreApplication>
#include <QEvent>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "../app/window1_test_support.h"
#include "core/model/device.h"
#include "gui/app/window1.h"
#include "gui/capture/parser_window.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/task_pump.h"

namespace corvalis {
namespace test_streamview {

// Pings in the captures of the viewer's tests.
inline constexpr uint32_t kFrames = 40;

// A capture of 40 pings whose slave (bus address 11) carries `stream` on its data port 3, the
// samples already extracted.
inline std::shared_ptr<ZelCapture> CaptureWith(std::shared_ptr<Stream> stream) {
  std::vector<test_zel::ZelFrame> frames;
  for (uint32_t f = 0; f < kFrames; ++f) frames.push_back(test_walk::Frame(test_walk::Ping()));
  std::shared_ptr<ZelCapture> capture = test_walk::Loaded(frames);
  auto device = std::make_shared<Device>("Slave 11");
  device->Address = 11;
  auto port = std::make_shared<DataPort>();
  port->Number = 3;
  port->Streams.push_back(std::move(stream));
  device->Ports.push_back(port);
  capture->CapturedDevices.push_back(device);
  return capture;
}

// Appends `blocks` blocks of two 24-bit channels at 48 kHz to the PCM samples of `stream`: a tone
// of 1 kHz at 0.6 of full scale and one of 3 kHz at 0.3 (the documentation's pictures).
inline void AppendTwoTones(Stream& stream, int blocks) {
  for (int b = 0; b < blocks; ++b) {
    const double t = b / 48000.0;
    stream.iSamplesPCM.push_back(
        static_cast<uint32_t>(static_cast<int32_t>(0.6 * 2147483647.0 * std::sin(6.2831853 * 1000 * t))) &
        0xFFFFFF00u);
    stream.iSamplesPCM.push_back(
        static_cast<uint32_t>(static_cast<int32_t>(0.3 * 2147483647.0 * std::sin(6.2831853 * 3000 * t))) &
        0xFFFFFF00u);
  }
}

// The main window with the capture parser and the data stream viewer closed after each test.
class ViewerFromMainWindowTest : public Window1Test {
 protected:
  void TearDown() override {
    CloseDataStreamView();
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  // Main window > Tools > "ZEL Capture Parser" on `capture`, its first stream chosen, the parser's
  // Tools > "Data Stream Viewer", the processing pass ended. Null when a window did not open.
  DataStreamView* OpenViewerOn(std::shared_ptr<ZelCapture> capture) {
    Window1& window = Open();
    EXPECT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsZELCaptureParsing")));
    ZelParser* parser = FindZelParser();
    if (parser == nullptr) return nullptr;
    parser->Capture() = std::move(capture);
    parser->RefreshAfterLoad();
    parser->State().iAxSlaveID = 0;
    parser->State().iAxPortID = 0;
    parser->State().iAxStreamID = 0;
    parser->RunMenuCommand(QStringLiteral("ToolsDataStreamViewer"));
    parser->Hooks().Timer2Action();
    DataStreamView* viewer = FindDataStreamView();
    if (viewer == nullptr) return nullptr;
    TaskPump& pump = viewer->TaskProcessSamples();
    pump.GetTask().Join();
    pump.Drain();
    viewer->Timer1_Action();
    return viewer;
  }
};

}  // namespace test_streamview
}  // namespace corvalis
