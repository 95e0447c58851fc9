#include "core/capture/gpi_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gpi_support.h"

namespace corvalis {

void PrintTo(const GpiCursorMark& m, std::ostream* os) { *os << "line " << m.Line << " mark " << m.Centre; }
void PrintTo(const GpiHeaderNumber& n, std::ostream* os) {
  *os << '"' << n.Text << "\" " << std::hex << n.Colour << std::dec << " @" << n.Left;
}

namespace {

using namespace gpi_layout;

constexpr int64_t kWidth = 668;
constexpr int64_t kHeight = 250;

// A colour table whose entries are told apart: entry n is 0x100000 + n.
const ColorTable& Colours() {
  static const ColorTable table = [] {
    ColorTable t{};
    for (size_t n = 0; n < t.size(); ++n) t[n] = 0x100000 + static_cast<uint32_t>(n);
    return t;
  }();
  return table;
}

// Every character 7 pixels wide.
GpiPictureInput Input(const std::vector<std::string>* labels = nullptr, int64_t height = kHeight) {
  GpiPictureInput in;
  in.Width = kWidth;
  in.Height = height;
  in.Colours = &Colours();
  in.Labels = labels;
  in.TextWidth = [](const std::string& text) { return static_cast<int64_t>(7 * text.size()); };
  return in;
}

GpiViewState View(int64_t start, double zoom, int64_t cursor1 = -1, int64_t cursor2 = -1) {
  GpiViewState state;
  state.iStartFrame = start;
  state.fZoom = zoom;
  state.iCursor1Pos = cursor1;
  state.iCursor2Pos = cursor2;
  return state;
}

std::vector<PaintOp> Of(const PaintList& ops, PaintKind kind, uint32_t colour) {
  std::vector<PaintOp> found;
  for (const PaintOp& op : ops)
    if (op.kind == kind && op.colour == colour) found.push_back(op);
  return found;
}

const PaintOp* TextOf(const PaintList& ops, const std::string& text, uint32_t colour = kWhite) {
  for (const PaintOp& op : ops)
    if (op.kind == PaintKind::kText && op.text == text && op.colour == colour) return &op;
  return nullptr;
}

// A vertical line of `colour` at x covering y from top to bottom.
bool VerticalAt(const PaintList& ops, uint32_t colour, int64_t x, int64_t top, int64_t bottom) {
  return std::any_of(ops.begin(), ops.end(), [&](const PaintOp& op) {
    return op.kind == PaintKind::kLine && op.colour == colour && op.x1 == x && op.x2 == x &&
           std::min(op.y1, op.y2) <= top && std::max(op.y1, op.y2) >= bottom;
  });
}

TEST(GpiLayoutTest, FramePositionsAndTheFramesInView) {
  GpiViewState state = View(100, 0.5);
  EXPECT_EQ(FramePosition(state, 100), 80);
  EXPECT_EQ(FramePosition(state, 103), 86);
  EXPECT_EQ(FramesInView(state, kWidth, 100000), 100 + 284);
  EXPECT_EQ(state.iEndFrame, 384);
  EXPECT_EQ(FramesInView(state, kWidth, 300), 300);
  state.fZoom = 1.0 / 1024;
  EXPECT_EQ(FramesInView(state, kWidth, 300), 100);
  EXPECT_EQ(FramePosition(state, 101), 80 + 1024);
}

// The traces run to the end of the last frame in view, at most to the right edge of the trace area.
TEST(GpiLayoutTest, TheTracesEndWithTheLastFrameInView) {
  const auto traces = BuildTraces(*test_gpi::Capture(2000), {});
  struct Case {
    int64_t start;
    double zoom;
    int64_t end;   // iEndFrame
    int64_t edge;  // TracesEnd
  };
  for (const Case& c : {Case{0, 1, 568, 648}, Case{100, 0.5, 384, 648}, Case{5, 1.0 / 512, 6, 648},
                        Case{5, 1.0 / 1024, 5, 648}, Case{1700, 1, 1999, 380}, Case{1000, 4, 1999, 330}}) {
    GpiViewState state = View(c.start, c.zoom);
    EXPECT_EQ(FramesInView(state, kWidth, 1999), c.end) << c.start << " " << c.zoom;
    EXPECT_EQ(TracesEnd(state, kWidth), c.edge) << c.start << " " << c.zoom;
  }
}

// One frame in view (a frame wider than the trace area): it fills the area, its number (first and
// last in one) on the left border.
TEST(GpiLayoutTest, OneFrameInViewFillsTheTraceArea) {
  const auto capture = test_gpi::Capture(20, {}, {{5, 0x7F}});
  const auto traces = BuildTraces(*capture, {});
  GpiViewState state = View(5, 1.0 / 1024);
  const PaintList grid = DrawLogicGrid(state, *traces, Input());
  EXPECT_EQ(state.iEndFrame, 5);
  EXPECT_TRUE(VerticalAt(grid, kBorder, 80, 16, kHeight - 16));
  EXPECT_TRUE(VerticalAt(grid, kBorder, 648, 16, kHeight - 16));
  const PaintList ops = DrawLogicTraces(state, *traces, Input());
  std::vector<int64_t> numbers;
  for (const PaintOp& op : ops)
    if (op.kind == PaintKind::kText && op.text == "5") numbers.push_back(op.x1);
  EXPECT_EQ(numbers, (std::vector<int64_t>{76}));  // first and last, written once; 7 wide: trunc(80 - 3.5)
  // GPI lines 0 to 6 high, the GPI byte a box of 0x7F with its value, over the whole area.
  for (int64_t n = 0; n < 7; ++n) {
    const std::vector<PaintOp> lines = Of(ops, PaintKind::kLine, Colours()[static_cast<size_t>(n)]);
    ASSERT_EQ(lines.size(), 1u) << n;
    EXPECT_EQ((std::vector<int64_t>{lines[0].x1, lines[0].y1, lines[0].x2}),
              (std::vector<int64_t>{80, BitLevelY(n, 1), 648}));
  }
  const std::vector<PaintOp> box = Of(ops, PaintKind::kLine, kWhite);
  ASSERT_EQ(box.size(), 2u);
  EXPECT_EQ((std::vector<int64_t>{box[0].x1, box[0].x2, box[1].x1, box[1].x2}), (std::vector<int64_t>{80, 648, 80, 648}));
  const PaintOp* value = TextOf(ops, "7F");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->x1, 84);
}

// A capture of one frame: the frame is as wide as the zoom makes it, its GPI byte drawn over it.
TEST(GpiLayoutTest, TheOneFrameOfACaptureIsDrawnAtEveryZoom) {
  const auto traces = BuildTraces(*test_gpi::Capture(1, {}, {{0, 0x25}}), {});
  for (double zoom : {4.0, 1.0, 0.5, 1.0 / 32, 1.0 / 512}) {
    GpiViewState state = View(0, zoom);
    const PaintList grid = DrawLogicGrid(state, *traces, Input());
    const PaintList ops = DrawLogicTraces(state, *traces, Input());
    EXPECT_EQ(state.iEndFrame, 0);
    EXPECT_EQ(state.ScrollMaximum, 0);
    const int64_t end = std::min<int64_t>(80 + static_cast<int64_t>(std::max(1.0, 1 / zoom)), 648);
    EXPECT_TRUE(VerticalAt(grid, kBorder, end, 16, kHeight - 16)) << zoom;
    const std::vector<PaintOp> box = Of(ops, PaintKind::kLine, kWhite);
    ASSERT_EQ(box.size(), 2u) << zoom;
    for (const PaintOp& line : box) EXPECT_EQ((std::vector<int64_t>{line.x1, line.x2}), (std::vector<int64_t>{80, end}));
    EXPECT_EQ(TextOf(ops, "25") != nullptr, end - 80 > 20) << zoom;
  }
}

TEST(GpiLayoutTest, FrameLinesOnlyWhenAFrameIsWiderThanFourPixels) {
  const auto capture = test_gpi::Capture(200);
  const auto traces = BuildTraces(*capture, {});
  GpiViewState quarter = View(10, 0.25);
  EXPECT_TRUE(Of(DrawLogicGrid(quarter, *traces, Input()), PaintKind::kLine, kFrameLine).empty());
  GpiViewState eighth = View(10, 0.125);
  const std::vector<PaintOp> lines = Of(DrawLogicGrid(eighth, *traces, Input()), PaintKind::kLine, kFrameLine);
  ASSERT_EQ(lines.size(), 72u);  // frames 10 to 10 + 71
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].x1, 80 + 8 * static_cast<int64_t>(i));
    EXPECT_EQ(lines[i].y1, 16);
    EXPECT_EQ(lines[i].y2, kHeight - 16);
  }
}

