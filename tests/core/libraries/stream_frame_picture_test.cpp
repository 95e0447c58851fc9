/*
 * Checks the drawing of a stream frame without a window: the functions return paint operations,
 * and the tests compare their rectangles, lines, texts and colours with exact values. DrawFrame
 * makes the grid, DrawSlots turns the words of an occupancy map into fills, run marks and
 * collision crosses, and DrawStreams gives both for one chosen frame. The operations stand in
 * painting order, so a later one covers an earlier one, and several checks depend on their index.
 * Colours are written 0xRRGGBB.
 */
#include "core/libraries/stream_frame_picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/libraries/stream_frame_occupancy.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

Stream DumIn(int64_t hStart, int64_t hStop, int64_t interval) {
  // Sample length, ports, block offset and Enable keep the defaults of Stream; a test that needs
  // the stream placed in slots sets the length itself.
  Stream s;
  s.ID = kDumStreamID;
  s.iHStart = hStart;
  s.iHStop = hStop;
  s.iSampleInterval = interval;
  s.SlotColor = 0xFFA0A0;
  return s;
}

std::vector<PaintOp> OpsOf(const FramePicture& picture, PaintKind kind) {
  std::vector<PaintOp> ops;
  // Filtering keeps the painting order, so in a grid fill number k is still slot k, counted row by
  // row.
  for (const PaintOp& op : picture.ops) {
    if (op.kind == kind) ops.push_back(op);
  }
  return ops;
}

// Fill colour of each slot of the grid, row-major.
std::vector<uint32_t> SlotColours(const FramePicture& picture) {
  std::vector<uint32_t> colours;
  for (const PaintOp& op : OpsOf(picture, PaintKind::kFill)) colours.push_back(op.colour);
  return colours;
}

TEST(StreamFramePicture, SlotPitchAndPictureHeight) {
  // The pitches fit (width - 76) / 16 rounded down: 315 gives 14, 316 gives 15, and 76 leaves no
  // pitch at all.
  const std::pair<int64_t, int64_t> pitches[] = {{300, 14}, {315, 14}, {316, 15}, {350, 17}, {76, 0}};
  for (auto [width, pitch] : pitches) EXPECT_EQ(HSizeFor(width), pitch) << width;
  // A row takes 13 pixels and the margins 20: 13 x 48 + 20 = 644. With kBraPageGrid a row takes
  // 17: 17 x 48 + 20 = 836.
  EXPECT_EQ(PictureHeight(48), 644);
  EXPECT_EQ(PictureHeight(50), 670);
  EXPECT_EQ(PictureHeight(48, kBraPageGrid), 836);
}

TEST(StreamFramePicture, ScrollBarOfThePicture) {
  const ScrollSetup at48 = ScrollFrameSetup(48, 644, 644);
  EXPECT_FALSE(at48.visible);
  const ScrollSetup at50 = ScrollFrameSetup(50, 670, 644);
  EXPECT_TRUE(at50.visible);
  // The maximum is the part that does not fit, 670 - 644 = 26, and a page step is one row. At 48
  // rows the picture fits exactly and needs no bar.
  EXPECT_EQ(at50.maximum, 26);
  EXPECT_EQ(at50.pageStep, 13);
}

