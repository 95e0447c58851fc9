#include "core/streamview/waveform_plot.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace corvalis {
namespace {

TEST(WaveformGrid, LevelLabelsFollowTheZoomFactor) {
  struct Case {
    double zoom;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {1.0, {"0dB", "-3dB", "-6dB", "-12dB"}},
      {2.0, {"6dB", "3dB", "0dB", "-6dB"}},
      {0.5, {"-6dB", "-9dB", "-12dB", "-18dB"}},
      {9.5367431640625e-07, {"-120dB", "-123dB", "-126dB", "-132dB"}},
  };
  for (const Case& c : cases) {
    const auto lines = TraceLevelLines({588, 226}, c.zoom);
    std::vector<std::string> labels;
    for (const auto& l : lines) labels.push_back(l.Label);
    EXPECT_EQ(labels, c.labels) << c.zoom;
  }
}

// Seven pixels a character, ink 10 rows above the baseline.
LabelSize SevenPerCharacter(const std::string& text) {
  return {7 * static_cast<int64_t>(text.size()), 10, 0};
}

// The labels stay in the margin left of the level lines' ticks (x 0 to 35): moved in as far as x 0,
// left out when wider, never run into the plot; on a low canvas those of full scale stay longest.
TEST(WaveformGrid, LevelLabelsStayInTheMarginLeftOfTheTicks) {
  const struct {
    int64_t H;
    double zoom;
    std::vector<PlacedText> kept;
  } cases[] = {
      // "-12dB" is 35 wide: moved in to x 0.
      {226,
       1.0,
       {{0, "0dB", 5, 201},
        {1, "0dB", 5, 35},
        {2, "-3dB", 5, 176},
        {3, "-3dB", 5, 59},
        {4, "-6dB", 5, 159},
        {5, "-6dB", 5, 76},
        {6, "-12dB", 0, 138},
        {7, "-12dB", 0, 97}}},
      // 2^-16: "-96dB" fits at x 0; "-102dB" and "-108dB" do not fit at all.
      {226,
       0.0000152587890625,
       {{0, "-96dB", 0, 201}, {1, "-96dB", 0, 35}, {2, "-99dB", 0, 176}, {3, "-99dB", 0, 59}}},
      // The highest Zoom Y: "-120dB" to "-132dB" are all wider than the margin.
      {226, 9.5367431640625e-07, {}},
      // A low canvas: the lines crowd; the full-scale labels stay.
      {100, 1.0, {{0, "0dB", 5, 75}, {1, "0dB", 5, 35}}},
  };
  for (const auto& c : cases) {
    const WaveformGeometry g{588, c.H};
    const auto lines = TraceLevelLines(g, c.zoom);
    EXPECT_EQ(TraceLevelLabels(g, lines, SevenPerCharacter), c.kept) << c.H << " " << c.zoom;
  }
}

TEST(WaveformGrid, LevelLinesMirrorAroundTheCentreAndTheFullLevelMeetsTheEdges) {
  const WaveformGeometry g{588, 226};
  EXPECT_EQ(g.Half(), 83);
  EXPECT_EQ(g.CentreY(), 113);
  const auto lines = TraceLevelLines(g, 1.0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].LowerY, g.Bottom());
  EXPECT_EQ(lines[0].UpperY, g.Top());
  EXPECT_EQ(lines[1].LowerY, 171);  // trunc(0.707106 x 83 + 113) = trunc(171.69)
  EXPECT_EQ(lines[1].UpperY, 54);   // trunc(113 - 58.69)
  EXPECT_EQ(lines[2].LowerY, 154);
  EXPECT_EQ(lines[2].UpperY, 71);
  EXPECT_EQ(lines[3].LowerY, 133);
  EXPECT_EQ(lines[3].UpperY, 92);
}

std::vector<double> MajorTimesMs(const std::vector<TimeGridLine>& lines) {
  std::vector<double> ms;
  for (const auto& l : lines)
    if (l.Major) ms.push_back(std::round(l.T * 1e6) / 1e3);
  return ms;
}