TEST(GpiLayoutTest, AOneFramePulseStaysVisibleWhenFramesShareAColumn) {
  const auto capture = test_gpi::Capture(3000, {{600, test_walk::Write(1, 0x40, 0x33)}, {601, test_walk::Write(1, 0x40, 0)}},
                                         {{401, 0x01}});
  const auto traces = BuildTraces(*capture, {{1, 0x40, 0xFF}});
  GpiViewState state = View(0, 4);
  const PaintList ops = DrawLogicTraces(state, *traces, Input());
  EXPECT_EQ(state.iEndFrame, 2272);
  // Frame 401 begins in column 80 + 100: GPI line 0 and the GPI byte mark it there.
  EXPECT_TRUE(VerticalAt(ops, Colours()[0], 180, BitLevelY(0, 1), BitLevelY(0, 0)));
  EXPECT_TRUE(VerticalAt(ops, kWhite, 180, ValueTop(7), ValueBottom(7)));
  // The register is 0x33 in frame 601 alone: column 80 + 150.
  EXPECT_TRUE(VerticalAt(ops, Colours()[0], 230, ValueTop(8), ValueBottom(8)));
  // Nowhere else.
  EXPECT_FALSE(VerticalAt(ops, Colours()[0], 181, BitLevelY(0, 1), BitLevelY(0, 0)));
  EXPECT_FALSE(VerticalAt(ops, kWhite, 179, ValueTop(7), ValueBottom(7)));
  // And frame by frame at zoom 1/4: up at 401, down at 402.
  GpiViewState wide = View(380, 0.25);
  const PaintList near = DrawLogicTraces(wide, *traces, Input());
  EXPECT_TRUE(VerticalAt(near, Colours()[0], 80 + 21 * 4, BitLevelY(0, 1), BitLevelY(0, 0)));
  EXPECT_TRUE(VerticalAt(near, Colours()[0], 80 + 22 * 4, BitLevelY(0, 1), BitLevelY(0, 0)));
  // Line 0: low to 401, up, high to 402, down, low to the end; signal 0: one line of 0.
  EXPECT_EQ(Of(near, PaintKind::kLine, Colours()[0]).size(), 5u + 1u);
}