TEST(StreamFramePicture, GridOfTwoColumnsOnA300PixelCanvas) {
  const Stream dum = DumIn(1, 1, 4);
  const FramePicture picture = DrawFrame(0, 0, 300, 48, 2, dum);
  EXPECT_EQ(picture.width, 300);
  EXPECT_EQ(picture.height, 644);
  EXPECT_EQ(picture.hSize, 14);
  EXPECT_EQ(picture.background, 0xEFEFEFu);

  const auto fills = OpsOf(picture, PaintKind::kFill);
  ASSERT_EQ(fills.size(), 96u);
  // A slot starts at x = 20 + 14 x column and y = 13 x row + 10, and leaves 2 pixels of the pitch
  // free each way: 14 - 2 = 12 wide, 13 - 2 = 11 high.
  EXPECT_EQ(fills[0].rect, (PixelRect{20, 10, 12, 11}));
  EXPECT_EQ(fills[1].rect, (PixelRect{34, 10, 12, 11}));
  EXPECT_EQ(fills[1].rect.left + fills[1].rect.width, 46);  // the grid ends at x = 46
  EXPECT_EQ(fills[95].rect, (PixelRect{34, 13 * 47 + 10, 12, 11}));

  const auto texts = OpsOf(picture, PaintKind::kText);
  // Every fifth row from 0 to 45 has a label, ten in 48 rows. Each label comes with a tick on the
  // left and one on the right of the grid, hence the 20 lines below, left before right.
  ASSERT_EQ(texts.size(), 10u);
  for (size_t k = 0; k < texts.size(); ++k) {
    const int64_t row = 5 * static_cast<int64_t>(k);
    EXPECT_EQ(texts[k].text, std::to_string(row));
    EXPECT_EQ(texts[k].x1, 67);
    EXPECT_EQ(texts[k].y1, 13 * row + 20);
    EXPECT_EQ(texts[k].colour, 0u);
  }
  const auto lines = OpsOf(picture, PaintKind::kLine);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], LineOp(0, 5, 15, 15, 15));
  EXPECT_EQ(lines[1], LineOp(0, 50, 15, 60, 15));
  EXPECT_EQ(lines[3], LineOp(0, 50, 80, 60, 80));
  EXPECT_TRUE(OpsOf(picture, PaintKind::kOutline).empty());
}

TEST(StreamFramePicture, ControlWordAndDataSlotColours) {
  struct Case {
    int64_t row, column;
    uint32_t colour;
  };
  // The rows listed for column 0 sit on both sides of each colour change: 23/24, 32/33, 40/41,
  // 44/45 and 47/48. From row 48 on, column 0 has the grey of a data slot.
  const Case cases[] = {{0, 0, 0x00DF00},  {23, 0, 0x00DF00}, {24, 0, 0x00BF00}, {32, 0, 0x00BF00},
                        {33, 0, 0x00DF00}, {40, 0, 0x00DF00}, {41, 0, 0x00BF00}, {44, 0, 0x00BF00},
                        {45, 0, 0x00DF00}, {47, 0, 0x00DF00}, {48, 0, 0xC8C8C8}, {49, 0, 0xC8C8C8},
                        {24, 1, 0xC8C8C8}, {0, 1, 0xC8C8C8}};
  // Draw mode 0 with 50 rows: every data slot is the plain grey whatever the
  // stream under definition holds.
  const FramePicture picture = DrawFrame(3, 0, 300, 50, 2, DumIn(0, 1, 4));
  const auto colours = SlotColours(picture);
  ASSERT_EQ(colours.size(), 100u);
  for (const Case& c : cases) {
    EXPECT_EQ(colours[static_cast<size_t>(c.row * 2 + c.column)], c.colour) << c.row << "," << c.column;
    EXPECT_EQ(GridSlotColour(c.row, c.column, false, 0, false), c.colour);
  }
}

