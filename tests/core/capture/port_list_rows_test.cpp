/*
 * Covers the port list from stream data to clicked row. The capacity of a stream, counted per
 * frame over its repeat period, feeds the BRA description, and RefreshPortList combines such texts
 * with markers and numbers into rows. ResolvePortRow turns the texts of a row back into positions
 * in the capture, which StreamCheckChanged uses to enable the stream and select it. The capacity
 * counts are checked against a separate calculation made here.
 */
#include "core/capture/port_list_rows.h"

#include <gtest/gtest.h>

#include <numeric>

#include "core/capture/stream_capacity.h"
#include "core/model/module1.h"
#include "frame_view_support.h"

namespace corvalis {
namespace {

using namespace test_frame_view;

// Sets the three fields that the audio description shows; the rate is in kHz.
Stream Audio(int64_t channels, int64_t bits, double rate) {
  Stream s;
  s.iNbrOfChannels = channels;
  s.iSampleLength = bits;
  s.fSampleRate = rate;
  return s;
}

TEST(PortListTest, Descriptions) {
  EXPECT_EQ(AudioDescription(Audio(2, 16, 48)), "Audio : 2 channels, 16 bit / 48 kHz");
  EXPECT_EQ(AudioDescription(Audio(1, 1, 3072)), "Audio : 1 channels, 1 bit / 3072 kHz");
  EXPECT_EQ(AudioDescription(Audio(2, 24, 44.1)), "Audio : 2 channels, 24 bit / 44.1 kHz");
  // Eight slots make a byte, and ten bytes per frame are not data. Slots of 96 and 104 are 12 and
  // 13 bytes, which leaves 2 and 3, or 2.5 on average.
  EXPECT_EQ(BraDescription({96, 104}), "BRA : 2.5 data bytes/frame");
  // 64 slots are 8 bytes, two short of the ten, and the negative result is shown as it is.
  EXPECT_EQ(BraDescription({64}), "BRA : -2 data bytes/frame");
  // Rates and averages with long fractions at six significant digits: 12.288 MHz over 317 and 7
  // slots, three frames of 96, 104 and 104 slots.
  EXPECT_EQ(AudioDescription(Audio(2, 16, 12288000 * 0.002 / 317)),
            "Audio : 2 channels, 16 bit / 77.5268 kHz");
  // 12288000 * 0.002 is 24576, and 24576 / 7 = 3510.857..., which six significant digits round to
  // 3510.86.
  EXPECT_EQ(AudioDescription(Audio(8, 32, 12288000 * 0.002 / 7)), "Audio : 8 channels, 32 bit / 3510.86 kHz");
  EXPECT_EQ(BraDescription({96, 104, 104}), "BRA : 2.66667 data bytes/frame");
  EXPECT_EQ(BraDescription({7, 0}), "BRA : -10 data bytes/frame");  // 7 slots are 0 whole bytes
  // With no frames there is no average to take, so a fixed text stands in.
  EXPECT_EQ(BraDescription({}), kBraNoCapacity);
  EXPECT_EQ(PortListHeadings(), (std::vector<std::string>{" ", "En", " ", "Slv", "DP", "#", "Description"}));
}

// The counts of the repeat period as the tall-frame layout gives them.
std::vector<uint16_t> TallFrameCounts(const Stream& source) {
  Stream s;
  // The layout runs on a copy, which leaves the caller's stream as it was.
  s.CopyFrom(source);
  const int64_t b = int64_t{s.iFrameRows} * s.iFrameCols;
  // The pattern repeats once a whole number of sample intervals fills a whole number of frames.
  // With 96 slots per frame and an interval of 64 the common divisor is 32, so p = 64 / 32 = 2
  // frames.
  const int64_t p = s.iSampleInterval / Module1Module::PGCD(b, s.iSampleInterval);
  std::vector<uint32_t> words(static_cast<size_t>(p * b), 0);
  // Lays the stream out in one frame p times as tall, so a sample that crosses a frame boundary
  // needs no special handling.
  s.BuildChannel(words, s.iFrameCols, s.iFrameRows * p);
  std::vector<uint16_t> counts(static_cast<size_t>(p), 0);
  // Slot i lies in frame i / b, and a non-zero word marks a slot the stream occupies.
  for (size_t i = 0; i < words.size(); ++i) counts[i / static_cast<size_t>(b)] += words[i] != 0 ? 1 : 0;
  return counts;
}

TEST(StreamCapacityTest, CountsEveryFrameOfTheRepeatPeriod) {
  const struct {
    uint16_t rows;
    uint8_t columns;
    int64_t interval, length, hStart, hStop, offset;
    // The expected period in frames. For 48 rows, 4 columns and interval 80, 192 and 80 share 16,
    // and 80 / 16 = 5.
    size_t frames;
  } cases[] = {{48, 2, 64, 40, 1, 1, 0, 2}, {48, 2, 48, 30, 0, 1, 0, 1}, {48, 4, 80, 72, 1, 3, 3, 5},
               {64, 2, 96, 96, 0, 1, 5, 3}};
  for (const auto& c : cases) {
    Stream s;
    s.iFrameRows = c.rows;
    s.iFrameCols = c.columns;
    s.iSampleInterval = c.interval;
    s.iSampleLength = c.length;
    s.iHStart = c.hStart;
    s.iHStop = c.hStop;
    s.iBlockOffset = c.offset;
    const std::vector<uint16_t> counts = CapturedStreamCapacity(s);
    EXPECT_EQ(counts.size(), c.frames);
    EXPECT_EQ(counts, TallFrameCounts(s)) << c.interval;
    // Guards against both calculations agreeing on nothing but zeros.
    EXPECT_GT(std::accumulate(counts.begin(), counts.end(), 0), 0);
  }
  Stream none;
  none.iSampleInterval = 0;
  none.iFrameRows = 48;
  none.iFrameCols = 2;
  EXPECT_TRUE(CapturedStreamCapacity(none).empty());
  // The interval is valid again, so the empty result below comes from the zero row count alone.
  none.iSampleInterval = 48;
  none.iFrameRows = 0;
  EXPECT_TRUE(CapturedStreamCapacity(none).empty());
}

TEST(PortListTest, RowsInWalkOrderWithNamesAndMarkers) {
  ZelCapture capture;
  // The references stay in use after further streams are added: a.Name is read at the end of the
  // test.
  Stream& a = AddStream(capture, 4, 1, 0, 10);
  a.iNbrOfChannels = 2;
  a.iSampleLength = 16;
  a.fSampleRate = 48;
  a.SlotColor = 0x123456;
  Stream& b = AddStream(capture, 4, 1, 0, 10);
  b.Mode = 1;
  b.Enable = 0;
  Stream& bra = AddStream(capture, 4, 0, 0, 10);
  bra.iSampleInterval = 0;  // no repeat period
  Stream& bra2 = AddStream(capture, 4, 0, 0, 10);
  bra2.iSampleInterval = 48;
  bra2.iSampleLength = 64;
  bra2.iHStart = 0;
  // Mode 1 gives the marker M; modes 0 and 2 both give A.
  bra2.Mode = 2;
  // An Enable of 2 must show as unchecked, so the row can't simply test for non-zero.
  bra2.Enable = 2;
  AddStream(capture, 2, 3, 0, 10).Mode = 0;
  // A slave without ports adds no row, which is why five streams give five rows.
  SlaveOf(capture, 7);  // no ports
  const std::vector<PortListRow> rows = RefreshPortList(capture);
  ASSERT_EQ(rows.size(), 5u);
  const std::string braText = BraDescription(CapturedStreamCapacity(bra2));
  // Makes sure this row tests a computed capacity and not the fallback text that bra already
  // covers.
  EXPECT_NE(braText, kBraNoCapacity);
  // Slave 4 comes before slave 2 and port 1 before port 0, the order in which they were added. The
  // stream number restarts at 0 in each port.
  const struct {
    bool enabled;
    const char *marker, *slv, *dp, *number;
    std::string description;
  } expected[] = {{true, "A", "4", "1", "0", "Audio : 2 channels, 16 bit / 48 kHz"},
                  {false, "M", "4", "1", "1", "Audio : 0 channels, 1 bit / 0 kHz"},
                  {true, "A", "4", "0", "0", kBraNoCapacity},
                  {false, "A", "4", "0", "1", braText},
                  {true, "A", "2", "3", "0", "Audio : 0 channels, 1 bit / 0 kHz"}};
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].Enabled, expected[k].enabled) << k;
    EXPECT_EQ(rows[k].Marker, expected[k].marker) << k;
    EXPECT_EQ(rows[k].Slv, expected[k].slv) << k;
    EXPECT_EQ(rows[k].DP, expected[k].dp) << k;
    EXPECT_EQ(rows[k].Number, expected[k].number) << k;
    EXPECT_EQ(rows[k].Description, expected[k].description) << k;
  }
  EXPECT_EQ(rows[0].SlotColor, 0x123456u);
  // Refreshing also writes the description into the stream's Name.
  EXPECT_EQ(a.Name, rows[0].Description);
  EXPECT_EQ(bra.Name, kBraNoCapacity);
  EXPECT_EQ(bra2.Name, braText);
  // These are positions in the capture, not the numbers shown: slave 2 is the second device, and
  // its port 3 is the first port there.
  EXPECT_EQ((std::vector<int64_t>{rows[4].Slave, rows[4].Port, rows[4].StreamIndex}), (std::vector<int64_t>{1, 0, 0}));
  // The names stored by the first refresh must not change the result of a second.
  EXPECT_EQ(RefreshPortList(capture), rows);
  EXPECT_TRUE(RefreshPortList(*std::make_shared<ZelCapture>()).empty());
}