TEST(GpiLayoutTest, AShortCaptureEndsTheViewAndTheScrollRangeAtItsLastFrame) {
  const auto capture = test_gpi::Capture(50);
  const auto traces = BuildTraces(*capture, {});
  GpiViewState state = View(10, 1);
  DrawLogicTraces(state, *traces, Input());
  EXPECT_EQ(state.iEndFrame, 49);
  EXPECT_EQ(state.ScrollMaximum, 10);
  GpiViewState first = View(0, 1);
  DrawLogicTraces(first, *traces, Input());
  EXPECT_EQ(first.ScrollMaximum, 0);
  // A longer capture: the last start at which the view ends on the last frame.
  const auto longer = BuildTraces(*test_gpi::Capture(1000), {});
  GpiViewState middle = View(100, 1);
  DrawLogicTraces(middle, *longer, Input());
  EXPECT_EQ(middle.ScrollMaximum, 999 - 568);
}

TEST(GpiLayoutTest, ALastNumberOfMoreThanFiveCharactersMovesLeft) {
  const auto capture = test_gpi::Capture(100001);
  const auto traces = BuildTraces(*capture, {});
  struct Case {
    double zoom;
    std::string last;
    int64_t x;
  };
  // "72704" (35 wide) centred on its frame position 648; "100000" (42 wide) 7 more to the left of 470.
  for (const Case& c : {Case{128, "72704", 630}, Case{256, "100000", 470 - 7 - 21}}) {
    GpiViewState state = View(0, c.zoom);
    const PaintList ops = DrawLogicTraces(state, *traces, Input());
    const PaintOp* number = TextOf(ops, c.last);
    ASSERT_NE(number, nullptr) << c.last;
    EXPECT_EQ(number->x1, c.x) << c.last;
    EXPECT_EQ(number->y1, 14);
  }
}

