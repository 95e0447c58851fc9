/*
 * Finds which streams own each slot of one frame, fills the slot-owner maps and emits the steps
 * that colour those slots. DrawChannels drives it: it brings the SSP index up to date, resizes and
 * clears the maps, then walks devices, ports and streams. For each active stream, GetSSPFrame
 * gives the frame from which its repeating slot pattern is counted, and that selects the part of
 * iFrameBits to lay over the grid. The index is a binary tree of ORed SSP words, so the search can
 * skip whole ranges that lack a device's bit.
 */
#include "core/capture/frame_view_owners.h"

#include <algorithm>

namespace corvalis {

using namespace frame_view;

namespace {

// Rightmost leaf in [lo, hi] whose SSP word has any bit of `mask`, or -1.
int64_t Rightmost(const SspIndex& index, size_t node, size_t nodeLo, size_t nodeHi, size_t lo, size_t hi,
                  uint16_t mask) {
  // The OR in a node tells whether any leaf below it carries the bit, so a zero result rules out
  // the whole range at once.
  if (nodeHi < lo || nodeLo > hi || (index.Tree[node] & mask) == 0) return -1;
  if (nodeLo == nodeHi) return static_cast<int64_t>(nodeLo);
  const size_t mid = nodeLo + (nodeHi - nodeLo) / 2;
  // The right half goes first because the latest frame wins. It can still fail when its matching
  // leaf lies beyond hi, and then the left half is tried.
  const int64_t right = Rightmost(index, 2 * node + 1, mid + 1, nodeHi, lo, hi, mask);
  if (right >= 0) return right;
  return Rightmost(index, 2 * node, nodeLo, mid, lo, hi, mask);
}

bool SameCapture(const SspIndex& index, const std::shared_ptr<const ZelCapture>& capture) {
  // Compares ownership, not addresses: the weak_ptr keeps its control block allocated, so a new
  // capture cannot pass for one already destroyed. The expired test rejects an index that was
  // never built.
  return !index.Source.owner_before(capture) && !capture.owner_before(index.Source) && !index.Source.expired();
}

// Appends the steps for one owner of a slot. Steps are replayed in order, so the fill comes first
// and the brackets and the shared frame lie on top of it. Bit 6 of the descriptor word asks for
// the left bracket, bit 7 for the right one.
void AddSlotSteps(PaintList& steps, int64_t hsize, int64_t row, int64_t column, uint32_t word, uint32_t color,
                  bool dimmed, bool shared) {
  const Rect slot = SlotRect(hsize, row, column);
  const uint8_t transparency = dimmed ? kDimmed : 0;
  PaintOp fill;
  fill.kind = PaintKind::kFill;
  fill.colour = color;
  fill.transparency = transparency;
  fill.rect = PixelRect{slot.X, slot.Y, slot.W, kSlotHeight};
  steps.push_back(fill);

  const uint32_t mark = MarkColor(color);
  auto line = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    PaintOp step;
    step.kind = PaintKind::kLine;
    step.colour = mark;
    step.transparency = transparency;
    step.penWidth = 2;
    step.penHeight = 2;
    step.x1 = x1;
    step.y1 = y1;
    step.x2 = x2;
    step.y2 = y2;
    steps.push_back(step);
  };
  const int64_t x0 = slot.X;
  const int64_t y0 = slot.Y;
  if ((word & 0x40u) != 0) {
    line(x0, y0, x0 + 3, y0);
    line(x0, y0, x0, y0 + 13);
    line(x0, y0 + 13, x0 + 3, y0 + 13);
  }
  if ((word & 0x80u) != 0) {
    const int64_t x1 = x0 + hsize - 4;
    line(x1 - 3, y0, x1, y0);
    line(x1, y0, x1, y0 + 13);
    line(x1 - 3, y0 + 13, x1, y0 + 13);
  }
  if (shared) {
    PaintOp frame;
    frame.kind = PaintKind::kOutline;
    frame.colour = kSharedSlotFrame;
    frame.penWidth = 2;
    frame.penHeight = 2;
    frame.rect = PixelRect{x0 + 1, y0 + 1, hsize - 3, 14};
    steps.push_back(frame);
  }
}

}  // namespace

