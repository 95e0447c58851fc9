/*
 * Runs the six stream exports on hand-made streams and compares the files they write. Builders
 * turn words or bits into a StreamSamples, or a filled table into a SpectrumSnapshot; the
 * fixture's Export writes one kind to a scratch folder and hands back the file's content. Text
 * files are compared as lines or fields, binary ones as a seven-byte heading followed by data. The
 * later tests cover the target itself: an empty path, an older file, a locked folder, a stop
 * request and the progress calls.
 */
#include "core/streamview/stream_exports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stop_token>
#include <string>
#include <vector>

#include "../dsp/dsp_stream_support.h"
#include "../test_support.h"
#include "core/dsp/pcm_samples.h"
#include "core/dsp/pdm_samples.h"
#include "core/model/text.h"

namespace corvalis {
namespace {

using dsp_test::PackPdm;
using dsp_test::PcmStream;
using dsp_test::PdmStream;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

// A PCM snapshot of `channels` words per block with the flow codes `flow`
// (a flow-controlled port), at `sampleSize` bits.
StreamSamples Pcm(int64_t channels, std::vector<uint32_t> words, std::vector<uint8_t> flow,
                  int64_t sampleSize = 16, double rate = 48.0) {
  // Read before flow is moved: the arguments of a call have no fixed order, so flow.empty() inside
  // it could see the emptied vector. No codes means no flow control, and then each block counts as
  // valid.
  const int64_t flowMode = flow.empty() ? 0 : 1;
  StreamSamples s =
      ExtractPCMSamples(PcmStream(channels, std::move(words), flowMode, std::move(flow), rate, sampleSize));
  EXPECT_TRUE(s.Ok);
  // In kilohertz: the binary heading writes 48.0 as 48000. The time data file uses fGraphFreq
  // instead, in hertz.
  s.fSampleRate = rate;
  return s;
}

// A PDM snapshot of exactly rows[r][c] bits (the rows past them cut off).
StreamSamples Pdm(const std::vector<std::vector<uint8_t>>& rows, double rate = 3072.0) {
  // The first row sets the channel count; later rows must be at least that wide, since row[c] is
  // read unchecked. The loops turn rows into one bit list per channel for PackPdm.
  const size_t channels = rows.empty() ? 0 : rows[0].size();
  std::vector<std::vector<uint8_t>> bits(channels);
  for (const auto& row : rows)
    for (size_t c = 0; c < channels; ++c) bits[c].push_back(row[c]);
  StreamSamples s = ExtractPDMSamples(PdmStream(static_cast<int64_t>(channels), PackPdm(bits), rate));
  EXPECT_TRUE(s.Ok);
  s.iNbrOfPDMSamples = static_cast<int64_t>(rows.size());
  s.fSampleRate = rate;
  return s;
}

std::string Lines(const std::vector<std::string>& lines) {
  return test_support::CrLfLines(lines);
}

std::string Bytes(const std::vector<int>& values) {
  std::string bytes;
  // Appending single chars keeps zero bytes, where a C string would end.
  for (const int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// The stream of the worked examples: block 0 valid, block 1 flow 2 with zero
// words, block 2 valid.
StreamSamples ExampleStream(int64_t sampleSize = 16) {
  // Samples are left-aligned in 32 bits, so the 16-bit sample 0x1234 is 0x12340000.
  return Pcm(2, {0x12340000, 0xFFFE0000, 0, 0, 0x7FFF0000, 0x80000000}, {3, 2, 3}, sampleSize);
}

class StreamExportsTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::string Export(StreamExport kind, const StreamSamples& samples, const SpectrumSnapshot& spectrum = {}) {
    const auto file = folder / "out";
    EXPECT_EQ(RunStreamExport(kind, file, samples, spectrum), FileResult::kOk);
    return ReadFileBytes(file);
  }
};

TEST_F(StreamExportsTest, PcmDataBlocksAndSamplesOfTheWorkedExample) {
  const StreamSamples s = ExampleStream();
  EXPECT_EQ(Export(StreamExport::DataBlocks, s),
            Lines({"Block number,RxReady,TxReady,channels", "0,1,1,12340000,FFFE0000,",
                   "1,1,0,00000000,00000000,", "2,1,1,7FFF0000,80000000,"}));
  EXPECT_EQ(Export(StreamExport::Samples, s),
            Lines({"Sample number,channels", "0,12340000,FFFE0000,", "1,7FFF0000,80000000,"}));
}

TEST_F(StreamExportsTest, FlowBitsSplitIntoRxAndTxAndOnlyValidBlocksAreNumberedSamples) {
  // Bit 1 of the flow code is RxReady and bit 0 TxReady, so code 1 prints 0,1 and code 2 prints
  // 1,0. Only code 3 makes a sample: blocks 3 and 4 become samples 0 and 1.
  const StreamSamples s = Pcm(1, {0x1200, 1, 2, 3, 4}, {0, 1, 2, 3, 3});
  EXPECT_EQ(Export(StreamExport::DataBlocks, s),
            Lines({"Block number,RxReady,TxReady,channels", "0,0,0,00001200,", "1,0,1,00000001,",
                   "2,1,0,00000002,", "3,1,1,00000003,", "4,1,1,00000004,"}));
  EXPECT_EQ(Export(StreamExport::Samples, s),
            Lines({"Sample number,channels", "0,00000003,", "1,00000004,"}));
}

TEST_F(StreamExportsTest, WithoutValidBlocksTheSamplesFileHoldsItsHeadingOnly) {
  const StreamSamples s = Pcm(1, {5, 6}, {2, 1});
  EXPECT_EQ(Export(StreamExport::Samples, s), Lines({"Sample number,channels"}));
  EXPECT_EQ(Export(StreamExport::DataBlocks, s),
            Lines({"Block number,RxReady,TxReady,channels", "0,1,0,00000005,", "1,0,1,00000006,"}));
  // The heading is written even without samples: sample size 16, one channel, 0 for a samples
  // file, then the rate 48000 = 0xBB80, low byte first.
  EXPECT_EQ(Export(StreamExport::SamplesBin, s), Bytes({0x10, 1, 0, 0x80, 0xBB, 0, 0}));
}

TEST_F(StreamExportsTest, EightChannelsKeepTheFixedHeadingOfFourFields) {
  std::vector<uint32_t> words;
  for (uint32_t c = 0; c < 8; ++c) words.push_back(c << 28);
  const std::string text = Export(StreamExport::DataBlocks, Pcm(8, words, {}));
  EXPECT_EQ(text, Lines({"Block number,RxReady,TxReady,channels",
                         "0,1,1,00000000,10000000,20000000,30000000,40000000,50000000,60000000,70000000,"}));
  // 11 values, each followed by a comma.
  const std::string line = text.substr(text.find("\r\n") + 2);
  // Block number, RxReady, TxReady and eight channels. Without flow codes both ready columns print
  // 1.
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 11);
}

TEST_F(StreamExportsTest, PdmBitsGiveTheSameLinesInBothFilesUnderTheirHeadings) {
  const StreamSamples s = Pdm({{0, 1}, {1, 1}, {0, 0}, {1, 0}});
  const std::vector<std::string> data = {"0,0,1,", "1,1,1,", "2,0,0,", "3,1,0,"};
  std::vector<std::string> blocks = {"Block number,channels"};
  blocks.insert(blocks.end(), data.begin(), data.end());
  std::vector<std::string> samples = {"Sample number,channels"};
  samples.insert(samples.end(), data.begin(), data.end());
  EXPECT_EQ(Export(StreamExport::DataBlocks, s), Lines(blocks));
  EXPECT_EQ(Export(StreamExport::Samples, s), Lines(samples));
}

TEST_F(StreamExportsTest, TimeDataHoldsTimesAndTwiceTheValues) {
  // Words read as signed fractions of 2^31: 0x40000000 is 0.5 and 0xE0000000 is -0x20000000 / 2^31
  // = -0.25. The time is the row number over fGraphFreq: 1 / 8000 = 0.000125.
  StreamSamples s = Pcm(2, {0, 0x80000000, 0, 0, 0x40000000, 0xE0000000}, {});
  s.fGraphFreq = 8000;
  EXPECT_EQ(Export(StreamExport::Traces, s),
            Lines({"Sample number,Time,channels", "0,0,0,-1,", "1,0.000125,0,0,", "2,0.00025,0.5,-0.25,"}));
}

TEST_F(StreamExportsTest, TimeDataHasALineForEveryBlockAlsoPastTheLastValidSample) {
  // Blocks 0 and 2 are valid: plotted samples 0 and 1; row 2 was never filled.
  StreamSamples s = Pcm(1, {0x40000000, 0x7FFF0000, 0xC0000000}, {3, 1, 3});
  s.fGraphFreq = 1;
  EXPECT_EQ(Export(StreamExport::Traces, s),
            Lines({"Sample number,Time,channels", "0,0,0.5,", "1,1,-0.5,", "2,2,0,"}));
}

TEST_F(StreamExportsTest, TimeDataOfARateNotAboveZeroUses48000Hertz) {
  for (const double rate : {0.0, -5.0}) {
    StreamSamples s = Pcm(1, {0, 0}, {});
    s.fGraphFreq = rate;
    EXPECT_EQ(Export(StreamExport::Traces, s),
              Lines({"Sample number,Time,channels", "0,0,0,", "1," + ExportDouble(1.0 / 48000.0) + ",0,"}));
  }
}

TEST(StreamExportDouble, ShortestRoundTripWithAPoint) {
  struct Case {
    double value;
    const char* text;
  };
  // The shortest digits that read back as the same double: 1/3 takes sixteen, 468.75 only five.
  // Whole numbers get no point.
  const Case cases[] = {{0.0, "0"},           {-1.0, "-1"},
                        {0.00025, "0.00025"}, {468.75, "468.75"},
                        {1e-7, "1e-07"},      {1.0 / 3, "0.3333333333333333"},
                        {-INFINITY, "-inf"},  {12345678.0, "12345678"}};
  for (const Case& c : cases) EXPECT_EQ(ExportDouble(c.value), c.text) << c.value;
}

SpectrumSnapshot Spectrum(int64_t n, double rate, int64_t average, int64_t channels, int64_t tableRows = -1) {
  SpectrumSnapshot s;
  s.iNbrOfFFTPts = n;
  s.fGraphFreq = rate;
  s.flgDoAverage = average;
  s.iNbrOfChannels = channels;
  s.fTracesFFT.Dimension(tableRows < 0 ? n : tableRows, 9);
  for (int64_t row = 0; row < s.fTracesFFT.Rows(); ++row)
    for (int64_t t = 0; t < 9; ++t) s.fTracesFFT(row, t) = 1.0;
  return s;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    // Marks a last line that lacks its CR LF, so it cannot pass for a finished one.
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', start)) {
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  // The last field needs its comma too: text after the final comma is reported, not returned.
  EXPECT_EQ(start, line.size()) << "no trailing comma: " << line;
  return fields;
}

TEST_F(StreamExportsTest, FrequencyDataOfTheWorkedExample) {
  SpectrumSnapshot spectrum = Spectrum(1024, 48000, 0, 2);
  spectrum.fTracesFFT(20, 0) = 1024;
  spectrum.fTracesFFT(21, 0) = 0;
  spectrum.fTracesFFT(20, 1) = 0;
  spectrum.fTracesFFT(21, 1) = 512;
  spectrum.fTracesFFT(0, 0) = 0;  // a bin of zero power
  spectrum.fTracesFFT(1, 0) = 0;
  const auto lines = SplitLines(Export(StreamExport::FFTdata, StreamSamples{}, spectrum));
  ASSERT_EQ(lines.size(), 513u);
  EXPECT_EQ(lines[0], "Frequency (Hz),channel amplitude (N x)");
  const auto bin10 = Fields(lines[11]);
  ASSERT_EQ(bin10.size(), 3u);
  EXPECT_EQ(bin10[0], "468.75");
  EXPECT_NEAR(std::strtod(bin10[1].c_str(), nullptr), 12.0412, 1e-4);
  EXPECT_NEAR(std::strtod(bin10[2].c_str(), nullptr), 6.0206, 1e-4);
  EXPECT_EQ(Fields(lines[1])[1], "-inf");
  EXPECT_EQ(Fields(lines[512])[0], ExportDouble(511 * 48000.0 / 1024));
}

TEST_F(StreamExportsTest, FrequencyDataWithAveragingReadsThePowerRowAlone) {
  // With averaging on, the first row already holds power, so N^2 = 64 gives the same 12.0412 dB as
  // a magnitude of N without it. Adding in the 1e12 would lift the level far above that.
  SpectrumSnapshot spectrum = Spectrum(8, 8000, 1, 1);
  spectrum.fTracesFFT(2, 0) = 64;    // bin 1: averaged power N^2
  spectrum.fTracesFFT(3, 0) = 1e12;  // never read
  const auto lines = SplitLines(Export(StreamExport::FFTdata, StreamSamples{}, spectrum));
  ASSERT_EQ(lines.size(), 5u);
  const auto bin1 = Fields(lines[2]);
  EXPECT_EQ(bin1[0], "1000");
  EXPECT_NEAR(std::strtod(bin1[1].c_str(), nullptr), 12.0412, 1e-9);
}

TEST_F(StreamExportsTest, FrequencyDataStaysWithinTheStoredTableAndUses48000HertzForNoRate) {
  // N says 1024 bins-worth, the table holds 16 rows: 8 bins.
  const auto lines = SplitLines(Export(StreamExport::FFTdata, StreamSamples{}, Spectrum(1024, 0, 0, 9, 16)));
  ASSERT_EQ(lines.size(), 9u);
  // The spacing still comes from N = 1024, not from the 16 rows stored.
  EXPECT_EQ(Fields(lines[2])[0], ExportDouble(48000.0 / 1024));
  EXPECT_EQ(Fields(lines[2]).size(), 9u);  // frequency and eight channels, no more than a stream carries
  EXPECT_EQ(Export(StreamExport::FFTdata, StreamSamples{}, Spectrum(0, 48000, 0, 2)),
            Lines({"Frequency (Hz),channel amplitude (N x)"}));
}

TEST_F(StreamExportsTest, TheViewersSpectrumIsTakenWithItsSizeRateAveragingAndChannels) {
  DataStreamViewState state;
  state.fGraphFreq = 8000;
  state.iNbrOfChannels = 1;
  // N is smaller than the 16 table rows here and limits the output to N / 2 = 2 bins, with bin 1
  // at 8000 / 4 = 2000 Hz.
  state.Spectrum.iNbrOfFFTPts = 4;
  state.Spectrum.flgDoAverage = 1;
  state.Spectrum.fTracesFFT.Dimension(16, 9);
  state.Spectrum.fTracesFFT(2, 0) = 16;  // bin 1: averaged power N^2
  const SpectrumSnapshot snapshot = TakeSpectrumSnapshot(state);
  // Changing the viewer afterwards does not reach the snapshot.
  state.Spectrum.fTracesFFT(2, 0) = 0;
  const auto lines = SplitLines(Export(StreamExport::FFTdata, StreamSamples{}, snapshot));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Fields(lines[1]), (std::vector<std::string>{"0", "-inf"}));
  const auto bin1 = Fields(lines[2]);
  ASSERT_EQ(bin1.size(), 2u);
  EXPECT_EQ(bin1[0], "2000");
  EXPECT_NEAR(std::strtod(bin1[1].c_str(), nullptr), 12.0412, 1e-9);
}

TEST_F(StreamExportsTest, BinaryFilesOfTheWorkedExamples) {
  const StreamSamples s = ExampleStream();
  // Each sample takes four bytes, low byte first. 16-bit words are shifted down by 16 with their
  // sign, so 0xFFFE0000 becomes FE FF FF FF, which is -2.
  EXPECT_EQ(Export(StreamExport::SamplesBin, s),
            Bytes({0x10, 0x02, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x34, 0x12, 0x00, 0x00, 0xFE,
                   0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF}));
  // The third heading byte is 1 here, and each block starts with its flow code. Block 1 is kept
  // with code 2 and its zero words.
  EXPECT_EQ(Export(StreamExport::DataBlocksBin, s),
            Bytes({0x10, 0x02, 0x01, 0x80, 0xBB, 0x00, 0x00, 0x03, 0x34, 0x12, 0x00, 0x00,
                   0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                   0x00, 0x03, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF}));
  EXPECT_EQ(Export(StreamExport::SamplesBin, Pcm(1, {0x12345600}, {3}, 24, 96.0)),
            Bytes({0x18, 0x01, 0x00, 0x00, 0x77, 0x01, 0x00, 0x00, 0x56, 0x34, 0x12}));
  // Bits are packed row by row, the first in the highest place: 1,0,1,1,0,0,0,1 make 0xB1, and the
  // last two of the ten are dropped. Both kinds write the same PDM file, with 0 as the third byte.
  const StreamSamples pdm = Pdm({{1, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 1}});
  const std::string expected = Bytes({0x01, 0x02, 0x00, 0x00, 0xE0, 0x2E, 0x00, 0xB1});
  EXPECT_EQ(Export(StreamExport::SamplesBin, pdm), expected);
  EXPECT_EQ(Export(StreamExport::DataBlocksBin, pdm), expected);
}

TEST_F(StreamExportsTest, SampleWidthRuleOfTheBinaryFiles) {
  struct Case {
    int64_t size;
    uint32_t word;
    std::vector<int> bytes;
  };
  // Up to 16 bits the word is shifted down by 16 with its sign; from 17 on it is written whole.
  // The 8-bit case therefore stores 0x1200, not 0x12.
  const Case cases[] = {
      {16, 0x80000000, {0x00, 0x80, 0xFF, 0xFF}},
      {17, 0x80000000, {0x00, 0x00, 0x00, 0x80}},
      {8, 0x12000000, {0x00, 0x12, 0x00, 0x00}},
      {32, 0xFFFFFFFE, {0xFE, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    const std::string file = Export(StreamExport::SamplesBin, Pcm(1, {c.word}, {}, c.size));
    ASSERT_EQ(file.size(), 11u);
    EXPECT_EQ(file.substr(7), Bytes(c.bytes)) << c.size;
    EXPECT_EQ(static_cast<uint8_t>(file[0]), c.size);
  }
}

TEST_F(StreamExportsTest, PdmBitsPackAcrossRowsAndDropTheLastPartialByte) {
  // 3 channels x 5 rows: 15 bits, one byte written.
  const StreamSamples s = Pdm({{1, 1, 1}, {1, 1, 1}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1}});
  // Seven heading bytes and one of data: two full rows and the first two bits of the third fill
  // it, and the other seven bits are lost.
  EXPECT_EQ(Export(StreamExport::DataBlocksBin, s).size(), 8u);
  EXPECT_EQ(static_cast<uint8_t>(Export(StreamExport::SamplesBin, s)[7]), 0xFF);
}

TEST(StreamExportRate, FieldIsKilohertzTimesAThousandTruncatedAndClamped) {
  struct Case {
    double khz;
    uint32_t field;
  };
  // The fraction is cut, not rounded: 5.5125 kHz is 5512.5 Hz and gives 5512. Negative rates and
  // NaN give 0, and rates too large for 32 bits give the largest value.
  const Case cases[] = {{44.1, 44100},
                        {5.5125, 5512},
                        {0.0, 0},
                        {48.0, 48000},
                        {-3.0, 0},
                        {NAN, 0},
                        {4294967.295, 4294967295u},
                        {1e12, 4294967295u},
                        {INFINITY, 4294967295u}};
  for (const Case& c : cases) EXPECT_EQ(BinaryRateField(c.khz), c.field) << c.khz;
}

TEST_F(StreamExportsTest, RateOf44Point1KilohertzInTheHeading) {
  const std::string file = Export(StreamExport::SamplesBin, Pcm(1, {0}, {}, 16, 44.1));
  EXPECT_EQ(file.substr(3, 4), Bytes({0x44, 0xAC, 0x00, 0x00}));
}

TEST(StreamExportFiles, DialogsOfferTheirTypesAndNames) {
  struct Case {
    StreamExport kind;
    const char* type;
    const char* extensions;
    const char* name;
  };
  const Case cases[] = {
      {StreamExport::DataBlocks, "Data Blocks (HEX format)", "csv;txt", "DataBlocks.csv"},
      {StreamExport::Samples, "Samples (HEX format)", "csv;txt", "Samples.csv"},
      {StreamExport::Traces, "Time Domain Data", "csv;txt", "AnalogTraces.csv"},
      {StreamExport::FFTdata, "Frequency Domain Data", "csv;txt", "FFTTraces.csv"},
      {StreamExport::SamplesBin, "Samples (binary format)", "bin", "Samples.bin"},
      // A binary file is not proposed under a .csv name.
      {StreamExport::DataBlocksBin, "Data Blocks (binary format)", "bin", "DataBlocks.bin"},
  };
  for (const Case& c : cases) {
    const StreamExportFile f = ExportFileOf(c.kind);
    EXPECT_STREQ(f.TypeName, c.type);
    EXPECT_STREQ(f.Extensions, c.extensions);
    EXPECT_STREQ(f.ProposedName, c.name);
  }
}

// The loops below cover a new export kind only once it is added here.
constexpr StreamExport kAllExports[] = {StreamExport::DataBlocks, StreamExport::Samples,
                                        StreamExport::Traces,     StreamExport::FFTdata,
                                        StreamExport::SamplesBin, StreamExport::DataBlocksBin};

TEST_F(StreamExportsTest, NoFileGivenCreatesNothing) {
  for (const StreamExport kind : kAllExports) {
    EXPECT_EQ(ResultCode(RunStreamExport(kind, {}, ExampleStream(), Spectrum(8, 8000, 0, 2))), -4);
  }
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(StreamExportsTest, ExportingOverALongerFileLeavesOnlyTheNewContent) {
  const auto file = folder / "old.csv";
  const auto fresh = folder / "fresh";
  for (const StreamExport kind : kAllExports) {
    // Longer than these exports, so old bytes left past the new end would show against the fresh
    // file.
    WriteFileBytes(file, std::string(100000, 'x'));
    ASSERT_EQ(RunStreamExport(kind, file, ExampleStream(), Spectrum(8, 8000, 0, 2)), FileResult::kOk);
    ASSERT_EQ(RunStreamExport(kind, fresh, ExampleStream(), Spectrum(8, 8000, 0, 2)), FileResult::kOk);
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(fresh));
    std::filesystem::remove(fresh);
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old.csv"});
}

TEST_F(StreamExportsTest, ATargetThatCannotBeWrittenKeepsTheOldFile) {
  const auto file = folder / "DataBlocks.csv";
  WriteFileBytes(file, "old");
  {
    // Lives only in this block, because the folder must be writable again for create_directory
    // below. Where locking is not supported, the skip leaves the whole test, including the folder
    // check at its end.
    test_support::UnwritableFolder locked(folder.path());
    if (!locked.Supported()) GTEST_SKIP() << "no read-only folders here";
    for (const StreamExport kind : kAllExports) {
      EXPECT_NE(RunStreamExport(kind, file, ExampleStream(), Spectrum(8, 8000, 0, 2)), FileResult::kOk);
    }
  }
  EXPECT_EQ(ReadFileBytes(file), "old");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"DataBlocks.csv"});
  // A folder in the target's place stays a folder.
  std::filesystem::create_directory(folder / "dir");
  EXPECT_EQ(FileSaveDataBlocks(folder / "dir", ExampleStream()), FileResult::kNotCreated);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "dir"));
}