TEST(GpiLayoutTest, NamesThatDoNotFitGiveTheRedMarkAndTheirTracesAreLeftOut) {
  const auto capture = test_gpi::Capture(100);
  const std::vector<std::string> labels = {"A", "B", "C", "D"};
  for (size_t count : {3u, 4u}) {
    std::vector<GpiSignal> signals(count, GpiSignal{1, 2, 0xFF});
    const auto traces = BuildTraces(*capture, signals);
    GpiViewState state = View(0, 1);
    const PaintList grid = DrawLogicGrid(state, *traces, Input(&labels));
    const std::vector<PaintOp> marks = Of(grid, PaintKind::kTriangle, kMoreSignals);
    EXPECT_EQ(marks.size(), count == 4 ? 1u : 0u);
    if (!marks.empty()) {
      EXPECT_EQ((std::vector<int64_t>{marks[0].x1, marks[0].y1, marks[0].x2, marks[0].y2, marks[0].x3, marks[0].y3}),
                (std::vector<int64_t>{4, 230, 10, 240, 16, 230}));
    }
    // Names right-aligned to x = 75; the fourth row (t = 11) has neither name nor trace.
    const PaintOp* c = TextOf(grid, "C", Colours()[2]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->x1, 75 - 7);
    EXPECT_EQ(c->y1, 20 * 10 + 19);
    EXPECT_EQ(TextOf(grid, "D", Colours()[3]), nullptr);
    const PaintList ops = DrawLogicTraces(state, *traces, Input(&labels));
    const auto inRow = [&](uint32_t colour, int64_t t) {
      return std::any_of(ops.begin(), ops.end(), [&](const PaintOp& op) {
        return op.kind == PaintKind::kLine && op.colour == colour && op.y1 >= ValueTop(t) && op.y1 <= ValueBottom(t);
      });
    };
    EXPECT_TRUE(inRow(Colours()[2], 10));
    EXPECT_FALSE(inRow(Colours()[3], 11));
  }
  GpiViewState plain;
  const PaintList names = DrawLogicGrid(plain, *BuildTraces(*capture, {}), Input());
  const PaintOp* gpi3 = TextOf(names, "GPI3", Colours()[3]);
  ASSERT_NE(gpi3, nullptr);
  EXPECT_EQ(gpi3->x1, 75 - 28);
  EXPECT_EQ(gpi3->y1, 88);
}

TEST(GpiLayoutTest, SignalsBeyondTheColourTableTakeItsEntriesAgain) {
  EXPECT_EQ(SignalColour(&Colours(), 5), Colours()[5]);
  EXPECT_EQ(SignalColour(&Colours(), 256), Colours()[256]);
  EXPECT_EQ(SignalColour(&Colours(), 257), Colours()[0]);
  EXPECT_EQ(SignalColour(&Colours(), 260), Colours()[3]);
}

TEST(GpiLayoutTest, AChangeAtTheLastFrameShownShowsOnALineButNotOnAValueTrace) {
  const auto capture = test_gpi::Capture(600, {}, {{568, 0x01}});
  const auto traces = BuildTraces(*capture, {});
  GpiViewState state = View(0, 1);
  const PaintList ops = DrawLogicTraces(state, *traces, Input());
  ASSERT_EQ(state.iEndFrame, 568);
  EXPECT_TRUE(VerticalAt(ops, Colours()[0], 648, BitLevelY(0, 1), BitLevelY(0, 0)));
  EXPECT_FALSE(VerticalAt(ops, kWhite, 648, ValueTop(7), ValueBottom(7)));
  // The GPI byte is one run of 0 over the whole view: one line and its text "00".
  const std::vector<PaintOp> lines = Of(ops, PaintKind::kLine, kWhite);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ((std::vector<int64_t>{lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}),
            (std::vector<int64_t>{80, 162, 648, 162}));
  const PaintOp* text = TextOf(ops, "00");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->x1, 84);
  EXPECT_EQ(text->y1, 159);
}

TEST(GpiLayoutTest, ValueRunsAreBoxesWithTheirValueWhenWide) {
  const auto capture = test_gpi::Capture(100, {}, {{10, 0x2A}, {11, 0x2A}, {12, 0x2A}, {13, 0x2A}, {14, 0x2A},
                                                   {15, 0x2A}, {16, 0x2A}, {17, 0x2A}, {18, 0x2A}, {19, 0x2A},
                                                   {20, 0x2A}, {21, 0x2A}, {22, 0x2A}, {23, 0x2A}, {24, 0x2A},
                                                   {25, 0x2A}, {26, 0x2A}, {27, 0x2A}, {28, 0x2A}, {29, 0x2A},
                                                   {30, 0x2A}, {31, 0x2B}});
  const auto traces = BuildTraces(*capture, {});
  GpiViewState state = View(0, 1);
  const PaintList ops = DrawLogicTraces(state, *traces, Input());
  // 0 from 80 to 90 (10 wide: no text), 0x2A from 90 to 111 (21 wide) as a box with "2A", 0x2B from
  // 111 to 112 (no text), then 0 to the end of the capture's last frame at 180.
  EXPECT_TRUE(VerticalAt(ops, kWhite, 90, ValueTop(7), ValueBottom(7)));
  EXPECT_TRUE(VerticalAt(ops, kWhite, 111, ValueTop(7), ValueBottom(7)));
  EXPECT_TRUE(VerticalAt(ops, kWhite, 112, ValueTop(7), ValueBottom(7)));
  std::vector<std::string> texts;
  for (const PaintOp& op : Of(ops, PaintKind::kText, kWhite))
    if (op.y1 == ValueBaseline(7)) texts.push_back(op.text + "@" + std::to_string(op.x1));
  EXPECT_EQ(texts, (std::vector<std::string>{"2A@94", "00@116"}));
  bool top = false;
  for (const PaintOp& op : Of(ops, PaintKind::kLine, kWhite))
    top |= op.y1 == ValueTop(7) && op.y2 == ValueTop(7) && op.x1 == 90 && op.x2 == 111;
  EXPECT_TRUE(top);
}