TEST(StreamFramePicture, IntervalShadingInDrawModeOne) {
  const Stream dum = DumIn(1, 1, 4);
  const FramePicture first = DrawFrame(0, 1, 300, 48, 2, dum);
  const auto colours = SlotColours(first);
  ASSERT_EQ(colours.size(), 96u);
  for (size_t k = 0; k < colours.size(); ++k) {
    if (k % 2 == 0) continue;  // control word
    // An interval of 4 covers two rows of two columns; even interval numbers are dark.
    const bool dark = (k / 4) % 2 == 0;
    EXPECT_EQ(colours[k], dark ? 0xB8B8D8u : 0xD8D8F8u) << k;
  }
  // Every frame index gives the same pattern for interval 4.
  for (int64_t frame = 1; frame < 6; ++frame) {
    // A frame holds 96 / 4 = 24 intervals, an even number, so the next frame starts on a dark one
    // again.
    EXPECT_EQ(SlotColours(DrawFrame(frame, 1, 300, 48, 2, dum)), colours) << frame;
  }
  // Columns outside the range take the neutral greys, column 0 of rows 48
  // and up among them.
  const auto tall = SlotColours(DrawFrame(0, 1, 300, 50, 2, DumIn(1, 1, 4)));
  EXPECT_EQ(tall[96], 0xB8B8B8u);  // slot 96 starts interval 24: dark
  EXPECT_EQ(tall[97], 0xB8B8D8u);
  // With three columns the intervals no longer end with a row: slot 3 still belongs to interval 0,
  // while slot 4, in the same row, starts interval 1.
  const auto three = SlotColours(DrawFrame(0, 1, 300, 48, 3, DumIn(2, 2, 4)));
  EXPECT_EQ(three[1], 0xB8B8B8u);
  EXPECT_EQ(three[2], 0xB8B8D8u);
  EXPECT_EQ(three[4], 0xD8D8D8u);  // slot 4 starts interval 1: light
  EXPECT_EQ(three[5], 0xD8D8F8u);
  const auto outline = OpsOf(first, PaintKind::kOutline);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0].colour, 0x1010FFu);
  EXPECT_EQ(outline[0].penWidth, 2);
  // The outline stands 2 pixels outside the stream's column range: the slots of column 1 run from
  // x = 34 to 46, the outline from 32 to 48.
  EXPECT_EQ(outline[0].rect, (PixelRect{32, 8, 16, 13 * 48 + 2}));
  EXPECT_EQ(first.ops.front().kind, PaintKind::kOutline);  // under the slots
}

TEST(StreamFramePicture, IntervalParityTable) {
  struct Case {
    const char* name;
    int64_t frame, rows, columns, interval;
    std::vector<int> parity;  // first slots
  };
  // Parity 1 stands for an even interval number, the dark shade. Frame 5 starts at slot 480,
  // interval 120 of 4, so it is dark; frame 1 starts at slot 96, interval 1 of 64, so it is light.
  const Case cases[] = {
      {"interval 0 flips at every slot", 0, 48, 2, 0, {1, 0, 1, 0, 1, 0}},
      {"interval 0, later frame", 7, 48, 2, 0, {1, 0, 1, 0, 1, 0}},
      {"interval 4 starts dark", 0, 48, 2, 4, {1, 1, 1, 1, 0, 0, 0, 0, 1}},
      {"interval 4, frame 5", 5, 48, 2, 4, {1, 1, 1, 1, 0, 0, 0, 0, 1}},
      {"interval 64, frame 1: light until slot 32", 1, 48, 2, 64, {0, 0}},
  };
  for (const Case& c : cases) {
    const auto parity = IntervalParity(c.frame, c.rows, c.columns, c.interval);
    // This length check guards the iterator range below, which would run past the end of a shorter
    // vector.
    ASSERT_GE(parity.size(), c.parity.size()) << c.name;
    EXPECT_EQ(std::vector<int>(parity.begin(), parity.begin() + static_cast<int64_t>(c.parity.size())), c.parity)
        << c.name;
  }
  const auto frame1 = IntervalParity(1, 48, 2, 64);
  EXPECT_EQ(frame1[31], 0);
  EXPECT_EQ(frame1[32], 1);  // 96 + 32 = 128 starts interval 2
  EXPECT_TRUE(IntervalParity(0, 0, 2, 4).empty());
}

