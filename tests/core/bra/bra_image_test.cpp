#include "core/bra/bra_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/bra/bra_blocks.h"
#include "core/model/bra_records.h"
#include "core/model/module1.h"

namespace corvalis {
namespace {

using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::TestData;

// A write block of SID 3 at 0x1000 carrying `data`.
std::shared_ptr<BRABlock> WriteBlock(const std::vector<uint8_t>& data) {
  auto block = std::make_shared<BRABlock>();
  block->Header = {static_cast<uint8_t>(0xCE | (data.size() >> 8)),
                   static_cast<uint8_t>(data.size() & 0xFF),
                   0,
                   0,
                   0x10,
                   0};
  block->HeaderCRC = GetCRC(block->Header);
  block->DataBytes = data;
  block->DataCRC = GetCRC(data);
  return block;
}

// The 16-bit little-endian word `index` of an image.
uint16_t Word(const std::string& image, size_t index) {
  return static_cast<uint16_t>(static_cast<uint8_t>(image.at(2 * index)) |
                               (static_cast<uint8_t>(image.at(2 * index + 1)) << 8));
}

class BRAImageTest : public ::testing::Test {
 protected:
  // 48 rows of `columns` columns, every slot of `patternFrames` frames owned.
  void Geometry(int64_t columns, int64_t patternFrames = 1) {
    module1.iFrameRows = 48;
    module1.iFrameCols = columns;
    module1.iMaxNbFrames = patternFrames;
    module1.iFrameBits.assign(static_cast<size_t>(48 * columns * patternFrames), 1);
  }