TEST(GpiLayoutTest, CursorsDrawTheirMarksLinesAndNumbersOnlyInView) {
  const auto capture = test_gpi::Capture(1000);
  const auto traces = BuildTraces(*capture, {});
  GpiViewState none = View(0, 1);
  const PaintList bare = DrawLogicTraces(none, *traces, Input());
  EXPECT_TRUE(Of(bare, PaintKind::kTriangle, kCursor1).empty());
  EXPECT_TRUE(Of(bare, PaintKind::kEllipse, kCursor2).empty());
  EXPECT_TRUE(Of(bare, PaintKind::kText, kCursor1Number).empty());
  EXPECT_TRUE(Of(bare, PaintKind::kText, kCursor2Number).empty());

  GpiViewState state = View(100, 1, 110, 900);  // cursor 2 beyond the view
  const PaintList ops = DrawLogicTraces(state, *traces, Input());
  const std::vector<PaintOp> mark = Of(ops, PaintKind::kTriangle, kCursor1);
  ASSERT_EQ(mark.size(), 1u);
  EXPECT_EQ((std::vector<int64_t>{mark[0].x1, mark[0].y1, mark[0].x2, mark[0].y2, mark[0].x3, mark[0].y3}),
            (std::vector<int64_t>{84, 16, 90, 28, 96, 16}));
  EXPECT_TRUE(VerticalAt(ops, kCursor1, 90, 16, kHeight - 16));
  const PaintOp* number = TextOf(ops, "110", kCursor1Number);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->x1, 79);  // trunc(90 - 21 / 2)
  EXPECT_TRUE(Of(ops, PaintKind::kEllipse, kCursor2).empty());

  // Both on one frame: the two marks side by side, the triangle's tip and the circle's edge at the line.
  GpiViewState both = View(100, 1, 300, 300);
  const PaintList same = DrawLogicTraces(both, *traces, Input());
  const std::vector<PaintOp> triangle = Of(same, PaintKind::kTriangle, kCursor1);
  const std::vector<PaintOp> circle = Of(same, PaintKind::kEllipse, kCursor2);
  ASSERT_EQ(triangle.size(), 1u);
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_EQ((std::vector<int64_t>{triangle[0].x1, triangle[0].y1, triangle[0].x2, triangle[0].y2, triangle[0].x3,
                                  triangle[0].y3}),
            (std::vector<int64_t>{267, 16, 280, 28, 279, 16}));
  EXPECT_EQ(circle[0].rect, (PixelRect{281, 16, 12, 12}));
  EXPECT_TRUE(VerticalAt(same, kCursor1, 280, 16, kHeight - 16));
  EXPECT_TRUE(VerticalAt(same, kCursor2, 280, 16, kHeight - 16));
}

