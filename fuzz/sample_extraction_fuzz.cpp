// Feeds a stream definition and capture bytes to both sample extractions
// and to the BRA block cut: the first 16 bytes of the input choose the
// stream (frames, shape, pattern length, channels, sample length, flow mode,
// device address and the slot descriptors), the rest is read as a ZEL
// capture. Nothing may crash, the results may not outgrow the stream bits of
// the capture, and each walk must give what its plain form gives.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/capture/bra_capture.h"
#include "core/capture/sample_extraction.h"
#include "core/capture/zel_reader.h"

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
