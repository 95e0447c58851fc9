// Feeds arbitrary bytes to the capture reader, analyses the capture and
// composes the frame view of every frame read (grid, channel ownership,
// digits, information panel, hover and context menu) and the port list:
// nothing may crash, and no paint list or map may grow past the 256 x 16
// picture bound.
//
// Seeds: when the first corpus folder given on the command line is empty, the
// target fills it with captures made by the test writer (port set-up that
// opens streams, SSP pings, a large and an empty frame shape).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "core/capture/command_analysis.h"
#include "core/capture/frame_view_picture.h"
#include "core/capture/frame_view_texts.h"
#include "core/capture/port_list_rows.h"
#include "core/capture/zel_reader.h"
#include "seed_corpus.h"

namespace {

using namespace corvalis;

constexpr uint64_t kFrames = 2000;
constexpr size_t kSlots = 256 * 16;

void Exercise(const std::vector<uint8_t>& bytes) {
  auto capture = std::make_shared<ZelCapture>();
  capture->Options.iFrameLimit = kFrames;
  FileLoadZelRev2(*capture, MappedFile::FromBytes(bytes));
  if (AnalyzeCmd(*capture).empty()) AnalyzeSSP(*capture);
  RefreshPortList(*capture);
  size_t streams = 0;
  for (const auto& device : capture->CapturedDevices) {
    for (const auto& port : device->Ports) streams += port->Streams.size();
  }
  ZelParserState state;
  state.Capture = capture;
  // Highlight a block of the first stream now and then.
  state.flgShowBlockInFrame = bytes.size() % 2;
  state.iShowEndFrameID = 100;
  state.iAxSlaveID = 0;
  state.iAxPortID = 0;
  state.iAxStreamID = 0;
  state.iShowChannelID = -1;
  SspIndex index;
  const uint64_t count = capture->Frames.Size();
  for (uint64_t f = 0; f <= count; ++f) {
    const FrameViewPictures pictures = RefreshFrameView(state, index, CanvasSize{}, static_cast<uint32_t>(f));
    if (pictures.Slots.Steps.size() > 1 + kSlots + 3 * 52 + 2) __builtin_trap();
    if (pictures.Bits.size() > kSlots) __builtin_trap();
    if (pictures.Channels.size() > streams * kSlots * 8) __builtin_trap();
    if (state.iBitUsage.size() > 256) __builtin_trap();
    for (const auto& row : state.iBitUsage) {
      if (row.size() > 16) __builtin_trap();
      for (uint8_t n : row) {
        if (n > 7) __builtin_trap();
      }
    }
    FrameInfoFor(*capture, f);
    if (f < count) SlaveLampChanges(capture->Frames.Command(f));
    const int64_t x = static_cast<int64_t>((f * 37) % 400) - 20;
    const int64_t y = static_cast<int64_t>((f * 91) % 900) - 20;
    PointerMoved(state, 350, x, y);
    ContextMenuItems(state);
    HoverFrame(state);
    MouseWheel(state, CanvasSize{}, pictures.Slots.Height, x, y, -40);
  }
}

std::vector<std::vector<uint8_t>> Seeds() {
  using test_zel::Access;
  using test_zel::WriteZel;
  using test_zel::ZelFrame;
  std::vector<std::vector<uint8_t>> seeds;
  std::vector<ZelFrame> ports(24);
  ports[0].Cmd = Access(3, 2, 0x0122, 63);
  ports[1].Cmd = Access(3, 2, 0x0120, 1);
  ports[2].Cmd = Access(3, 15, 0x0F30, 3);
  ports[3].Cmd = Access(3, 2, 0x0102, 0x10);
  ports[4].Cmd = Access(3, 2, 0x0002, 0x01);
  ports[5].Cmd = Access(3, 2, 0x70, 0);
  ports[6].Cmd = Access(3, 15, 0x60, 0);
  ports[8].Cmd = uint64_t{1} << 42;
  for (size_t k = 9; k < ports.size(); ++k) ports[k].Data = std::vector<uint16_t>(48, static_cast<uint16_t>(k & 2));
  ports[14].Cmd = uint64_t{1} << 42;
  seeds.push_back(WriteZel(ports));
  ZelFrame big;
  big.Rows = 256;
  big.Columns = 16;
  big.Data = std::vector<uint16_t>(256, 0xAAAA);
  ZelFrame empty;
  empty.Rows = 0;
  empty.SlotCount = 0;
  seeds.push_back(WriteZel({big, empty, big}));
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".zel");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Exercise(std::vector<uint8_t>(data, data + size));
  return 0;
}
