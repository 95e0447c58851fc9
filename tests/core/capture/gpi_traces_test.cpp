/*
 * Checks the trace model that BuildTraces makes from a walked capture and a list of register
 * signals. Traces 0 to 6 are the low GPI bits, trace 7 is the whole GPI byte, and the signals
 * follow from trace 8 in the order given. A signal holds the value of the last access to its
 * register, masked and shifted down. The tests read values through LogicTraces, first on small
 * hand-made captures and then on random ones, where a plain walk over the frames serves as the
 * reference for values and range summaries.
 */
#include "core/capture/gpi_traces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/capture/command_lookup.h"
#include "gpi_support.h"

namespace corvalis {
namespace {

using test_walk::kNak;
using test_walk::Read;
using test_walk::Write;

// The values of one trace over every frame.
std::vector<int> Trace(const GpiTraces& traces, int64_t trace) {
  std::vector<int> values;
  // LastFrame is inclusive and is -1 without frames, which leaves the list empty.
  for (int64_t f = 0; f <= traces.LastFrame(); ++f) values.push_back(traces.LogicTraces(f, trace));
  return values;
}

// v from frame `from` on, 0 before.
std::vector<int> Step(size_t count, size_t from, int v) {
  // With v 0 this is a trace that stays at 0, as expected of signals that find nothing.
  std::vector<int> values(count, 0);
  for (size_t f = from; f < count; ++f) values[f] = v;
  return values;
}

TEST(GpiBuildTracesTest, GpiTracesAreTheBitsAndTheByte) {
  const auto capture = test_gpi::Capture(4, {}, {{1, 0x85}, {2, 0xFF}});
  const auto traces = BuildTraces(*capture, {});
  ASSERT_EQ(traces->FrameCount(), 4u);
  // Without signals there are the eight GPI traces.
  EXPECT_EQ(traces->TraceCount(), 8);
  // 0x85 is 1000 0101 in binary: bits 0, 2 and 7 are set. The first two show in traces 0 and 2,
  // and all three add up to 133 in trace 7.
  std::vector<int> bits;
  for (int64_t n = 0; n < 7; ++n) bits.push_back(traces->LogicTraces(1, n));
  EXPECT_EQ(bits, (std::vector<int>{1, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(traces->LogicTraces(1, 7), 133);
  // Bit 7 has no trace of its own but counts in the byte.
  EXPECT_EQ(traces->LogicTraces(2, 6), 1);
  EXPECT_EQ(traces->LogicTraces(2, 7), 255);
  EXPECT_EQ(Trace(*traces, 7), (std::vector<int>{0, 133, 255, 0}));
  // Nothing outside the model.
  EXPECT_EQ(traces->LogicTraces(4, 7), 0);
  EXPECT_EQ(traces->LogicTraces(1, 8), 0);
  EXPECT_EQ(traces->LogicTraces(-1, 0), 0);
}

// The sample-and-hold walk of register signals, as the capture's own
// analysis records the accesses.
TEST(GpiBuildTracesTest, RegisterSignalsHoldTheLastAccess) {
  constexpr size_t kFrames = 16;
  struct Case {
    const char* what;
    std::map<size_t, uint64_t> commands;
    GpiSignal signal;
    std::vector<int> expected;
  };
  // A write counts one frame later than a read, so a write in frame 4 and a read in frame 5 both
  // take effect in frame 5, where the write is applied last and stays. The masked value is shifted
  // down by the mask's trailing zeros: 0xB5 & 0x30 is 0x30, shown as 3. Mask 0x100 has no bit in
  // common with an 8-bit value and gives 0.
  const std::vector<Case> cases = {
      {"a write shows from the next frame", {{10, Write(1, 0x40, 0x5A)}}, {1, 0x40, 0xFF}, Step(kFrames, 11, 0x5A)},
      {"a read shows from its own frame", {{7, Read(1, 0x40, 0x03)}}, {1, 0x40, 0xFF}, Step(kFrames, 7, 3)},
      {"a write and a read meeting in one frame leave the write",
       {{4, Write(1, 0x40, 0x10)}, {5, Read(1, 0x40, 0x20)}},
       {1, 0x40, 0xFF},
       Step(kFrames, 5, 0x10)},
      {"a read the slave did not acknowledge counts", {{2, Write(1, 0x40, 0x44)}, {6, Read(1, 0x40, 0x00, kNak)}},
       {1, 0x40, 0xFF}, [] {
         // 0x44 is held in frames 3 to 5, until the unacknowledged read puts 0 in its place in
         // frame 6.
         std::vector<int> v(kFrames, 0);
         for (size_t f = 3; f < 6; ++f) v[f] = 0x44;
         return v;
       }()},
      {"mask 0x30 on 0xB5", {{1, Write(1, 0x40, 0xB5)}}, {1, 0x40, 0x30}, Step(kFrames, 2, 3)},
      {"mask 0x05 on 0x07 keeps its gap", {{1, Write(1, 0x40, 0x07)}}, {1, 0x40, 0x05}, Step(kFrames, 2, 5)},
      {"mask 0x100", {{1, Write(1, 0x40, 0xFF)}}, {1, 0x40, 0x100}, Step(kFrames, 0, 0)},
      {"mask 0", {{1, Write(1, 0x40, 0xFF)}}, {1, 0x40, 0}, Step(kFrames, 0, 0)},
      {"only the low 8 bits of the slave are looked up", {{1, Write(1, 0x40, 0x21)}}, {0x101, 0x40, 0xFF},
       Step(kFrames, 2, 0x21)},
      {"a slave never captured", {{1, Write(1, 0x40, 0x21)}}, {2, 0x40, 0xFF}, Step(kFrames, 0, 0)},
      {"a register the slave never saw", {{1, Write(1, 0x40, 0x21)}}, {1, 0x41, 0xFF}, Step(kFrames, 0, 0)},
  };
  for (const Case& c : cases) {
    const auto capture = test_gpi::Capture(kFrames, c.commands);
    // The signal beside another one, which is built whatever the first finds.
    const auto traces = BuildTraces(*capture, {c.signal, {1, 0x40, 0xFF}});
    // Eight GPI traces and two signals. A signal that finds no slave or register still takes its
    // place, so the indices of later ones do not shift.
    EXPECT_EQ(traces->TraceCount(), 10) << c.what;
    EXPECT_EQ(Trace(*traces, 8), c.expected) << c.what;
  }
}

TEST(GpiBuildTracesTest, AnUnknownSlaveLeavesTheOtherSignalsBuilt) {
  const auto capture = test_gpi::Capture(8, {{3, Write(1, 0x40, 0x12)}});
  const auto traces = BuildTraces(*capture, {{9, 0x40, 0xFF}, {1, 0x40, 0xFF}});
  EXPECT_EQ(Trace(*traces, 8), Step(8, 0, 0));
  EXPECT_EQ(Trace(*traces, 9), Step(8, 4, 0x12));
}

// Histories that the analysis never makes: an entry before the frame the walk
// has reached stops its history, and one frame takes one entry of each.
TEST(GpiBuildTracesTest, AHistoryOutOfOrderStopsAtTheEntryItPassed) {
  auto capture = test_gpi::Capture(10);
  // The capture holds only PINGs, so the slave, the register and its history are entered by hand.
  const int8_t slave = FindOrAddSlave(*capture, 3);
  auto& history = *CapturedDeviceAt(*capture, slave)->CapturedRegisters[static_cast<size_t>(
      FindOrAddRegister(*capture, slave, 0x50))];
  history.AddCWRead(0x11, 2);
  history.AddCWRead(0x22, 2);  // a second read in frame 2: never taken, nor the one after it
  history.AddCWRead(0x33, 6);
  history.AddCWWrite(0x44, 7);
  const auto traces = BuildTraces(*capture, {{3, 0x50, 0xFF}});
  // After frame 2 the second read is behind the walk and blocks 0x33 as well. Writes have a
  // position of their own, so the one in frame 7 still shows from frame 8.
  EXPECT_EQ(Trace(*traces, 8), (std::vector<int>{0, 0, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x44, 0x44}));
}

// The change lists and the GPI pyramid against the walk over every frame and
// plain scans, on random captures.
TEST(GpiBuildTracesTest, TheCompactModelAgreesWithAWalkOverEveryFrame) {
  // The fixed seed gives the same captures on each run, so a failure can be repeated.
  std::mt19937 random(55);
  constexpr size_t kFrames = 1500;
  std::vector<uint8_t> bytes(kFrames);
  // About two thirds of the bytes are 0x41, which leaves stretches of equal frames for the checks
  // of constant ranges.
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 3 == 0 ? random() : 0x41);
  auto capture = test_gpi::GpiCapture(bytes, kFrames);
  const int8_t slave = FindOrAddSlave(*capture, 5);
  auto& history =
      *CapturedDeviceAt(*capture, slave)->CapturedRegisters[static_cast<size_t>(FindOrAddRegister(*capture, slave, 7))];
  // Frames are added in rising order with at most one read and one write each, so neither history
  // gets stuck.
  for (uint32_t f = 0; f < kFrames; ++f) {
    if (random() % 40 == 0) history.AddCWRead(static_cast<uint8_t>(random()), f);
    if (random() % 40 == 0) history.AddCWWrite(static_cast<uint8_t>(random()), f);
  }
  // These cover the full byte, a shift of 2, a mask with a gap and a single bit.
  const std::vector<int64_t> masks = {0xFF, 0x0C, 0x81, 0x10};
  std::vector<GpiSignal> signals;
  for (int64_t mask : masks) signals.push_back({5, 7, mask});
  const auto traces = BuildTraces(*capture, signals);

  // The walk as it visits each frame.
  for (size_t k = 0; k < masks.size(); ++k) {
    int shift = 0;
    while (shift < 7 && ((masks[k] >> shift) & 1) == 0) ++shift;
    uint8_t held = 0;
    size_t r = 0;
    size_t w = 0;
    for (uint32_t f = 0; f < kFrames; ++f) {
      // The read goes first so that a write due in the same frame overrides it. The two positions
      // r and w advance independently.
      if (r < history.CWReadFrame().size() && history.CWReadFrame()[r] == f) held = history.CWReadValue()[r++];
      if (w < history.CWWriteFrame().size() && history.CWWriteFrame()[w] + 1 == f) held = history.CWWriteValue()[w++];
      ASSERT_EQ(traces->LogicTraces(f, static_cast<int64_t>(8 + k)), ((masks[k] & held) >> shift) & 0xFF)
          << "mask " << masks[k] << " frame " << f;
    }
  }
  // Summaries over ranges, against plain scans.
  for (int probe = 0; probe < 3000; ++probe) {
    const int64_t first = static_cast<int64_t>(random() % kFrames);
    // Odd probes span up to 600 frames and even ones up to 40, cut off at the last frame, so that
    // both long and short ranges are summarised.
    const int64_t last = std::min<int64_t>(kFrames - 1, first + static_cast<int64_t>(random() % (probe % 2 ? 600 : 40)));
    uint8_t andBits = 0xFF;
    uint8_t orBits = 0;
    for (int64_t f = first; f <= last; ++f) {
      andBits &= bytes[static_cast<size_t>(f)];
      orBits |= bytes[static_cast<size_t>(f)];
    }
    uint8_t gotAnd = 0;
    uint8_t gotOr = 0;
    traces->GpiAndOr(first, last, gotAnd, gotOr);
    ASSERT_EQ(gotAnd, andBits) << first << ".." << last;
    ASSERT_EQ(gotOr, orBits) << first << ".." << last;
    for (int64_t t = 0; t < traces->TraceCount(); ++t) {
      // Each frame is compared with the first of the range, so a range of one frame is constant.
      bool constant = true;
      for (int64_t f = first + 1; f <= last; ++f) constant &= traces->LogicTraces(f, t) == traces->LogicTraces(first, t);
      ASSERT_EQ(traces->Constant(t, first, last), constant) << "trace " << t << " " << first << ".." << last;
    }
  }
}

TEST(GpiBuildTracesTest, ACaptureWithoutFramesHasNoFrames) {
  ZelCapture capture;
  const auto traces = BuildTraces(capture, {{1, 2, 3}});
  EXPECT_EQ(traces->FrameCount(), 0u);
  EXPECT_EQ(traces->LastFrame(), -1);
  // The number of traces depends on the signals alone: eight and one, even with no frame to show.
  EXPECT_EQ(traces->TraceCount(), 9);
  EXPECT_EQ(traces->LogicTraces(0, 0), 0);
}

TEST(GpiSignalListTest, RowsShowTheTablesWithEightRegisterDigits) {
  Module1Module m;
  m.iGPISlave = {1, 11};
  m.iGPIReg = {0x1F, 0x18040};
  m.iGPIMask = {255, 0x0F};
  m.strGPILabel = {"Signal 0", "Gain"};
  m.strGPISearchValue = {"", "0b1X"};
  // The slave is shown in decimal, the register with eight hex digits and the mask with two.
  const auto rows = SignalListRows(m);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::array<std::string, 5>{"1", "0x0000001F", "0xFF", "Signal 0", ""}));
  EXPECT_EQ(rows[1], (std::array<std::string, 5>{"11", "0x00018040", "0x0F", "Gain", "0b1X"}));
  // A signal takes slave, register and mask from the same index of the three tables; label and
  // search text play no part in it.
  const std::vector<GpiSignal> signals = GpiSignalsOf(m);
  ASSERT_EQ(signals.size(), 2u);
  EXPECT_EQ(signals[1].Slave, 11);
  EXPECT_EQ(signals[1].Reg, 0x18040);
  EXPECT_EQ(signals[1].Mask, 0x0F);
}

}  // namespace
}  // namespace corvalis
