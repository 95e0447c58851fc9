/*
 * Checks which bit of a block is drawn in which frame slot, with what value, colour and weight.
 * The fixture selects a stream, takes the slot descriptors for a block's frame and passes them to
 * DrawBRAValue, whose list of bit texts is then inspected. One test compares the drawn bits with
 * the image that BuildBRAImage writes, so screen and file cannot drift apart. The last tests
 * address BRABitSequence directly, without a page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bra_block_test_support.h"
#include "core/bra/bra_bit_sequence.h"
#include "core/bra/bra_image.h"
#include "core/generation/bra_block_picture.h"
#include "core/generation/bra_block_rows.h"

namespace corvalis {
namespace {

using bra_block_test::BraPageTest;
using bra_block_test::MakeBlock;
using bra_block_test::MakeStream;
using bra_block_test::WriteBlock;

// Adds the steps these tests repeat to the shared page fixture. A stream must be selected before
// Bits is called, because both the slots and the drawing depend on the page's selection.
class BraBitsTest : public BraPageTest {
 protected:
  // Library A0 owns every slot of a 48 x 2 frame.
  void WholeFrame() {
    // The interval and the slot count are both 96, the size of the frame, so bit k of a block
    // lands in slot k.
    Library(0, 0, 0, {MakeStream(96, 96)});
    SelectStream(page, Module1, "A0 - Mic");
    SetHighlightColours(page);
  }

  std::vector<BraBitText> Bits(int64_t block) {
    return DrawBRAValue(page, Module1, BlockFrameSlots(page, Module1, block), block, 17);
  }

  // Stops at the end of the list, so too few bits show up as an unequal vector and not as a read
  // out of range.
  static std::vector<unsigned> Values(const std::vector<BraBitText>& bits, size_t from, size_t count) {
    std::vector<unsigned> values;
    for (size_t k = from; k < from + count && k < bits.size(); ++k) values.push_back(bits[k].value);
    return values;
  }
};

TEST_F(BraBitsTest, TwoDataBytesFill96Slots) {
  WholeFrame();
  Module1.BRABlocks = {WriteBlock({0xA5, 0x0F})};
  const std::vector<BraBitText> bits = Bits(0);
  ASSERT_EQ(bits.size(), 96u);
  std::vector<int> perField(10, 0);
  for (size_t k = 0; k < bits.size(); ++k) {
    EXPECT_EQ(bits[k].position, static_cast<int64_t>(k));
    ++perField[static_cast<size_t>(bits[k].field)];
  }
  // Header fields 2 + 4 + 1 + 9 + 32 = 48, then 8 CRC, 8 response, 16 data, 8 CRC, 8 footer.
  EXPECT_EQ(perField, (std::vector<int>{2, 4, 1, 9, 32, 8, 8, 16, 8, 8}));
  EXPECT_EQ(Values(bits, 64, 8), (std::vector<unsigned>{1, 0, 1, 0, 0, 1, 0, 1}));  // 0xA5
  // Slot of the bit and where its text goes.
  EXPECT_EQ(bits[67].row, 33);
  // Slots run row by row: bit 67 in two columns is row 67 / 2 = 33 and column 1. Its text stands
  // at x = 17 * 1 + 23 = 40 and y = 17 * 33 + 22 = 583.
  EXPECT_EQ(bits[67].column, 1);
  EXPECT_EQ(bits[67].x, 17 + 23);
  EXPECT_EQ(bits[67].y, 17 * 33 + 22);
  EXPECT_EQ(bits[67].Text(), "0");
}

TEST_F(BraBitsTest, WriteToDevice5) {
  WholeFrame();
  // The first header byte is 0xD6, or 1101 0110: type 11, device 0101, opcode 1. Its lowest bit
  // already belongs to the 9-bit byte count and is left out of the seven compared.
  Module1.BRABlocks = {MakeBlock(0xC0 + 5 * 4 + 2, 1, {0})};
  EXPECT_EQ(Values(Bits(0), 0, 7), (std::vector<unsigned>{1, 1, 0, 1, 0, 1, 1}));
}

TEST_F(BraBitsTest, OnlyTheByteCountHighlighted) {
  WholeFrame();
  page.flgShowNbrOfBytes = 1;
  Module1.BRABlocks = {WriteBlock({1, 2})};
  for (const BraBitText& bit : Bits(0)) {
    // The count follows 2 type, 4 device and 1 opcode bits, so it fills positions 7 to 15.
    const bool counted = bit.position >= 7 && bit.position <= 15;
    EXPECT_EQ(bit.bold, counted) << bit.position;
    EXPECT_EQ(bit.colour, counted ? kBraViolet : kBraGrey) << bit.position;
  }
}

TEST_F(BraBitsTest, HeaderResponseAlwaysGreyZero) {
  WholeFrame();
  for (BraField field : {BraField::kHeaderType, BraField::kTargetDevice, BraField::kOpcode,
                         BraField::kNbrOfBytes, BraField::kStartAddress, BraField::kHeaderCRC,
                         BraField::kDataBytes, BraField::kDataCRC, BraField::kFooterResponse}) {
    SetHighlight(page, field, true);
  }
  auto block = WriteBlock({0xFF});
  // A stored response with all bits set shows that the zeros below do not come from the block.
  block->HeaderResponse = 0xFF;
  Module1.BRABlocks = {block};
  const std::vector<BraBitText> bits = Bits(0);
  // The response starts after 48 header bits and 8 CRC bits, at position 56.
  for (size_t k = 56; k < 64; ++k) {
    EXPECT_EQ(bits[k].field, BraField::kHeaderResponse);
    EXPECT_EQ(bits[k].value, 0u);
    EXPECT_FALSE(bits[k].bold);
    EXPECT_EQ(bits[k].colour, kBraGrey);
  }
  EXPECT_EQ(bits[64].colour, kBraBlack);  // data bytes in their colour, bold
  EXPECT_TRUE(bits[64].bold);
  EXPECT_EQ(bits[0].colour, kBraBlue);
}

// Only a block whose two type bits are 11 is drawn in full. Types 0 and 1 stop after those two
// bits, so the other header bytes do not appear.
TEST_F(BraBitsTest, IdleAndPartlyTypedBlocksShowTheirTypeBits) {
  WholeFrame();
  auto typeOne = std::make_shared<BRABlock>();
  typeOne->Header[0] = 0x40;
  Module1.BRABlocks = {std::make_shared<BRABlock>(), typeOne};
  const std::vector<BraBitText> idle = Bits(0);
  ASSERT_EQ(idle.size(), 2u);
  EXPECT_EQ(Values(idle, 0, 2), (std::vector<unsigned>{0, 0}));
  EXPECT_EQ(Values(Bits(1), 0, 2), (std::vector<unsigned>{0, 1}));
}

TEST_F(BraBitsTest, NothingWithoutAStreamOrABlock) {
  WholeFrame();
  Module1.BRABlocks = {WriteBlock({1})};
  // Taken while the selection is valid, so the empty results below come from the block index or
  // the cleared set and not from missing slots.
  const std::vector<uint32_t> slots = BlockFrameSlots(page, Module1, 0);
  EXPECT_TRUE(DrawBRAValue(page, Module1, slots, 1, 17).empty());
  EXPECT_TRUE(DrawBRAValue(page, Module1, slots, -1, 17).empty());
  page.iSet = -1;
  EXPECT_TRUE(DrawBRAValue(page, Module1, slots, 0, 17).empty());
}

TEST_F(BraBitsTest, BitsPastTheFrameAreNotShown) {
  WholeFrame();
  // The frame ends after the data CRC, at bit 95; the 8 footer bits, 96 to 103, find no slot.
  Module1.BRABlocks = {WriteBlock({1, 2, 3})};  // 104 bits, 96 slots
  EXPECT_EQ(Bits(0).size(), 96u);
}

TEST_F(BraBitsTest, SameBitsAsTheEnginesBitImage) {
  // 48 x 2, interval 64: two pattern frames with 40 and 20 slots; mixed blocks.
  Library(0, 0, 0, {MakeStream(64, 20)});
  SelectStream(page, Module1, "A0 - Mic");
  auto typeTwo = std::make_shared<BRABlock>();
  typeTwo->Header[0] = 0x80;
  Module1.BRABlocks = {WriteBlock({0xA5}), MakeBlock(0xCC, 0x01, {0x5A}), std::make_shared<BRABlock>(),
                       typeTwo, WriteBlock({})};
  // The image builder needs the pattern of the whole period in iFrameBits, while the page works
  // out one frame at a time. A copy gets the stored pattern, so Module1 stays as the page uses it.
  Module1Module reference = Module1;
  // Interval 64 and frame size 96 first meet again at 192 slots, which is two frames.
  reference.iFrameBits.assign(192, 0);
  Module1.Streams[0]->DataStream[0]->BuildChannel(reference.iFrameBits, 2, 96);
  std::string image;
  ASSERT_EQ(BuildBRAImage(reference, image), FileResult::kOk);

  for (int64_t b = 0; b < static_cast<int64_t>(Module1.BRABlocks.size()); ++b) {
    // Slots without a drawn bit stay 0 and are compared too, so a stray bit in the image also
    // fails.
    std::vector<int> drawn(96, 0);
    for (const BraBitText& bit : Bits(b))
      drawn[static_cast<size_t>(bit.row * 2 + bit.column)] = static_cast<int>(bit.value);
    for (int64_t r = 0; r < 48; ++r) {
      // Each block takes one frame of 48 words of two bytes: row 3 of block 1 starts at byte (48 +
      // 3) * 2 = 102.
      const size_t at = static_cast<size_t>((b * 48 + r) * 2);
      // The low byte comes first. Each char passes through uint8_t so that a byte of 0x80 or more
      // is not sign-extended over the other one.
      const auto word =
          static_cast<uint16_t>(static_cast<uint8_t>(image[at]) | (static_cast<uint8_t>(image[at + 1]) << 8));
      for (int64_t c = 0; c < 2; ++c) {
        // Column 0 is the highest bit of the word, column 1 the next.
        EXPECT_EQ((word >> (15 - c)) & 1, drawn[static_cast<size_t>(r * 2 + c)]) << b << " " << r << " " << c;
      }
    }
  }
}

// One data byte gives 48 + 8 + 8 + 8 + 8 + 8 = 88 bits, each byte sent highest bit first. The CRC
// 0x01 therefore sets the last bit of its field, 55, and the footer 0x18 sets bits 83 and 84 of 80
// to 87.
TEST(BraBitSequenceTest, FieldsInTravelOrder) {
  auto block = bra_block_test::WriteBlock({0x80});
  block->HeaderCRC = 0x01;
  block->DataCRC = 0x02;
  block->FooterResponse = 0x18;
  const BRABitSequence bits(*block);
  EXPECT_EQ(bits.Length(), 88);
  EXPECT_EQ(bits.ByteCount(), 1);
  EXPECT_EQ(bits.HeaderType(), 3);
  EXPECT_EQ(bits.Bit(55), 1u);  // header CRC 0x01
  EXPECT_EQ(bits.Bit(64), 1u);  // data 0x80
  EXPECT_EQ(bits.Bit(78), 1u);  // data CRC 0x02
  EXPECT_EQ(bits.Bit(83), 1u);  // footer 0x18
  EXPECT_EQ(bits.Bit(84), 1u);
  EXPECT_EQ(bits.Bit(88), 0u);  // past the end
  EXPECT_FALSE(bits.Carries(88));
  // With 8 data bits, the data ends at 71, the data CRC covers 72 to 79 and the footer response 80
  // to 87.
  EXPECT_EQ(FieldAt(87, 8), BraField::kFooterResponse);
  EXPECT_EQ(FieldAt(72, 8), BraField::kDataCRC);
}

// The length follows the count in the header, 3 bytes and so 80 + 24 = 104 bits, although one byte
// is held. Bits 72 to 87 belong to the two absent bytes and must read 0 without touching the
// vector.
TEST(BraBitSequenceTest, MissingDataBytesReadZero) {
  auto block = bra_block_test::MakeBlock(0xCE, 3, {0xFF});
  const BRABitSequence bits(*block);
  EXPECT_EQ(bits.Length(), 104);
  EXPECT_EQ(bits.Bit(64), 1u);
  EXPECT_EQ(bits.Bit(72), 0u);
  EXPECT_EQ(bits.Bit(87), 0u);
}

}  // namespace
}  // namespace corvalis