// The phase step of the drawing, as first written: steps = B / SI + 1,
// phase step = steps x SI mod B, boundaries where k - frame x step is a
// multiple of SI.
bool PhaseStepBoundary(int64_t k, int64_t frame, int64_t slots, int64_t interval) {
  // With 96 slots and interval 64, steps = 2 and step = 128 mod 96 = 32, so frame 1 has its
  // boundary at k = 32, which is slot 128. The interval must not be 0. k - frame x step may be
  // negative, which does not matter as the remainder is only compared with 0.
  const auto steps = static_cast<int64_t>(static_cast<double>(slots) / static_cast<double>(interval)) + 1;
  const int64_t step = (steps * interval) % slots;
  return (k - frame * step) % interval == 0;
}

TEST(StreamFramePicture, IntervalStartsFollowThePlacement) {
  // Up to one frame the phase step rule and the placement agree.
  for (int64_t interval = 1; interval <= 96; ++interval) {
    for (int64_t frame = 0; frame < 7; ++frame) {
      for (int64_t k = 0; k < 96; ++k) {
        ASSERT_EQ(IntervalStartsAt(k, frame, 96, interval), PhaseStepBoundary(k, frame, 96, interval))
            << interval << " " << frame << " " << k;
      }
    }
  }
  // Beyond, the starts are where the placement starts a new interval number.
  for (int64_t interval : {100, 150, 200, 500, 1000}) {
    // The phase step rule cannot serve as the reference here: for interval 200 it gives step 8 and
    // marks slot 8 of frame 1, slot 104, while the intervals start at 0, 200 and 400.
    Stream s;
    s.iSampleInterval = interval;
    s.iHStart = 0;
    s.iHStop = 1;
    // The comparison needs the one sample in the first slot of its interval, so it relies on the
    // default block offset and port fields of Stream.
    s.iSampleLength = 1;
    const int64_t frames = 12;
    std::vector<uint32_t> map(96 * frames, 0);
    s.BuildChannel(map, 2, 48 * frames);
    for (int64_t n = 0; n < 96 * frames; ++n) {
      const bool starts = map[static_cast<size_t>(n)] != 0;  // sample length 1: one slot per interval
      ASSERT_EQ(IntervalStartsAt(n % 96, n / 96, 96, interval), starts) << interval << " slot " << n;
    }
  }
}

TEST(StreamFramePicture, MarkColours) {
  // These values fit 5/7 of each component, rounded down: 255 gives 182 (0xB6), 160 gives 114
  // (0x72), and 1 gives 0. With kBraPageGrid the three components of white are darkened by
  // different amounts.
  EXPECT_EQ(MarkColour(0xFFA0A0), 0xB67272u);
  EXPECT_EQ(MarkColour(0xFFFFFF, kBraPageGrid), 0xE7D4C4u);  // (231, 212, 196)
  EXPECT_EQ(MarkColour(0x000000), 0x000000u);
  EXPECT_EQ(MarkColour(0x010203), 0x000102u);
}

TEST(StreamFramePicture, OccupiedSlotWithMarksAndCross) {
  StreamCollection set;
  auto owner = std::make_shared<Stream>();
  owner->SlotColor = 0x4080C0;
  set.DataStream.push_back(owner);
  set.iNumberOfStream = 1;
  std::vector<uint32_t> words(96, 0);
  words[1] = 0x40u | 0x80u | 0x8000u | 1u;  // stream 0, both marks, collision
  const auto ops = DrawSlots(words, 48, 2, 14, set, 0xFFA0A0);
  const uint32_t mark = MarkColour(0x4080C0);
  PaintOp fill;
  fill.kind = PaintKind::kFill;
  fill.colour = 0x4080C0;
  fill.rect = PixelRect{34, 10, 12, 11};
  // The comparison includes the order: the fill first, the left and right brackets on it, and the
  // red cross on top.
  const std::vector<PaintOp> expected = {
      fill,
      LineOp(mark, 34, 10, 37, 10, 2),
      LineOp(mark, 34, 10, 34, 19, 2),
      LineOp(mark, 34, 19, 37, 19, 2),
      LineOp(mark, 41, 10, 44, 10, 2),
      LineOp(mark, 44, 10, 44, 19, 2),
      LineOp(mark, 41, 19, 44, 19, 2),
      LineOp(0xFF0000, 35, 11, 44, 19),
      LineOp(0xFF0000, 35, 19, 44, 11),
  };
  EXPECT_EQ(ops, expected);
}