SspIndex BuildSspIndex(const std::shared_ptr<const ZelCapture>& capture) {
  SspIndex index;
  if (!capture) return index;
  index.Source = capture;
  index.SourceCount = capture->SSPFrames.size();
  index.SourceFrames = capture->Frames.Size();
  index.Frames.reserve(capture->SSPFrames.size());
  for (uint32_t f : capture->SSPFrames) {
    // Drops frames past the end, duplicates and any that step backwards, since GetSSPFrame runs
    // binary searches that need an increasing list.
    if (f < index.SourceFrames && (index.Frames.empty() || f > index.Frames.back())) index.Frames.push_back(f);
  }
  // A power of two, at least 1, so that node n has children 2n and 2n + 1 and the root is node 1
  // even for an empty list. Five frames give 8 leaves and 16 nodes; the spare leaves stay 0 and
  // never match.
  index.Leaves = 1;
  while (index.Leaves < index.Frames.size()) index.Leaves *= 2;
  index.Tree.assign(2 * index.Leaves, 0);
  for (size_t k = 0; k < index.Frames.size(); ++k) index.Tree[index.Leaves + k] = capture->Frames.SSP(index.Frames[k]);
  // Runs from the bottom up, because each parent needs its children finished. With a single leaf
  // the loop does not run, as the root is that leaf.
  for (size_t node = index.Leaves - 1; node >= 1; --node) {
    index.Tree[node] = static_cast<uint16_t>(index.Tree[2 * node] | index.Tree[2 * node + 1]);
  }
  return index;
}

void EnsureSspIndex(SspIndex& index, const std::shared_ptr<const ZelCapture>& capture) {
  if (!capture) {
    index = SspIndex{};
    return;
  }
  // The two sizes are compared as well, because the same capture object may have gained or lost
  // frames since the index was built.
  if (SameCapture(index, capture) && index.SourceCount == capture->SSPFrames.size() &&
      index.SourceFrames == capture->Frames.Size()) {
    return;
  }
  index = BuildSspIndex(capture);
}

int32_t GetSSPFrame(const SspIndex& index, uint8_t bit, uint32_t lower, uint32_t start) {
  const auto result = static_cast<int32_t>(lower);
  if (start < lower || bit > 15 || index.Frames.empty()) return result;
  const auto first = std::lower_bound(index.Frames.begin(), index.Frames.end(), lower);
  const auto last = std::upper_bound(index.Frames.begin(), index.Frames.end(), start);
  // No SSP frame lies in the range; going on would make hi wrap below zero when last is the
  // beginning. With frames 3, 10, 20 and the range 5 to 15, first is entry 1 and last entry 2, so
  // lo and hi are both 1.
  if (first >= last) return result;
  const size_t lo = static_cast<size_t>(first - index.Frames.begin());
  const size_t hi = static_cast<size_t>(last - index.Frames.begin()) - 1;
  const int64_t k = Rightmost(index, 1, 0, index.Leaves - 1, lo, hi, static_cast<uint16_t>(1u << bit));
  return k < 0 ? result : static_cast<int32_t>(index.Frames[static_cast<size_t>(k)]);
}

// Address 3, port 1, stream 2 give 0x0213. Address, port and stream 0 give 0, the same as a
// cleared entry, so iBitUsage has to tell which entries are filled.
uint16_t OwnerCode(uint8_t address, uint8_t port, int64_t streamIndex) {
  return static_cast<uint16_t>((address & 0xFu) | (port & 0xFu) << 4 | (static_cast<uint32_t>(streamIndex) & 0xFFu) << 8);
}

uint32_t MarkColor(uint32_t slotColor) {
  // 0xFFFFFF becomes 0xD4C4C4: 255 / 1.2 is 212.5 and 255 / 1.3 is about 196.2.
  const auto red = static_cast<uint32_t>(static_cast<double>((slotColor >> 16) & 0xFF) / 1.2);
  const auto green = static_cast<uint32_t>(static_cast<double>((slotColor >> 8) & 0xFF) / 1.3);
  const auto blue = static_cast<uint32_t>(static_cast<double>(slotColor & 0xFF) / 1.3);
  return red << 16 | green << 8 | blue;
}

bool BlockHighlightActive(const ZelParserState& state, int64_t frame) {
  return state.flgShowBlockInFrame == 1 && state.iShowFrameID <= frame && frame <= state.iShowEndFrameID;
}

