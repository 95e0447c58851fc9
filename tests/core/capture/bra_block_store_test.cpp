/*
 * Tests how BRA blocks are stored, judged and sorted. Blocks are appended to a store and read
 * back, by value or through views, to show that their fields and bytes survive while the pool
 * grows and memory stays bounded. Single response bytes are then judged, and AnalyzeBRA files
 * whole blocks by index into idle, read and write lists, with bad reads and writes listed a second
 * time. The bra_test helpers compute matching CRCs, so a case turns bad only through a field the
 * test changes.
 */
#include "core/capture/bra_block_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bra_block_support.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

using bra_test::Block;
using bra_test::Byte0;
using bra_test::Read;
using bra_test::Write;

TEST(BraBlockStore, KeepsEveryFieldAndMakesBlocksOnDemand) {
  BraBlockStore store;
  BRABlock idle;
  idle.Header = {0x3F, 1, 2, 3, 4, 5};
  idle.Frame = 7;
  store.Append(idle);
  const BRABlock active = Write(2, 0x12345678, {1, 2, 3}, 9);
  store.Append(active);
  ASSERT_EQ(store.Size(), 2u);
  EXPECT_EQ(store.DataByteCount(), 3u);
  for (size_t k = 0; k < 2; ++k) {
    const BRABlock& want = k == 0 ? idle : active;
    const BRABlock got = store.Block(k);
    EXPECT_EQ(got.Header, want.Header);
    EXPECT_EQ(got.HeaderCRC, want.HeaderCRC);
    EXPECT_EQ(got.HeaderResponse, want.HeaderResponse);
    EXPECT_EQ(got.DataBytes, want.DataBytes);
    EXPECT_EQ(got.DataCRC, want.DataCRC);
    EXPECT_EQ(got.FooterResponse, want.FooterResponse);
    EXPECT_EQ(got.Frame, want.Frame);
  }
  EXPECT_THROW(store.At(2), std::out_of_range);
  Stream stream;
  // A stream that was never given a store counts as empty, but asking it for a block throws.
  EXPECT_EQ(BraBlockCount(stream), 0u);
  EXPECT_THROW(BraBlockAt(stream, 0), std::out_of_range);
}

// Enough data bytes to fill the pool's small chunks and several large ones:
// every block keeps its own bytes whole, blocks with none among them, and
// the pool holds little beyond the bytes it keeps.
TEST(BraBlockStore, BlocksKeepTheirBytesAsThePoolGrows) {
  BraBlockStore store;
  std::vector<std::vector<uint8_t>> kept;
  uint64_t total = 0;
  for (size_t k = 0; total < 9u << 20; ++k) {
    // For k = 14 the size is 14 * 37 = 518, so 511 bytes are kept; k = 3 gives an empty block.
    const size_t count = k % 7 == 3 ? 0 : (k * 37) % 520;  // past 511 only 511 are kept
    std::vector<uint8_t> data(count);
    for (size_t j = 0; j < count; ++j) data[j] = static_cast<uint8_t>(k * 31 + j);
    BraBlockRecord record;
    record.Frame = static_cast<uint32_t>(k);
    store.Append(record, data);
    // Trimmed only after the append, so the store has to do its own cutting and total counts kept
    // bytes.
    data.resize(std::min<size_t>(count, 511));
    total += data.size();
    kept.push_back(std::move(data));
  }
  ASSERT_EQ(store.Size(), kept.size());
  EXPECT_EQ(store.DataByteCount(), total);
  for (size_t k = 0; k < kept.size(); ++k) {
    const BraBlockView block = store.At(k);
    ASSERT_EQ(block.Frame(), k);
    ASSERT_EQ(std::vector<uint8_t>(block.DataBytes.begin(), block.DataBytes.end()), kept[k]) << "block " << k;
  }
  // The limit allows two records per block, the kept bytes once and 4 MiB of spare room.
  EXPECT_LE(store.ResidentBytes(), store.Size() * 2 * sizeof(BraBlockRecord) + total + (4u << 20));
}

TEST(BraBlockStore, ResponseIsGoodWithAckAndNoneOf0x37) {
  // 0x37 is binary 00110111, so bit 3 must be set, bits 6 and 7 may be anything, and any other bit
  // spoils the response. 0xC8 passes, 0x18 fails on bit 4, and 0x00 fails for want of bit 3.
  const std::pair<uint8_t, bool> cases[] = {{0x08, true}, {0xC8, true}, {0x48, true}, {0x88, true}, {0x00, false},
                                            {0x18, false}, {0x28, false}, {0x09, false}, {0x0C, false}, {0x10, false}};
  for (const auto& [response, good] : cases) EXPECT_EQ(BraResponseGood(response), good) << int{response};
}

