// Feeds a stream definition and capture bytes to both sample extractions
// and to the BRA block cut: the first 16 bytes of the input choose the
// stream (frames, shape, pattern length, channels, sample length, flow mode,
// device address and the slot descriptors), the rest is read as a ZEL
// capture. Nothing may crash, the results may not outgrow the stream bits of
// the capture, and each walk must give what its plain form gives.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "core/capture/bra_capture.h"
#include "core/capture/sample_extraction.h"
#include "core/capture/zel_reader.h"
#include "seed_corpus.h"

namespace {

// Seeds: a capture of 48 x 4 frames whose data columns carry bits, read as a PCM stream of one
// and of two channels (with flow control for the second) over one and over two frames.
corvalis::fuzz::Seeds Seeds() {
  using corvalis::test_zel::ZelFrame;
  std::vector<ZelFrame> frames(16);
  for (size_t f = 0; f < frames.size(); ++f) {
    frames[f].Columns = 4;
    for (size_t r = 0; r < 48; ++r)
      frames[f].Data.push_back(static_cast<uint16_t>((f + r) % 3 == 0 ? 0b1010 : 0b0110));
  }
  const std::vector<uint8_t> capture = corvalis::test_zel::WriteZel(frames);
  // Start frame, end-frame offset, rows (low, high bit), columns, frames, channels, sample length,
  // flow mode, address, one slot less, four bytes of the slot pattern, SSP.
  const std::vector<std::vector<uint8_t>> heads = {
      {0, 0, 48, 0, 4, 1, 1, 16, 0, 1, 0, 1, 2, 3, 4, 0x01},
      {1, 1, 48, 0, 4, 2, 2, 24, 1, 2, 1, 9, 8, 7, 6, 0x03},
  };
  corvalis::fuzz::Seeds seeds;
  for (const auto& head : heads) {
    seeds.push_back(head);
    seeds.back().insert(seeds.back().end(), capture.begin(), capture.end());
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".bin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  corvalis::ZelCapture capture;
  capture.Options.iFrameLimit = 20000;
  corvalis::FileLoadZelRev2(capture, corvalis::MappedFile::FromBytes(std::vector<uint8_t>(data + 16, data + size)));
  const uint64_t frames = capture.Frames.Size();
  for (uint64_t f = 0; f < frames; ++f) capture.Frames.SetSSP(f, static_cast<uint16_t>(data[15] << (f % 9)));

  corvalis::CapturedStreamDefinition def;
  def.iStartFrame = data[0] % 8;
  def.iEndFrame = static_cast<uint32_t>(frames + data[1] % 3) - 1;
  def.iFrameRows = static_cast<uint16_t>(data[2] | (data[3] & 1) << 8);
  def.iFrameCols = static_cast<uint8_t>(data[4] % 20);
  def.iNbrOfFrames = static_cast<uint16_t>(data[5] % 40);
  def.iNbrOfChannels = static_cast<int8_t>(data[6]);
  def.iSampleLength = static_cast<int8_t>(data[7]);
  def.iPortFlowMode = data[8] % 4;
  def.Address = data[9] % 20;
  const uint64_t slots = uint64_t{def.iFrameRows} * def.iFrameCols * (def.iNbrOfFrames == 0 ? 1 : def.iNbrOfFrames);
  def.iFrameBits.resize(slots - (data[10] % 2 == 1 && slots > 0 ? 1 : 0));
  uint32_t seed = data[11] | data[12] << 8 | data[13] << 16 | uint32_t{data[14]} << 24;
  for (uint32_t& d : def.iFrameBits) {
    seed = seed * 1103515245u + 12345u;
    d = (seed >> 16) % 3 == 0 ? 1 : 0;
  }
  const uint64_t bound = frames * 4097 + 9;
  for (bool pcm : {true, false}) {
    const auto result = pcm ? corvalis::ExtractPCM(capture.Frames, def) : corvalis::ExtractPDM(capture.Frames, def);
    if (result.Samples.size() > bound || result.Flow.size() > bound) __builtin_trap();
    const auto plain = pcm ? corvalis::ExtractPCMReference(capture.Frames, def)
                           : corvalis::ExtractPDMReference(capture.Frames, def);
    if (result.Ok != plain.Ok || result.Failure != plain.Failure || result.Samples != plain.Samples ||
        result.Flow != plain.Flow) {
      __builtin_trap();
    }
  }
  const auto blocks = corvalis::CutBRABlocks(capture.Frames, def);
  const auto plainBlocks = corvalis::CutBRABlocksReference(capture.Frames, def);
  if (blocks->Size() != plainBlocks->Size()) __builtin_trap();
  for (size_t k = 0; k < blocks->Size(); ++k) {
    const corvalis::BRABlock a = blocks->Block(k);
    const corvalis::BRABlock b = plainBlocks->Block(k);
    if (a.Header != b.Header || a.HeaderCRC != b.HeaderCRC || a.HeaderResponse != b.HeaderResponse ||
        a.DataBytes != b.DataBytes || a.DataCRC != b.DataCRC || a.FooterResponse != b.FooterResponse ||
        a.Frame != b.Frame) {
      __builtin_trap();
    }
  }
  return 0;
}
