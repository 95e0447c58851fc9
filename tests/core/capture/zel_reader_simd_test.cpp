#include "core/capture/zel_reader_simd.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../../../bench/zel_bench_capture.h"
#include "core/capture/zel_reader.h"
#include "zel_writer.h"

namespace corvalis {
namespace {

using zel::ReadRecordFields;
using zel::ReadRecordFieldsScalar;
using zel::RecordFields;
using zel::RecordRoute;

// The vector routes this processor can take.
std::vector<RecordRoute> VectorRoutes() {
  std::vector<RecordRoute> routes;
  for (RecordRoute route : {RecordRoute::kSse2, RecordRoute::kAvx2}) {
    if (zel::RouteAvailable(route)) routes.push_back(route);
  }
  return routes;
}

const char* Name(RecordRoute route) { return route == RecordRoute::kAvx2 ? "AVX2" : "SSE2"; }

// Compares every vector route with the reference on the record at `header`,
// field by field; false after the first difference.
bool SameOnEveryRoute(const uint8_t* header, bool extract, uint8_t level, const std::string& what) {
  const RecordFields want = ReadRecordFieldsScalar(header, extract, level);
  for (RecordRoute route : VectorRoutes()) {
    const RecordFields got = ReadRecordFields(route, header, extract, level);
    const std::string where = what + " " + Name(route) + (extract ? " extract" : "") + " level " +
                              std::to_string(level);
    EXPECT_EQ(got.iCmd, want.iCmd) << where;
    EXPECT_EQ(got.TimeStamp, want.TimeStamp) << where;
    EXPECT_EQ(got.GPI, want.GPI) << where;
    EXPECT_EQ(got.Flags, want.Flags) << where;
    EXPECT_EQ(got.LeadHigh, want.LeadHigh) << where;
    EXPECT_EQ(got.TrailHigh, want.TrailHigh) << where;
    EXPECT_EQ(got.Level, want.Level) << where;
    if (got != want) return false;
  }
  return true;
}

// One record with random header fields and `slotBytes` slot bytes, held in
// a buffer of exactly its size (a read past its end is a fault under the
// address sanitizer). `density` in 0..8: eighths of the slots not 0.
std::vector<uint8_t> Record(std::mt19937& random, uint32_t rowsField, uint8_t columns, uint32_t slotCountField,
                            size_t slotBytes, uint32_t density) {
  std::vector<uint8_t> record(zel::kHeaderSize + slotBytes);
  for (size_t k = 0; k < zel::kHeaderSize; ++k) record[k] = static_cast<uint8_t>(random());
  record[zel::kRecordType] = zel::kFrameRecord;
  record[zel::kFrameKind] = zel::kFrameToKeep;
  record[zel::kColumns] = columns;
  test_zel::PutU32(record, zel::kRows, rowsField);
  test_zel::PutU32(record, zel::kSlotCount, slotCountField);
  for (size_t s = 0; s < slotBytes; ++s) {
    // Values of every size, the top bit among them.
    record[zel::kSlots + s] = random() % 8 < density ? static_cast<uint8_t>(1 + random() % 255) : 0;
  }
  return record;
}

TEST(RecordRoutesTest, EveryShapeUpToTheLargestAgreesWithTheReference) {
  // Every rows x columns of at most 4,097 slots, each with the record's slot
  // count equal to the shape's, short of it or past it, at either start
  // level, with and without the control word taken from the slots.
  std::mt19937 random(58);
  uint64_t shapes = 0;
  for (uint32_t columns = 1; columns <= 255; ++columns) {
    for (uint32_t rows = columns == 1 ? 2 : 1; rows * columns <= zel::kMaxSlots; ++rows) {
      const uint32_t total = rows * columns;
      const uint32_t variant = static_cast<uint32_t>(shapes++ % 3);
      uint32_t slotCount = total;
      if (variant == 1) slotCount = static_cast<uint32_t>(random() % total);
      if (variant == 2) slotCount = std::min<uint32_t>(zel::kMaxSlots, total + 1 + random() % 40);
      const std::vector<uint8_t> record =
          Record(random, rows, static_cast<uint8_t>(columns), slotCount, slotCount, random() % 9);
      const std::string what = std::to_string(rows) + " x " + std::to_string(columns) + " with " +
                               std::to_string(slotCount) + " slots";
      for (uint8_t level : {0, 1}) {
        for (bool extract : {false, true}) {
          if (!SameOnEveryRoute(record.data(), extract, level, what)) return;
        }
      }
    }
  }
}

TEST(RecordRoutesTest, RandomRecordsAgreeWithTheReferenceAlongTheLine) {
  // Records of any header: rows fields with high bits beyond the 16 the
  // frame keeps, no rows or no columns, slot counts above 4,097 (of which
  // 4,097 are read), shapes larger than a record; the level carries from
  // record to record.
  std::mt19937 random(4097);
  uint8_t level = 0;
  for (int n = 0; n < 4000; ++n) {
    uint32_t rowsField = random() % 4 == 0 ? 48 : static_cast<uint32_t>(random() % 300);
    if (random() % 8 == 0) rowsField |= static_cast<uint32_t>(random()) << 16;
    const uint8_t columns = random() % 4 == 0 ? 2 : static_cast<uint8_t>(random() % 256);
    uint32_t slotCount = static_cast<uint32_t>(random() % (zel::kMaxSlots + 1));
    if (random() % 3 == 0) slotCount = (rowsField & 0xFFFF) * columns;
    size_t bytes = std::min<size_t>(slotCount, zel::kMaxSlots);
    if (random() % 10 == 0) {
      slotCount = zel::kMaxSlots + 1 + static_cast<uint32_t>(random() % 100000);
      bytes = zel::kMaxSlots;
    }
    const std::vector<uint8_t> record = Record(random, rowsField, columns, slotCount, bytes, random() % 9);
    const bool extract = random() % 2 == 0;
    const std::string what = "record " + std::to_string(n);
    if (!SameOnEveryRoute(record.data(), extract, level, what)) return;
    level = ReadRecordFieldsScalar(record.data(), extract, level).Level;
  }
}

// The routes over every kept record of a file, the level carried along.
void ExpectSameOverFile(const std::vector<uint8_t>& file, const std::string& name) {
  uint8_t level = 0;
  size_t records = 0;
  for (size_t pos = 0; pos + zel::kHeaderSize <= file.size(); ++records) {
    const uint8_t* header = file.data() + pos;
    pos += zel::kHeaderSize + zel::U32(header + zel::kSlotCount);
    if (header[zel::kFrameKind] != zel::kFrameToKeep) continue;
    for (bool extract : {false, true}) {
      if (!SameOnEveryRoute(header, extract, level, name + " record " + std::to_string(records))) return;
    }
    level = ReadRecordFieldsScalar(header, false, level).Level;
  }
  EXPECT_GT(records, 0u) << name;
}

TEST(RecordRoutesTest, WriterMadeCapturesAgreeWithTheReference) {
  // The benchmarks' block (48 x 2 frames of register accesses, port set-ups,
  // a bank switch, a PING with its SSP bit) and frames of other shapes and
  // kinds as the capture tests write them.
  std::vector<test_zel::ZelFrame> block(3200);
  for (size_t n = 0; n < block.size(); ++n) {
    if (n % 8 < 7) block[n].Cmd = test_zel::Access(2 + n % 2, 1 + n % 11, (n * 7) & 0xFFF, n & 0xFF) | 1;
    block[n].Data.assign(48, static_cast<uint16_t>((n * 0x9E37) & 0xFFFE));
  }
  zel_bench::AddBlockSetUps(block);
  ExpectSameOverFile(test_zel::WriteZel(block), "block");

  std::mt19937 random(7);
  std::vector<test_zel::ZelFrame> mixed;
  for (int n = 0; n < 600; ++n) {
    test_zel::ZelFrame f;
    f.Cmd = test_zel::Access(2 + n % 2, n % 12, random() & 0xFFFF, random() & 0xFF) | uint64_t(n % 3) << 7;
    f.Rows = static_cast<uint16_t>(n % 5 == 0 ? 1 + random() % 80 : 48);
    f.Columns = static_cast<uint8_t>(n % 7 == 0 ? 1 + random() % 20 : 2);
    f.Data.resize(f.Rows);
    for (auto& w : f.Data) w = static_cast<uint16_t>(random() & 0xFFFE);
    if (n % 40 == 39) f.Kind = 0;
    if (n % 13 == 0) f.SlotCount = static_cast<uint32_t>(f.Rows * f.Columns / 2);
    f.GPI = static_cast<uint8_t>(random());
    f.Flags = static_cast<uint8_t>(random() & 7);
    mixed.push_back(f);
  }
  ExpectSameOverFile(test_zel::WriteZel(mixed), "mixed");
}

TEST(RecordRoutesTest, ReaderKeepsTheReferenceFieldsAndParity) {
  // The reader over its own route gives what the reference gives, record by
  // record, along the parity chain.
  std::mt19937 random(11);
  std::vector<test_zel::ZelFrame> frames;
  for (int n = 0; n < 500; ++n) {
    test_zel::ZelFrame f;
    f.Cmd = test_zel::Access(3, 1 + n % 11, random() & 0xFFFF, random() & 0xFF) | 1;
    f.Rows = static_cast<uint16_t>(n % 9 == 0 ? 1 + random() % 60 : 48);
    f.Columns = static_cast<uint8_t>(n % 11 == 0 ? 1 + random() % 30 : 2);
    f.Data.resize(f.Rows);
    for (auto& w : f.Data) w = static_cast<uint16_t>(random() & 0xFFFE);
    f.Flags = static_cast<uint8_t>(random() & 7);
    frames.push_back(f);
  }
  const std::vector<uint8_t> bytes = test_zel::WriteZel(frames);
  for (int64_t extract : {0, 1}) {
    ZelCapture capture;
    capture.Options.flgExtractCW = extract;
    ASSERT_EQ(FileLoadZelRev2(capture, MappedFile::FromBytes(bytes)), FileResult::kOk);
    ASSERT_EQ(capture.Frames.Size(), frames.size());
    uint8_t level = 0;
    uint8_t previousHigh = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      const uint8_t* header = bytes.data() + capture.Frames.Offset(i);
      const RecordFields want = ReadRecordFieldsScalar(header, extract != 0, level);
      level = want.Level;
      const std::string where = "frame " + std::to_string(i) + (extract ? " extract" : "");
      EXPECT_EQ(capture.Frames.iCmd(i), want.iCmd) << where;
      EXPECT_EQ(capture.Frames.TimeStamp(i), want.TimeStamp) << where;
      EXPECT_EQ(capture.Frames.ParityCheck(i), extract ? 0 : want.Flags & 1) << where;
      EXPECT_EQ(capture.Frames.DSyncCheck(i), (want.Flags >> 1) & 1) << where;
      EXPECT_EQ(capture.Frames.SSyncCheck(i), (want.Flags >> 2) & 1) << where;
      EXPECT_EQ(capture.Frames.GPI(i), extract ? 0 : want.GPI) << where;
      EXPECT_EQ(capture.Frames.ParitySplitLow(i, 0), want.LeadHigh) << where;
      EXPECT_EQ(capture.Frames.ParitySplitHigh(i, 0), want.TrailHigh) << where;
      EXPECT_EQ(capture.Frames.ComputedParity(i, 0), (want.LeadHigh ^ previousHigh) & 1) << where;
      previousHigh = want.TrailHigh;
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace corvalis