TEST(WaveformGrid, OneMillisecondSpanHasFourMajorsAndMinorsEveryFiftyMicroseconds) {
  const WaveformGeometry g{588, 226};
  const auto lines = TraceTimeGrid(g, 0, 0.001);
  EXPECT_EQ(MajorTimesMs(lines), (std::vector<double>{0.2, 0.4, 0.6, 0.8}));
  std::vector<std::string> labels;
  for (const auto& l : lines)
    if (l.Major) labels.push_back(l.Label);
  EXPECT_EQ(labels, (std::vector<std::string>{"0.2", "0.4", "0.6", "0.8"}));
  ASSERT_EQ(lines.size(), 19u);  // 0.05 .. 0.95 ms; 0 and 1 ms fall on the edges
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(lines[i].T, 0.00005 * static_cast<double>(i + 1), 1e-12);
    EXPECT_GT(lines[i].X, 40);
    EXPECT_LT(lines[i].X, g.W - 25);
  }
  EXPECT_EQ(lines[3].X, 144);  // 0.2 ms: trunc(0.2 x 523 + 40)
}

TEST(WaveformGrid, SixteenMillisecondSpanHasMajorsAtFiveTenFifteen) {
  const auto lines = TraceTimeGrid({588, 226}, 0, 0.016);
  EXPECT_EQ(MajorTimesMs(lines), (std::vector<double>{5, 10, 15}));
  EXPECT_EQ(lines.size(), 15u);  // every millisecond from 1 to 15
}

TEST(WaveformGrid, MajorLabelsWeighByTheirMultipleOfTheMajorStep) {
  // A 64 ms span: a major line every millisecond; where labels crowd, 5, 10, ... outweigh the rest.
  std::vector<int> weights;
  for (const auto& l : TraceTimeGrid({588, 226}, 0, 0.064))
    if (l.Major && l.T <= 0.0105) weights.push_back(l.Weight);
  EXPECT_EQ(weights, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0, 2}));  // 1 .. 10 ms
}

TEST(WaveformGrid, StepTableByExactSpanAndLastRowForOthers) {
  struct Case {
    double span, minor, major;
  };
  const Case cases[] = {
      {0.00025, 0.000025, 0.0001}, {0.0005, 0.000025, 0.0001}, {0.001, 0.00005, 0.0002},
      {0.002, 0.0001, 0.0005},     {0.004, 0.0002, 0.001},     {0.008, 0.0005, 0.002},
      {0.016, 0.001, 0.005},       {0.032, 0.002, 0.01},       {0.0000625, 0.0002, 0.001},
      {0.000125, 0.0002, 0.001},   {0.064, 0.0002, 0.001},     {0.0010000001, 0.0002, 0.001}};
  for (const Case& c : cases) {
    const auto s = TraceTimeGridSteps(c.span);
    EXPECT_EQ(s.Minor, c.minor) << c.span;
    EXPECT_EQ(s.Major, c.major) << c.span;
  }
}

TEST(WaveformGrid, MajorTestTruncatesTheQuotient) {
  const double t = 196 * 0.000025;
  EXPECT_LT(t / 0.0001, 49.0);
  EXPECT_FALSE(IsMajorGridTime(t, 0.0001));
  EXPECT_TRUE(IsMajorGridTime(200 * 0.000025, 0.0001));
  // Drawn as an unlabelled minor line in a 0.25 ms window around it.
  const auto lines = TraceTimeGrid({588, 226}, 0.0048, 0.00025);
  bool found = false;
  for (const auto& l : lines)
    if (std::fabs(l.T - t) < 1e-15) {
      found = true;
      EXPECT_FALSE(l.Major);
      EXPECT_TRUE(l.Label.empty());
    }
  EXPECT_TRUE(found);
}

TEST(WaveformGrid, LongSpansKeepTheirGridUpToTheLimitAndLongerOnesHaveNone) {
  const WaveformGeometry g{588, 226};
  const auto second = TraceTimeGrid(g, 0, 1.024);  // the longest span a list offers: 0.2 ms minors
  EXPECT_GT(second.size(), 5000u);
  EXPECT_EQ(MajorTimesMs(second).front(), 2.0);      // 1 ms falls on column 40, the edge
  EXPECT_TRUE(TraceTimeGrid(g, 0, 4.1).empty());     // 20,500 lines
  EXPECT_TRUE(TraceTimeGrid(g, 10, 208.0).empty());  // a window over ten million samples
}

TEST(WaveformGrid, NoTimeGridWithoutASpan) {
  EXPECT_TRUE(TraceTimeGrid({588, 226}, 0, 0).empty());
  EXPECT_TRUE(TraceTimeGrid({588, 226}, 0, -0.001).empty());
}

