/*
 * Checks the texts and numbers derived from a stream's interval, the frame shape and the bus
 * frequency, mostly with tables of cases. For BRA, the bits a stream gets in each frame become
 * whole bytes, 10 of which do not count as data, and the stream is usable from an average of one
 * data byte a frame. Input that gives no result, such as a zero interval, leads to an empty text,
 * a zero or the "Not usable" text.
 */
#include "core/libraries/stream_readouts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {
namespace {

// A BTP / BRA stream under definition: one channel, one-slot samples.
Stream BraStream(int64_t hStart, int64_t hStop, int64_t interval) {
  Stream s;
  s.ID = kDumStreamID;
  s.iDataType = 1;
  s.iHStart = hStart;
  s.iHStop = hStop;
  s.iSampleInterval = interval;
  s.iSampleLength = 1;
  s.iPortEnable = 1;
  return s;
}

TEST(StreamReadouts, SpanTexts) {
  struct Case {
    int64_t slots, interval;
    const char* text;
  };
  // Frames and intervals line up again after their least common multiple: for 96 and 64 that is
  // 192 slots, hence 192 / 64 = 3 blocks over 192 / 96 = 2 frames. 97 shares no factor with 96, so
  // it takes 97 frames.
  const Case cases[] = {
      {96, 64, "3 DataBlocks span over 2 frames"},
      {96, 96, "1 DataBlocks span over 1 frames"},
      {96, 1, "96 DataBlocks span over 1 frames"},
      {96, 32, "3 DataBlocks span over 1 frames"},
      {96, 97, "96 DataBlocks span over 97 frames"},
      {96, 0, ""},
      {96, -64, ""},
      {0, 64, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SpanText(c.slots, c.interval), c.text) << c.slots << "/" << c.interval;
}

TEST(StreamReadouts, RateTexts) {
  // The bus frequency x 0.002 / interval gives kHz, here 24576 / 64 = 384. The payload rate
  // divides this by the second argument, so 48 / 2 = 24, and a divisor of zero or less gives 0;
  // the interval is just printed.
  const double sampleRate = 12288000 * 0.002 / 64;
  EXPECT_EQ(SampleRateText(sampleRate), "384 KHz");
  EXPECT_EQ(PayloadRateText(sampleRate, 1, 64), "384 KHz (interval=64)");
  EXPECT_EQ(PayloadRateText(12288000 * 0.002 / 512, 2, 1024), "24 KHz (interval=1024)");
  EXPECT_EQ(PayloadRateText(48, 3, 1536), "16 KHz (interval=1536)");
  EXPECT_EQ(PayloadRateText(44.1, 1, 557), "44.1 KHz (interval=557)");
  EXPECT_EQ(PayloadRateText(48, 0, 512), "0 KHz (interval=512)");
  EXPECT_EQ(PayloadRateText(48, -2, 512), "0 KHz (interval=512)");
}

TEST(StreamReadouts, FrameRatesAndTheirTexts) {
  struct Case {
    int64_t bus, rows, columns;
    double rate;
    const char* text;
  };
  const Case cases[] = {
      {12288000, 48, 2, 256, "256"},
      {12288000, 50, 2, 245.76, "245.76"},
      {12288000, 256, 16, 6, "6"},
      {12288000, 0, 2, 0, "0"},
      {12288000, 48, 0, 0, "0"},
      {0, 48, 2, 0, "0"},
      // x 0.002 before the division leaves the last bit of 235.2 off; six digits show 235.2.
      {11289600, 48, 2, 235.20000000000002, "235.2"},
      // Long fractions stop at six significant digits.
      {12288000, 48, 6, 85.33333333333333, "85.3333"},
  };
  for (const Case& c : cases) {
    const double rate = FrameRate(c.bus, c.rows, c.columns);
    // Compared exactly, not within a tolerance, so the 235.2 case also fixes the order of the
    // multiplication and the division.
    EXPECT_EQ(rate, c.rate) << c.bus << " " << c.rows << "x" << c.columns;
    EXPECT_EQ(SampleRateText(rate), std::string(c.text) + " KHz");
  }
}

TEST(StreamReadouts, BlockSizeTexts) {
  struct Case {
    uint32_t least, most;
    const char* text;
  };
  const Case cases[] = {
      {48, 48, "6 bytes (-4 Data bytes)"},      {49, 55, "6 bytes (-4 Data bytes)"},
      {47, 56, "5 to 7 bytes"},                 {0, 0, "0 bytes (-10 Data bytes)"},
      {3840, 3840, "480 bytes (470 Data bytes)"}, {88, 88, "11 bytes (1 Data bytes)"},
  };
  // Both bit counts travel in one 32-bit value, the smallest in the low 16 bits and the largest in
  // the high 16. They are cut to whole bytes before they are compared, so 49 and 55 bits both give
  // 6 bytes and print as one size.
  for (const Case& c : cases) EXPECT_EQ(BlockSizeText(c.least + 65536u * c.most), c.text) << c.least;
}

TEST(StreamReadouts, BandwidthTexts) {
  struct Case {
    const char* name;
    std::vector<uint16_t> counts;
    double frameRate;
    const char* text;
  };
  // Each frame is cut to whole bytes before averaging: 95 and 97 bits give 11 and 12 bytes, on
  // average 11.5, less 10 is 1.5, times 2 is 3 kBps. Joining the 192 bits first would give 4.
  const Case cases[] = {
      {"6 bytes a frame", {48}, 256, "Not usable for BRA !!!"},
      {"480 bytes a frame at 6 kHz", {3840}, 6, "2820 kBps"},
      {"an average of exactly 1 is usable", {88}, 256, "256 kBps"},
      {"just under 1", {87}, 256, "Not usable for BRA !!!"},
      {"partial bytes dropped per frame", {95, 97}, 2, "3 kBps"},  // 11 + 12 bytes
      {"no frame", {}, 256, "Not usable for BRA !!!"},
      {"no slot", {0, 0}, 256, "Not usable for BRA !!!"},
  };
  for (const Case& c : cases) EXPECT_EQ(BandwidthText(c.counts, c.frameRate), c.text) << c.name;
}

TEST(StreamReadouts, ShowBraInfoExamples) {
  struct Case {
    const char* name;
    int64_t rows, columns;
    Stream dum;
    int64_t bus;
    const char* bandwidth;
    const char* blockSize;
  };
  Stream averageOne = BraStream(0, 1, 96);
  averageOne.iSampleLength = 88;
  // The bits come from the columns in use: 256 rows x 15 columns are 3840 bits or 480 bytes, and
  // 470 data bytes x 6 kHz are 2820 kBps.
  const Case cases[] = {
      {"48 x 2, column 1, interval 1", 48, 2, BraStream(1, 1, 1), 12288000, "Not usable for BRA !!!",
       "6 bytes (-4 Data bytes)"},
      {"256 x 16, columns 1 to 15 at 6 kHz", 256, 16, BraStream(1, 15, 1), 12288000, "2820 kBps",
       "480 bytes (470 Data bytes)"},
      {"no slot", 48, 2, BraStream(1, 0, 1), 12288000, "Not usable for BRA !!!", "0 bytes (-10 Data bytes)"},
      {"average of exactly 1", 48, 2, averageOne, 12288000, "256 kBps", "11 bytes (1 Data bytes)"},
      {"interval 0", 48, 2, BraStream(1, 1, 0), 12288000, "Not usable for BRA !!!", "0 bytes (-10 Data bytes)"},
      {"negative interval", 48, 2, BraStream(1, 1, -4), 12288000, "Not usable for BRA !!!",
       "0 bytes (-10 Data bytes)"},
      {"no row", 0, 2, BraStream(1, 1, 1), 12288000, "Not usable for BRA !!!", "0 bytes (-10 Data bytes)"},
  };
  for (const Case& c : cases) {
    Stream dum = c.dum;
    const BraInfo info = ShowBRAInfo(dum, c.rows, c.columns, FrameRate(c.bus, c.rows, c.columns));
    EXPECT_EQ(info.bandwidthText, c.bandwidth) << c.name;
    EXPECT_EQ(info.blockSizeText, c.blockSize) << c.name;
  }
}

TEST(StreamReadouts, ShowBraInfoOverASpanOfTwoFrames) {
  Stream dum = BraStream(1, 1, 64);
  dum.iSampleLength = 16 * 8;  // each interval fills its 32 sub-frame slots
  const BraInfo info = ShowBRAInfo(dum, 48, 2, 256);
  EXPECT_EQ(info.capacity.counts, (std::vector<uint16_t>{48, 48}));
  EXPECT_EQ(info.blockSizeText, "6 bytes (-4 Data bytes)");

  Stream uneven = BraStream(1, 1, 64);
  // Only 16 of the 32 column 1 slots in each interval are filled now. The intervals at slots 0 and
  // 64 put their bits in the first frame, the one at 128 in the second: 32 against 16 bits, or 4
  // against 2 bytes.
  uneven.iSampleLength = 16;
  const BraInfo unevenInfo = ShowBRAInfo(uneven, 48, 2, 256);
  EXPECT_EQ(unevenInfo.capacity.counts, (std::vector<uint16_t>{32, 16}));
  EXPECT_EQ(unevenInfo.blockSizeText, "2 to 4 bytes");
  EXPECT_EQ(unevenInfo.bandwidthText, "Not usable for BRA !!!");
}

TEST(StreamReadouts, RefreshStreamInfo) {
  StreamCollection set;
  for (int64_t interval : {64, 9}) {
    auto s = std::make_shared<Stream>();
    s->iSampleInterval = interval;
    set.DataStream.push_back(s);
  }
  set.iNumberOfStream = 2;
  struct Case {
    const char* name;
    int64_t interval, frameID;
    const char* span;
    int64_t frameAfter;
    const char* counter;
  };
  // The set's streams span 2 and 3 frames, so the period is 3 whatever interval is passed; that
  // interval feeds the span text. Frame index 5 is past the period and becomes 0, not the
  // remainder 2.
  const Case cases[] = {
      {"third of three", 9, 2, "32 DataBlocks span over 3 frames", 2, "Frame 3/3"},
      {"sixth frame of a period of 3", 64, 5, "3 DataBlocks span over 2 frames", 0, "Frame 1/3"},
      {"no span", 0, 1, "", 1, "Frame 2/3"},
  };
  for (const Case& c : cases) {
    const StreamInfoRefresh r = RefreshStreamInfo(set, 48, 2, c.interval, c.frameID);
    EXPECT_EQ(r.spanText, c.span) << c.name;
    EXPECT_EQ(r.period, 3) << c.name;
    EXPECT_TRUE(r.navigation.shown) << c.name;
    EXPECT_EQ(r.navigation.frameID, c.frameAfter) << c.name;
    EXPECT_EQ(r.navigation.counterText, c.counter) << c.name;
  }
  StreamCollection single;
  // An empty set counts as a period of one frame, so the navigation is hidden and frame index 2
  // goes back to 0.
  const StreamInfoRefresh one = RefreshStreamInfo(single, 48, 2, 96, 2);
  EXPECT_EQ(one.spanText, "1 DataBlocks span over 1 frames");
  EXPECT_EQ(one.period, 1);
  EXPECT_FALSE(one.navigation.shown);
  EXPECT_EQ(one.navigation.frameID, 0);
}

}  // namespace
}  // namespace corvalis
