// Captures for the frame view tests: frames from the test ZEL writer, or one
// record shown many times, with captured streams and SSP marks set by hand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "command_walk_support.h"
#include "core/capture/parser_state.h"

namespace corvalis::test_frame_view {

using test_zel::ZelFrame;

// A capture of the given frames, read but not walked.
inline std::shared_ptr<ZelCapture> CaptureOf(const std::vector<ZelFrame>& frames) {
  return std::shared_ptr<ZelCapture>(test_walk::Loaded(frames));
}

// A capture of `count` frames that all read the one record of `frame` (the
// store keeps per frame only its fields; shape and slots come from the file).
inline std::shared_ptr<ZelCapture> RepeatedCapture(const ZelFrame& frame, uint64_t count) {
  auto capture = std::make_shared<ZelCapture>();
  capture->Frames.AttachFile(MappedFile::FromBytes(test_zel::WriteZel({frame})));
  FrameRecord record;
  record.iCmd = frame.Cmd;
  for (uint64_t i = 0; i < count; ++i) capture->Frames.Append(record);
  capture->Frames.Publish(count);
  return capture;
}

// Marks frame `f` as an SSP frame of the devices in `mask`.
inline void MarkSsp(ZelCapture& capture, uint32_t f, uint16_t mask) {
  capture.Frames.SetSSP(f, mask);
  auto at = std::lower_bound(capture.SSPFrames.begin(), capture.SSPFrames.end(), f);
  if (at == capture.SSPFrames.end() || *at != f) capture.SSPFrames.insert(at, f);
}

// The captured device of `address`, appended when there is none.
inline Device& SlaveOf(ZelCapture& capture, uint8_t address) {
  for (auto& device : capture.CapturedDevices) {
    if (device->Address == address) return *device;
  }
  auto device = std::make_shared<Device>();
  device->Address = address;
  capture.CapturedDevices.push_back(device);
  return *device;
}

// A stream on port `port` of slave `address`: frames [start, end), the shape
// and period given, descriptors all 0 (set them with SetWord).
inline Stream& AddStream(ZelCapture& capture, uint8_t address, uint8_t port, uint32_t start, uint32_t end,
                         uint16_t period = 1, uint16_t rows = 48, uint8_t columns = 2, uint32_t color = 0xA6EDA7) {
  Device& device = SlaveOf(capture, address);
  std::shared_ptr<DataPort> dataPort;
  for (auto& p : device.Ports) {
    if (p->Number == port) dataPort = p;
  }
  if (!dataPort) {
    dataPort = std::make_shared<DataPort>();
    dataPort->Number = port;
    device.Ports.push_back(dataPort);
  }
  auto stream = std::make_shared<Stream>();
  stream->Enable = 1;
  stream->iStartFrame = start;
  stream->iEndFrame = end;
  stream->iNbrOfFrames = period;
  stream->iFrameRows = rows;
  stream->iFrameCols = columns;
  stream->SlotColor = color;
  stream->iFrameBits.assign(size_t{std::max<uint16_t>(period, 1)} * rows * columns, 0);
  dataPort->Streams.push_back(stream);
  return *stream;
}

// Descriptor of period frame k, slot (row, column) of a stream.
inline void SetWord(Stream& stream, uint32_t k, uint32_t row, uint32_t column, uint32_t word) {
  stream.iFrameBits.at((size_t{k} * stream.iFrameRows + row) * stream.iFrameCols + column) = word;
}

// A state showing `capture`.
inline ZelParserState StateOf(std::shared_ptr<ZelCapture> capture) {
  ZelParserState state;
  state.Capture = std::move(capture);
  return state;
}

}  // namespace corvalis::test_frame_view
