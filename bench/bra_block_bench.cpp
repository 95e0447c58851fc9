// The BRA Blocks page showing one block: the stream placed in the block's
// frame and the block's bits written into it. One 511-byte block in a
// 256 x 16 frame whose every slot the stream owns; the cost follows the
// frame's slots, not the number of blocks of the transaction nor the
// stream's repeat period.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/bra/bra_blocks.h"
#include "core/model/bra_records.h"
#include "core/generation/bra_block_page.h"
#include "core/generation/bra_block_picture.h"
#include "core/generation/bra_block_rows.h"
#include "core/model/module1.h"
#include "core/model/stream.h"

namespace {

using namespace corvalis;

struct Page {
  Module1Module module1;
  BraBlockPage page;

  Page(int64_t blocks, int64_t interval) {
    for (auto& set : module1.Streams) set = std::make_shared<StreamCollection>();
    auto stream = std::make_shared<Stream>();
    stream->iSampleInterval = interval;
    stream->iSampleLength = 4096;
    stream->iHStart = 0;
    stream->iHStop = 15;
    StreamCollection& a = *module1.Streams[0];
    a.iFrameRows = Module1Module::GetRowCtrl(256);
    a.iFrameColumns = 7;  // 16 columns
    a.DataStream = {stream};
    a.iNumberOfStream = 1;
    SelectStream(page, module1, "A0 - Bench");
    auto block = std::make_shared<BRABlock>();
    block->Header = {0xCF, 0xFF, 0, 0, 0x10, 0};
    block->HeaderCRC = GetCRC(block->Header);
    block->DataBytes.assign(511, 0xA5);
    block->DataCRC = GetCRC(block->DataBytes);
    module1.BRABlocks.assign(static_cast<size_t>(blocks), block);
    SetHighlightColours(page);
    page.flgShowDataBytes = 1;
  }
};

void ShowBlock(benchmark::State& state) {
  Page p(state.range(0), state.range(1));
  const int64_t last = state.range(0) - 1;
  for (auto _ : state) {
    const std::vector<uint32_t> slots = BlockFrameSlots(p.page, p.module1, last);
    const std::vector<PaintOp> channel = DrawBRAChannel(p.page, p.module1, slots, 17);
    const std::vector<BraBitText> bits = DrawBRAValue(p.page, p.module1, slots, last, 17);
    benchmark::DoNotOptimize(channel.data());
    benchmark::DoNotOptimize(bits.data());
  }
  state.SetItemsProcessed(state.iterations() * 256 * 16);
}
// Blocks of the transaction, and the interval (4096: one frame a period;
// 4095: a period of 4095 frames).
BENCHMARK(ShowBlock)
    ->Args({1, 4096})
    ->Args({100000, 4096})
    ->Args({100000, 4095})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
