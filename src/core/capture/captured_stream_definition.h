// What a walk over the frames of a captured stream reads of the stream and
// its device, copied once so that a worker never touches the live stream.
#pragma once

#include <cstdint>
#include <vector>

namespace corvalis {

struct Device;
struct Stream;

struct CapturedStreamDefinition {
  uint32_t iStartFrame = 0;
  uint32_t iEndFrame = 0;
  int64_t iSampleLength = 1;
  int64_t iNbrOfChannels = 0;
  int64_t iPortFlowMode = 0;
  uint16_t iFrameRows = 0;
  uint8_t iFrameCols = 0;
  uint16_t iNbrOfFrames = 0;
  std::vector<uint32_t> iFrameBits;
  uint8_t Address = 0;  // bus address of the stream's device: its bit of FrameContent.SSP

  bool operator==(const CapturedStreamDefinition&) const = default;
};

CapturedStreamDefinition CapturedStreamDefinitionOf(const Device& device, const Stream& stream);

}  // namespace corvalis