  ScratchFolder folder;
  Module1Module module1;
};

TEST_F(BRAImageTest, FourBlocksWordByWord) {
  // Pattern frame 0 owns every slot of 4 columns; pattern frame 1 only the
  // columns 0 and 2. Blocks: a write of one byte 0x3C (its header response
  // set, which the image never carries; footer response 0x0F), the same block
  // in pattern frame 1, an idle block, a block whose marker is binary 01.
  Geometry(4, 2);
  for (size_t slot = 192; slot < 384; ++slot)
    module1.iFrameBits[slot] = (slot % 4 == 0 || slot % 4 == 2) ? 7 : 0;
  auto block = WriteBlock({0x3C});
  block->HeaderResponse = 0x5A;
  block->FooterResponse = 0x0F;
  ASSERT_EQ(block->HeaderCRC, 0x55);
  ASSERT_EQ(block->DataCRC, 0x95);
  auto marker = std::make_shared<BRABlock>();
  marker->Header[0] = 0x40;
  module1.BRABlocks = {block, block, std::make_shared<BRABlock>(), marker};

  ASSERT_EQ(SaveBRAFile(module1, folder / "t.bra"), FileResult::kOk);
  const std::string image = ReadFileBytes(folder / "t.bra");
  EXPECT_EQ(image, ReadFileBytes(TestData("bra/four_blocks.bra")));
  ASSERT_EQ(image.size(), 4u * 48u * 2u);
  // Rows 0 and 1 carry the nibbles of 0xCE; row 16 the high nibble of 0x3C.
  EXPECT_EQ(Word(image, 0), 0xC000);
  EXPECT_EQ(Word(image, 1), 0xE000);
  EXPECT_EQ(Word(image, 16), 0x3000);
  // Marker 01 in pattern frame 1: column 0 carries 0, column 2 (bit 13) 1.
  EXPECT_EQ(Word(image, 144), 0x2000);
}

TEST_F(BRAImageTest, EmptyBlocksGiveAnEmptyFile) {
  Geometry(2);
  ASSERT_EQ(SaveBRAFile(module1, folder / "e.bra"), FileResult::kOk);
  EXPECT_TRUE(std::filesystem::exists(folder / "e.bra"));
  EXPECT_EQ(ReadFileBytes(folder / "e.bra"), "");
}

TEST_F(BRAImageTest, BlockOccupiesItsSlotsAndLosesItsTailBeyondTheFrame) {
  // 2 columns of 48 rows: 96 slots. Two data bytes make 96 bits, three 104.
  Geometry(2);
  module1.BRABlocks = {WriteBlock({0xFF, 0xFF}), WriteBlock({1, 2, 3}), WriteBlock({})};
  std::string image;
  ASSERT_EQ(BuildBRAImage(module1, image), FileResult::kOk);
  ASSERT_EQ(image.size(), 3u * 96u);
  for (size_t i = 0; i < 3 * 48; ++i) EXPECT_EQ(Word(image, i) & 0x3FFF, 0) << i;  // only bits 15 and 14
  // Block 0 ends with its footer response 0 in its last eight slots (rows 44 to 47).
  for (size_t row = 44; row < 48; ++row) EXPECT_EQ(Word(image, row), 0);
  // Block 1 starts at its first bit in the next frame image: 0xCE.
  EXPECT_EQ(Word(image, 48), 0xC000);
  // Block 2 carries no data: its data CRC 0xFF fills rows 32 to 35, its
  // footer response rows 36 to 39, and nothing follows.
  for (size_t row = 32; row < 36; ++row) EXPECT_EQ(Word(image, 96 + row), 0xC000);
  for (size_t row = 36; row < 48; ++row) EXPECT_EQ(Word(image, 96 + row), 0);
}

TEST_F(BRAImageTest, PatternFramesRepeat) {
  // Three pattern frames, each owning only row p: blocks 0, 3 use frame 0.
  Geometry(2, 3);
  std::fill(module1.iFrameBits.begin(), module1.iFrameBits.end(), 0);
  for (size_t p = 0; p < 3; ++p) {
    module1.iFrameBits[(p * 48 + p) * 2] = 1;
    module1.iFrameBits[(p * 48 + p) * 2 + 1] = 1;
  }
  module1.BRABlocks = std::vector<std::shared_ptr<BRABlock>>(4, WriteBlock({9}));
  std::string image;
  ASSERT_EQ(BuildBRAImage(module1, image), FileResult::kOk);
  for (size_t i = 0; i < 4; ++i) {
    for (size_t row = 0; row < 48; ++row) {
      EXPECT_EQ(Word(image, i * 48 + row), row == i % 3 ? 0xC000 : 0) << i << ' ' << row;
    }
  }
}

TEST_F(BRAImageTest, FailuresWriteNothing) {
  Geometry(2);
  module1.BRABlocks = {WriteBlock({1})};
  EXPECT_EQ(SaveBRAFile(module1, {}), FileResult::kFileNotFound);
  // A missing folder: nothing is created.
  EXPECT_NE(SaveBRAFile(module1, folder / "missing" / "x.bra"), FileResult::kOk);
  EXPECT_TRUE(folder.Entries().empty());
  // Too few slot descriptors, or a block with fewer bytes than it counts:
  // the old file stays as it was.
  test_support::WriteFileBytes(folder / "old.bra", "old");
  module1.iFrameBits.resize(10);
  EXPECT_EQ(SaveBRAFile(module1, folder / "old.bra"), FileResult::kInternalError);
  Geometry(2);
  module1.BRABlocks[0]->DataBytes.clear();
  EXPECT_EQ(SaveBRAFile(module1, folder / "old.bra"), FileResult::kInternalError);
  Geometry(17);
  EXPECT_EQ(SaveBRAFile(module1, folder / "old.bra"), FileResult::kInternalError);
  EXPECT_EQ(ReadFileBytes(folder / "old.bra"), "old");
  EXPECT_EQ(folder.Entries().size(), 1u);
}

TEST_F(BRAImageTest, UnwritableFolderLeavesTheOldFile) {
  Geometry(2);
  module1.BRABlocks = {WriteBlock({1})};
  test_support::WriteFileBytes(folder / "old.bra", "old");
  test_support::UnwritableFolder locked(folder.path());
  if (!locked.Supported()) GTEST_SKIP() << "no read-only folders here";
  EXPECT_NE(SaveBRAFile(module1, folder / "old.bra"), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "old.bra"), "old");
}

}  // namespace
}  // namespace corvalis
