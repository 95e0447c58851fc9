#include "core/capture/frame_store.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/capture/zel_capture.h"
#include "frame_store_records.h"

namespace corvalis {
namespace {

// A record written out byte by byte: type, kind, columns, reserved, rows,
// N, then zeros up to the GPI byte at 38, flags 0, and the slots.
std::vector<uint8_t> Record(uint8_t columns, uint32_t rows, std::vector<uint8_t> slots, uint8_t gpi = 0,
                            uint32_t slotCount = 0xFFFFFFFF) {
  if (slotCount == 0xFFFFFFFF) slotCount = static_cast<uint32_t>(slots.size());
  std::vector<uint8_t> r(40 + slots.size(), 0);
  const uint8_t header[12] = {2, 2, columns, 0, uint8_t(rows), uint8_t(rows >> 8), uint8_t(rows >> 16),
                              uint8_t(rows >> 24), uint8_t(slotCount), uint8_t(slotCount >> 8),
                              uint8_t(slotCount >> 16), uint8_t(slotCount >> 24)};
  std::copy(std::begin(header), std::end(header), r.begin());
  r[38] = gpi;
  std::copy(slots.begin(), slots.end(), r.begin() + 40);
  return r;
}

FrameRecord At(uint64_t offset, uint64_t cmd = 0, uint64_t time = 0) {
  FrameRecord record;
  record.Offset = offset;
  record.iCmd = cmd;
  record.TimeStamp = time;
  return record;
}

TEST(FrameStoreTest, ViewsEqualWhatWasAppended) {
  FrameStore store;
  const uint64_t words[] = {0, 0xFFFFFFFFFFFFull, 0x800000000000ull, 0x3123B1000000ull | (7u << 7)};
  for (size_t i = 0; i < 4; ++i) {
    FrameRecord record = At(0x123456789ABCull + i, words[i], 1000000000000ull * i + 3906);
    record.ParityCheck = i == 1;
    record.DSyncCheck = i == 2;
    record.SSyncCheck = i >= 2;
    ASSERT_TRUE(store.Append(record));
    store.SetBusFrequency(i, static_cast<uint32_t>(12288000 + i));
  }
  store.SetType(3, 21);
  EXPECT_EQ(store.Size(), 4u);
  EXPECT_EQ(store.CompleteCount(), 0u);
  store.Publish(4);
  EXPECT_EQ(store.CompleteCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(store.Offset(i), 0x123456789ABCull + i);
    const FrameContent frame = *store(i);
    EXPECT_EQ(frame.iCmd, words[i]);
    EXPECT_EQ(frame.TimeStamp, 1000000000000ull * i + 3906);
    EXPECT_EQ(frame.BusFrequency, 12288000 + i);
    EXPECT_EQ(frame.ParityCheck, i == 1 ? 1 : 0);
    EXPECT_EQ(frame.DSyncCheck, i == 2 ? 1 : 0);
    EXPECT_EQ(frame.SSyncCheck, i >= 2 ? 1 : 0);
    CmdEvent expected;
    expected.Decode(words[i]);
    EXPECT_EQ(frame.Command.SummaryCMD(), expected.SummaryCMD());
    EXPECT_EQ(frame.Command.Code, expected.Code);
  }
  EXPECT_EQ(store(3)->Command.Type, 21);
  EXPECT_EQ(store(3)->Command.SummaryCMD(), "(SA=1, RA=0x23B1, D=0x07)");
}

TEST(FrameStoreTest, ManyDistinctFrequenciesStayExact) {
  FrameStore store;
  const size_t count = 70000;  // more than a 16-bit code tells apart
  for (size_t i = 0; i < count; ++i) {
    ASSERT_TRUE(store.Append(At(i)));
    store.SetBusFrequency(i, static_cast<uint32_t>(4000000000u - i * 7919));
  }
  for (size_t i = 0; i < count; i += 997) {
    EXPECT_EQ(store.BusFrequency(i), 4000000000u - i * 7919) << i;
  }
  EXPECT_EQ(store.BusFrequency(count - 1), 4000000000u - (count - 1) * 7919);
}

TEST(FrameStoreTest, AnalysisFieldsSetOneByOne) {
  FrameStore store;
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(store.Append(At(0)));
  store.SetCommentCode(1, 0x0202);
  store.SetError(1, 1);
  store.SetSSP(1, 0xFFFF);
  store.SetParitySplitLow(1, 0, 1);
  store.SetParitySplitHigh(1, 1, 1);
  store.SetComputedParity(1, 1, 1);
  store.SetParitySplitLow(1, 2, 1);  // entry 2 is not used
  FrameContent frame = *store(1);
  EXPECT_EQ(frame.CommentCode, 0x0202);
  EXPECT_EQ(frame.Error, 1);
  EXPECT_EQ(frame.SSP, 0xFFFF);
  EXPECT_EQ(frame.ParitySplitLow, (std::array<uint8_t, 3>{1, 0, 0}));
  EXPECT_EQ(frame.ParitySplitHigh, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(frame.ComputedParity, (std::array<uint8_t, 3>{0, 1, 0}));
  store.SetParity(1, 2, 1, 3);
  EXPECT_EQ(store.Error(1), 1);  // the parity bits leave Error alone
  EXPECT_EQ(store.ParitySplitLow(1, 0), 0);
  EXPECT_EQ(store.ParitySplitLow(1, 1), 1);
  EXPECT_EQ(store.ParitySplitHigh(1, 0), 1);
  EXPECT_EQ(store.ComputedParity(1, 0) + store.ComputedParity(1, 1), 2);
  store.SetError(1, 0);
  EXPECT_EQ(store.Error(1), 0);
  EXPECT_EQ(store.ComputedParity(1, 1), 1);
  // The neighbours are untouched.
  EXPECT_EQ(store(0)->CommentCode + store(2)->CommentCode + store(0)->Error + store(2)->SSP, 0);
}

TEST(FrameStoreTest, RowsColumnsGpiAndBitsComeFromTheFile) {
  // Frame 0: 3 rows x 2 columns, slots (0,0), (1,1), (2,0) and (2,1) set by
  // bytes of any non-zero value. Frame 1: 1 row of 17 columns, slots 0, 15
  // and 16 set: the column-16 slot has no bit.
  std::vector<uint8_t> bytes = Record(2, 3, {1, 0, 0, 0x80, 5, 0xFF}, 0x5A);
  const uint64_t second = bytes.size();
  std::vector<uint8_t> wide(17, 0);
  wide[0] = wide[15] = wide[16] = 1;
  const std::vector<uint8_t> record = Record(17, 0x00030001, wide);  // row count: low 16 bits
  bytes.insert(bytes.end(), record.begin(), record.end());
  FrameStore store;
  store.AttachFile(MappedFile::FromBytes(bytes));
  ASSERT_TRUE(store.Append(At(0)));
  ASSERT_TRUE(store.Append(At(second)));

  const FrameContent first = *store(0);
  EXPECT_EQ(first.Rows, 3);
  EXPECT_EQ(first.Columns, 2);
  EXPECT_EQ(first.GPI, 0x5A);
  EXPECT_EQ(first.Bits, (std::vector<uint16_t>{0b01, 0b10, 0b11, 0}));
  const FrameContent wideFrame = *store(1);
  EXPECT_EQ(wideFrame.Rows, 1);
  EXPECT_EQ(wideFrame.Columns, 17);
  EXPECT_EQ(wideFrame.Bits, (std::vector<uint16_t>{0x8001, 0}));
  EXPECT_EQ(store.Shape(1)->Rows, 1);
  EXPECT_EQ(store.Shape(1)->Columns, 17);
}

TEST(FrameStoreTest, SlotsPastTheRecordReadAsZero) {
  // 4 rows x 2 columns but N = 3: the slots past N read 0, not the bytes
  // of the record after it (all ones here) nor of any earlier record.
  std::vector<uint8_t> bytes = Record(2, 2, {1, 1, 1, 1});
  const uint64_t second = bytes.size();
  const std::vector<uint8_t> shortRecord = Record(2, 4, {0, 1, 1});
  bytes.insert(bytes.end(), shortRecord.begin(), shortRecord.end());
  const std::vector<uint8_t> after(60, 0xFF);
  bytes.insert(bytes.end(), after.begin(), after.end());
  FrameStore store;
  store.AttachFile(MappedFile::FromBytes(bytes));
  ASSERT_TRUE(store.Append(At(0)));
  ASSERT_TRUE(store.Append(At(second)));
  EXPECT_EQ(store(1)->Bits, (std::vector<uint16_t>{0b10, 0b01, 0, 0, 0}));
}

TEST(FrameStoreTest, CountsAboveTheirLimitsAllocateNothingExtra) {
  // A row count of 0xFFFF0002 keeps its low 16 bits (2 rows); N above the
  // most slots a record may hold is cut to that limit.
  std::vector<uint8_t> bytes = Record(1, 0xFFFF0002, {1, 1}, 0, 0x00FFFFFF);
  bytes.resize(zel::kHeaderSize + zel::kMaxSlots, 0);
  FrameStore store;
  store.AttachFile(MappedFile::FromBytes(bytes));
  ASSERT_TRUE(store.Append(At(0)));
  EXPECT_EQ(store.Shape(0)->SlotCount, 4097u);
  EXPECT_EQ(store(0)->Bits, (std::vector<uint16_t>{1, 1, 0}));
}

TEST(FrameStoreTest, GpiReadsZeroWhenTheControlWordCameFromTheSlots) {
  FrameStore store;
  store.AttachFile(MappedFile::FromBytes(Record(2, 1, {0, 0}, 0x77)));
  FrameRecord record = At(0);
  record.GPICleared = true;
  ASSERT_TRUE(store.Append(record));
  EXPECT_EQ(store.GPI(0), 0);
  EXPECT_EQ(store(0)->GPI, 0);
}

TEST(FrameStoreTest, RecordsTheFileNoLongerHoldsWholeAreNotRead) {
  // A record past the file's end, and one whose last slot byte is missing: nothing is made up.
  std::vector<uint8_t> bytes = Record(2, 1, {1, 1});
  const uint64_t second = bytes.size();
  std::vector<uint8_t> cut = Record(2, 1, {1, 1});
  cut.pop_back();
  bytes.insert(bytes.end(), cut.begin(), cut.end());
  FrameStore store;
  store.AttachFile(MappedFile::FromBytes(bytes));
  ASSERT_TRUE(store.Append(At(0)));
  ASSERT_TRUE(store.Append(At(second)));
  ASSERT_TRUE(store.Append(At(5000)));
  EXPECT_EQ(store.GPI(0), 0);
  for (size_t i : {1, 2}) {
    EXPECT_FALSE(store(i).has_value()) << i;
    EXPECT_FALSE(store.Shape(i).has_value()) << i;
    EXPECT_EQ(store.GPI(i), std::nullopt) << i;
  }
}

TEST(FrameStoreTest, OffsetsBeyondFortyEightBitsAreRefused) {
  FrameStore store;
  EXPECT_TRUE(store.Append(At(FrameStore::kMaxOffset)));
  EXPECT_FALSE(store.Append(At(FrameStore::kMaxOffset + 1)));
  EXPECT_EQ(store.Size(), 1u);
  EXPECT_EQ(store.Offset(0), FrameStore::kMaxOffset);
}

TEST(FrameStoreTest, AMillionFramesTakeAtMostThirtyTwoBytesEach) {
  FrameStore store;
  const uint64_t count = 1000000;
  for (uint64_t i = 0; i < count; ++i) ASSERT_TRUE(store.Append(At(i * 136, i, i * 3906)));
  EXPECT_LE(store.ResidentBytes(), 32 * count);
  EXPECT_GE(store.ResidentBytes(), FrameStore::kBytesPerFrame * count);
  EXPECT_EQ(store.iCmd(count - 1), count - 1);
  EXPECT_EQ(store.TimeStamp(count - 1), (count - 1) * 3906);
}

// Frames as the reader gives them from a capture of one shape: the offsets,
// time stamps and frequencies follow their runs and cost nothing per frame.
TEST(FrameStoreTest, RegularFramesTakeAtMostEighteenBytesEach) {
  FrameStore store;
  const uint64_t count = 1000000;
  for (uint64_t i = 0; i < count; ++i) {
    FrameRecord record = At(i * 136, i, i * 20833 + i / 3);
    record.ShapeKnown = true;
    record.Rows = 48;
    record.Columns = 2;
    record.End = record.Offset + 136;
    ASSERT_TRUE(store.Append(record));
    if (i > 0) store.SetBusFrequency(i - 1, 12288000);
  }
  store.SetBusFrequency(count - 1, 12288000);
  EXPECT_LE(store.ResidentBytes(), 18 * count);
  EXPECT_EQ(store.Offset(count - 1), (count - 1) * 136);
  EXPECT_EQ(store.TimeStamp(count - 1), (count - 1) * 20833 + (count - 1) / 3);
  EXPECT_EQ(store.BusFrequency(count - 1), 12288000u);
}

// Every field of every frame reads back as it was given, over records that
// break each pattern the store relies on, in chunks and across their borders.
TEST(FrameStoreTest, EveryFieldReadsBackAsAppended) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const size_t count = 5 * FrameStore::kChunkFrames + 123;
    const test_store::Frames frames = test_store::RandomFrames(seed, count);
    FrameStore store;
    std::vector<uint32_t> hz(count, 0);
    std::mt19937_64 rng(seed);
    for (size_t i = 0; i < count; ++i) {
      ASSERT_TRUE(store.Append(frames.Records[i])) << seed << " " << i;
      // The reader's order: a frame's frequency once the next one is in.
      if (i > 0) {
        store.SetBusFrequency(i - 1, frames.Hz[i - 1]);
        hz[i - 1] = frames.Hz[i - 1];
      }
    }
    // Then some in any order: the last frame's, and others set again,
    // to a new value or to the one they have.
    for (size_t k = 0; k < 40; ++k) {
      const size_t i = k == 0 ? count - 1 : rng() % count;
      const uint32_t value = rng() % 3 == 0 ? hz[i] : static_cast<uint32_t>(rng() % 3 == 0 ? 0 : rng());
      store.SetBusFrequency(i, value);
      hz[i] = value;
    }
    ASSERT_EQ(store.Size(), count);
    for (size_t i = 0; i < count; ++i) {
      const FrameRecord& r = frames.Records[i];
      ASSERT_EQ(store.Offset(i), r.Offset) << seed << " " << i;
      ASSERT_EQ(store.TimeStamp(i), r.TimeStamp) << seed << " " << i;
      ASSERT_EQ(store.iCmd(i), r.iCmd) << seed << " " << i;
      ASSERT_EQ(store.BusFrequency(i), hz[i]) << seed << " " << i;
      ASSERT_EQ(store.ParityCheck(i), r.ParityCheck) << seed << " " << i;
      ASSERT_EQ(store.DSyncCheck(i), r.DSyncCheck) << seed << " " << i;
      ASSERT_EQ(store.SSyncCheck(i), r.SSyncCheck) << seed << " " << i;
    }
    // The chunk views give the same, their frequencies too.
    std::vector<FrameStore::ChunkView> views;
    for (size_t chunk = 0; chunk < store.ChunkCount(); ++chunk) views.push_back(store.View(chunk));
    for (const FrameStore::ChunkView& v : views) {
      for (size_t s = 0; s < v.Count; ++s) {
        const size_t i = v.First + s;
        ASSERT_EQ(uint64_t{v.CmdHigh[s]} << 32 | v.CmdLow[s], frames.Records[i].iCmd);
        ASSERT_EQ(v.BusFrequency[s], hz[i]) << seed << " " << i;
        ASSERT_EQ(v.ReaderFlags[s] & 7, store.ParityCheck(i) | store.DSyncCheck(i) << 1 | store.SSyncCheck(i) << 2);
      }
    }
  }
}

TEST(FrameStoreTest, AFullStoreTakesNoMore) {
  // A lowered limit, inside a chunk and at a chunk's end, stands for the
  // 2^32 frames of a real store.
  for (const uint64_t limit : {uint64_t{0}, uint64_t{1}, uint64_t{1000}, uint64_t{FrameStore::kChunkFrames},
                               uint64_t{FrameStore::kChunkFrames} + 1}) {
    FrameStore store(limit);
    for (uint64_t i = 0; i < limit; ++i) ASSERT_TRUE(store.Append(At(i * 136, i, i * 3906)));
    EXPECT_FALSE(store.Append(At(limit * 136, limit, limit * 3906))) << limit;
    EXPECT_FALSE(store.Append(At(0))) << limit;
    EXPECT_EQ(store.Size(), limit);
    if (limit > 0) {
      EXPECT_EQ(store.Offset(limit - 1), (limit - 1) * 136);
    }
  }
}

TEST(ZelCaptureTest, NewCaptureHoldsItsDefaults) {
  ZelCapture capture;
  EXPECT_TRUE(capture.Frames.Empty());
  EXPECT_TRUE(capture.CapturedDevices.empty());
  EXPECT_EQ(capture.iNbrOfSlaveAlert.size(), 13u);
  EXPECT_EQ(capture.Options.iFrameLimit, 2000002u);
  EXPECT_EQ(capture.flgFileLoaded.load(), 0);
  EXPECT_EQ(capture.iNRZIInit, 0);
  EXPECT_TRUE(capture.LoadNotes.empty());
}

}  // namespace
}  // namespace corvalis