TEST(PortListTest, CheckBoxEnablesAndChoosesTheStream) {
  ZelParserState state = StateOf(std::make_shared<ZelCapture>());
  ZelCapture& capture = *state.Capture;
  AddStream(capture, 4, 1, 0, 10);
  Stream& second = AddStream(capture, 4, 2, 0, 10);
  AddStream(capture, 4, 2, 0, 10);
  // Takes the displayed texts. Slave 4 is at position 0 and port 2 at position 1, after port 1.
  const PortStreamRef ref = ResolvePortRow(capture, "4", "2", "0");
  EXPECT_EQ(ref, (PortStreamRef{0, 1, 0}));
  EXPECT_EQ(StreamOf(capture, ref), &second);
  EXPECT_TRUE(StreamCheckChanged(state, ref, false));
  EXPECT_EQ(second.Enable, 0);
  // Clearing a box selects the stream too, just as ticking it does.
  EXPECT_EQ((std::vector<int>{state.iAxSlaveID, state.iAxPortID, state.iAxStreamID}), (std::vector<int>{0, 1, 0}));
  EXPECT_TRUE(StreamCheckChanged(state, ResolvePortRow(capture, "4", "2", "1"), true));
  EXPECT_EQ(state.iAxStreamID, 1);
  EXPECT_TRUE(StreamCheckChanged(state, ref, true));
  EXPECT_EQ(second.Enable, 1);

  // Rows that lead to no stream change nothing.
  EXPECT_EQ(ResolvePortRow(capture, "9", "2", "0"), (PortStreamRef{-1, -1, 0}));
  // A port that isn't found still leaves the slave's position in the result, with -1 for the port.
  EXPECT_EQ(ResolvePortRow(capture, "4", "5", "0"), (PortStreamRef{0, -1, 0}));
  // The stream number is narrowed to eight signed bits, so 200 becomes -56, and StreamOf must
  // reject it.
  EXPECT_EQ(ResolvePortRow(capture, "4", "2", "200").StreamIndex, static_cast<int8_t>(200));
  // The port has streams 0 and 1, so the second entry is one past the end.
  for (const PortStreamRef& bad : {ResolvePortRow(capture, "9", "2", "0"), ResolvePortRow(capture, "4", "2", "2"),
                                   ResolvePortRow(capture, "4", "2", "200")}) {
    EXPECT_EQ(StreamOf(capture, bad), nullptr);
    EXPECT_FALSE(StreamCheckChanged(state, bad, false));
  }
  // Still the choice made by the last valid call, which selected stream 0.
  EXPECT_EQ(state.iAxStreamID, 0);
}

}  // namespace
}  // namespace corvalis