TEST(WaveformFrames, WindowEndsGiveFrameNumbersOnlyWithAFrameDuration) {
  const auto n = TraceFrameNumbers(1000, 0.0001, 0.001, 1.0 / 48000);
  EXPECT_EQ(n.First, 1004);  // 1004.8 truncated
  EXPECT_EQ(n.Last, 1052);   // 1000 + 0.0011 x 48000 = 1052.8
  for (double duration : {0.0, -1.0, std::nan("")}) {
    const auto none = TraceFrameNumbers(1000, 0.0001, 0.001, duration);
    EXPECT_FALSE(none.First);
    EXPECT_FALSE(none.Last);
  }
  EXPECT_FALSE(TraceFrameNumbers(0, 1.0, 1.0, 1e-320).First);  // beyond any integer
}

TEST(WaveformTraces, ShowBlockIdIsTheFirstSampleOfTheWindow) {
  EXPECT_EQ(TraceShowBlockID(48, 0.0105), 504);
  EXPECT_EQ(TraceShowBlockID(48, 0), 0);
  EXPECT_EQ(TraceShowBlockID(48, -0.022), 0);  // a window that begins before time 0
}

TEST(WaveformTraces, SampleSpacingFallsBackTo48kHz) {
  EXPECT_EQ(TraceSampleSpacing(0), 1.0 / 48000);
  EXPECT_EQ(TraceSampleSpacing(0.9), 1.0 / 48000);
  EXPECT_EQ(TraceSampleSpacing(std::numeric_limits<double>::infinity()), 1.0 / 48000);
  EXPECT_EQ(TraceSampleSpacing(1000), 0.001);
}

TEST(WaveformTraces, ColumnsCountCarriedChannelsBelowAndStayInsideTheStream) {
  const std::array<int64_t, 9> all = {1, 1, 1, 1, 1, 1, 1, 1, 0};
  const std::array<int64_t, 9> noZero = {0, 1, 1, 1, 1, 1, 1, 1, 0};
  struct Case {
    uint8_t mask;
    std::array<int64_t, 9> enable;
    int64_t count;
    std::vector<std::pair<int64_t, int64_t>> shown;  // channel, column
  };
  const Case cases[] = {
      {0x05, all, 2, {{0, 0}, {2, 1}}},
      {0x05, noZero, 2, {{2, 1}}},
      {0xFF, all, 2, {{0, 0}, {1, 1}}},  // a mask wider than the stream's channels
      {0x05, all, 0, {}},
      {0x80, all, 1, {{7, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const auto& t : ShownTraceChannels(c.mask, c.enable, c.count)) got.push_back({t.Channel, t.Column});
    EXPECT_EQ(got, c.shown) << int(c.mask) << " " << c.count;
  }
}

TEST(WaveformTraces, WindowPastTheEndStopsAtTheLastValidSample) {
  const WaveformGeometry g{588, 226};
  const auto w = TraceSampleWindow(g, 0.008, 0.004, 1, 48000, 480);  // 10 ms of samples
  ASSERT_TRUE(w);
  EXPECT_EQ(w->First, 384);
  EXPECT_EQ(w->Last, 479);
}

TEST(WaveformTraces, WindowBeforeZeroStartsAtSampleZeroRightOfTheEdge) {
  const WaveformGeometry g{588, 226};
  const auto w = TraceSampleWindow(g, -0.022, 0.032, 1, 48000, 480);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->First, 0);
  EXPECT_EQ(w->Last, 479);
  const auto path = BuildTracePath(*w, g.TraceWidth(), false, nullptr, [](int64_t) { return 0.0; });
  ASSERT_FALSE(path.Segments.empty());
  EXPECT_EQ(path.Segments.front().X0, 359);  // trunc(0.022 x 523 / 0.032)
}

TEST(WaveformTraces, NothingWithoutSpanOrSamples) {
  const WaveformGeometry g{588, 226};
  EXPECT_FALSE(TraceSampleWindow(g, 0, 0, 1, 48000, 480));
  const auto w = TraceSampleWindow(g, 0, 0.001, 1, 48000, 0);
  ASSERT_TRUE(w);
  EXPECT_LT(w->Last, w->First);
  int reads = 0;
  const auto path = BuildTracePath(*w, g.TraceWidth(), true, nullptr, [&](int64_t) {
    ++reads;
    return 0.0;
  });
  EXPECT_TRUE(path.Segments.empty());
  EXPECT_EQ(reads, 0);
}

// Canvas 165 x 160: plot 100 x 100, half 50; 1024 samples a second and a
// window of 10/1024 s put each sample 10 pixels after the one before.
TEST(WaveformTraces, FewSamplesGiveOneSegmentPerSampleWithMarksAtTheStarts) {
  const WaveformGeometry g{165, 160};
  const std::vector<double> v = {0.0, 0.5, -0.5, 0.25, 0.0};
  const auto w = TraceSampleWindow(g, 0, 10.0 / 1024, 1, 1024, static_cast<int64_t>(v.size()));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->Dense());
  const auto path =
      BuildTracePath(*w, g.TraceWidth(), true, nullptr, [&](int64_t k) { return v[static_cast<size_t>(k)]; });
  const std::vector<PlotSegment> segments = {
      {0, 50, 10, 0}, {10, 0, 20, 100}, {20, 100, 30, 25}, {30, 25, 40, 50}};
  EXPECT_EQ(path.Segments, segments);
  const std::vector<PlotMark> marks = {{-1, 49, 3, 3}, {9, -1, 3, 3}, {19, 99, 3, 3}, {29, 24, 3, 3}};
  EXPECT_EQ(path.Marks, marks);
}

