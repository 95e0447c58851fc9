/*
 * Turns a click on a data-block row into a context menu and, once an item is chosen, into a
 * highlight request for the capture parser. BuildFrameMenu drives the work: FrameArithmetic finds
 * the block's period and interval, ChannelOfColumn the channel clicked, and FindBlockSlots the
 * slots that carry them. The menu holds the whole request, so the parser's state stays untouched
 * until ApplyFrameMenuItem copies it over.
 */
#include "core/streamview/frame_navigation.h"

#include <algorithm>
#include <limits>

#include "core/model/module1.h"

namespace corvalis {

namespace {

constexpr int64_t kMaxFrame = std::numeric_limits<int64_t>::max();

// a + b x c for non-negative operands, kMaxFrame where it would overflow.
int64_t SaturatingMulAdd(int64_t a, int64_t b, int64_t c) {
  int64_t product = 0;
  int64_t sum = 0;
  // The builtins detect overflow without performing a signed overflow, which would be undefined.
  if (__builtin_mul_overflow(b, c, &product) || __builtin_add_overflow(a, product, &sum)) return kMaxFrame;
  return sum;
}

std::string Decimal(int64_t n) {
  return std::to_string(n);
}

}  // namespace

std::optional<BlockFrameArithmetic> FrameArithmetic(const Stream& s, int64_t block) {
  const int64_t rows = s.iFrameRows;
  const int64_t columns = s.iFrameCols;
  // These values are used as divisors or make up the divisors below, so none may be 0.
  if (block < 0 || rows < 1 || columns < 1 || s.iSampleInterval < 1 || s.iBlockGroupCount < 1)
    return std::nullopt;
  BlockFrameArithmetic a;
  a.B = rows * columns;
  a.P = block / s.iBlockGroupCount;
  a.j = block % s.iBlockGroupCount;
  // A period is the shortest run of whole frames that holds whole intervals. With 48 rows, 2
  // columns and an interval of 64, B is 96 and d is 32, giving F = 2 frames and N = 3 intervals.
  // For block 7 with one block group, P is 7, so q is 2 and r is 1; a stream starting at frame 10
  // then has PeriodStart 14.
  a.d = Module1Module::PGCD(a.B, s.iSampleInterval);
  if (a.d < 1) return std::nullopt;
  a.F = s.iSampleInterval / a.d;
  a.N = a.B / a.d;
  a.q = a.P / a.N;
  a.r = a.P % a.N;
  a.PeriodStart = SaturatingMulAdd(static_cast<int64_t>(s.iStartFrame), a.q, a.F);
  return a;
}

int64_t ChannelOfColumn(int64_t portEnable, int64_t column) {
  if (column < kFirstChannelColumn) return 0;
  int64_t count = 1;
  for (int64_t n = 0; n < 8; ++n) {
    if (Module1Module::Bit_Test(static_cast<uint64_t>(portEnable), n) != 1) continue;
    // count is the rank of this carried channel, starting at 1, and column 2 asks for rank 1. For
    // mask 0x05, column 2 gives channel 1, column 3 gives channel 3 and column 4 gives 0.
    if (count == column - 1) return n + 1;
    ++count;
  }
  return 0;
}

SlotSpan FindBlockSlots(const std::vector<uint32_t>& frameBits, int64_t r, int64_t channel) {
  SlotSpan span;
  if (r < 0) return span;
  const auto interval = static_cast<uint64_t>(r);
  for (size_t i = 0; i < frameBits.size(); ++i) {
    const uint32_t w = frameBits[i];
    // Descriptor 0x00010003 belongs to interval 1, channel 3. The low half must be tested too,
    // since an empty descriptor of 0 would otherwise match interval 0.
    if ((w & 0xFFFFu) == 0 || (w >> 16) != interval) continue;
    if (channel != 0 && static_cast<int64_t>(w & 0xFu) != channel) continue;
    // First is set once while Last follows each match, so slots between them may belong to other
    // intervals or channels.
    if (span.First < 0) span.First = static_cast<int64_t>(i);
    span.Last = static_cast<int64_t>(i);
  }
  return span;
}

FrameMenu BuildFrameMenu(const Stream& s, std::optional<int64_t> block, int64_t column, int64_t scrollMaximum,
                         int64_t captureFrames) {
  FrameMenu menu;
  if (!block || captureFrames < 1) return menu;
  const std::optional<BlockFrameArithmetic> found = FrameArithmetic(s, *block);
  if (!found) return menu;
  const BlockFrameArithmetic& a = *found;
  const int64_t lastCaptureFrame = captureFrames - 1;
  const auto clampFrame = [lastCaptureFrame](int64_t frame) { return std::min(frame, lastCaptureFrame); };

  const bool blockColumn = column == kBlockColumn;
  const int64_t channel = ChannelOfColumn(s.iPortEnable, column);
  const bool channelColumn = column >= kFirstChannelColumn;
  // The "RT" column and a point right of the columns look for the block's
  // slots too, for the frame of "Go to Frame", but offer no "Show" item.
  SlotSpan span;
  // A channel column without a channel skips the search, because passing 0 would match the slots
  // of any channel.
  if (!channelColumn || channel != 0) span = FindBlockSlots(s.iFrameBits, a.r, channelColumn ? channel : 0);
  const bool offerShow = span.Found() && (blockColumn || channelColumn);

  menu.iShowBlockID = a.r;
  menu.iShowBGC = a.j;
  if (blockColumn) menu.iShowChannelID = -1;
  if (channelColumn && channel != 0) menu.iShowChannelID = channel;
  if (span.Found()) {
    // The slot index divided by B gives the frame within the period: with B = 96, slot 100 lies
    // one frame after PeriodStart. Both ends are clamped to the capture, so a span running past
    // its end may shrink to one frame.
    menu.iShowFrameID = clampFrame(SaturatingMulAdd(a.PeriodStart, 1, span.First / a.B));
    menu.iShowEndFrameID = clampFrame(SaturatingMulAdd(a.PeriodStart, 1, span.Last / a.B));
    const int64_t row = (span.First % a.B) / s.iFrameCols;
    // Multiplying before dividing keeps the integer result from collapsing to 0. Slot 100 with B =
    // 96 and 2 columns is in row 2; with 48 rows and a scroll maximum of 480 the position is 20.
    menu.iShowPos = std::max<int64_t>(0, scrollMaximum) * row / s.iFrameRows;
  } else {
    menu.iShowFrameID = clampFrame(a.PeriodStart);
    menu.iShowEndFrameID = menu.iShowFrameID;
    menu.iShowPos = 0;
  }

  const std::string n = Decimal(menu.iShowFrameID);
  const std::string e = Decimal(menu.iShowEndFrameID);
  menu.Items.push_back({"Go to Frame " + n + ".", false});
  if (!offerShow) return menu;
  const std::string what = blockColumn ? std::string("Show Data Block") : "Show Channel " + Decimal(channel);
  if (menu.iShowFrameID == menu.iShowEndFrameID) {
    menu.Items.push_back({what + " in Frame " + n + ".", true});
  } else {
    menu.Items.push_back({what + " from Frame " + n + " to frame " + e + ".", true});
  }
  return menu;
}

bool ApplyFrameMenuItem(const FrameMenu& menu, std::size_t index, ZelParserState& parser) {
  if (index >= menu.Items.size()) return false;
  parser.iShowFrameID = menu.iShowFrameID;
  parser.iShowEndFrameID = menu.iShowEndFrameID;
  parser.iShowBlockID = menu.iShowBlockID;
  parser.iShowBGC = menu.iShowBGC;
  if (menu.iShowChannelID) parser.iShowChannelID = *menu.iShowChannelID;
  parser.flgShowBlockInFrame = menu.Items[index].Show ? 1 : 0;
  // iFrameID holds 32 bits, so the frame is limited to that range first, and all three position
  // fields receive the same limited value.
  const int64_t frame = std::clamp<int64_t>(menu.iShowFrameID, 0, std::numeric_limits<uint32_t>::max());
  parser.iFrameID = static_cast<uint32_t>(frame);
  parser.iFullFrameIndex = frame;
  parser.iFullSelected = frame;
  return true;
}

}  // namespace corvalis
