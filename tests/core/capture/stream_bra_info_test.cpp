/*
 * Checks how many slots per frame a stream definition owns and what bandwidth text follows from
 * that. GetCapacity counts the owned slots in each frame of the repeating pattern, and BraInfoOf
 * turns the lowest and highest count into a capacity and a rate. The counts are compared with a
 * second calculation from the slot descriptors, while the texts are tested on counts set by hand.
 * ShowBRAInfo joins both steps, taking the frame shape and clock from the start frame of a
 * capture.
 */
#include "core/capture/stream_bra_info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "stream_editor_support.h"

namespace corvalis {
namespace {

using test_stream_editor::ShapeCapture;

// The port enable mask has one bit per channel, so 4 channels give 15, and the column range spans
// the full frame width.
Stream Shaped(uint16_t rows, uint8_t columns, int64_t interval, int64_t channels = 1, int64_t length = 1) {
  Stream stream;
  stream.iFrameRows = rows;
  stream.iFrameCols = columns;
  stream.iSampleInterval = interval;
  stream.iNbrOfChannels = channels;
  stream.iPortEnable = (int64_t{1} << channels) - 1;
  stream.iSampleLength = length;
  stream.iHStart = 0;
  stream.iHStop = columns - 1;
  return stream;
}

// The counts as the descriptors over the whole period give them.
std::vector<uint16_t> CountsFromDescriptors(const Stream& definition) {
  // The descriptors are built on a copy, since the definition is const.
  Stream stream;
  stream.CopyFrom(definition);
  const int64_t slots = int64_t{stream.iFrameRows} * stream.iFrameCols;
  // The pattern repeats at the least common multiple of frame slots and interval: 96 slots with
  // interval 64 meet at 192, so 2 frames.
  const int64_t period = PatternFrames(slots, stream.iSampleInterval);
  std::vector<uint32_t> words(static_cast<size_t>(period * slots), 0);
  stream.BuildChannel(words, stream.iFrameCols, stream.iFrameRows * period);
  std::vector<uint16_t> counts(static_cast<size_t>(period), 0);
  // The words run frame after frame, so dividing the index by the slots per frame gives the frame;
  // a nonzero word is an owned slot.
  for (size_t i = 0; i < words.size(); ++i) counts[i / static_cast<size_t>(slots)] += words[i] != 0 ? 1 : 0;
  return counts;
}

TEST(StreamCapacityTest, CountsFollowTheDescriptorsOverThePeriod) {
  struct Case {
    uint16_t rows;
    uint8_t columns;
    int64_t interval;
    int64_t channels;
    int64_t length;
    size_t period;
  };
  for (const Case& c : {Case{48, 2, 64, 1, 1, 2}, Case{48, 2, 48, 1, 1, 1}, Case{48, 2, 10, 2, 2, 5},
                        Case{50, 16, 64, 4, 8, 2}, Case{48, 4, 500, 8, 24, 125}}) {
    const Stream stream = Shaped(c.rows, c.columns, c.interval, c.channels, c.length);
    const CapturedCapacity capacity = GetCapacity(stream);
    ASSERT_EQ(capacity.counts.size(), c.period) << c.interval;
    EXPECT_EQ(capacity.counts, CountsFromDescriptors(stream)) << c.interval;
    const auto [least, most] = std::minmax_element(capacity.counts.begin(), capacity.counts.end());
    // One value packs both extremes, the highest count in the upper 16 bits and the lowest in the
    // lower 16.
    EXPECT_EQ(capacity.value, uint32_t{*most} * 65536u + *least);
  }
}

// An interval of 0 or a frame without rows has no period, which is told apart from a pattern that
// is too long. The 32,769-frame pattern is refused although 65,535 smaller frames fit, so the slot
// total is limited as well as the frame count.
TEST(StreamCapacityTest, NoPeriodAndPatternsPastTheBoundGiveNoCounts) {
  EXPECT_TRUE(GetCapacity(Shaped(48, 2, 0)).counts.empty());
  EXPECT_FALSE(GetCapacity(Shaped(48, 2, 0)).tooLong);
  EXPECT_TRUE(GetCapacity(Shaped(0, 2, 48)).counts.empty());
  // 65,537 frames of 64 slots; 32,769 frames of 128 slots (4,194,432 slots).
  for (const Stream& stream : {Shaped(32, 2, 65537), Shaped(64, 2, 32769)}) {
    const CapturedCapacity capacity = GetCapacity(stream);
    EXPECT_TRUE(capacity.tooLong);
    EXPECT_TRUE(capacity.counts.empty());
    EXPECT_EQ(BraInfoOf(capacity, 48000, stream.iFrameRows, stream.iFrameCols),
              (CapturedBraInfo{kNotUsableForBra, kBraPatternTooLongText}));
  }
  // The largest pattern that fits: 65,535 frames of 64 slots.
  EXPECT_EQ(GetCapacity(Shaped(32, 2, 65535)).counts.size(), 65535u);
}

CapturedCapacity Counts(std::vector<uint16_t> counts) {
  CapturedCapacity capacity;
  uint32_t least = 65535;
  uint32_t most = 0;
  for (uint16_t c : counts) {
    least = std::min<uint32_t>(least, c);
    most = std::max<uint32_t>(most, c);
  }
  // Moved only after the loop has read the counts.
  capacity.counts = std::move(counts);
  capacity.value = most * 65536u + least;
  return capacity;
}

// Counts become whole bytes first, then 10 bytes are taken off to give the data bytes: 100 slots
// are 12 bytes, 2 of them data, and at 1,000 frames a second that is 2 kBps. An average below one
// data byte is not usable; {0, 96} averages 6 bytes, which is 4 short of the 10. With a clock of 0
// the rate is 0 but still shown.
TEST(StreamCapacityTest, ReadOutsOfMeasuredCounts) {
  struct Case {
    std::vector<uint16_t> counts;
    uint32_t hertz;
    CapturedBraInfo expected;
  };
  // 48 x 2 frames at 48 kHz: 1,000 frames a second.
  const Case cases[] = {
      {{100, 100}, 48000, {"2 kBps", "12 bytes (2 Data bytes)"}},  // 12 whole bytes per frame, not 12.5
      {{20, 20}, 48000, {kNotUsableForBra, "2 bytes (-8 Data bytes)"}},
      {{300, 100}, 48000, {"14.5 kBps", "12 to 37 bytes"}},  // (37 + 12) / 2 - 10 data bytes a frame
      {{64, 64}, 48000, {kNotUsableForBra, "8 bytes (-2 Data bytes)"}},
      {{88}, 48000, {"1 kBps", "11 bytes (1 Data bytes)"}},  // avg exactly 1 shows a rate
      {{0, 96}, 48000, {kNotUsableForBra, "0 to 12 bytes"}},
      {{96}, 0, {"0 kBps", "12 bytes (2 Data bytes)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BraInfoOf(Counts(c.counts), c.hertz, 48, 2), c.expected) << c.expected.Capacity;
  }
  EXPECT_EQ(Counts({300, 100}).value, 19660900u);
  EXPECT_EQ(BraInfoOf(CapturedCapacity{}, 48000, 48, 2), (CapturedBraInfo{kNotUsableForBra, kBraNoPeriodText}));
}

TEST(StreamCapacityTest, ShowBRAInfoNeedsTheStartFrame) {
  auto capture = ShapeCapture(48, 2, 4, 48000);
  // All 96 slots of the frame are owned, which gives the 12 bytes expected below.
  Stream stream = Shaped(48, 2, 48, 2, 48);
  stream.iStartFrame = 3;
  const auto info = ShowBRAInfo(stream, capture->Frames);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->Capacity, "12 bytes (2 Data bytes)");
  EXPECT_EQ(info->SampleRate, "2 kBps");
  // The four frames are numbered 0 to 3, so 4 names none and there is no result.
  stream.iStartFrame = 4;
  EXPECT_FALSE(ShowBRAInfo(stream, capture->Frames).has_value());
}

}  // namespace
}  // namespace corvalis
