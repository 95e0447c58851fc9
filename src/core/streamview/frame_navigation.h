// The way from a row of the viewer's data-block table to the capture frames
// that carried the block: the frame arithmetic over the stream's slot
// pattern, the search of the block's (or one channel's) bit slots in it, the
// items of the table's context menu, and the highlight request that a chosen
// item hands to the capture parser.
//
// A stream's slot pattern repeats every F frames. `iFrameBits` holds one slot
// descriptor per bit slot of one period, frame after frame, the slots of a
// frame row by row; in a descriptor, bits 0 to 15 are non-zero when the slot
// carries a bit of the stream, bits 0 to 3 give its channel (1 to 8) and bits
// 16 to 31 the index of its sample interval within the period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/parser_state.h"
#include "core/model/stream.h"

namespace corvalis {

// Columns of the data-block table: 0 "Block ID", 1 "RT", then one column per
// carried channel; kBeyondColumns for a point right of the last column.
inline constexpr int64_t kBlockColumn = 0;
inline constexpr int64_t kFlowColumn = 1;
inline constexpr int64_t kFirstChannelColumn = 2;
inline constexpr int64_t kBeyondColumns = -1;

// Where data block k of a stream lies in its slot pattern.
struct BlockFrameArithmetic {
  int64_t B = 0;  // bit slots per frame
  int64_t P = 0;  // sample interval carrying the block, from the stream's start
  int64_t j = 0;  // block group of the block within that interval
  int64_t d = 0;  // PGCD(B, interval length)
  int64_t F = 0;  // frames per period
  int64_t N = 0;  // sample intervals per period
  int64_t q = 0;  // period carrying the interval
  int64_t r = 0;  // the interval's index within that period
  // First capture frame of period q: iStartFrame + q x F (saturating).
  int64_t PeriodStart = 0;
};

// The arithmetic for block `block` of `s`; nothing for a negative block or a
// stream whose rows, columns, sample interval or block group count is below 1
// (the parser's stream editor can make such a stream).
std::optional<BlockFrameArithmetic> FrameArithmetic(const Stream& s, int64_t block);

// The channel (1 to 8) that table column `column` shows for the channel mask
// `portEnable`: column 2 the lowest carried channel, column 3 the next, and so
// on. 0 when the column shows no channel.
int64_t ChannelOfColumn(int64_t portEnable, int64_t column);

// The lowest and highest index of `frameBits` whose descriptor carries a bit
// of interval r (and, for a channel of 1 to 8, of that channel; channel 0:
// any bit). Both -1 when none does.
struct SlotSpan {
  int64_t First = -1;
  int64_t Last = -1;
  bool Found() const { return First >= 0; }
};
SlotSpan FindBlockSlots(const std::vector<uint32_t>& frameBits, int64_t r, int64_t channel);

// One item of the context menu.
struct FrameMenuItem {
  std::string Text;
  bool Show = false;  // a "Show" item marks the slots; "Go to Frame" does not
};

// The context menu of one table row and the highlight request it stands for.
// The request reaches the parser only when an item is chosen.
struct FrameMenu {
  std::vector<FrameMenuItem> Items;  // empty: no menu
  int64_t iShowFrameID = 0;
  int64_t iShowEndFrameID = 0;
  int64_t iShowBlockID = 0;
  int64_t iShowBGC = 0;
  // Unset: the parser keeps the channel it has (the "RT" column, or a channel
  // column that shows no channel).
  std::optional<int64_t> iShowChannelID;
  // Scroll position of the parser's frame view: the first slot's row within
  // its frame, scaled to the scroll maximum.
  int64_t iShowPos = 0;
};

// The menu for a right-click on the row of data block `block` (nothing for a
// blank row) in table column `column` of the viewer of `s`. `scrollMaximum`
// is the maximum of the parser's frame-view scroll bar, `captureFrames` the
// number of frames of the capture (frames past the last one are clamped to
// it; an empty capture gives no menu).
//
// Block and channel columns with slots found: "Go to Frame n." and the "Show"
// item of the span. The "RT" column and a point right of the last column:
// only "Go to Frame n." for the block's first slot. No slot found, or a
// channel column without a channel: only "Go to Frame n." naming the first
// frame of the block's period.
FrameMenu BuildFrameMenu(const Stream& s, std::optional<int64_t> block, int64_t column, int64_t scrollMaximum,
                         int64_t captureFrames);

// Carries out item `index` of `menu` in the parser's state: the highlight
// request, flgShowBlockInFrame (1 for a "Show" item, 0 for "Go to Frame"),
// iFrameID, iFullFrameIndex and iFullSelected (all the span's first frame).
// Returns false, changing nothing, for an index outside the items.
bool ApplyFrameMenuItem(const FrameMenu& menu, std::size_t index, ZelParserState& parser);

}  // namespace corvalis