// A block and the lists it belongs in. Exactly one of idle, read and write is true, and bad goes
// only with read or write.
struct ClassCase {
  std::string name;
  BRABlock block;
  bool idle, read, write, bad;
};

TEST(AnalyzeBRA, SortsEveryBlockIntoOneListAndBadSubsets) {
  std::vector<ClassCase> cases;
  BRABlock idle = Write(1, 0, {1});
  // 0x3F has marker bits 00, which alone makes the block idle; the footer 0x10 set below would
  // make an active block bad.
  idle.Header[0] = 0x3F;
  idle.HeaderCRC = 0;
  idle.FooterResponse = 0x10;
  cases.push_back({"0x3F idle whatever its CRCs", idle, true, false, false, false});
  // Any marker but 0 is active: byte 0 is 0x46 here and 0x84 in the next case, and bit 1 picks
  // write or read.
  cases.push_back({"marker 1 write", Block(Byte0(1, true, 1), 0, {4}), false, false, true, false});
  cases.push_back({"marker 2 read", Block(Byte0(1, false, 2), 0, {4}), false, true, false, false});
  cases.push_back({"good write", Write(1, 0x10, {1, 2}), false, false, true, false});
  BRABlock footer18 = Write(1, 0x10, {1, 2});
  footer18.FooterResponse = 0x18;
  cases.push_back({"footer 0x18", footer18, false, false, true, true});
  BRABlock c8 = Read(1, 0x10, {1});
  c8.HeaderResponse = 0xC8;
  c8.FooterResponse = 0xC8;
  cases.push_back({"responses 0xC8 good", c8, false, true, false, false});
  BRABlock noAck = Read(1, 0x10, {1});
  noAck.HeaderResponse = 0x00;
  cases.push_back({"read header response without ack", noAck, false, true, false, true});
  BRABlock headerCrc = Read(1, 0x10, {1});
  // Flipping one bit guarantees a mismatch. The block is still sorted by its direction bit and is
  // listed as bad too.
  headerCrc.HeaderCRC ^= 1;
  cases.push_back({"header CRC", headerCrc, false, true, false, true});
  BRABlock dataCrc = Write(1, 0x10, {1});
  dataCrc.DataCRC ^= 0x80;
  cases.push_back({"data CRC", dataCrc, false, false, true, true});
  cases.push_back({"no data, CRC 0xFF", Write(1, 0x10, {}), false, false, true, false});

  Stream stream;
  std::vector<BRABlock> blocks;
  for (const auto& c : cases) blocks.push_back(c.block);
  stream.CapturedBRABlocks = bra_test::Store(blocks);
  stream.BRAIdle = {99};  // rebuilt from scratch
  AnalyzeBRA(stream);
  const auto has = [](const std::vector<uint32_t>& list, uint32_t k) {
    return std::find(list.begin(), list.end(), k) != list.end();
  };
  for (uint32_t k = 0; k < cases.size(); ++k) {
    const ClassCase& c = cases[k];
    EXPECT_EQ(has(stream.BRAIdle, k), c.idle) << c.name;
    EXPECT_EQ(has(stream.BRARead, k), c.read) << c.name;
    EXPECT_EQ(has(stream.BRAWrite, k), c.write) << c.name;
    EXPECT_EQ(has(stream.BRAReadBad, k) || has(stream.BRAWriteBad, k), c.bad) << c.name;
    // The three main lists split the blocks between them, with no block left out or listed twice.
    EXPECT_EQ(int{has(stream.BRAIdle, k)} + has(stream.BRARead, k) + has(stream.BRAWrite, k), 1) << c.name;
    EXPECT_TRUE(!has(stream.BRAReadBad, k) || has(stream.BRARead, k)) << c.name;
    EXPECT_TRUE(!has(stream.BRAWriteBad, k) || has(stream.BRAWrite, k)) << c.name;
  }
  for (const auto* list : {&stream.BRAIdle, &stream.BRARead, &stream.BRAWrite, &stream.BRAReadBad, &stream.BRAWriteBad}) {
    EXPECT_TRUE(std::is_sorted(list->begin(), list->end()));
  }

  Stream empty;
  // Entries left from an earlier run must go even when the stream has no blocks.
  empty.BRAWrite = {1};
  empty.BRAReadBad = {2};
  AnalyzeBRA(empty);
  EXPECT_TRUE(empty.BRAIdle.empty() && empty.BRARead.empty() && empty.BRAWrite.empty() && empty.BRAReadBad.empty() &&
              empty.BRAWriteBad.empty());
}

}  // namespace
}  // namespace corvalis
