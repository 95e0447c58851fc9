// Shared fixture of the BRA Blocks page tests: library streams, generator
// stream rows and hand-made blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/bra/bra_blocks.h"
#include "core/model/bra_records.h"
#include "core/generation/bra_block_page.h"
#include "core/model/content.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"

namespace corvalis::bra_block_test {

// A one-channel stream whose block starts every `interval` slots and owns
// its first `length` slots of the columns 0 to 15.
inline std::shared_ptr<Stream> MakeStream(int64_t interval, int64_t length, uint32_t colour = 0xFFA0A0) {
  auto stream = std::make_shared<Stream>();
  stream->iSampleInterval = interval;
  stream->iSampleLength = length;
  stream->iHStart = 0;
  stream->iHStop = 15;
  stream->SlotColor = colour;
  return stream;
}

// A generator stream row with the stream definition and the feeds of its
// channels.
inline std::shared_ptr<Content> StreamRow(const std::string& definition,
                                          const std::vector<std::string>& feeds) {
  auto row = std::make_shared<Content>();
  row->Name = "Set TG Stream";
  row->ParameterValue[0] = definition;
  row->ParameterValue[1] = "0 - Primary Data Lane 0";
  for (size_t k = 0; k < feeds.size(); ++k) row->ParameterValue[k + 2] = feeds[k];
  row->ParameterCount = static_cast<int64_t>(feeds.size()) + 2;
  return row;
}

// A block with the header bytes, data and the CRCs computed.
inline std::shared_ptr<BRABlock> MakeBlock(uint8_t h0, uint8_t h1, std::vector<uint8_t> data,
                                           uint32_t address = 0x1000) {
  auto block = std::make_shared<BRABlock>();
  block->Header = {h0,
                   h1,
                   static_cast<uint8_t>(address >> 24),
                   static_cast<uint8_t>(address >> 16),
                   static_cast<uint8_t>(address >> 8),
                   static_cast<uint8_t>(address)};
  block->HeaderCRC = GetCRC(block->Header);
  block->DataBytes = std::move(data);
  const bool write = (h0 & 2) != 0;
  block->DataCRC = write ? GetCRC(block->DataBytes) : 0x00;
  block->FooterResponse = write ? 0x00 : 0x08;
  return block;
}

// A write block of device 3 at 0x1000 carrying `data`.
inline std::shared_ptr<BRABlock> WriteBlock(std::vector<uint8_t> data) {
  const auto n = data.size();
  return MakeBlock(static_cast<uint8_t>(0xCE | (n >> 8)), static_cast<uint8_t>(n & 0xFF), std::move(data));
}

class BraPageTest : public test_support::SharedStateTest {
 protected:
  // Library set `set` with the frame shape codes and the streams.
  void Library(int64_t set, int64_t rowCode, int64_t columnCode,
               std::vector<std::shared_ptr<Stream>> streams) {
    StreamCollection& collection = *Module1.Streams[static_cast<size_t>(set)];
    collection.iFrameRows = rowCode;
    collection.iFrameColumns = columnCode;
    collection.DataStream = std::move(streams);
    collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
  }

  BraBlockPage page;
};

}  // namespace corvalis::bra_block_test
