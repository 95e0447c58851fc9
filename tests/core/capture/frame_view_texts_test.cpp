/*
 * Checks the texts, colours and lamps shown beside a frame, and how pointer, wheel and scroll bar
 * act on the frame view. The plain formatters are called with hand-filled values; the canvas tests
 * share one three-frame capture held by a ZelParserState. RefreshFrameView puts a frame into that
 * state, and PointerMoved then turns pixels into a slot, keeps the highlight there and returns the
 * label. HoverFrame and ContextMenuItems take no position, they read the highlight left by the
 * last move, so a test must refresh, then move, then ask.
 */
#include "core/capture/frame_view_texts.h"

#include <gtest/gtest.h>

#include "core/capture/frame_view_picture.h"
#include "frame_view_support.h"

namespace corvalis {
namespace {

using namespace test_frame_view;

// The digits are grouped in threes from the right and only the leading group goes unpadded:
// 5000007 gives 0, 005, 000 and 007. The largest uint64_t value makes sure that no step goes
// through a signed type.
TEST(FrameInfoTest, TimeStampsAndBusFrequency) {
  const struct {
    uint64_t ns;
    const char* text;
  } cases[] = {{0, "T = 0.000.000.000 ns"},
               {5000007, "T = 0.005.000.007 ns"},
               {1234567890123ull, "T = 1234.567.890.123 ns"},
               {70000123456789ull, "T = 70000.123.456.789 ns"},
               {~uint64_t{0}, "T = 18446744073.709.551.615 ns"}};
  for (const auto& c : cases) EXPECT_EQ(TimeStampText(c.ns), c.text);
  // Hertz are divided by a million and trailing zeros are dropped, so 12288000 reads 12.288 but
  // 24000000 reads 24 without a decimal point.
  EXPECT_EQ(BusFrequencyText(12288000), "Bus Frequency = 12.288 MHz");
  EXPECT_EQ(BusFrequencyText(24000000), "Bus Frequency = 24 MHz");
  EXPECT_EQ(BusFrequencyText(0), "Bus Frequency = 0 MHz");
}

TEST(FrameInfoTest, LabelsAndCheckColours) {
  FrameContent frame;
  // Bit 7 is set on purpose: the binary text shows the low seven bits only, 0000101, while the
  // hexadecimal text shows the whole byte, 0x85.
  frame.GPI = 0x85;
  frame.Rows = 50;
  frame.Columns = 4;
  frame.BusFrequency = 12288000;
  frame.TimeStamp = 5000007;
  frame.Command.DynamicSync = 9;
  frame.Command.StaticSync = 0x0B;
  frame.Command.PHYSync = 1;
  frame.Command.Parity = 1;
  FrameInfo info = FrameInfoOf(frame);
  EXPECT_EQ(info.GPIValue, "GPI = 0b0000101 (0x85)");
  EXPECT_EQ(info.StaticSync, "Static Sync = 0x0B");
  EXPECT_EQ(info.DynamicSync, "Dynamic Sync = 9");
  EXPECT_EQ(info.PHYSync, "PHY Sync = 1");
  EXPECT_EQ(info.Parity, "Parity = 1");
  EXPECT_EQ(info.FrameShape, "Shape = 50 x 4");
  EXPECT_EQ(info.BusFreq, "Bus Frequency = 12.288 MHz");
  EXPECT_EQ(info.TimeStamp, "T = 0.005.000.007 ns");
  EXPECT_EQ(info.DynamicSyncColor, kInfoBlack);
  EXPECT_EQ(info.StaticSyncColor, kInfoBlack);
  EXPECT_EQ(info.ParityColor, kInfoBlack);
  // The colours follow the check flags and not the values. Static Sync was black at 0x0B with its
  // flag clear, stays black here at 0xB1, and turns red below at the same 0xB1 once SSyncCheck is
  // set.
  frame.Command.StaticSync = 0xB1;
  frame.DSyncCheck = 1;
  info = FrameInfoOf(frame);
  EXPECT_EQ(info.StaticSync, "Static Sync = 0xB1");
  EXPECT_EQ(info.DynamicSyncColor, kInfoRed);
  EXPECT_EQ(info.StaticSyncColor, kInfoBlack);
  frame.DSyncCheck = 0;
  frame.SSyncCheck = 1;
  frame.ParityCheck = 1;
  info = FrameInfoOf(frame);
  EXPECT_EQ(info.DynamicSyncColor, kInfoBlack);
  EXPECT_EQ(info.StaticSyncColor, kInfoRed);
  EXPECT_EQ(info.ParityColor, kInfoRed);

  // Before a frame is chosen the texts are those of a zero frame, except that the bus frequency
  // reads 12.288 MHz rather than 0.
  const FrameInfo initial = InitialFrameInfo();
  EXPECT_EQ(initial.TimeStamp, "T = 0.000.000.000 ns");
  EXPECT_EQ(initial.GPIValue, "GPI = 0b0000000 (0x00)");
  EXPECT_EQ(initial.BusFreq, "Bus Frequency = 12.288 MHz");
}

TEST(FrameInfoTest, FrameOfTheCaptureOrNothing) {
  ZelFrame frame;
  frame.GPI = 0x21;
  // This flag value reaches the frame's content as a failed dynamic sync check, which is why that
  // label is expected in red below.
  frame.Flags = 2;
  auto capture = CaptureOf({frame});
  const auto info = FrameInfoFor(*capture, 0);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->GPIValue, "GPI = 0b0100001 (0x21)");
  EXPECT_EQ(info->StaticSync, "Static Sync = 0xB1");
  EXPECT_EQ(info->DynamicSyncColor, kInfoRed);
  EXPECT_FALSE(FrameInfoFor(*capture, 1).has_value());  // the frame count itself
  EXPECT_FALSE(FrameInfoFor(ZelCapture{}, 0).has_value());
}

TEST(SlaveLampsTest, PingStatusesAndOtherFrames) {
  CmdEvent ping;
  ping.Code = CmdEvent::kPing;
  // Two bits per device, device 0 lowest: 1 is ok, 2 is alert, 3 leaves the lamp as it was (no
  // value) and 0 is absent. Devices 3 to 11 read 0 here.
  ping.ParameterData[3] = 1u | 2u << 2 | 3u << 4;
  const auto lamps = SlaveLampChanges(ping);
  EXPECT_EQ(lamps[0], kLampOk);
  EXPECT_EQ(lamps[1], kLampAlert);
  EXPECT_FALSE(lamps[2].has_value());
  for (size_t i = 3; i < 12; ++i) EXPECT_EQ(lamps[i], kLampAbsent);
  // The copy keeps the same status bits, so the empty result can only come from the command code.
  CmdEvent read = ping;
  read.Code = CmdEvent::kRead;
  for (const auto& lamp : SlaveLampChanges(read)) EXPECT_FALSE(lamp.has_value());
}

// Row 0 is the top bit of the 48-bit word, and multi-bit fields count down: with opcode 3, row 8
// is RegAddr[15] and row 23 is RegAddr[0]. Ping statuses take two rows a device from 11 down,
// broken by the sync rows 24 to 32: row 23 is SlvStat_4[0], row 33 SlvStat_3[1]. Opcodes other
// than 0, 2 and 3, and rows outside 0 to 47, give an empty text. The leading comma lets the text
// be appended to a label.
TEST(BitSlotFunctionTest, ControlWordFields) {
  const struct {
    int64_t opcode, row;
    const char* text;
  } cases[] = {
      {0, 0, ", Ping REQ"},        {2, 0, ", Ping REQ"},        {3, 0, ", Ping REQ"},       {0, 1, ", Opcode[2]"},
      {0, 3, ", Opcode[0]"},       {0, 4, ", Reserved"},        {2, 4, ", DevAddr[3]"},     {0, 5, ", SSP"},
      {2, 7, ", DevAddr[0]"},      {0, 6, ", Bus REQ"},         {0, 7, ", Bus REL"},        {0, 8, ", SlvStat_11[1]"},
      {0, 9, ", SlvStat_11[0]"},   {0, 23, ", SlvStat_4[0]"},   {3, 8, ", RegAddr[15]"},    {3, 23, ", RegAddr[0]"},
      {0, 24, ", Static Sync[7]"}, {2, 31, ", Static Sync[0]"}, {0, 32, ", PHY Sync"},      {0, 33, ", SlvStat_3[1]"},
      {0, 40, ", SlvStat_0[0]"},   {3, 33, ", RegData[7]"},     {2, 40, ", RegData[0]"},    {0, 41, ", Dynamic Sync[3]"},
      {3, 44, ", Dynamic Sync[0]"}, {0, 45, ", Parity"},        {2, 46, ", NAK"},           {3, 47, ", ACK"},
      {1, 0, ""},                  {1, 4, ""},                  {4, 5, ""},                 {7, 47, ""},
      {0, 48, ""},                 {2, -1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetBitSlotFunction(c.opcode, c.row), c.text) << c.opcode << "/" << c.row;
}

// A capture of a PING, an opcode-1 frame and a READ of 50 rows, with two
// streams on slot (6, 1) and one on (7, 1).
std::shared_ptr<ZelCapture> HoverCapture() {
  ZelFrame ping;
  ping.Cmd = test_walk::Ping();
  ZelFrame other;
  // Row r of the control word is bit 47 - r, so bit 44 is row 3, Opcode[0], and the opcode is 1.
  other.Cmd = uint64_t{1} << 44;
  ZelFrame read;
  read.Cmd = test_walk::Read(3, 0x40, 0);
  // Two rows more than the control word has, so that column 0 also holds data slots, at rows 48
  // and 49.
  read.Rows = 50;
  auto capture = CaptureOf({ping, other, read});
  // The same call twice puts two streams on one port; they count as two owners and become Stream 0
  // and Stream 1 in the menu.
  SetWord(AddStream(*capture, 3, 2, 0, 3), 0, 6, 1, 0x01);
  SetWord(AddStream(*capture, 3, 2, 0, 3), 0, 6, 1, 0x01);
  SetWord(AddStream(*capture, 11, 14, 0, 3), 0, 7, 1, 0x01);
  Device& slave3 = SlaveOf(*capture, 3);
  // First, second and last byte of the device ID; the ones between stay 0, which gives
  // 0x0123000000AB. Slave 11 keeps an ID of all zeros.
  slave3.SCP_DevID_0 = 0x01;
  slave3.SCP_DevID_1 = 0x23;
  slave3.SCP_DevID_5 = 0xAB;
  return capture;
}

// Pointer position of slot (row, column) with HSize 17 and YScroll 0.
std::pair<int64_t, int64_t> At(int64_t row, int64_t column) { return {18 + 17 * column + 5, 8 + 17 * row + 5}; }

TEST(CanvasTest, HoverTexts) {
  ZelParserState state = StateOf(HoverCapture());
  SspIndex index;
  // PointerMoved gets no frame number, so each change of frame has to go through this refresh
  // first.
  auto show = [&](uint32_t frame) { RefreshFrameView(state, index, CanvasSize{}, frame); };
  auto move = [&](int64_t row, int64_t column) {
    const auto [x, y] = At(row, column);
    return PointerMoved(state, 350, x, y);
  };
  show(0);
  PointerUpdate u = move(5, 0);
  EXPECT_TRUE(u.Changed);
  EXPECT_TRUE(u.Repaint);
  EXPECT_EQ(u.Label, "BitSlot(5,0) belongs to the Control Word, SSP");
  EXPECT_EQ(state.flgShowBitSlot, 1);
  // Within the same slot nothing happens.
  EXPECT_FALSE(PointerMoved(state, 350, At(5, 0).first + 3, At(5, 0).second + 2).Changed);
  // Owners are counted per stream, so two streams of the same port make 2.
  EXPECT_EQ(move(6, 1).Label, "BitSlot(6,1) belongs to the data space and has 2 owner(s)");
  EXPECT_EQ(move(8, 1).Label, "BitSlot(8,1) belongs to the data space and is not used");
  // Off the grid: empty label, highlight removed; back on: restored.
  u = PointerMoved(state, 350, 0, 40);
  // x = 0 lies left of the grid, whose first column starts at x = 18.
  EXPECT_TRUE(u.Changed);
  EXPECT_TRUE(u.Repaint);
  EXPECT_EQ(u.Label, "");
  EXPECT_EQ(state.flgShowBitSlot, 0);
  EXPECT_FALSE(HoverFrame(state).has_value());
  u = move(8, 1);
  EXPECT_EQ(u.Label, "BitSlot(8,1) belongs to the data space and is not used");
  ASSERT_TRUE(HoverFrame(state).has_value());
  EXPECT_EQ(*HoverFrame(state), frame_view::HoverOutline(17, 0, 8, 1));

  // Opcode 1 has no field names, so the label ends after "Control Word" without a comma.
  show(1);
  EXPECT_EQ(move(4, 0).Label, "BitSlot(4,0) belongs to the Control Word");
  show(2);
  // Row 48 of column 0 is just past the control word, so it is data; this slot exists only in the
  // frame of 50 rows.
  EXPECT_EQ(move(48, 0).Label, "BitSlot(48,0) belongs to the data space and is not used");
  EXPECT_EQ(move(8, 0).Label, "BitSlot(8,0) belongs to the Control Word, RegAddr[15]");
}

TEST(CanvasTest, ContextMenuItems) {
  ZelParserState state = StateOf(HoverCapture());
  SspIndex index;
  RefreshFrameView(state, index, CanvasSize{}, 0);
  auto move = [&](int64_t row, int64_t column) {
    const auto [x, y] = At(row, column);
    PointerMoved(state, 350, x, y);
  };
  move(6, 1);
  // A heading and a "-" separator come first, then one line per owning stream. An unused data slot
  // still gets these two lines, a control word slot gets no menu at all.
  EXPECT_EQ(ContextMenuItems(state),
            (std::vector<std::string>{"BitSlot(6,1) in frame 0 is used by 2 data ports", "-",
                                      "Slave 3 (0x0123000000AB) , Data Port 2, Stream 0",
                                      "Slave 3 (0x0123000000AB) , Data Port 2, Stream 1"}));
  move(7, 1);
  EXPECT_EQ(ContextMenuItems(state),
            (std::vector<std::string>{"BitSlot(7,1) in frame 0 is used by 1 data ports", "-",
                                      "Slave 11 (0x000000000000) , Data Port 14, Stream 0"}));
  move(8, 1);
  EXPECT_EQ(ContextMenuItems(state),
            (std::vector<std::string>{"BitSlot(8,1) in frame 0 is used by 0 data ports", "-"}));
  move(3, 0);  // control word
  EXPECT_TRUE(ContextMenuItems(state).empty());
  // Going back to a data slot first matters: the control word slot gives an empty menu anyway and
  // would prove nothing about leaving the grid.
  move(8, 1);
  PointerMoved(state, 350, 0, 40);  // off the grid
  EXPECT_TRUE(ContextMenuItems(state).empty());

  // An owner whose slave is gone gives no item.
  move(6, 1);
  // Device 0 is slave 3, the first one added, and it owns both streams on this slot. With its
  // address changed the lookup finds nobody, and only the heading and separator remain.
  state.Capture->CapturedDevices[0]->Address = 9;
  EXPECT_EQ(ContextMenuItems(state).size(), 2u);
  // A highlight left outside the maps of a smaller frame gives no item.
  state.iShowRow = 60;
  state.iShowCol = 1;
  EXPECT_TRUE(ContextMenuItems(state).empty());
}

TEST(CanvasTest, PointerWithoutFramesOrWithABadFrameIdDoesNothing) {
  ZelParserState empty;
  // On a canvas 350 wide, (40, 40) would be slot (1, 1), so it is the lack of frames that stops
  // the move. The remembered row stays at -1, no slot.
  EXPECT_FALSE(PointerMoved(empty, 350, 40, 40).Changed);
  EXPECT_EQ(empty.iShowRowOld, -1);
  ZelParserState stale = StateOf(HoverCapture());
  // The capture has frames 0 to 2, so 3 is the first id out of range.
  stale.iFrameID = 3;
  EXPECT_FALSE(PointerMoved(stale, 350, 40, 40).Changed);
  // A canvas too narrow for a pitch names no slot.
  ZelParserState narrow = StateOf(HoverCapture());
  const PointerUpdate u = PointerMoved(narrow, 70, 40, 40);
  EXPECT_EQ(u.Label, "");
  EXPECT_EQ(narrow.flgShowBitSlot, 0);
  EXPECT_FALSE(HoverFrame(narrow).has_value());
}

TEST(CanvasTest, AfterARefreshThePointerTextDescribesTheFrameShown) {
  ZelParserState state = StateOf(HoverCapture());
  SspIndex index;
  RefreshFrameView(state, index, CanvasSize{}, 0);
  const auto [x, y] = At(5, 0);
  EXPECT_EQ(PointerMoved(state, 350, x, y).Label, "BitSlot(5,0) belongs to the Control Word, SSP");
  // Frame 2 is a READ: the same slot, without a pointer movement, names its field there.
  RefreshFrameView(state, index, CanvasSize{}, 2);
  // PointerMoved ignores a move within one slot, so a new frame under a resting pointer needs this
  // call. Row 5 is SSP in a PING but DevAddr[2] in a READ.
  PointerUpdate u = PointerAfterRefresh(state, 350, std::make_pair(x, y));
  EXPECT_TRUE(u.Changed);
  EXPECT_EQ(u.Label, "BitSlot(5,0) belongs to the Control Word, DevAddr[2]");
  EXPECT_EQ(state.flgShowBitSlot, 1);
  // On the canvas but off the grid: empty, no highlight.
  u = PointerAfterRefresh(state, 350, std::make_pair(int64_t{0}, int64_t{40}));
  EXPECT_TRUE(u.Changed);
  EXPECT_TRUE(u.Repaint);
  EXPECT_EQ(u.Label, "");
  EXPECT_EQ(state.flgShowBitSlot, 0);
  // Not over the canvas: empty, no highlight; the slot left last is described again on entry.
  PointerMoved(state, 350, x, y);
  u = PointerAfterRefresh(state, 350, std::nullopt);
  EXPECT_TRUE(u.Changed);
  EXPECT_TRUE(u.Repaint);
  EXPECT_EQ(u.Label, "");
  EXPECT_EQ(state.flgShowBitSlot, 0);
  EXPECT_FALSE(HoverFrame(state).has_value());
  // This is the slot described last, yet it counts as a change because the pointer had left the
  // canvas in between.
  u = PointerMoved(state, 350, x, y);
  EXPECT_TRUE(u.Changed);
  EXPECT_EQ(u.Label, "BitSlot(5,0) belongs to the Control Word, DevAddr[2]");
  // No frames: the text empties.
  ZelParserState empty;
  // Set by hand so that the test can see the call clear it.
  empty.flgShowBitSlot = 1;
  u = PointerAfterRefresh(empty, 350, std::make_pair(x, y));
  EXPECT_TRUE(u.Changed);
  EXPECT_EQ(u.Label, "");
  EXPECT_EQ(empty.flgShowBitSlot, 0);
}

TEST(CanvasTest, WheelAndScrollBar) {
  ZelParserState state = StateOf(HoverCapture());
  SspIndex index;
  const FrameViewPictures pictures = RefreshFrameView(state, index, CanvasSize{}, 0);
  const int64_t height = pictures.Slots.Height;
  // YScroll is 0 or negative and the scroll bar shows its negation. The pointer rests at y = 13;
  // scrolled by 100 it points at 113 in the picture, and (113 - 8) / 17 gives row 6.
  WheelUpdate w = MouseWheel(state, CanvasSize{}, height, At(0, 1).first, At(0, 1).second, -100);
  EXPECT_TRUE(w.Scrolled);
  EXPECT_EQ(state.YScroll, -100);
  EXPECT_EQ(w.ScrollValue, 100);
  EXPECT_TRUE(w.Pointer.Changed);
  EXPECT_EQ(w.Pointer.Label, "BitSlot(6,1) belongs to the data space and has 2 owner(s)");
  // Five more steps would reach -600, but scrolling stops where the picture's lower edge meets the
  // canvas: 627 - 836 = -209. The way back up stops at 0.
  for (int k = 0; k < 5; ++k) w = MouseWheel(state, CanvasSize{}, height, 0, 0, -100);
  EXPECT_EQ(state.YScroll, 627 - 836);
  EXPECT_EQ(w.ScrollValue, 209);
  for (int k = 0; k < 5; ++k) w = MouseWheel(state, CanvasSize{}, height, 0, 0, 100);
  EXPECT_EQ(state.YScroll, 0);
  EXPECT_EQ(w.ScrollValue, 0);
  ScrollValueChanged(state, 40);
  EXPECT_EQ(state.YScroll, -40);

  // A picture that fits does not scroll, not even the hover.
  state.flgFrameScrollable = 0;
  // A step of -10 from -40 would be within the limits, so the cleared flag alone holds the picture
  // still.
  w = MouseWheel(state, CanvasSize{}, height, At(3, 1).first, At(3, 1).second, -10);
  EXPECT_FALSE(w.Scrolled);
  EXPECT_FALSE(w.Pointer.Changed);
  EXPECT_EQ(state.YScroll, -40);
  // No frames (the empty grid): the scroll bar follows YScroll; no slot is mapped.
  ZelParserState empty;
  // No refresh has run on this state, so the flag is set by hand, and the picture height of 836 is
  // passed in below.
  empty.flgFrameScrollable = 1;
  w = MouseWheel(empty, CanvasSize{}, 836, 0, 0, -10);
  EXPECT_TRUE(w.Scrolled);
  EXPECT_EQ(empty.YScroll, -10);
  EXPECT_EQ(w.ScrollValue, 10);
  EXPECT_FALSE(w.Pointer.Changed);
}

}  // namespace
}  // namespace corvalis
