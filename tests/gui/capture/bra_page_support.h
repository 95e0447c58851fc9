// A capture for the "BRA Blocks" page tests: blocks built by the BRA engine from a write and a read
// packet (plus an idle block and a copy of a write block with one header bit flipped), written bit
// by bit into the frames of a capture by the test ZEL writer and read back by the reader, with one
// slave (address 3) whose data port 0 carries the stream over those frames.
#pragma once

// First, before any Qt header: the test ZEL writer names variables "slots", a Qt keyword macro.
#include "../../core/capture/command_walk_support.h"

#include <memory>
#include <string>
#include <vector>

#include "core/bra/bra_blocks.h"
#include "core/model/bra_records.h"
#include "core/capture/zel_capture.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "gui/capture/bra_page.h"
#include "gui/task_pump.h"

namespace corvalis::bra_gui_test {

using test_zel::ZelFrame;

constexpr uint16_t kRows = 160;
constexpr uint8_t kColumns = 16;

// The blocks as the engine builds them for library stream A0 (48 x 4 slots, 128 of them the
// stream's): idle, four write blocks of 6, 6, 6 and 2 bytes from 0x1000, one read block of 4
// bytes from 0x2000; responses set as a slave would answer (the read's footer also flags Result,
// which counts as an error). Then a copy of block 1 whose header
// lost a bit (its captured header CRC no longer matches).
inline std::vector<BRABlock> EngineBlocks(Session& session) {
  Module1Module& module1 = session.Module1;
  StreamCollection& library = *module1.Streams[0];
  auto stream = std::make_shared<Stream>();
  stream->iSampleInterval = 192;
  stream->iSampleLength = 128;
  stream->iBlockGroupCount = 1;
  stream->iPortEnable = 1;
  stream->iHStop = 15;
  library.iFrameRows = 0;
  library.iFrameColumns = 1;
  library.DataStream = {stream};
  library.iNumberOfStream = 1;
  module1.BRAPacket.clear();
  const auto packet = [&](const char* cmd, uint32_t nb, uint32_t start) {
    auto p = std::make_shared<BRA>();
    p->Cmd = cmd;
    p->NB = nb;
    p->NV = 1;
    p->BytesPerBlock = -1;
    p->SID = 3;
    p->iStartAddress = start;
    for (uint32_t i = 0; i < nb; ++i) p->RegValue.push_back(static_cast<uint8_t>(0xA0 + i));
    module1.BRAPacket.push_back(p);
  };
  packet("idle", 0, 0);
  packet("WRITE", 20, 0x1000);
  packet("READ", 4, 0x2000);
  std::vector<BRABlock> blocks;
  if (BuildBRABlocks(module1, "A0", 3) != BRABuildResult::kOk) return blocks;
  for (const auto& block : module1.BRABlocks) blocks.push_back(*block);
  for (size_t k = 1; k < blocks.size(); ++k) {
    blocks[k].HeaderResponse = 0x08;
    blocks[k].FooterResponse = k == 5 ? 0x28 : 0x08;  // the read: ACK + Result
  }
  BRABlock bad = blocks.at(1);
  bad.Header[5] ^= 0x01;
  blocks.push_back(bad);
  for (size_t k = 0; k < blocks.size(); ++k) blocks[k].Frame = static_cast<int64_t>(k);
  return blocks;
}

// The bytes of a block in the order the bus carries them.
inline std::vector<uint8_t> WireBytes(const BRABlock& b) {
  std::vector<uint8_t> bytes(b.Header.begin(), b.Header.end());
  if (b.Header[0] >> 6 == 0) return bytes;  // an idle block: its header only
  bytes.push_back(b.HeaderCRC);
  bytes.push_back(b.HeaderResponse);
  bytes.insert(bytes.end(), b.DataBytes.begin(), b.DataBytes.end());
  bytes.push_back(b.DataCRC);
  bytes.push_back(b.FooterResponse);
  return bytes;
}

// A frame of kRows x kColumns whose columns 1.. carry `bytes` most significant bit first, row
// after row (column 0 keeps the control word).
inline ZelFrame FrameCarrying(const std::vector<uint8_t>& bytes) {
  ZelFrame frame;
  frame.Rows = kRows;
  frame.Columns = kColumns;
  frame.Data.assign(kRows, 0);
  size_t n = 0;
  for (uint8_t byte : bytes) {
    for (int bit = 7; bit >= 0; --bit, ++n) {
      if (((byte >> bit) & 1) != 0) {
        const size_t r = n / (kColumns - 1);
        const size_t c = n % (kColumns - 1) + 1;
        frame.Data[r] = static_cast<uint16_t>(frame.Data[r] | 1u << c);
      }
    }
  }
  return frame;
}

// The capture: one frame per block; slave 3 (device ID 01 02 03 04 05 A6) with data port 0
// carrying `streams` streams over every frame (columns 1.. of every row).
inline std::shared_ptr<ZelCapture> CaptureOf(const std::vector<BRABlock>& blocks, size_t streams = 1) {
  std::vector<ZelFrame> frames;
  for (const BRABlock& b : blocks) frames.push_back(FrameCarrying(WireBytes(b)));
  std::shared_ptr<ZelCapture> capture = test_walk::Loaded(frames);
  auto device = std::make_shared<Device>();
  device->Address = 3;
  device->SCP_DevID_0 = 0x01;
  device->SCP_DevID_1 = 0x02;
  device->SCP_DevID_2 = 0x03;
  device->SCP_DevID_3 = 0x04;
  device->SCP_DevID_4 = 0x05;
  device->SCP_DevID_5 = 0xA6;
  auto port = std::make_shared<DataPort>();
  port->Number = 0;
  for (size_t k = 0; k < streams; ++k) {
    auto s = std::make_shared<Stream>();
    s->iStartFrame = 0;
    s->iEndFrame = static_cast<uint32_t>(blocks.size());
    s->iFrameRows = kRows;
    s->iFrameCols = kColumns;
    s->iNbrOfFrames = 1;
    s->iFrameBits.assign(size_t{kRows} * kColumns, 0);
    for (size_t r = 0; r < kRows; ++r) {
      for (size_t c = 1; c < kColumns; ++c) s->iFrameBits[r * kColumns + c] = 0x101;
    }
    port->Streams.push_back(s);
  }
  device->Ports.push_back(port);
  capture->CapturedDevices.push_back(device);
  return capture;
}

// Waits for the page's extraction job to end and delivers its events (its hand-back included).
inline void FinishExtraction(TaskPump& pump) {
  pump.GetTask().Join();
  pump.Drain();
}

}  // namespace corvalis::bra_gui_test
