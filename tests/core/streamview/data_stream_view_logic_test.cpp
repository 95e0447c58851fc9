/*
 * Checks the data stream viewer's state: opening a stream from a capture, turning its samples into
 * table rows, browsing test errors, moving through the table and ending the frame highlight. Data
 * takes one path: TakeViewedStream copies the stream into a DataStreamViewState, ProcessingInputOf
 * and ProcessSamples work out a StreamSamples from it, and TakeSamples hands that result back to
 * the state. The table and error functions then work on the state, so a test has to finish that
 * path first unless it wants the empty state.
 */
#include "core/streamview/data_stream_view_logic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvalis {
namespace {

// A capture of `frames` frames at `busHz` with one slave carrying one PCM stream of two channels
// on its data port 0.
struct Fixture {
  ZelCapture capture;
  std::shared_ptr<Stream> stream = std::make_shared<Stream>();

  explicit Fixture(uint64_t frames = 4, uint32_t busHz = 12288000) {
    for (uint64_t i = 0; i < frames; ++i) {
      capture.Frames.Append(FrameRecord{});
      capture.Frames.SetBusFrequency(i, busHz);
    }
    capture.Frames.Publish(frames);
    auto device = std::make_shared<Device>();
    auto port = std::make_shared<DataPort>();
    stream->iSampleLength = 24;
    stream->iNbrOfChannels = 2;
    stream->iPortEnable = 5;
    stream->iFrameCols = 16;
    stream->iFrameRows = 48;
    // The start frame must exist in the capture or the stream will not open, so a fixture needs at
    // least two frames.
    stream->iStartFrame = 1;
    stream->flgPCM = 1;
    // Channels are interleaved, so six words make three data blocks of two channels. The 24-bit
    // samples fill the upper bits of each word, which leaves the low byte zero.
    stream->iSamplesPCM = {0x12345600u, 0xFFFFFF00u, 0u, 0x80000000u, 0x00000100u, 0x7FFFFF00u};
    port->Streams.push_back(stream);
    device->Ports.push_back(port);
    capture.CapturedDevices.push_back(device);
  }
};

TEST(ViewerOpening, TakesTheStreamFiguresAndTheFrameDuration) {
  Fixture f;
  f.stream->iPortDataMode = 2;
  DataStreamViewState state;
  ASSERT_TRUE(TakeViewedStream(state, f.capture, 0, 0, 0));
  ASSERT_TRUE(state.s);
  EXPECT_NE(state.s.get(), f.stream.get());  // a snapshot, not the parser's record
  EXPECT_EQ(state.s->iSamplesPCM, f.stream->iSamplesPCM);
  EXPECT_EQ(state.flgPCM, 1);
  EXPECT_EQ(state.flgPDM, 0);
  EXPECT_EQ(state.iSampleSize, 24);
  EXPECT_EQ(state.iStartFrame, 1);
  // A frame of 48 rows by 16 columns has 768 slots, and they pass at twice the 12.288 MHz bus
  // frequency, so one frame lasts 31.25 microseconds.
  EXPECT_DOUBLE_EQ(state.fFrameDuration, 768.0 / 24576000.0);
  EXPECT_EQ(state.iPortEnable, 5);
  EXPECT_EQ(state.iNbrOfChannels, 2);  // from the stream, not counted from the mask
  EXPECT_EQ(state.iDataMode, 2);
}

TEST(ViewerOpening, MissingIndicesOrStartFrameOpenNothing) {
  struct Case {
    int8_t slave, port, stream;
    uint32_t startFrame;
  };
  // Each index is tried one past its end, and slave and stream also below zero. Start frame 4 is
  // the first one refused, because the fixture's four frames end at index 3.
  for (const Case& c : std::vector<Case>{{-1, 0, 0, 1},
                                         {1, 0, 0, 1},
                                         {0, 1, 0, 1},
                                         {0, 0, 1, 1},
                                         {0, 0, -1, 1},
                                         {0, 0, 0, 4},
                                         {0, 0, 0, 1000}}) {
    Fixture f;
    f.stream->iStartFrame = c.startFrame;
    DataStreamViewState state;
    EXPECT_FALSE(TakeViewedStream(state, f.capture, c.slave, c.port, c.stream))
        << int(c.slave) << int(c.port) << int(c.stream) << " " << c.startFrame;
    EXPECT_FALSE(state.s);
    // A refused opening leaves the frame duration at its initial value.
    EXPECT_EQ(state.fFrameDuration, 1.0);
  }
}

TEST(ViewerOpening, WithoutBusFrequencyTheFrameDurationIsZero) {
  Fixture f(4, 0);
  DataStreamViewState state;
  ASSERT_TRUE(TakeViewedStream(state, f.capture, 0, 0, 0));
  // The stream still opens, but the duration has to be exactly 0 and not the infinity a
  // floating-point division by zero would give.
  EXPECT_EQ(state.fFrameDuration, 0.0);
}

TEST(ViewerProcessing, APcmPassFillsTheTableFromTheSnapshot) {
  Fixture f;
  DataStreamViewState state;
  ASSERT_TRUE(TakeViewedStream(state, f.capture, 0, 0, 0));
  StreamSamples result = ProcessSamples(ProcessingInputOf(state));
  ASSERT_TRUE(result.Ok) << result.Failure;
  TakeSamples(state, std::make_shared<const StreamSamples>(std::move(result)), true);
  // Six words over two channels give three blocks, so rows 0 to 2 have cells while rows -1 and 3
  // have none.
  EXPECT_EQ(state.iNbrOfSamples, 3);
  EXPECT_EQ(state.iTracesLastRow(), 2);
  EXPECT_EQ(*SampleRowCells(state, 0), (std::vector<std::string>{"0", "RT", "0x12345600", "0xFFFFFF00"}));
  EXPECT_EQ(*SampleRowCells(state, 1), (std::vector<std::string>{"1", "RT", "0x0", "0x80000000"}));
  EXPECT_FALSE(SampleRowCells(state, 3));
  EXPECT_FALSE(SampleRowCells(state, -1));
  // The largest power of two within three blocks is 2, which leaves one size beside "Auto".
  EXPECT_EQ(FftSizeItemsOf(state), (std::vector<std::string>{"Auto", "2"}));
}

// One PDM word holds 32 one-bit samples of one channel, lowest bit first. 0x5 is binary 101, so
// channel 1 reads 1 in row 0 and 0 in row 1. Two words for two channels therefore fill rows 0 to
// 31.
TEST(ViewerProcessing, APdmPassShowsBareWordsAndNoFlowText) {
  Fixture f;
  f.stream->iSampleLength = 1;
  f.stream->flgPCM = 0;
  f.stream->flgPDM = 1;
  f.stream->iSamplesPCM.clear();
  f.stream->iSamplesPDM = {0x5u, 0xFFFFFFFFu};
  DataStreamViewState state;
  ASSERT_TRUE(TakeViewedStream(state, f.capture, 0, 0, 0));
  StreamSamples result = ProcessSamples(ProcessingInputOf(state));
  ASSERT_TRUE(result.Ok) << result.Failure;
  TakeSamples(state, std::make_shared<const StreamSamples>(std::move(result)), true);
  EXPECT_EQ(state.iTracesLastRow(), 31);
  EXPECT_EQ(*SampleRowCells(state, 0), (std::vector<std::string>{"0", "", "1", "1"}));
  EXPECT_EQ(*SampleRowCells(state, 1), (std::vector<std::string>{"1", "", "0", "1"}));
  // Raw bits: sizes from 2^12 up, but 32 bits give the single size 32.
  EXPECT_EQ(FftSizeItemsOf(state), (std::vector<std::string>{"Auto", "32"}));
}

TEST(ViewerProcessing, AStreamWithoutChannelsFailsWithAReason) {
  Fixture f;
  f.stream->iNbrOfChannels = 0;
  DataStreamViewState state;
  ASSERT_TRUE(TakeViewedStream(state, f.capture, 0, 0, 0));
  const StreamSamples result = ProcessSamples(ProcessingInputOf(state));
  EXPECT_FALSE(result.Ok);
  EXPECT_NE(ProcessingFailureText(result).find("channels"), std::string::npos);
}

TEST(ViewerProcessing, AStoppedPassIsNotOk) {
  Fixture f;
  DataStreamViewState state;
  ASSERT_TRUE(TakeViewedStream(state, f.capture, 0, 0, 0));
  // The stop is requested before the pass starts, so the outcome does not depend on timing.
  std::stop_source source;
  source.request_stop();
  EXPECT_FALSE(ProcessSamples(ProcessingInputOf(state), source.get_token()).Ok);
}

// A state whose samples hold `blocks` PCM data blocks of one channel.
DataStreamViewState StateWithBlocks(int64_t blocks) {
  auto stream = std::make_shared<Stream>();
  stream->iSampleLength = 16;
  stream->iNbrOfChannels = 1;
  stream->flgPCM = 1;
  stream->iSamplesPCM.assign(static_cast<size_t>(blocks), 0x10000u);
  DataStreamViewState state;
  // The stream goes into the state by hand, without a capture, so start frame, data mode and the
  // other figures TakeViewedStream would take keep their initial values.
  state.s = stream;
  state.flgPCM = 1;
  StreamSamples samples = ProcessSamples(ProcessingInputOf(state));
  // ASSERT_TRUE needs a function that returns void, so this helper can only record a failure and
  // carry on.
  EXPECT_TRUE(samples.Ok);
  TakeSamples(state, std::make_shared<const StreamSamples>(std::move(samples)), true);
  return state;
}

// Errors are added with channels counted from 0, while captions count from 1: Add(12, 1) reads
// "Data Block 12, Channel 2". The maximum is the last index, 2 for three errors.
TEST(ViewerErrors, PrbsErrorsShowTheCountAndMoveTheTableToTheFirst) {
  DataStreamViewState state = StateWithBlocks(40);
  state.iDataMode = 1;
  state.TestErrors.Add(12, 1);
  state.TestErrors.Add(20, 0);
  state.TestErrors.Add(30, 7);
  const ErrorDisplay display = ShowFirstError(state);
  EXPECT_TRUE(display.shown);
  EXPECT_EQ(display.errorsCaption, "Number of meaningful errors: 3");
  EXPECT_EQ(display.maximum, 2);
  EXPECT_EQ(display.sampleIdCaption, "Data Block 12, Channel 2");
  EXPECT_EQ(state.iErrorID, 0);
  EXPECT_EQ(state.iSampleIndex, 12);
  EXPECT_EQ(state.iSelectedSample, 12);

  EXPECT_EQ(BrowseError(state, 2), "Data Block 30, Channel 8");
  EXPECT_EQ(state.iSampleIndex, 30);
  EXPECT_EQ(state.iErrorID, 2);
  // Outside the list: nothing changes.
  EXPECT_FALSE(BrowseError(state, 3));
  EXPECT_FALSE(BrowseError(state, -1));
  EXPECT_EQ(state.iSampleIndex, 30);
}

TEST(ViewerErrors, TheCountIsEveryErrorTheCheckCountedNotOnlyThoseKept) {
  DataStreamViewState state = StateWithBlocks(4);
  state.iDataMode = 3;
  StreamSamples samples = *state.Samples;
  // The loop includes kMaxKept, which makes one error more than the list keeps. The block stays
  // within the four that exist: e = 13 gives block 1, channel 5.
  for (int64_t e = 0; e <= TestErrorList::kMaxKept; ++e) samples.TestErrors.Add(e / 8 % 4, e % 8);
  ASSERT_EQ(samples.TestErrors.Count, TestErrorList::kMaxKept + 1);
  TakeSamples(state, std::make_shared<const StreamSamples>(std::move(samples)), true);
  const ErrorDisplay display = ShowFirstError(state);
  EXPECT_TRUE(display.shown);
  EXPECT_EQ(display.errorsCaption, "Number of meaningful errors: 1000001");
  // The browser runs over the errors kept.
  EXPECT_EQ(display.maximum, TestErrorList::kMaxKept - 1);
}

// A test mode and at least one error are both needed. When either is missing, the table must not
// move.
TEST(ViewerErrors, NoTestModeOrNoErrorShowsNothing) {
  DataStreamViewState state = StateWithBlocks(40);
  state.TestErrors.Add(5, 2);
  EXPECT_FALSE(ShowFirstError(state).shown);  // iDataMode 0
  state.iDataMode = 1;
  state.TestErrors.Clear();
  EXPECT_FALSE(ShowFirstError(state).shown);
  EXPECT_EQ(state.iSampleIndex, 0);
  EXPECT_EQ(state.iSelectedSample, 0);
}

// The last argument of TakeSamples decides whose errors remain: false keeps those in the state,
// true replaces them with the samples' own, which are empty here. An entry is block * 8 + channel,
// so block 5, channel 2 is stored as 42. The false call has to come first, since the true call
// drops that entry.
TEST(ViewerErrors, TheRebuildKeepsTheErrorsOfTheOpeningPass) {
  DataStreamViewState state = StateWithBlocks(4);
  state.TestErrors.Add(5, 2);
  TakeSamples(state, std::make_shared<const StreamSamples>(*state.Samples), false);
  EXPECT_EQ(state.TestErrors.Entries, (std::vector<uint64_t>{42}));
  TakeSamples(state, std::make_shared<const StreamSamples>(*state.Samples), true);
  EXPECT_TRUE(state.TestErrors.empty());
}

// The result tells whether there are blocks to scroll, not whether the index moved: -5 from row 0
// stays at 0 and still returns true. At the other end, 4 + 100 stops at 9, the last of ten blocks.
TEST(ViewerTable, WheelStaysWithinTheBlocks) {
  DataStreamViewState empty;
  EXPECT_FALSE(WheelSamples(empty, 3));
  EXPECT_EQ(empty.iSampleIndex, 0);

  DataStreamViewState state = StateWithBlocks(10);
  EXPECT_TRUE(WheelSamples(state, -5));
  EXPECT_EQ(state.iSampleIndex, 0);
  EXPECT_TRUE(WheelSamples(state, 4));
  EXPECT_EQ(state.iSampleIndex, 4);
  EXPECT_TRUE(WheelSamples(state, 100));
  EXPECT_EQ(state.iSampleIndex, 9);
}

TEST(ViewerTable, TabChangeStartsAtTheWaveformBlockWithinTheBlocks) {
  DataStreamViewState state = StateWithBlocks(10);
  state.iShowBlockID = 7;
  ShowBlocksTab(state);
  EXPECT_EQ(state.iSampleIndex, 7);
  state.iShowBlockID = 25;  // beyond the last block
  ShowBlocksTab(state);
  EXPECT_EQ(state.iSampleIndex, 9);
  // The last row of an empty state is -1, and the limit must not pull the index below 0.
  DataStreamViewState empty;
  empty.iShowBlockID = 25;
  ShowBlocksTab(empty);
  EXPECT_EQ(empty.iSampleIndex, 0);
}

TEST(ViewerTable, ArrowsMoveTheSelection) {
  DataStreamViewState state;
  state.iSelectedSample = 0;
  SelectPreviousBlock(state);
  EXPECT_EQ(state.iSelectedSample, 0);
  state.iSelectedSample = -1;
  SelectPreviousBlock(state);
  EXPECT_EQ(state.iSelectedSample, -1);
  SelectNextBlock(state);
  EXPECT_EQ(state.iSelectedSample, 0);
  state.iSelectedSample = 5;
  SelectPreviousBlock(state);
  EXPECT_EQ(state.iSelectedSample, 4);
}

// The span includes both ends, so frames 10 and 15 redraw while 9 and 16 do not. Frame 12 lies in
// the span but does not exist in a capture of 12 frames, whose last index is 11. The mark flag is
// cleared in each case, redraw or not.
TEST(ViewerHighlight, EndingItRedrawsOnlyAnExistingFrameInsideTheSpan) {
  struct Case {
    uint32_t frame;
    uint64_t frameCount;
    bool redraw;
  };
  for (const Case& c : std::vector<Case>{{10, 100, true},
                                         {12, 100, true},
                                         {15, 100, true},
                                         {9, 100, false},
                                         {16, 100, false},
                                         {12, 12, false}}) {
    ZelParserState parser;
    parser.flgShowBlockInFrame = 1;
    parser.iShowFrameID = 10;
    parser.iShowEndFrameID = 15;
    parser.iFrameID = c.frame;
    EXPECT_EQ(EndBlockHighlight(parser, c.frameCount), c.redraw) << c.frame << " of " << c.frameCount;
    EXPECT_EQ(parser.flgShowBlockInFrame, 0);
  }
}

TEST(ViewerState, StartsFromItsInitialValues) {
  const DataStreamViewState state;
  EXPECT_EQ(state.iSampleSize, 1);
  EXPECT_EQ(state.fFrameDuration, 1.0);
  EXPECT_EQ(state.fDuration, 0.1);
  EXPECT_EQ(state.fZoomY, 1.0);
  EXPECT_EQ(state.iSelectedSample, 0);
  EXPECT_EQ(state.iFFTGridWidth, 1);
  EXPECT_EQ(state.iFFTGridHeight, 1);
  EXPECT_EQ(state.Spectrum.iNbrOfFFTPts, 2);
  EXPECT_EQ(state.Spectrum.iAverage, 1);
  EXPECT_EQ(state.Spectrum.fTracesFFT.Rows(), 2);
  EXPECT_EQ(state.Spectrum.fTracesFFT.Traces(), 9);
  EXPECT_EQ(state.TraceBold.size(), 9u);
  EXPECT_EQ(state.iTraceEnable.size(), 9u);
  EXPECT_EQ(state.cChannelColor.size(), 9u);
  EXPECT_EQ(state.iTracesLastRow(), -1);
  EXPECT_TRUE(state.TestErrors.empty());
}

}  // namespace
}  // namespace corvalis
