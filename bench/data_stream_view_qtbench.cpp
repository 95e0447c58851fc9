// The data-block table of the data stream viewer over streams of 1,000 and 10,000,000 data blocks,
// offscreen: one refill of the page (ShowSamples) at a page start that moves through the stream.
// The refill writes one page of rows whatever the length of the stream, so both sizes cost the same.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <map>
#include <memory>

#include "core/model/device.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "gui/capture/parser_window.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/task_pump.h"
#include "stream_bench_samples.h"

namespace corvalis {
namespace {

struct ViewerFixture {
  QTemporaryDir home;
  Session session;
  std::unique_ptr<ZelParser> parser;
  DataStreamView* viewer = nullptr;

  explicit ViewerFixture(int64_t blocks) {
    InitSharedState(session);
    parser = std::make_unique<ZelParser>(session, home.path().toStdString());
    auto capture = std::make_shared<ZelCapture>();
    capture->Frames.Append(FrameRecord{});
    capture->Frames.Publish(1);
    auto device = std::make_shared<Device>("Slave");
    auto port = std::make_shared<DataPort>();
    port->Streams.push_back(stream_bench::HashedPcmStream(blocks));
    device->Ports.push_back(port);
    capture->CapturedDevices.push_back(device);
    parser->Capture() = capture;
    parser->State().iAxSlaveID = 0;
    parser->State().iAxPortID = 0;
    parser->State().iAxStreamID = 0;
    viewer = ShowDataStreamView(*parser, 0, 0, 0, nullptr);
    TaskPump& pump = viewer->TaskProcessSamples();
    pump.GetTask().Join();
    pump.Drain();
    viewer->Timer1_Action();
    QApplication::processEvents();
  }
  ~ViewerFixture() {
    CloseDataStreamView();
    parser.reset();
  }
};

std::map<int64_t, std::unique_ptr<ViewerFixture>>& ViewerFixtures() {
  static std::map<int64_t, std::unique_ptr<ViewerFixture>> fixtures;
  return fixtures;
}

// The windows go while the application still exists.
void ClearViewerFixtures() {
  ViewerFixtures().clear();
}

ViewerFixture& FixtureOf(int64_t blocks) {
  auto& fixtures = ViewerFixtures();
  static const bool cleared = (qAddPostRoutine(ClearViewerFixtures), true);
  (void)cleared;
  if (fixtures.count(blocks) == 0) {
    fixtures.clear();  // one stream in memory at a time
    fixtures[blocks] = std::make_unique<ViewerFixture>(blocks);
  }
  return *fixtures[blocks];
}

void BM_ShowSamples(benchmark::State& state) {
  ViewerFixture& fixture = FixtureOf(state.range(0));
  DataStreamView& viewer = *fixture.viewer;
  const int64_t blocks = state.range(0);
  int64_t start = 0;
  for (auto _ : state) {
    viewer.State().iSampleIndex = start;
    viewer.ShowSamples();
    start = (start + 7919) % blocks;
  }
  state.counters["rows"] = viewer.control<QTreeWidget>(QStringLiteral("ListboxData"))->topLevelItemCount();
}
BENCHMARK(BM_ShowSamples)->Arg(1000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvalis
