// Feeds arbitrary bytes to the ZEL capture reader through an in-memory file,
// with and without the control word taken from the slots, then runs the
// parity computation, the command analysis with its streams and the SSP
// check, and builds frame views: nothing may crash, hang or allocate beyond
// the frames read.
//
// Seeds: when the first corpus folder given on the command line is empty,
// the target fills it with captures made by the test writer (sync, parity,
// dropped records, odd shapes, a cut last record) before fuzzing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "core/capture/command_analysis.h"
#include "core/capture/zel_reader.h"
#include "seed_corpus.h"

namespace {

using corvalis::test_zel::ZelFrame;

std::vector<std::vector<uint8_t>> Seeds() {
  using corvalis::test_zel::Access;
  using corvalis::test_zel::WriteZel;
  std::vector<std::vector<uint8_t>> seeds;
  std::vector<ZelFrame> frames(4);
  frames[0].Cmd = Access(3, 0, 0x46, 0x11);
  frames[1].Cmd = Access(2, 1, 0x50, 0x00);
  frames[2].Data = std::vector<uint16_t>(48, 0b10);
  seeds.push_back(WriteZel(frames));
  frames[1].Kind = 1;
  frames[3].Columns = 17;
  frames[3].Rows = 3;
  seeds.push_back(WriteZel(frames));
  corvalis::test_zel::ZelWriterOptions cut;
  cut.CutLastRecord = 60;
  seeds.push_back(WriteZel(frames, cut));
  ZelFrame odd;
  odd.Rows = 0;
  odd.SlotCount = 0;
  ZelFrame big;
  big.Rows = 256;
  big.Columns = 16;
  seeds.push_back(WriteZel({odd, big, odd}));
  // Port set-up, channel enables, bank switches and SSP marks.
  std::vector<ZelFrame> ports(10);
  ports[0].Cmd = Access(3, 2, 0x0122, 63);
  ports[1].Cmd = Access(3, 2, 0x0120, 1);
  ports[2].Cmd = Access(3, 15, 0x0F30, 3);
  ports[3].Cmd = Access(3, 2, 0x0102, 0x10);
  ports[4].Cmd = Access(3, 2, 0x70, 0);
  ports[6].Cmd = Access(3, 15, 0x60, 0);
  ports[7].Columns = 4;
  ports[8].Cmd = uint64_t{1} << 42;
  seeds.push_back(WriteZel(ports));
  return seeds;
}

uint64_t count_after_load(const corvalis::ZelCapture& capture) { return capture.Frames.Size(); }

void Exercise(const std::vector<uint8_t>& bytes, int64_t extract) {
  corvalis::ZelCapture capture;
  capture.Options.flgExtractCW = extract;
  capture.Options.iFrameLimit = 100000;
  corvalis::FileLoadZelRev2(capture, corvalis::MappedFile::FromBytes(bytes));
  corvalis::ComputeParity(capture);
  if (corvalis::AnalyzeCmd(capture).empty()) corvalis::AnalyzeSSP(capture);
  for (const auto& device : capture.CapturedDevices) {
    for (const auto& port : device->Ports) {
      for (const auto& stream : port->Streams) {
        if (stream->iEndFrame == 0 || stream->iEndFrame > count_after_load(capture)) __builtin_trap();
      }
    }
  }
  const uint64_t count = capture.Frames.Size();
  if (count > 0) {
    volatile uint64_t sink = 0;
    for (uint64_t i : {uint64_t{0}, count / 2, count - 1}) {
      // The bytes stay in memory whole, so every frame read is there to be shown.
      const std::optional<corvalis::FrameContent> frame = capture.Frames(i);
      if (!frame) __builtin_trap();
      sink = sink + frame->Bits.size() + frame->Command.SummaryCMD().size();
      if (frame->Bits.size() != size_t{frame->Rows} + 1 || frame->Bits.back() != 0) __builtin_trap();
    }
  }
  if (capture.Frames.CompleteCount() != count) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".zel");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  Exercise(bytes, 0);
  Exercise(bytes, 1);
  return 0;
}
