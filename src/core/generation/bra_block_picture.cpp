/*
 * Turns the state of the page into pictures in steps that feed each other. BlockFrameSlots places
 * the page's stream in one frame, and the resulting descriptors go to DrawBRAChannel for the slot
 * shading and to DrawBRAValue for the bits. DrawBRAFrame supplies the grid and stores HSize and
 * flgFrameScrollable in the page; the latter decides whether WheelOverFrame reacts. The
 * descriptors should come from the same block and frame shape as the picture drawn with them,
 * because slots are matched by position alone.
 */
#include "core/generation/bra_block_picture.h"

#include <memory>

#include "core/bra/bra_bit_sequence.h"
#include "core/model/bra_records.h"
#include "core/libraries/stream_frame_occupancy.h"
#include "core/model/module1.h"
#include "core/model/stream.h"

namespace corvalis {

namespace {

// Rows and columns of the frame shape, or 0 x 0 for a shape without slots.
bool FrameShape(const Module1Module& module1, int64_t& rows, int64_t& columns) {
  // Both outputs are written even when the result is false, so a caller that ignores the result
  // has to limit them itself, as DrawBRAFrame does. The limits keep a frame at 4096 x 16 = 65536
  // slots or fewer.
  rows = module1.iFrameRows;
  columns = module1.iFrameCols;
  return rows > 0 && columns > 0 && rows <= 4096 && columns <= 16;
}

}  // namespace

int64_t BlockFrame(int64_t block, int64_t maxNbFrames) {
  if (maxNbFrames <= 0 || block <= 0) return 0;
  // With a pattern of 3 frames, blocks 0, 3 and 6 share frame 0 and block 7 travels in frame 1.
  return block % maxNbFrames;
}

std::vector<uint32_t> BlockFrameSlots(const BraBlockPage& page, Module1Module& module1, int64_t block) {
  const std::shared_ptr<Stream> stream = PageStream(page, module1);
  int64_t rows = 0;
  int64_t columns = 0;
  if (!stream || !FrameShape(module1, rows, columns)) return {};
  // Zero marks a slot without the stream; DrawBRAValue skips such slots.
  std::vector<uint32_t> slots(static_cast<size_t>(rows * columns), 0);
  PlaceStreamInFrame(*stream, slots, rows, columns, BlockFrame(block, module1.iMaxNbFrames));
  return slots;
}

BraFramePicture DrawBRAFrame(BraBlockPage& page, const Module1Module& module1, int64_t canvasWidth,
                             int64_t canvasHeight) {
  BraFramePicture picture;
  int64_t rows = 0;
  int64_t columns = 0;
  FrameShape(module1, rows, columns);
  const Stream plain;  // the grid is drawn without a stream's shading
  // A row or column count outside its limits is passed as 0, so the picture call still gets a
  // usable shape.
  picture.grid = DrawFrame(0, 0, canvasWidth, rows > 0 && rows <= 4096 ? rows : 0,
                           columns > 0 && columns <= 16 ? columns : 0, plain, kBraPageGrid);
  page.HSize = picture.grid.hSize;
  page.flgFrameScrollable = canvasHeight < picture.grid.height ? 1 : 0;
  picture.scrollMaximum = picture.grid.height - canvasHeight;
  picture.scrollPageStep = kBraPageGrid.rowPitch;
  return picture;
}

std::vector<PaintOp> DrawBRAChannel(const BraBlockPage& page, const Module1Module& module1,
                                    const std::vector<uint32_t>& frameSlots, int64_t hSize) {
  const std::shared_ptr<Stream> stream = PageStream(page, module1);
  int64_t rows = 0;
  int64_t columns = 0;
  if (!stream || !FrameShape(module1, rows, columns)) return {};
  // The slot painter colours a slot by the stream its descriptor names: a set
  // that holds only this stream, at its identifier.
  const size_t id = stream->ID & slot_descriptor::kIdMask;
  StreamCollection alone;
  // Sized so that the identifier is a valid index: identifier 5 gives six entries, of which only
  // the last is set.
  alone.DataStream.resize(id + 1);
  alone.DataStream[id] = stream;
  return DrawSlots(frameSlots, rows, columns, hSize, alone, stream->SlotColor, kBraPageGrid);
}

// With n = 16, data bits take positions 64 to 79, the data CRC 80 to 87, and the footer starts at
// 88. The tests run in ascending order, so each needs only its upper bound.
BraField FieldAt(int64_t p, int64_t n) {
  if (p < 2) return BraField::kHeaderType;
  if (p < 6) return BraField::kTargetDevice;
  if (p < 7) return BraField::kOpcode;
  if (p < 16) return BraField::kNbrOfBytes;
  if (p < 48) return BraField::kStartAddress;
  if (p < 56) return BraField::kHeaderCRC;
  if (p < 64) return BraField::kHeaderResponse;
  if (p < n + 64) return BraField::kDataBytes;
  if (p < n + 72) return BraField::kDataCRC;
  return BraField::kFooterResponse;
}

std::vector<BraBitText> DrawBRAValue(const BraBlockPage& page, const Module1Module& module1,
                                     const std::vector<uint32_t>& frameSlots, int64_t block, int64_t hSize) {
  std::vector<BraBitText> bits;
  int64_t rows = 0;
  int64_t columns = 0;
  if (!PageStream(page, module1) || !FrameShape(module1, rows, columns)) return bits;
  if (block < 0 || block >= static_cast<int64_t>(module1.BRABlocks.size())) return bits;
  const std::shared_ptr<BRABlock>& record = module1.BRABlocks[static_cast<size_t>(block)];
  if (!record) return bits;

  const BRABitSequence sequence(*record);
  // FieldAt expects the data length in bits, hence the factor 8.
  const int64_t n = 8 * sequence.ByteCount();
  int64_t p = 0;
  size_t s = 0;
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t c = 0; c < columns; ++c, ++s) {
      // s counts every slot of the frame, p only those the stream occupies. Drawing ends when
      // either the descriptors or the block's bits run out.
      if (s >= frameSlots.size() || p >= sequence.Length()) return bits;
      if (frameSlots[s] == 0) continue;
      if (sequence.Carries(p)) {
        BraBitText bit;
        bit.row = r;
        bit.column = c;
        bit.position = p;
        bit.field = FieldAt(p, n);
        bit.value = sequence.Bit(p);
        const int64_t* flag = HighlightFlag(page, bit.field);
        if (flag != nullptr && *flag == 1) {
          bit.bold = true;
          bit.colour = *HighlightColour(page, bit.field);
        }
        // With hSize 50 and a row pitch of 17, row 2, column 3 gives x = 173 and y = 56.
        bit.x = hSize * c + 23;
        bit.y = kBraPageGrid.rowPitch * r + 22;
        bits.push_back(bit);
      }
      // The position advances for a bit that is not carried as well, so later bits keep their own
      // slots.
      ++p;
    }
  }
  return bits;
}

void ScrollFrameTo(BraBlockPage& page, int64_t value) {
  page.YScroll = YScrollFor(value);
}

bool WheelOverFrame(BraBlockPage& page, int64_t deltaY, int64_t pictureHeight, int64_t canvasHeight) {
  // The flag dates from the last DrawBRAFrame, so draw the frame again after a change of canvas
  // size or frame shape.
  if (page.flgFrameScrollable != 1) return false;
  page.YScroll = FrameWheel(page.YScroll, deltaY, pictureHeight, canvasHeight).yScroll;
  return true;
}

}  // namespace corvalis
