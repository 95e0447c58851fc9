/*
 * Decodes a data port's registers into a stream, decides whether that stream continues, replaces
 * or merely ends the port's last one, and maps its slots when it is kept. Colours, the stream
 * limit and the notes live in a state shared by all ports of a capture, so the order of calls
 * decides which colour a stream gets. An end frame of 0 marks a stream as still open throughout.
 */
#include "core/capture/capture_streams.h"

#include <memory>
#include <utility>

#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

// The scan stops at index 255, so the last of the 257 entries is not handed out.
uint32_t CaptureStreamState::TakeSlotColor() {
  for (size_t i = 0; i <= 255; ++i) {
    if (ColorUsed[i] == 0) {
      ColorUsed[i] = 1;
      return ColorSet[i];
    }
  }
  return kSlotColorGrey;
}

namespace {

// The slot map of a new stream over its repeating frame pattern.
void BuildSlotMap(Stream& x, CaptureStreamState& state, uint8_t portNumber) {
  const int64_t slots = int64_t{x.iFrameCols} * x.iFrameRows;
  // The early returns below leave this one-entry map and a frame count of 0, which the SSP
  // analysis takes as a reason to skip the stream.
  x.iFrameBits.assign(1, 0);
  x.iNbrOfFrames = 0;
  if (slots == 0 || x.iSampleInterval <= 0) return;
  const int64_t g = Module1Module::PGCD(slots, x.iSampleInterval);
  // The pattern repeats once whole frames and whole sample intervals end together: 96 slots and an
  // interval of 64 share the divisor 32, giving 2 frames, or 3 intervals.
  const int64_t n = x.iSampleInterval / g;
  // The frame limit also keeps the later cast to 16 bits lossless.
  if (static_cast<uint64_t>(n) > CaptureStreamState::kMaxPatternFrames ||
      static_cast<uint64_t>(n) * static_cast<uint64_t>(slots) > CaptureStreamState::kMaxPatternSlots) {
    state.Notes.emplace_back(Fmt("The slot pattern of the stream of port %d starting at frame %u spans %lld frames; "
                                 "its slots are not mapped",
                                 int{portNumber}, x.iStartFrame, static_cast<long long>(n)),
                             x.iStartFrame);
    return;
  }
  x.iFrameBits.assign(static_cast<size_t>(n * slots) + 1, 0);
  x.BuildChannel(x.iFrameBits, x.iFrameCols, int64_t{x.iFrameRows} * n);
  x.iNbrOfFrames = static_cast<uint16_t>(n);
}

}  // namespace

void CreateStream(DataPort& port, uint32_t startFrame, uint8_t columns, uint16_t rows, uint32_t busFrequency,
                  int64_t mode, CaptureStreamState& state) {
  Stream s;
  // Bank 1 registers lie 16 higher, so 0x20 becomes 0x30; 0x02 and 0x03 serve both banks.
  const size_t b = port.Bank == 1 ? 16 : 0;
  const auto r = [&](size_t offset) { return int64_t{port.Register.at(offset)}; };
  s.iStartFrame = startFrame;
  s.iFrameCols = columns;
  s.iFrameRows = rows;
  s.Mode = mode;
  s.Enable = 1;
  s.iPortFlowMode = r(0x02) & 3;
  s.iPortDataMode = static_cast<uint8_t>((r(0x02) & 0x0C) / 4);
  s.iSampleLength = (r(0x03) & 0x3F) + 1;
  s.iNbrOfChannels = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (Module1Module::Bit_Test(r(0x20 + b), bit)) s.iNbrOfChannels += 1;
  }
  s.iPortEnable = r(0x20 + b);
  s.iBlockGroupCount = (r(0x21 + b) & 0x3F) + 1;
  // Register bytes 0x00 and 0x3F with a block group count of 2 give (63 + 1) * 2 = 128. The result
  // is at least 1, so the sample rate can divide by it.
  s.iSampleInterval = (r(0x23 + b) * 256 + r(0x22 + b) + 1) * s.iBlockGroupCount;
  s.iBlockPackingMode = r(0x27 + b) & 1;
  s.iHStart = (r(0x26 + b) & 0xF0) / 16;
  s.iHStop = r(0x26 + b) & 0x0F;
  // Start and stop both 0 select the full frame width; otherwise 0x17 means start 1, stop 7.
  if (s.iHStart == 0 && s.iHStop == 0) {
    s.iHStop = int64_t{columns} - 1;
    s.iSimplifiedPort = 1;
  } else {
    s.iSimplifiedPort = 0;
  }
  if (s.iBlockPackingMode != 0) {
    s.iBlockOffset = r(0x24 + b);
    s.iSubBlockOffset = r(0x25 + b);
  } else {
    s.iBlockOffset = r(0x25 + b) * 256 + r(0x24 + b);
    s.iSubBlockOffset = 0;
  }
  s.fSampleRate = static_cast<double>(busFrequency) * 0.002 * static_cast<double>(s.iBlockGroupCount) /
                  static_cast<double>(s.iSampleInterval);
  // Taken before the decision: a call that adds no stream uses one up too.
  s.SlotColor = state.TakeSlotColor();

  if (!port.Streams.empty()) {
    Stream& last = *port.Streams.back();
    if (last.Compare(s) == 0) {
      // An open stream with the same parameters runs on; an ended one is
      // followed by a new stream from this frame on.
      if (last.iEndFrame == 0) return;
    } else if (last.iEndFrame == 0) {
      last.iEndFrame = startFrame;
    }
  }
  // Tested after the old stream was closed, so clearing the channel enables can end a stream
  // without opening another.
  if (s.iNbrOfChannels == 0) return;
  if (state.StreamsOpened >= CaptureStreamState::kMaxStreams) {
    if (!state.LimitNoted) {
      state.LimitNoted = true;
      state.Notes.emplace_back(Fmt("More than %llu streams in the capture; from frame %u on no stream is opened",
                                   static_cast<unsigned long long>(CaptureStreamState::kMaxStreams), startFrame),
                               startFrame);
    }
    return;
  }
  state.StreamsOpened += 1;
  auto x = std::make_shared<Stream>(s);
  BuildSlotMap(*x, state, port.Number);
  port.Streams.push_back(std::move(x));
}

// Streams that already have an end keep it. The end is exclusive: the analysis passes the number
// of frames.
void TerminateStreams(DataPort& port, uint32_t endFrame) {
  for (const auto& stream : port.Streams) {
    if (stream->iEndFrame == 0) stream->iEndFrame = endFrame;
  }
}

}  // namespace corvalis