TEST_F(StreamExportsTest, AStoppedExportLeavesTheOldFileAndNoTemporaryFile) {
  const auto file = folder / "Samples.csv";
  WriteFileBytes(file, "old");
  std::stop_source stop;
  stop.request_stop();
  JobControl control;
  // The stop is requested before the export starts, so each kind must give up without touching the
  // old file.
  control.Stop = stop.get_token();
  for (const StreamExport kind : kAllExports) {
    EXPECT_EQ(RunStreamExport(kind, file, ExampleStream(), Spectrum(8, 8000, 0, 2), control),
              FileResult::kNotCreated);
  }
  EXPECT_EQ(ReadFileBytes(file), "old");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Samples.csv"});
}

TEST_F(StreamExportsTest, ProgressRunsToTheRowCount) {
  // 200,000 blocks of one channel, stopped once past the first progress step.
  const StreamSamples s = Pcm(1, std::vector<uint32_t>(200000, 7), {});
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  JobControl control;
  control.Progress = [&](uint64_t done, uint64_t total) { progress.emplace_back(done, total); };
  ASSERT_EQ(FileSaveDataBlocksBin(folder / "b.bin", s, control), FileResult::kOk);
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), (std::pair<uint64_t, uint64_t>{0, 200000}));
  EXPECT_EQ(progress.back(), (std::pair<uint64_t, uint64_t>{200000, 200000}));
  // Seven heading bytes, then five per block: the flow code and one four-byte word.
  EXPECT_EQ(std::filesystem::file_size(folder / "b.bin"), 7u + 5u * 200000u);

  std::stop_source stop;
  // Set only now, so the first export ran without a stop token. The new Progress callback asks for
  // the stop once rows are done, which ends this export midway; the unfinished file must not
  // appear under the target name.
  control.Stop = stop.get_token();
  control.Progress = [&](uint64_t done, uint64_t) {
    if (done > 0) stop.request_stop();
  };
  EXPECT_EQ(FileSaveSamples(folder / "c.csv", s, control), FileResult::kNotCreated);
  EXPECT_FALSE(std::filesystem::exists(folder / "c.csv"));
}

}  // namespace
}  // namespace corvalis
