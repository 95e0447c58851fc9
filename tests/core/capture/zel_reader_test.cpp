/*
 * Checks the ZEL reader by building captures in memory and comparing what the loaded ZelCapture
 * holds. Test frames go through WriteZel to become file bytes, and FileLoadZelRev2 turns those
 * bytes into frames, load notes, a loaded flag and byte positions that the tests then inspect.
 * Several tests damage one record, either by giving the writer unusual fields or by patching or
 * cutting the bytes, and expect the frames before it to survive. Two tests go through real files
 * instead, and the last ones call GetFrequency directly. Many expected offsets are multiples of
 * 136, the size of a default record: a 40-byte header plus 48 x 2 slot bytes.
 */
#include "core/capture/zel_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stop_token>
#include <vector>

#include "../test_support.h"
#include "zel_writer.h"

namespace corvalis {
namespace {

using test_zel::WriteZel;
using test_zel::ZelFrame;
using test_zel::ZelWriterOptions;

// Wraps the bytes as a MappedFile so that most tests need no disk. Options such as the frame limit
// must be set on the capture before this call, because the reader applies them while loading.
FileResult Load(ZelCapture& capture, const std::vector<uint8_t>& bytes) {
  return FileLoadZelRev2(capture, MappedFile::FromBytes(bytes));
}

// Default frames carry no time stamp of their own, so WriteZel places them 3906 ns apart starting
// at 0.
std::vector<ZelFrame> Frames(size_t count) { return std::vector<ZelFrame>(count); }

// Fixes the time stamp of one frame; WriteZel then uses it in place of the previous time plus the
// period.
ZelFrame At(uint64_t time) {
  ZelFrame frame;
  frame.TimeStamp = time;
  return frame;
}

TEST(ZelWriterTest, OneFrameIsWrittenByteByByte) {
  // 1 row x 2 columns of a WRITE of device 1: the control word with 0xB1,
  // dynamic sync 15 and parity 1 (both slots lie in the leading part; the
  // data slot turns the line high, so one slot is at level 1).
  ZelFrame frame;
  // Code 3 and address 1 give the leading byte 0x31. The last byte is dynamic sync 15 << 3 = 0x78
  // plus the parity bit 4, which makes 0x7C.
  frame.Cmd = test_zel::Access(3, 1, 0, 0);
  frame.Rows = 1;
  frame.Data = {0b10};
  frame.TimeStamp = 2000003;  // 2 ms + 3 ns
  frame.GPI = 0x42;
  frame.Flags = 4;
  const std::vector<uint8_t> expected = {
      2, 2, 2, 0,  1, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,  3, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,
      0, 0, 0, 0,  0x31, 0x00, 0x00, 0xB1, 0x00, 0x7C,  0x42, 4,  0, 1};
  EXPECT_EQ(WriteZel({frame}), expected);
}

// A file of zero bytes counts as a successful load, so the loaded flag is set even though there
// are no frames.
TEST(ZelReaderTest, EmptyFileLoadsNoFrames) {
  ZelCapture capture;
  EXPECT_EQ(Load(capture, {}), FileResult::kOk);
  EXPECT_TRUE(capture.Frames.Empty());
  EXPECT_EQ(capture.flgFileLoaded.load(), 1);
  EXPECT_EQ(capture.iZELFileSize.load(), 0);
}

// Byte 0 of a record is its type. A wrong type in the very first record fails the load and leaves
// the flag at 0.
TEST(ZelReaderTest, FirstByteOtherThanTwoIsInvalid) {
  ZelCapture capture;
  std::vector<uint8_t> bytes = WriteZel(Frames(1));
  bytes[0] = 1;
  EXPECT_EQ(Load(capture, bytes), FileResult::kInvalidFormat);
  EXPECT_TRUE(capture.Frames.Empty());
  EXPECT_EQ(capture.flgFileLoaded.load(), 0);
}

// A bad record type later in the file also returns kInvalidFormat, but the two frames already read
// stay usable and count as complete. The load position stays at 272, the start of the offending
// record. Callers therefore cannot take an error result to mean an empty capture.
TEST(ZelReaderTest, RecordOfTypeThreeKeepsTheFramesBefore) {
  std::vector<ZelFrame> frames = Frames(3);
  frames[2].RecordType = 3;
  ZelCapture capture;
  EXPECT_EQ(Load(capture, WriteZel(frames)), FileResult::kInvalidFormat);
  EXPECT_EQ(capture.Frames.Size(), 2u);
  EXPECT_EQ(capture.Frames.CompleteCount(), 2u);
  EXPECT_EQ(capture.flgFileLoaded.load(), 0);
  EXPECT_EQ(capture.iZELLoadPosition.load(), 2 * 136);
}

TEST(ZelReaderTest, NoSlotsGiveRowsPlusOneZeroWords) {
  ZelFrame frame;
  frame.Rows = 5;
  // The header still says 5 rows x 2 columns, but no slot byte follows it. The reader must size
  // Bits from the row count, 5 + 1 words, and read the absent slots as 0.
  frame.SlotCount = 0;
  ZelCapture capture;
  ASSERT_EQ(Load(capture, WriteZel({frame})), FileResult::kOk);
  ASSERT_EQ(capture.Frames.Size(), 1u);
  EXPECT_EQ(capture.Frames(0)->Bits, std::vector<uint16_t>(6, 0));
}

TEST(ZelReaderTest, FramesKeepTheirFieldsAndCommand) {
  std::vector<ZelFrame> frames = Frames(3);
  frames[0].Cmd = test_zel::Access(3, 5, 0x1234, 0xA5);
  frames[0].GPI = 0x81;
  frames[0].Flags = 7;
  // Bit c of a row word is column c, so 0b10 sets column 1 in rows 0 and 2. Column 0 cannot be set
  // here, since the writer fills it from the control word.
  frames[0].Data = {0b10, 0, 0b10};
  frames[1].Cmd = test_zel::Access(2, 1, 0x50, 0);
  // Only bit 1 is set, so this frame must report a good dynamic sync and a failed parity. That
  // shows the flag bits are not mixed up, which the value 7 in frame 0 could not show.
  frames[1].Flags = 2;
  ZelCapture capture;
  // These are ASSERTs because the checks below index into Frames and would be meaningless after a
  // failed or short load.
  ASSERT_EQ(Load(capture, WriteZel(frames)), FileResult::kOk);
  ASSERT_EQ(capture.Frames.Size(), 3u);
  const FrameContent first = *capture.Frames(0);
  EXPECT_EQ(first.Rows, 48);
  EXPECT_EQ(first.Columns, 2);
  EXPECT_EQ(first.GPI, 0x81);
  EXPECT_EQ(first.ParityCheck, 1);
  EXPECT_EQ(first.DSyncCheck, 1);
  EXPECT_EQ(first.SSyncCheck, 1);
  EXPECT_EQ(first.Command.SummaryCMD(), "(SA=5, RA=0x1234, D=0xA5)");
  EXPECT_EQ(first.Command.StaticSync, 0xB1);
  EXPECT_EQ(first.Command.DynamicSync, 15);
  // Column 0 carries the control word, row 0 = bit 47.
  for (size_t r = 0; r < 48; ++r) EXPECT_EQ(first.Bits[r] & 1, (first.iCmd >> (47 - r)) & 1) << r;
  EXPECT_EQ(first.Bits[0] & 2, 2);
  EXPECT_EQ(first.Bits[2] & 2, 2);
  // Bits holds one word more than there are rows; for 48 rows the extra word is index 48 and stays
  // 0.
  EXPECT_EQ(first.Bits[48], 0);
  // The cycle shifts left and feeds back the XOR of the top two bits: 15 (1111) becomes 1110,
  // which is 14.
  EXPECT_EQ(capture.Frames(1)->Command.DynamicSync, 14);
  EXPECT_EQ(capture.Frames(1)->DSyncCheck, 1);
  EXPECT_EQ(capture.Frames(1)->ParityCheck, 0);
  EXPECT_EQ(capture.Frames(2)->TimeStamp, 2 * 3906u);
  EXPECT_EQ(capture.iZELFileSize.load(), 3 * 136);
  // After a full load the position is the start of the last record, 272, and not the file size of
  // 408.
  EXPECT_EQ(capture.iZELLoadPosition.load(), 2 * 136);
  EXPECT_EQ(capture.Frames.CompleteCount(), 3u);
  EXPECT_TRUE(capture.LoadNotes.empty());
}

// `expected` has one entry for each frame that is read, in file order.
struct FrequencyCase {
  const char* name;
  std::vector<uint64_t> times;  // of three 48 x 2 frames
  std::vector<uint32_t> expected;
};

class ReaderFrequencyTest : public ::testing::TestWithParam<FrequencyCase> {};

// The measured value is slots x 500,000,000 / nanoseconds to the next frame, which GetFrequency
// then snaps. For 96 slots in 3906 ns that is about 12,288,786, which becomes 12,288,000. The last
// frame has no successor and keeps 0.
TEST_P(ReaderFrequencyTest, EachFrameIsMeasuredToTheNext) {
  std::vector<ZelFrame> frames;
  for (uint64_t time : GetParam().times) frames.push_back(At(time));
  ZelCapture capture;
  ASSERT_EQ(Load(capture, WriteZel(frames)), FileResult::kOk);
  ASSERT_EQ(capture.Frames.Size(), GetParam().expected.size());
  for (size_t i = 0; i < GetParam().expected.size(); ++i) {
    EXPECT_EQ(capture.Frames.BusFrequency(i), GetParam().expected[i]) << i;
  }
}

// A next frame with an earlier or equal time stamp gives 0, which avoids a negative or zero
// divisor, and the frame after it is measured normally again. The last case crosses a millisecond
// boundary: the stored pairs are 4000 ms + 999000 ns and 4001 ms + 2906 ns. Only when both parts
// are combined is the distance 3906 ns.
INSTANTIATE_TEST_SUITE_P(
    Spacings, ReaderFrequencyTest,
    ::testing::Values(FrequencyCase{"Apart3906", {0, 3906, 7812}, {12288000, 12288000, 0}},
                      FrequencyCase{"Apart4999", {0, 4999, 9998}, {9600000, 9600000, 0}},
                      FrequencyCase{"Measured30MHz", {0, 1600, 3200}, {30000000, 30000000, 0}},
                      FrequencyCase{"EarlierTimeStamp", {10000, 6094, 10000}, {0, 12288000, 0}},
                      FrequencyCase{"EqualTimeStamps", {5000, 5000, 8906}, {0, 12288000, 0}},
                      FrequencyCase{"LastFrameKeepsZero", {0}, {0}},
                      FrequencyCase{"MillisecondsAndNanoseconds",
                                    {4000999000, 4001002906}, {12288000, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZelReaderTest, DroppedRecordIsNotMeasuredAgainst) {
  std::vector<ZelFrame> frames = {At(0), At(3906), At(7812)};
  // Any kind but 2 is left out of the writer's sync cycle and line level; here the reader must
  // skip the record too. Its bytes still count, so the second kept frame sits at offset 272, and
  // the distance to it spans both periods.
  frames[1].Kind = 1;
  ZelCapture capture;
  ASSERT_EQ(Load(capture, WriteZel(frames)), FileResult::kOk);
  ASSERT_EQ(capture.Frames.Size(), 2u);
  EXPECT_EQ(capture.Frames.BusFrequency(0), 6144000u);  // 96 slots in 7,812 ns
  EXPECT_EQ(capture.Frames.TimeStamp(1), 7812u);
  EXPECT_EQ(capture.Frames.Offset(1), 2u * 136);
}

// A record whose shape (rows x columns) holds more slots than a frame can
// carry ends the reading whatever its slot count says: the frames before it
// stay, a note names its offset, nothing after it is read. A shape up to
// 4097 slots is a frame like any other.
struct ShapeCase {
  const char* name;
  uint16_t rows;
  uint8_t columns;
  std::optional<uint32_t> rowField;  // the raw row count, when not `rows`
  // True when the shape must stop the reading, false when all five records must load.
  bool ends;
};

class ReaderShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ReaderShapeTest, ShapeAbove4097EndsTheReading) {
  const ShapeCase& c = GetParam();
  std::vector<ZelFrame> frames = {At(0), At(3906), At(7812), At(11718), At(15624)};
  ZelFrame& middle = frames[2];
  middle.Rows = c.rows;
  middle.Columns = c.columns;
  // Replaces only the 32-bit row count in the header, leaving the writer's own idea of the shape
  // untouched.
  if (c.rowField) middle.RowField = *c.rowField;
  // With only 8 slots the separate limit on the slot count cannot trigger, so the shape alone
  // decides the outcome.
  middle.RawSlots = std::vector<uint8_t>(8, 1);  // a small slot count
  middle.SlotCount = 8;
  ZelCapture capture;
  // An oversized shape is not a format error: the result is kOk and the loaded flag is set. Only
  // the note shows that the reading ended early.
  ASSERT_EQ(Load(capture, WriteZel(frames)), FileResult::kOk);
  EXPECT_EQ(capture.flgFileLoaded.load(), 1);
  if (c.ends) {
    ASSERT_EQ(capture.Frames.Size(), 2u);
    EXPECT_EQ(capture.Frames.CompleteCount(), 2u);
    ASSERT_EQ(capture.LoadNotes.size(), 1u);
    EXPECT_EQ(capture.LoadNotes[0].Text, "Rows x columns above 4097");
    EXPECT_EQ(capture.LoadNotes[0].Offset, 2u * 136);
    EXPECT_EQ(capture.Frames.BusFrequency(0), 12288000u);
    // The last frame read is measured against nothing.
    EXPECT_EQ(capture.Frames.BusFrequency(1), 0u);
  } else {
    EXPECT_EQ(capture.Frames.Size(), 5u);
    EXPECT_TRUE(capture.LoadNotes.empty());
    EXPECT_EQ(capture.Frames(2)->Rows, c.rows);
    EXPECT_EQ(capture.Frames(2)->Columns, c.columns);
    // Frame 2 is measured against frame 3 with its own slot count.
    const double measured = double(uint32_t{c.rows} * c.columns) * 500000000.0 / 3906.0;
    EXPECT_EQ(capture.Frames.BusFrequency(1), GetFrequency(measured));
  }
}

// The cases sit on both sides of the limit: 17 x 255 = 4335 ends the reading, while 241 x 17 =
// 4097 is still accepted. Zero columns make zero slots, so even 65535 rows pass. In the last case
// 0x10030 is 65,584 rows; the limit must be applied after cutting it to 0x30 = 48, or the frame
// would be refused.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ReaderShapeTest,
    ::testing::Values(
        // 65,538 slots: a 16-bit product would be 2.
        ShapeCase{"Rows21846ByThree", 21846, 3, std::nullopt, true},
        // 65,536 slots: a 16-bit product would be 0.
        ShapeCase{"Rows0x8000ByTwo", 0x8000, 2, std::nullopt, true},
        ShapeCase{"Rows4098ByOne", 4098, 1, std::nullopt, true},
        ShapeCase{"Rows17By255", 17, 255, std::nullopt, true},
        ShapeCase{"Rows4097ByOneIsAFrame", 4097, 1, std::nullopt, false},
        ShapeCase{"Rows241By17IsAFrame", 241, 17, std::nullopt, false},
        ShapeCase{"NoColumnsIsAFrame", 65535, 0, std::nullopt, false},
        // The frame keeps the low 16 bits of the row count: 48 rows.
        ShapeCase{"HighRowBitsAreDropped", 48, 2, 0x10030u, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZelReaderTest, ControlWordIsStoredMostSignificantByteFirst) {
  ZelFrame frame;
  frame.Cmd = 0x800000000000ull;
  frame.KeepCmd = true;
  ZelCapture capture;
  const std::vector<uint8_t> bytes = WriteZel({frame});
  // The control word occupies bytes 32 to 37 of the record. Its byte order is the reverse of the
  // 32-bit header fields, which are stored least significant byte first.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 38),
            (std::vector<uint8_t>{0x80, 0, 0, 0, 0, 0}));
  ASSERT_EQ(Load(capture, bytes), FileResult::kOk);
  EXPECT_EQ(capture.Frames.iCmd(0), 0x800000000000ull);
  EXPECT_EQ(capture.Frames(0)->Command.PREQ, 1);
}

TEST(ZelReaderTest, ExtractedControlWordComesFromColumnZero) {
  ZelFrame frame;
  std::vector<uint8_t> slots(96, 0);
  // Any nonzero slot byte counts as level 1, so 0x10 must set bit 47 just as 1 would.
  slots[0] = 0x10;  // row 0, column 0
  slots[3] = 1;     // row 1, column 1: not column 0
  frame.RawSlots = slots;
  // A stored control word that differs from the slots shows which source the reader used.
  frame.Cmd = 0x123456789ABCull;
  frame.KeepCmd = true;
  frame.GPI = 0x55;
  frame.Flags = 7;
  ZelCapture capture;
  // With this option the reader rebuilds the control word from column 0, with row 0 as bit 47. The
  // stored GPI and flags are not taken over either: despite 0x55 and 7, GPI and the parity check
  // read 0, while both sync checks read 1.
  capture.Options.flgExtractCW = 1;
  ASSERT_EQ(Load(capture, WriteZel({frame})), FileResult::kOk);
  const FrameContent read = *capture.Frames(0);
  EXPECT_EQ(read.iCmd, 0x800000000000ull);
  EXPECT_EQ(read.GPI, 0);
  EXPECT_EQ(read.ParityCheck, 0);
  EXPECT_EQ(read.DSyncCheck, 1);
  EXPECT_EQ(read.SSyncCheck, 1);
}

// Both frames supply only rows 0 and 1 of column 0, one through a short shape and one through a
// short slot count. Those rows are bits 47 and 46, giving 0xC00000000000, and the 46 missing rows
// read as 0.
TEST(ZelReaderTest, ExtractedControlWordReadsMissingRowsAndSlotsAsZero) {
  ZelFrame fewRows;  // 2 rows x 1 column, both set
  fewRows.Rows = 2;
  fewRows.Columns = 1;
  fewRows.RawSlots = std::vector<uint8_t>{1, 1};
  ZelFrame fewSlots;  // 48 x 2, but N = 3: rows 0 and 1 of column 0 only
  // Slots run row by row, so with two columns slot 0 is row 0 column 0, slot 1 is row 0 column 1
  // and slot 2 is row 1 column 0.
  fewSlots.RawSlots = std::vector<uint8_t>{1, 0, 1};
  ZelCapture capture;
  capture.Options.flgExtractCW = 1;
  ASSERT_EQ(Load(capture, WriteZel({fewRows, fewSlots})), FileResult::kOk);
  ASSERT_EQ(capture.Frames.Size(), 2u);
  EXPECT_EQ(capture.Frames.iCmd(0), 0xC00000000000ull);
  EXPECT_EQ(capture.Frames.iCmd(1), 0xC00000000000ull);
  EXPECT_EQ(capture.Frames(1)->Bits[1], 1);
  EXPECT_EQ(capture.Frames(1)->Bits[2], 0);
}

// Endings short of the file's end: the result is 0, the frames before stay,
// and a note tells where and why.
struct EndingCase {
  const char* name;
  size_t frames;            // records written
  size_t cutLast;           // bytes of the last record kept; 0 = whole
  uint32_t lastSlotCount;   // N of the last record; 0 = as written
  uint64_t limit;           // frame limit
  size_t expectedFrames;
  const char* note;         // "" = none
  uint64_t noteOffset;
};

class ReaderEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ReaderEndingTest, StopsWithTheFramesBefore) {
  const EndingCase& c = GetParam();
  std::vector<ZelFrame> frames = Frames(c.frames);
  if (c.lastSlotCount != 0) {
    // Giving both RawSlots and SlotCount makes the header claim N slots while only 8 bytes follow.
    // With N = 4098 the slot limit stops the reader; with 4097 the limit is passed and the missing
    // bytes stop it instead, so the two notes tell the checks apart.
    frames.back().RawSlots = std::vector<uint8_t>(8, 1);
    frames.back().SlotCount = c.lastSlotCount;
  }
  ZelWriterOptions options;
  if (c.cutLast != 0) options.CutLastRecord = c.cutLast;
  ZelCapture capture;
  capture.Options.iFrameLimit = c.limit;
  EXPECT_EQ(Load(capture, WriteZel(frames, options)), FileResult::kOk);
  EXPECT_EQ(capture.flgFileLoaded.load(), 1);
  EXPECT_EQ(capture.Frames.Size(), c.expectedFrames);
  EXPECT_EQ(capture.Frames.CompleteCount(), c.expectedFrames);
  if (std::string(c.note).empty()) {
    EXPECT_TRUE(capture.LoadNotes.empty());
  } else {
    ASSERT_EQ(capture.LoadNotes.size(), 1u);
    EXPECT_EQ(capture.LoadNotes[0].Text, c.note);
    EXPECT_EQ(capture.LoadNotes[0].Offset, c.noteOffset);
  }
  // The last kept frame has frequency 0 even if a broken record follows it. The guard keeps the
  // index from wrapping below zero when no frame was read.
  if (c.expectedFrames > 0) {
    EXPECT_EQ(capture.Frames.BusFrequency(c.expectedFrames - 1), 0u);
  }
}

// A cut at 100 bytes leaves the 40-byte header and 60 of 96 slots; a cut at 20 ends inside the
// header. The frame limit is noted only if another record follows: seven records with limit 6 give
// a note at 816, the start of the seventh, while exactly six give none. A limit of 0 stops before
// the first record.
INSTANTIATE_TEST_SUITE_P(
    Endings, ReaderEndingTest,
    ::testing::Values(
        EndingCase{"SlotCountAbove4097", 3, 0, 4098, 2000002, 2, "Slot count above 4097", 2 * 136},
        EndingCase{"SlotCount4097IsRead", 3, 0, 4097, 2000002, 2, "Record cut short by the end of the file",
                   2 * 136},
        EndingCase{"CutInsideTheSlots", 3, 100, 0, 2000002, 2, "Record cut short by the end of the file",
                   2 * 136},
        EndingCase{"CutInsideTheHeader", 3, 20, 0, 2000002, 2, "Record cut short by the end of the file",
                   2 * 136},
        EndingCase{"FrameLimit", 7, 0, 0, 6, 6, "Frame limit reached", 6 * 136},
        EndingCase{"FrameLimitAtTheEnd", 6, 0, 0, 6, 6, "", 0},
        EndingCase{"FrameLimitZero", 2, 0, 0, 0, 0, "Frame limit reached", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZelReaderTest, MissingOrUnreadableFileLeavesTheCaptureAlone) {
  test_support::ScratchFolder folder;
  ZelCapture capture;
  // A marker value: if it is still 77 after the failed loads, the reader did not reset the capture
  // before finding that the path cannot be opened.
  capture.iZELFileSize = 77;
  EXPECT_EQ(FileLoadZelRev2(capture, folder / "missing.zel"), FileResult::kFileNotFound);
  EXPECT_EQ(FileLoadZelRev2(capture, std::filesystem::path()), FileResult::kFileNotFound);
  EXPECT_EQ(FileLoadZelRev2(capture, folder.path()), FileResult::kFileNotFound);  // a folder
  EXPECT_EQ(capture.iZELFileSize.load(), 77);
  EXPECT_EQ(capture.flgFileLoaded.load(), 0);
  EXPECT_TRUE(capture.SourceFile.empty());
}

// Only a load by path can record SourceFile, so this goes through the path overload and not
// through Load.
TEST(ZelReaderTest, FileOnDiskIsMappedAndNamed) {
  test_support::ScratchFolder folder;
  const std::vector<uint8_t> bytes = WriteZel(Frames(4));
  test_support::WriteFileBytes(folder / "a.zel", std::string(bytes.begin(), bytes.end()));
  ZelCapture capture;
  ASSERT_EQ(FileLoadZelRev2(capture, folder / "a.zel"), FileResult::kOk);
  EXPECT_EQ(capture.Frames.Size(), 4u);
  EXPECT_EQ(capture.SourceFile, folder / "a.zel");
  EXPECT_TRUE(capture.Frames.File()->IsMapped());
  // Frame 3 is the fourth value of the cycle: 15, 14, 12, 8.
  EXPECT_EQ(capture.Frames(3)->Command.DynamicSync, 8);
}

TEST(ZelReaderTest, FileOnDiskReadsAsTheSameBytesInMemory) {
  // Files of a few MB, records of many sizes lying across the reader's
  // blocks: the file on disk gives what its bytes in memory give, up to a
  // last record cut short.
  std::vector<ZelFrame> frames(20000);
  for (size_t n = 0; n < frames.size(); ++n) {
    frames[n].Cmd = test_zel::Access(3, 1 + n % 11, n & 0xFFFF, n & 0xFF) | 1;
    // Every 97th record gets another shape, so that record starts stop being multiples of 136.
    // Frame 97, for example, has 98 rows x 18 columns and takes 1804 bytes. The largest possible
    // shape is 200 x 20 = 4000 slots, below the limit of 4097, so none of them ends the reading.
    if (n % 97 == 0) {
      frames[n].Rows = static_cast<uint16_t>(1 + n % 200);
      frames[n].Columns = static_cast<uint8_t>(1 + n % 20);
    }
    // One word per row, set after Rows is final. Bit 0 is cleared because column 0 belongs to the
    // control word.
    frames[n].Data.assign(frames[n].Rows, static_cast<uint16_t>((n * 0x9E37) & 0xFFFE));
  }
  test_support::ScratchFolder folder;
  for (bool cut : {false, true}) {
    ZelWriterOptions options;
    // The last record has the default 136 bytes, so 70 bytes end inside its slots and exactly one
    // frame is lost.
    if (cut) options.CutLastRecord = 70;
    const std::vector<uint8_t> bytes = WriteZel(frames, options);
    // Guards the premise of the test: if the frames were made fewer or smaller, the file might no
    // longer be large enough to exercise reading across blocks.
    ASSERT_GT(bytes.size(), size_t{2} << 20);
    test_support::WriteFileBytes(folder / "big.zel", std::string(bytes.begin(), bytes.end()));
    ZelCapture disk, memory;
    ASSERT_EQ(FileLoadZelRev2(disk, folder / "big.zel"), FileResult::kOk);
    ASSERT_EQ(Load(memory, bytes), FileResult::kOk);
    ASSERT_TRUE(disk.Frames.File()->IsMapped());
    ASSERT_EQ(disk.Frames.Size(), cut ? frames.size() - 1 : frames.size());
    ASSERT_EQ(disk.Frames.Size(), memory.Frames.Size());
    for (size_t i = 0; i < disk.Frames.Size(); ++i) {
      ASSERT_EQ(disk.Frames.Offset(i), memory.Frames.Offset(i)) << i;
      ASSERT_EQ(disk.Frames.iCmd(i), memory.Frames.iCmd(i)) << i;
      ASSERT_EQ(disk.Frames.TimeStamp(i), memory.Frames.TimeStamp(i)) << i;
      ASSERT_EQ(disk.Frames.BusFrequency(i), memory.Frames.BusFrequency(i)) << i;
      // Entry 0 belongs to a line that starts at level 0, as the check after this loop relies on.
      // Both entries must match, because they depend on slot data that may lie across a block
      // boundary.
      for (size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(disk.Frames.ParitySplitLow(i, k), memory.Frames.ParitySplitLow(i, k)) << i;
        ASSERT_EQ(disk.Frames.ParitySplitHigh(i, k), memory.Frames.ParitySplitHigh(i, k)) << i;
        ASSERT_EQ(disk.Frames.ComputedParity(i, k), memory.Frames.ComputedParity(i, k)) << i;
      }
      // The writer's parity bit agrees with the computed one at start level 0.
      ASSERT_EQ(disk.Frames.ComputedParity(i, 0), (disk.Frames.iCmd(i) >> 2) & 1) << i;
    }
    ASSERT_EQ(disk.LoadNotes.size(), memory.LoadNotes.size());
    if (cut) {
      EXPECT_EQ(disk.LoadNotes[0].Text, "Record cut short by the end of the file");
      EXPECT_EQ(disk.LoadNotes[0].Offset, memory.LoadNotes[0].Offset);
    }
    EXPECT_EQ(disk.flgFileLoaded.load(), 1);
  }
}

TEST(ZelReaderTest, StopRequestEndsTheReadingUnloaded) {
  std::stop_source source;
  // The stop is requested before loading begins, so the outcome does not depend on timing.
  source.request_stop();
  ZelCapture capture;
  // A stopped load still returns kOk. The loaded flag staying at 0 and the note are what set it
  // apart from a finished one, so a caller must not rely on the result alone.
  EXPECT_EQ(FileLoadZelRev2(capture, MappedFile::FromBytes(WriteZel(Frames(3))), source.get_token()),
            FileResult::kOk);
  EXPECT_TRUE(capture.Frames.Empty());
  EXPECT_EQ(capture.flgFileLoaded.load(), 0);
  ASSERT_EQ(capture.LoadNotes.size(), 1u);
  EXPECT_EQ(capture.LoadNotes[0].Text, "Loading stopped");
}

// A second load into the same capture is refused with kInternalError and leaves the two frames of
// the first load in place.
TEST(ZelReaderTest, CaptureIsLoadedOnce) {
  ZelCapture capture;
  ASSERT_EQ(Load(capture, WriteZel(Frames(2))), FileResult::kOk);
  EXPECT_EQ(Load(capture, WriteZel(Frames(3))), FileResult::kInternalError);
  EXPECT_EQ(capture.Frames.Size(), 2u);
}

struct SnapCase {
  double measured;
  uint32_t expected;
};

// The order of the roots matters. 8,100,000 lies 1.1 % from 8,192,000 and takes it, whereas
// 8,000,000 is 2.3 % away and goes on to 24,000,000 / 3. Values that fit no root are truncated,
// not rounded. Negative, NaN, infinite and too large inputs must give 0, since converting such a
// double to uint32_t is undefined in C++.
TEST(GetFrequencyTest, SnapsToTheFirstRootThatFits) {
  const SnapCase cases[] = {
      {0, 0},
      {12288000, 12288000},            // 24,576,000 / 2
      {12300000, 12288000},            // within 2 % of the candidate
      {9600000, 9600000},              // 19,200,000 / 2
      {8000000, 8000000},              // 24,000,000 / 3, the eighth root
      {8100000, 8192000},              // 24,576,000 / 3 is tried first
      {30000000, 30000000},            // no root fits: truncated
      {30000000.7, 30000000},
      {24576000, 24576000},
      {11289600, 11289600},            // 22,579,200 / 2
      {1e10, 0},                       // beyond UInt32
      {4294967295.5, 4294967295u},
      {-5, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
      {1e-12, 0},
  };
  for (const SnapCase& c : cases) EXPECT_EQ(GetFrequency(c.measured), c.expected) << c.measured;
}

// The two factors are chosen so that measuring the 2 % against the input instead of the candidate
// would flip both results.
TEST(GetFrequencyTest, ToleranceIsRelativeToTheCandidate) {
  // 1.98 % of the candidate below it is 2.02 % of the measured value: taken.
  EXPECT_EQ(GetFrequency(12288000 * 0.9802), 12288000u);
  // 2.01 % of the candidate above it is 1.97 % of the measured value: not taken.
  EXPECT_NE(GetFrequency(12288000 * 1.0201), 12288000u);
}

}  // namespace
}  // namespace corvalis
