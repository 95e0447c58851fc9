// Feeds arbitrary bytes to the ZEL capture reader, walks the capture, then
// cuts every data-port-0 stream into BRA blocks (with the slaves' register
// extraction), builds the selector and category rows and decodes every
// block: nothing may crash, hang or read past an array.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "core/capture/bra_capture.h"
#include "core/capture/bra_tab.h"
#include "core/capture/command_analysis.h"
#include "core/capture/register_compare.h"
#include "core/capture/zel_reader.h"
#include "core/model/stream.h"
#include "seed_corpus.h"

namespace {

// Seeds: slave 2 sets up data port 0 (as the load fuzz target does for port
// 1) and a stream runs over frames whose data columns hold bits.
std::vector<std::vector<uint8_t>> Seeds() {
  using corvalis::test_zel::Access;
  using corvalis::test_zel::WriteZel;
  using corvalis::test_zel::ZelFrame;
  std::vector<std::vector<uint8_t>> seeds;
  std::vector<ZelFrame> frames(12);
  frames[0].Cmd = Access(3, 2, 0x0022, 63);
  frames[1].Cmd = Access(3, 2, 0x0020, 1);
  frames[2].Cmd = Access(3, 2, 0x0002, 0x10);
  frames[3].Cmd = Access(3, 2, 0x0070, 0);
  for (size_t f = 4; f < frames.size(); ++f) {
    frames[f].Columns = 4;
    frames[f].Data.assign(48, static_cast<uint16_t>(f % 2 == 0 ? 0b1110 : 0b0110));
  }
  frames[8].Cmd = uint64_t{1} << 42;
  seeds.push_back(WriteZel(frames));
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".zel");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvalis;
  ZelCapture capture;
  capture.Options.iFrameLimit = 20000;
  FileLoadZelRev2(capture, MappedFile::FromBytes(std::vector<uint8_t>(data, data + size)));
  if (!AnalyzeCmd(capture).empty()) return 0;
  volatile size_t sink = 0;
  for (const Dp0Row& row : DP0ListRows(capture)) {
    const auto selection = ResolveDP0Row(capture, row.Text);
    if (!selection) __builtin_trap();
    ExtractBRABlocks(capture, selection->iBraSlaveID, selection->iBraPortID, selection->iBraStreamID);
    const Stream* stream = BraSelectedStream(capture, *selection);
    if (stream == nullptr || stream->flgBRA != 1) __builtin_trap();
    for (const std::string& text : BRAStatsRows(*stream)) {
      const auto code = BraCategoryOfRow(text);
      if (!code) __builtin_trap();
      const BraBrowse browse = PopBRAStatsChange(*stream, *code);
      for (int64_t v = 0; browse.Enabled && v <= browse.Maximum; ++v) {
        const auto step = ScrollBarBlockCntStep(capture, *selection, *code, v);
        if (!step) __builtin_trap();
        sink = sink + step->Block.DataRows.size();
      }
    }
  }
  for (auto& device : capture.CapturedDevices) {
    for (int64_t mode = 0; mode <= 4; ++mode) CompareRegValues(*device, mode);
  }
  return 0;
}
