// Feeds arbitrary bytes to the BRA packet-file reader as a file: it must never
// crash, hang or over-allocate, must change the packets only on success, and
// what it reads must be fit for the block builder and the bit-image writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/bra/bra_blocks.h"
#include "core/bra/bra_image.h"
#include "core/bra/bra_packets.h"
#include "core/model/bra_records.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"
#include "input_file.h"
#include "seed_corpus.h"

namespace {

// Library A with one stream that owns 128 of the 192 slots of every frame.
void AddStream(corvalis::Module1Module& module1) {
  auto set = std::make_shared<corvalis::StreamCollection>();
  set->iFrameRows = 0;
  set->iFrameColumns = 1;
  auto stream = std::make_shared<corvalis::Stream>();
  stream->iSampleInterval = 192;
  stream->iSampleLength = 128;
  stream->iHStart = 0;
  stream->iHStop = 3;
  set->DataStream.push_back(stream);
  set->iNumberOfStream = 1;
  module1.Streams[0] = set;
}

// Seeds: the packet files of the tests' data and a READ packet with the block size left to the
// builder.
corvalis::fuzz::Seeds Seeds() {
  using corvalis::fuzz::FixtureSeeds;
  corvalis::fuzz::Seeds seeds = FixtureSeeds("tests/data/bra", ".txt");
  for (const auto& seed : FixtureSeeds("tests/data/bra", ".xml")) seeds.push_back(seed);
  for (const auto& seed : FixtureSeeds("tests/data/xml", "_packets.txt")) seeds.push_back(seed);
  seeds.push_back(corvalis::fuzz::TextSeed(
      "<BRA START=\"0x100\" SID=\"15\" NB=\"3\" BPB=\"AUTO\" CMD=\"read\">\n<VALUELIST>\n1\n2\n3\n"
      "</VALUELIST>\n</BRA>\n"));
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvalis;
  const fuzz::InputFile input("bra_packet_fuzz", ".xml", data, size);
  if (!input.Written()) return 0;
  Module1Module module1;
  auto marker = std::make_shared<BRA>();
  module1.BRAPacket = {marker};
  const FileResult code = LoadBRAPackets(module1, input.Path());
  if (code != FileResult::kOk) {
    if (module1.BRAPacket.size() != 1 || module1.BRAPacket[0] != marker) std::abort();
    return 0;
  }
  if (module1.BRAPacket.size() > kMaxBRAPackets) std::abort();
  uint64_t bytes = 0;
  for (const auto& packet : module1.BRAPacket) {
    if (!packet || packet->SID > kMaxBRASid || packet->RegValue.size() < packet->NB) std::abort();
    const std::string command = Upper(packet->Cmd);
    if (command != "WRITE" && command != "READ" && command != "IDLE") std::abort();
    bytes += packet->NB + packet->NV;
  }
  if (bytes > 4096) return 0;
  AddStream(module1);
  if (BuildBRABlocks(module1, "A0", 0) != BRABuildResult::kOk) return 0;
  module1.iFrameRows = 48;
  module1.iFrameCols = 4;
  module1.iMaxNbFrames = 1;
  module1.iFrameBits.assign(192, 1);
  std::string image;
  if (BuildBRAImage(module1, image) != FileResult::kOk) std::abort();
  if (image.size() != module1.BRABlocks.size() * 96) std::abort();
  return 0;
}