TEST(WaveformTraces, ZoomScalesTheLevels) {
  const WaveformGeometry g{165, 160};
  const auto w = TraceSampleWindow(g, 0, 10.0 / 1024, 2, 1024, 2);
  ASSERT_TRUE(w);
  const auto path =
      BuildTracePath(*w, g.TraceWidth(), false, nullptr, [](int64_t k) { return k == 0 ? 0.5 : -0.5; });
  ASSERT_EQ(path.Segments.size(), 1u);
  EXPECT_EQ(path.Segments[0], (PlotSegment{0, 25, 10, 75}));  // the 0 dB lines at zoom 2
}

// Many samples per column: one vertical line per column over its min..max,
// the same through the pyramid as through the samples themselves.
TEST(WaveformTraces, DenseWindowDrawsOneLinePerColumnFromThePyramid) {
  const WaveformGeometry g{165, 160};
  const int64_t n = 204800;  // 200 s, 2048 samples a column
  std::vector<double> v(static_cast<size_t>(n), 0.0);
  v[102400] = 0.5;    // the first sample of column 50
  v[153700] = -0.25;  // inside column 75
  auto sample = [&](int64_t k) { return v[static_cast<size_t>(k)]; };
  const auto pyramid = MinMaxPyramid::Build(n, sample);
  const auto w = TraceSampleWindow(g, 0, static_cast<double>(n) / 1024, 1, 1024, n);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Dense());
  int64_t reads = 0;
  const auto fast = BuildTracePath(*w, g.TraceWidth(), true, &pyramid, [&](int64_t k) {
    ++reads;
    return sample(k);
  });
  const auto slow = BuildTracePath(*w, g.TraceWidth(), true, nullptr, sample);
  EXPECT_EQ(fast.Segments, slow.Segments);
  EXPECT_EQ(fast.Marks, slow.Marks);
  EXPECT_LT(reads, 100 * 40);  // a few per column, not 204,800
  ASSERT_EQ(fast.Segments.size(), 100u);
  EXPECT_EQ(fast.Segments[50], (PlotSegment{50, 0, 50, 50}));
  EXPECT_EQ(fast.Segments[75], (PlotSegment{75, 50, 75, 75}));
  EXPECT_EQ(fast.Segments[10], (PlotSegment{10, 50, 10, 50}));
  EXPECT_EQ(fast.Marks[50], (PlotMark{49, -1, 3, 53}));
}

TEST(WaveformTraces, DenseColumnsJoinTheirLeftNeighbour) {
  const WaveformGeometry g{165, 160};
  const int64_t n = 2048;  // 20.48 samples a column
  auto sample = [](int64_t k) { return k < 1024 ? 0.5 : -0.5; };
  const auto w = TraceSampleWindow(g, 0, static_cast<double>(n) / 1024, 1, 1024, n);
  ASSERT_TRUE(w);
  const auto path = BuildTracePath(*w, g.TraceWidth(), false, nullptr, sample);
  ASSERT_EQ(path.Segments.size(), 100u);
  EXPECT_EQ(path.Segments[49], (PlotSegment{49, 0, 49, 0}));
  EXPECT_EQ(path.Segments[50], (PlotSegment{50, 0, 50, 100}));  // the step, joined to the column before
  EXPECT_EQ(path.Segments[51], (PlotSegment{51, 100, 51, 100}));
}

}  // namespace
}  // namespace corvalis