TEST(StreamFramePicture, SlotOwners) {
  StreamCollection set;
  auto owner = std::make_shared<Stream>();
  owner->SlotColor = 0x123456;
  set.DataStream.push_back(owner);
  set.DataStream.push_back(nullptr);
  struct Case {
    const char* name;
    uint32_t word;
    std::optional<uint32_t> dumColour;
    std::optional<uint32_t> fill;  // none: nothing drawn
  };
  // The position in a word indexes DataStream, which holds a stream at 0 and a null pointer at 1.
  // An owner that cannot be found, or has no colour, leaves the slot unpainted.
  const Case cases[] = {
      {"stream 0", 1u, 0xFFA0A0, 0x123456},
      {"stream under definition", (127u << 8) | 1u, 0xFFA0A0, 0xFFA0A0},
      {"stream under definition without colour", (127u << 8) | 1u, std::nullopt, std::nullopt},
      {"position past the set", (5u << 8) | 1u, 0xFFA0A0, std::nullopt},
      {"empty position", (1u << 8) | 1u, 0xFFA0A0, std::nullopt},
      {"free slot", 0u, 0xFFA0A0, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> words(4, 0);
    // Index 2 is row 1, column 0 of two columns, hence y = 13 + 10 = 23 in the rectangle below.
    words[2] = c.word;
    const auto ops = DrawSlots(words, 2, 2, 14, set, c.dumColour);
    if (!c.fill) {
      EXPECT_TRUE(ops.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(ops.size(), 1u) << c.name;
    EXPECT_EQ(ops[0].colour, *c.fill) << c.name;
    EXPECT_EQ(ops[0].rect, (PixelRect{20, 23, 12, 11})) << c.name;
  }
}

TEST(StreamFramePicture, BraPageGeometry) {
  const FramePicture picture = DrawFrame(0, 0, 350, 48, 2, DumIn(1, 1, 4), kBraPageGrid);
  EXPECT_EQ(picture.hSize, 17);
  EXPECT_EQ(picture.height, 836);
  const auto fills = OpsOf(picture, PaintKind::kFill);
  // Slot 3 is row 1, column 1: x = 20 + 17 = 37, y = 17 + 10 = 27, and 17 - 2 = 15 pixels each
  // way.
  EXPECT_EQ(fills[3].rect, (PixelRect{37, 27, 15, 15}));
  const auto texts = OpsOf(picture, PaintKind::kText);
  // The label stands 21 pixels past the end of the grid, as in the narrower grid: 37 + 15 + 21 =
  // 73, against 46 + 21 = 67.
  EXPECT_EQ(texts[1].x1, 73);
  EXPECT_EQ(texts[1].y1, 17 * 5 + 21);
  const auto lines = OpsOf(picture, PaintKind::kLine);
  EXPECT_EQ(lines[2], LineOp(0, 5, 17 * 5 + 17, 15, 17 * 5 + 17));

  std::vector<uint32_t> words(96, 0);
  words[3] = 0x40u | 0x80u | 1u;
  StreamCollection set;
  auto owner = std::make_shared<Stream>();
  owner->SlotColor = 0xFFFFFF;
  set.DataStream.push_back(owner);
  const auto ops = DrawSlots(words, 48, 2, 17, set, std::nullopt, kBraPageGrid);
  // One fill and six bracket lines; with the collision bit clear there is no cross. Index 2 is the
  // upright of the left bracket, index 4 the top of the right one.
  ASSERT_EQ(ops.size(), 7u);
  EXPECT_EQ(ops[2], LineOp(0xE7D4C4, 37, 27, 37, 40, 2));  // 17 r + 10 to 17 r + 23
  EXPECT_EQ(ops[4], LineOp(0xE7D4C4, 47, 27, 50, 27, 2));  // X + 13 to X + 16
}

TEST(StreamFramePicture, MouseWheel) {
  struct Case {
    const char* name;
    int64_t yScroll, deltaY, pictureHeight, canvasHeight;
    int64_t after;
  };
  // Offset plus delta is held between canvas - picture and 0: -10 - 1000 stops at 644 - 670 = -26.
  // On a taller canvas the lower limit, 700 - 644 = 56, lies above 0 and wins for either
  // direction.
  const Case cases[] = {
      {"positive delta at the top stays at 0", 0, 30, 670, 644, 0},
      {"down by 10", 0, -10, 670, 644, -10},
      {"stops at canvas - picture", -10, -1000, 670, 644, -26},
      {"back up", -26, 20, 670, 644, -6},
      {"48 rows on a taller canvas: lower edge", 0, -5, 644, 700, 56},
      {"taller canvas, positive delta", 0, 5, 644, 700, 56},
      {"huge delta", 0, INT64_MIN, 670, 644, -26},
  };
  for (const Case& c : cases) {
    const WheelScroll w = FrameWheel(c.yScroll, c.deltaY, c.pictureHeight, c.canvasHeight);
    EXPECT_EQ(w.yScroll, c.after) << c.name;
    EXPECT_EQ(w.scrollValue, -c.after) << c.name;
  }
}

TEST(StreamFramePicture, DrawStreamsShowsTheFrameChosen) {
  StreamCollection set;
  auto s = std::make_shared<Stream>();
  s->ID = 0;
  s->iSampleInterval = 64;
  s->iHStart = 1;
  s->iHStop = 1;
  s->iSampleLength = 1;
  s->SlotColor = 0x00FF00;
  s->Enable = 1;
  set.DataStream.push_back(s);
  set.iNumberOfStream = 1;
  const int64_t period = FindMaxNbrFrames(set, 48, 2);
  // Interval 64 meets the 96-slot frame again after 192 slots, two frames.
  ASSERT_EQ(period, 2);
  // This interval is one frame long, so the stream under definition repeats in each frame and fits
  // the period found without it.
  Stream dum = DumIn(1, 1, 96);
  dum.iSampleLength = 1;

  const StreamsPicture plain = DrawStreams(1, 0, 300, 644, 48, 2, 1, period, set, dum);
  ASSERT_EQ(plain.frameBits.size(), 96u);
  // Frame 1 covers slots 96 to 191. The interval starting at 128 has its sample in column 1, slot
  // 129, which is index 129 - 96 = 33.
  EXPECT_EQ(plain.frameBits[33], 193u | (2u << 16));  // slot 128 starts interval 2
  EXPECT_FALSE(plain.scroll.visible);
  ASSERT_EQ(plain.slotOps.size(), 7u);  // the slot and its two bracket marks of three lines
  // Index 33 is row 16, column 1 of two columns.
  EXPECT_EQ(plain.slotOps[0].rect, SlotRect(16, 1, 14));

  const StreamsPicture test = DrawStreams(1, 1, 300, 644, 48, 2, 1, period, set, dum);
  // In draw mode 1 the stream under definition is placed too, with position 127 and interval 1, as
  // slot 97 lies past the first 96. Its slot 1 comes before slot 33, so its fill is the first
  // operation.
  EXPECT_EQ(test.frameBits[1], 193u | (127u << 8) | (1u << 16));
  EXPECT_EQ(test.slotOps[0].colour, 0xFFA0A0u);
  EXPECT_EQ(OpsOf(test.grid, PaintKind::kOutline).size(), 1u);
}

}  // namespace
}  // namespace corvalis
