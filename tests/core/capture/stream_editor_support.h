// Captures and streams for the stream-definition editor tests: one frame
// shape repeated, with a bus frequency, and streams added by hand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/capture/stream_definition_editor.h"
#include "frame_view_support.h"

namespace corvalis::test_stream_editor {

// `count` frames of rows x columns, all measured at `hertz`.
inline std::shared_ptr<ZelCapture> ShapeCapture(uint16_t rows, uint8_t columns, uint64_t count, uint32_t hertz) {
  test_zel::ZelFrame frame;
  frame.Rows = rows;
  frame.Columns = columns;
  auto capture = test_frame_view::RepeatedCapture(frame, count);
  for (uint64_t i = 0; i < count; ++i) capture->Frames.SetBusFrequency(i, hertz);
  return capture;
}

// A state with that capture and a new manual stream.
inline ZelParserState StateWith(std::shared_ptr<ZelCapture> capture) {
  ZelParserState state;
  state.Capture = std::move(capture);
  state.dumManualStream = std::make_shared<Stream>();
  return state;
}

// The cells of the row of stream `index` of port `port` of slave `address`.
inline PortRowCells Row(int address, int port, int index, const std::string& marker = "A",
                        const std::string& description = "Audio : 1 channels") {
  return {marker, std::to_string(address), std::to_string(port), std::to_string(index), description};
}

// An audio stream of one 1-bit channel in column 1.
inline Stream& AudioStream(ZelCapture& capture, uint8_t address, uint8_t port, int64_t interval, int64_t group = 1,
                           uint16_t rows = 48, uint8_t columns = 2) {
  Stream& stream = test_frame_view::AddStream(capture, address, port, 0, 10, 1, rows, columns);
  stream.iSampleInterval = interval;
  stream.iBlockGroupCount = group;
  stream.iNbrOfChannels = 1;
  stream.iPortEnable = 1;
  stream.iSampleLength = 1;
  return stream;
}

}  // namespace corvalis::test_stream_editor