// The header of the trace view (7 pixels a character, "Frame" from 4 to 39): marks that would
// touch move apart, a frame is written once, every number stays inside the canvas and clear of the
// more important ones.
TEST(GpiLayoutTest, TheHeaderKeepsItsMarksAndNumbersApartAndInsideTheCanvas) {
  using Number = GpiHeaderNumber;
  using Mark = std::optional<GpiCursorMark>;
  struct Case {
    const char* name;
    int64_t start, end;
    double zoom;
    int64_t cursor1, cursor2;
    Mark mark1, mark2;
    std::vector<Number> numbers;
  };
  const Case cases[] = {
      {"apart: every number at its place", 0, 568, 1, 50, 300, GpiCursorMark{130, 130}, GpiCursorMark{380, 380},
       {{"50", kCursor1Number, 123}, {"300", kCursor2Number, 369}, {"0", kWhite, 76}, {"568", kWhite, 637}}},
      // Cursor 2 on the last frame of a long capture scrolled to its end: written once, in blue,
      // moved in from the right edge.
      {"end of a long capture", 1999431, 1999999, 1, 0, 1999999, std::nullopt, GpiCursorMark{648, 648},
       {{"1999999", kCursor2Number, 668 - 49}, {"1999431", kWhite, 55}}},
      // Three frames at one pixel each: the marks move apart and take their numbers with them.
      {"three frames", 0, 2, 1, 0, 2, GpiCursorMark{80, 74}, GpiCursorMark{82, 88},
       {{"0", kCursor1Number, 70}, {"2", kCursor2Number, 84}}},
      {"both cursors on one frame", 100, 668, 1, 300, 300, GpiCursorMark{280, 273}, GpiCursorMark{280, 287},
       {{"300", kCursor1Number, 262}, {"100", kWhite, 69}, {"668", kWhite, 637}}},
      // Cursor 2 left of cursor 1: it moves left; its number would touch cursor 1's and is left out.
      {"cursor 2 just left of cursor 1", 100, 668, 1, 305, 300, GpiCursorMark{285, 290}, GpiCursorMark{280, 276},
       {{"305", kCursor1Number, 279}, {"100", kWhite, 69}, {"668", kWhite, 637}}},
      // Four frames a pixel: two cursors in one column.
      {"cursors sharing a column", 0, 2272, 4, 1000, 1003, GpiCursorMark{330, 323}, GpiCursorMark{330, 337},
       {{"1000", kCursor1Number, 309}, {"0", kWhite, 76}, {"2272", kWhite, 634}}},
      // A cursor number next to the left border leaves the first frame number out.
      {"cursor 1 beside the first frame", 100, 668, 1, 103, -1, GpiCursorMark{83, 83}, std::nullopt,
       {{"103", kCursor1Number, 72}, {"668", kWhite, 637}}},
      // A last number of six characters, 7 pixels left of its frame position.
      {"six characters", 0, 100000, 256, -1, -1, std::nullopt, std::nullopt,
       {{"0", kWhite, 76}, {"100000", kWhite, 470 - 7 - 21}}},
      {"one frame in view", 5, 5, 1, -1, -1, std::nullopt, std::nullopt, {{"5", kWhite, 76}}},
  };
  for (const Case& c : cases) {
    GpiViewState state = View(c.start, c.zoom, c.cursor1, c.cursor2);
    state.iEndFrame = c.end;
    const GpiHeader header = LayOutHeader(state, Input());
    EXPECT_EQ(header.Cursor1, c.mark1) << c.name;
    EXPECT_EQ(header.Cursor2, c.mark2) << c.name;
    EXPECT_EQ(header.Numbers, c.numbers) << c.name;
  }
}

TEST(GpiLayoutTest, ACaptureWithoutFramesGivesAGridWithoutTraces) {
  ZelCapture capture;
  const auto traces = BuildTraces(capture, {});
  GpiViewState state;
  const PaintList grid = DrawLogicGrid(state, *traces, Input());
  EXPECT_EQ(state.iEndFrame, -1);
  EXPECT_EQ(Of(grid, PaintKind::kLine, kBorder).size(), 1u);
  EXPECT_NE(TextOf(grid, "Frame"), nullptr);
  EXPECT_TRUE(DrawLogicTraces(state, *traces, Input()).empty());
  EXPECT_EQ(state.ScrollMaximum, 0);
}

TEST(GpiLayoutTest, TheLegendShowsBothCursorMarks) {
  const PaintList ops = DrawCursorCanvas(16, 58);
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0].rect, (PixelRect{0, 0, 16, 58}));
  EXPECT_EQ(ops[1].kind, PaintKind::kTriangle);
  EXPECT_EQ((std::vector<int64_t>{ops[1].x1, ops[1].y1, ops[1].x2, ops[1].y2, ops[1].x3, ops[1].y3}),
            (std::vector<int64_t>{0, 4, 6, 16, 12, 4}));
  EXPECT_EQ(ops[3].kind, PaintKind::kEllipse);
  EXPECT_EQ(ops[3].rect, (PixelRect{0, 32, 12, 12}));
  EXPECT_EQ(ops[3].colour, 0x0000FFu);
}

}  // namespace
}  // namespace corvalis