PaintList DrawChannels(ZelParserState& state, SspIndex& index, int64_t pictureWidth, uint32_t frame) {
  PaintList steps;
  state.HSize = SlotPitch(pictureWidth);
  const std::shared_ptr<const ZelCapture> capture = state.Capture;
  if (!capture || frame >= capture->Frames.Size()) return steps;
  EnsureSspIndex(index, capture);

  // A frame whose record the capture file no longer holds has no slots: empty maps, no marks.
  const std::optional<FrameShape> shape = capture->Frames.Shape(frame);
  const int64_t rows = shape ? DrawnRows(shape->Rows) : 0;
  const int64_t columns = shape ? DrawnColumns(shape->Columns) : 0;
  const auto r = static_cast<size_t>(rows);
  const auto c = static_cast<size_t>(columns);
  // Cleared in place: the maps keep their storage from one refresh to the next.
  state.iBitUsage.resize(r);
  state.iShowMask.resize(r);
  state.iBitOwner.resize(r);
  for (size_t row = 0; row < r; ++row) {
    state.iBitUsage[row].assign(c, 0);
    state.iShowMask[row].assign(c, 0);
    state.iBitOwner[row].resize(c);
    for (std::vector<uint16_t>& owners : state.iBitOwner[row]) owners.assign(8, 0);
  }

  const bool highlight = BlockHighlightActive(state, frame);
  const int64_t hsize = state.HSize;
  const auto& devices = capture->CapturedDevices;
  for (size_t d = 0; d < devices.size(); ++d) {
    if (!devices[d]) continue;
    const Device& device = *devices[d];
    for (size_t p = 0; p < device.Ports.size(); ++p) {
      if (!device.Ports[p]) continue;
      const DataPort& port = *device.Ports[p];
      for (size_t s = 0; s < port.Streams.size(); ++s) {
        if (!port.Streams[s]) continue;
        const Stream& stream = *port.Streams[s];
        // The end frame is exclusive. The start test also guarantees that ssp is not above frame,
        // so the subtraction below cannot wrap.
        if (stream.Enable != 1 || frame < stream.iStartFrame || frame >= stream.iEndFrame) continue;
        const int32_t ssp = GetSSPFrame(index, device.Address, stream.iStartFrame, frame);
        // Position in the repeating pattern: frame 25 with its last SSP at 10 and a period of 4
        // gives 15 % 4 = 3. For 48 rows by 2 columns, base is then 3 * 2 * 48 = 288.
        const uint64_t k = stream.iNbrOfFrames == 0 ? 0 : (frame - static_cast<uint32_t>(ssp)) % stream.iNbrOfFrames;
        const uint64_t streamRows = stream.iFrameRows;
        const uint64_t streamColumns = stream.iFrameCols;
        const uint64_t base = k * streamColumns * streamRows;
        const bool chosen = static_cast<int64_t>(d) == state.iAxSlaveID && static_cast<int64_t>(p) == state.iAxPortID &&
                            static_cast<int64_t>(s) == state.iAxStreamID;
        const uint16_t code = OwnerCode(device.Address, port.Number, static_cast<int64_t>(s));
        // Only the walk is clipped to the maps; the index below keeps the stream's own column
        // count as its stride, so clipping does not shift later rows.
        const uint64_t walkRows = std::min<uint64_t>(streamRows, r);
        const uint64_t walkColumns = std::min<uint64_t>(streamColumns, c);
        for (uint64_t row = 0; row < walkRows; ++row) {
          for (uint64_t column = 0; column < walkColumns; ++column) {
            const uint64_t i = base + row * streamColumns + column;
            if (i >= stream.iFrameBits.size()) continue;
            const uint32_t w = stream.iFrameBits[i];
            if (w == 0) continue;
            uint8_t& usage = state.iBitUsage[row][column];
            // The first seven owners take entries 0 to 6; later ones share entry 7, and the count
            // stays at 7.
            state.iBitOwner[row][column][std::min<uint8_t>(usage, 7)] = code;
            usage = static_cast<uint8_t>(std::min(usage + 1, 7));
            // True from the second owner on, whose fill covers the first one's and then gets the
            // frame.
            const bool shared = usage > 1;
            // The word holds the block ID from bit 16 up, the BGC value in bits 4 and 5 and the
            // channel in bits 0 to 3. A channel ID of -1 matches every channel.
            const bool lit = highlight && (w >> 16) == static_cast<uint64_t>(state.iShowBlockID) &&
                             ((w >> 4) & 3) == static_cast<uint64_t>(state.iShowBGC) && chosen &&
                             (state.iShowChannelID == -1 || static_cast<int64_t>(w & 0xF) == state.iShowChannelID);
            if (lit) state.iShowMask[row][column] = 1;
            AddSlotSteps(steps, hsize, static_cast<int64_t>(row), static_cast<int64_t>(column), w, stream.SlotColor,
                         highlight && !lit, shared);
          }
        }
      }
    }
  }
  return steps;
}

}  // namespace corvalis
