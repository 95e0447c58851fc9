/*
 * Exercises two actions on a capture: pressing the button that creates or updates a manual stream,
 * and copying the chosen stream into the stream library. CreateTest fills an editor, presses, and
 * reads the stream back through the indices in the result. LibraryTest lays out the four library
 * sets in the global Module1 and looks at which set receives the copy. Both depend on shared
 * state, namely the colour table and sets in Module1 and the chosen-stream indices in the parser
 * state, so the tests set what they need before acting.
 */
#include "core/capture/stream_creation.h"

#include <gtest/gtest.h>

#include <functional>

#include "../test_support.h"
#include "core/model/module1.h"
#include "stream_editor_support.h"

namespace corvalis {
namespace {

using test_stream_editor::AudioStream;
using test_stream_editor::ShapeCapture;
using test_stream_editor::StateWith;
using test_support::SharedStateTest;

// A capture of 1,000 frames; the editor on slave 2, port 3, start frame 0.
class CreateTest : public SharedStateTest {
 protected:
  ZelParserState st = StateWith(ShapeCapture(48, 2, 1000, 12288000));
  StreamDefinitionEditor e;

  // The choices go through the editor's handlers so that the parser state follows them. Entering
  // start frame 0 is what gives the manual stream the 48 x 2 shape that a press needs.
  void SetUp() override {
    e.UserSelect(st, EditorPopup::PopDevAddr, 1);
    e.UserSelect(st, EditorPopup::PopPortNbr, 3);
    e.UserText(st, EditorText::T_StartFrame, "0");
    e.UserSelect(st, EditorPopup::PopHStart, 0);
  }
  CreateStreamResult Press() { return B_CreateNewStream_Action(e, st, Module1); }
  // The result holds positions in the device, port and stream lists, not addresses or port
  // numbers. It must come from a press that succeeded, since the lookup is dereferenced unchecked.
  Stream& At(const CreateStreamResult& r) {
    return *StreamOf(*st.Capture, {r.slave, r.port, r.stream});
  }
};

// The stored interval is the typed one times the group count, which is the popup index plus one:
// index 1 and "4" give 8. The pattern length follows from it: 96 slots and interval 10 meet at
// 480, so 5 frames and 480 descriptors, one per slot.
TEST_F(CreateTest, RepeatPeriodAndDescriptors) {
  struct Case {
    uint16_t rows;
    uint8_t columns;
    int64_t groupIndex;
    std::string interval;
    int64_t stored;
    uint16_t frames;
    size_t descriptors;
  };
  for (const Case& c : {Case{48, 2, 0, "10", 10, 5, 480}, Case{48, 2, 1, "4", 8, 1, 96},
                        Case{50, 16, 0, "64", 64, 2, 1600}, Case{48, 2, 0, "96", 96, 1, 96}}) {
    st.Capture = ShapeCapture(c.rows, c.columns, 10, 48000);
    // The capture was just replaced, and the manual stream takes the new frame shape only when the
    // start frame is entered again.
    e.UserText(st, EditorText::T_StartFrame, "0");
    // Written straight to the fields, past the handlers, so the press has to read them itself.
    e.PopBlockGroupCount = c.groupIndex;
    e.T_SampleInterval = c.interval;
    const CreateStreamResult r = Press();
    ASSERT_TRUE(r.Done());
    const Stream& t = At(r);
    EXPECT_EQ(t.iSampleInterval, c.stored);
    EXPECT_EQ(t.iNbrOfFrames, c.frames);
    EXPECT_EQ(t.iFrameBits.size(), c.descriptors);
    EXPECT_EQ(t.Mode, 1);
    EXPECT_EQ(t.Enable, 1);
  }
}

TEST_F(CreateTest, BlocksRunOnAcrossFrames) {
  e.T_SampleInterval = "10";
  const CreateStreamResult r = Press();
  ASSERT_TRUE(r.Done());
  const Stream& t = At(r);
  namespace sd = slot_descriptor;
  // The sixth block starts at slot 50: row 25, column 0 of the first frame.
  EXPECT_NE(t.iFrameBits[50], 0u);
  // The bits from kWindowShift up hold the block number counted from 0, here 50 / 10 = 5.
  EXPECT_EQ(t.iFrameBits[50] >> sd::kWindowShift, 5u);
  EXPECT_EQ(t.iFrameBits[0] >> sd::kWindowShift, 0u);
  // The tenth block starts at slot 90 and the eleventh in the second frame, at slot 100.
  EXPECT_EQ(t.iFrameBits[100] >> sd::kWindowShift, 10u);
}

// An empty, zero or negative interval counts as 1, as does a sample size of 0, and the press
// writes the 1 back into the field. An end frame of 0 means the end of the capture.
TEST_F(CreateTest, FieldSubstitutions) {
  e.T_SampleInterval = "";
  e.T_SampleSize = "0";
  e.T_EndFrame = "0";
  CreateStreamResult r = Press();
  ASSERT_TRUE(r.Done());
  EXPECT_EQ(e.T_SampleInterval, "1");
  EXPECT_EQ(e.T_SampleSize, "1");
  // Unlike the two fields above, the end frame keeps its typed 0 while the stream gets the frame
  // count, 1000.
  EXPECT_EQ(e.T_EndFrame, "0");
  EXPECT_EQ(At(r).iEndFrame, 1000u);
  EXPECT_EQ(At(r).iSampleInterval, 1);
  EXPECT_EQ(At(r).iSampleLength, 1);
  e.T_SampleInterval = "-4";
  e.T_EndFrame = "5000";  // past the capture
  r = Press();
  EXPECT_EQ(At(r).iSampleInterval, 1);
  EXPECT_EQ(At(r).iEndFrame, 1000u);
  e.T_EndFrame = "300";
  EXPECT_EQ(At(Press()).iEndFrame, 300u);
}

// The port is set without its handler, so the other popups still hold audio settings. The press
// itself has to replace them with one channel, group count 1 and modes 0; the interval is kept and
// no longer multiplied by 3.
TEST_F(CreateTest, PortZeroTakesTheBraSettings) {
  e.PopPortNbr = 0;  // as if chosen while the other popups stayed
  e.PopActiveChannels = 3;
  e.PopBlockGroupCount = 2;
  e.PopPortFlowMode = 2;
  e.PopBlockPackingMode = 1;
  e.T_SampleInterval = "48";
  const CreateStreamResult r = Press();
  ASSERT_TRUE(r.Done());
  const Stream& t = At(r);
  EXPECT_EQ(t.iNbrOfChannels, 1);
  EXPECT_EQ(t.iPortEnable, 1);
  EXPECT_EQ(t.iBlockGroupCount, 1);
  EXPECT_EQ(t.iPortFlowMode, 0);
  EXPECT_EQ(t.iBlockPackingMode, 0);
  EXPECT_EQ(t.iSampleInterval, 48);
  // SetUp had chosen port 3 through the handler, so the 0 here comes from the press.
  EXPECT_EQ(st.iDumPortNbr, 0);
}

// The press looks for the device address first, then the port number, and adds whatever is not
// found at the end of its list. Earlier positions therefore stay valid.
TEST_F(CreateTest, NewDeviceNewPortOrAppended) {
  AudioStream(*st.Capture, 2, 3, 64);
  AudioStream(*st.Capture, 5, 1, 64);
  auto& devices = st.Capture->CapturedDevices;
  // Known device and port: appended after its stream.
  CreateStreamResult r = Press();
  EXPECT_EQ((PortStreamRef{r.slave, r.port, r.stream}), (PortStreamRef{0, 0, 1}));
  // Known device, new port.
  e.PopPortNbr = 7;
  r = Press();
  EXPECT_EQ((PortStreamRef{r.slave, r.port, r.stream}), (PortStreamRef{0, 1, 0}));
  EXPECT_EQ(devices[0]->Ports[1]->Number, 7);
  // New device.
  e.PopDevAddr = 8;  // address 9
  r = Press();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ((PortStreamRef{r.slave, r.port, r.stream}), (PortStreamRef{2, 0, 0}));
  EXPECT_EQ(devices[2]->Address, 9);
  EXPECT_EQ(devices[2]->Name, "");
  EXPECT_EQ(devices[2]->Ports[0]->Number, 7);
}

// A press takes the first unused entry of the colour table and marks it used. With all 256 entries
// taken the stream becomes grey, and the press still succeeds.
TEST_F(CreateTest, EachPressTakesANewColourUntilGrey) {
  Module1.FillColorTable();
  Module1.ColorUsed.fill(0);
  const CreateStreamResult first = Press();
  const CreateStreamResult second = Press();
  EXPECT_EQ(first.stream + 1, second.stream);
  // Equal definitions are not merged, and Compare gives 0 although the colours come from different
  // table entries.
  EXPECT_EQ(At(first).Compare(At(second)), 0);
  EXPECT_EQ(At(first).SlotColor, Module1.ColorSet[0]);
  EXPECT_EQ(At(second).SlotColor, Module1.ColorSet[1]);
  for (size_t i = 0; i < 256; ++i) Module1.ColorUsed[i] = 1;
  EXPECT_EQ(At(Press()).SlotColor, 0xE7E7E7u);
}

// In update mode the stream named by the three chosen indices is rewritten in place, which is why
// the reference taken here still shows the new interval afterwards.
TEST_F(CreateTest, UpdateKeepsPlaceAndColourAndClearsSamples) {
  Stream& chosen = AudioStream(*st.Capture, 4, 6, 64);
  // Mode 1 marks a manual stream; a stream left at 0 would be refused.
  chosen.Mode = 1;
  chosen.SlotColor = 0x123456;
  chosen.flgPCM = 1;
  chosen.iSamplesPCM = {1, 2, 3};
  chosen.flgPDM = 1;
  chosen.iSamplesPDM = {4};
  st.iAxSlaveID = 0, st.iAxPortID = 0, st.iAxStreamID = 0;
  st.flgShowDataStream = 0;
  e.SetMode(true);
  e.PopDevAddr = 10;  // not used for placing
  e.T_SampleInterval = "32";
  const CreateStreamResult r = Press();
  ASSERT_TRUE(r.Done());
  EXPECT_EQ((PortStreamRef{r.slave, r.port, r.stream}), (PortStreamRef{0, 0, 0}));
  EXPECT_EQ(st.Capture->CapturedDevices.size(), 1u);
  EXPECT_EQ(chosen.iSampleInterval, 32);
  EXPECT_EQ(chosen.SlotColor, 0x123456u);
  EXPECT_EQ(chosen.flgPCM, 0);
  EXPECT_EQ(chosen.flgPDM, 0);
  EXPECT_TRUE(chosen.iSamplesPCM.empty());
  EXPECT_TRUE(chosen.iSamplesPDM.empty());
  EXPECT_EQ(e.B_CreateNewStream, kUpdateStreamCaption);
}

// A refusal must come before any write. The interval and sample size start as "0" and empty,
// values a successful press would replace by "1", so an early substitution would show up here.
TEST_F(CreateTest, RefusalsChangeNothing) {
  AudioStream(*st.Capture, 4, 6, 64);  // found by the analysis
  Module1.ColorUsed.fill(0);
  e.T_SampleInterval = "0";
  e.T_SampleSize = "";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    CreateRefusal refusal;
  };
  const Case cases[] = {
      {"update without a chosen stream", [&] { e.SetMode(true); }, CreateRefusal::kNoChosenStream},
      {"update of an analysed stream",
       [&] {
         e.SetMode(true);
         st.iAxSlaveID = 0, st.iAxPortID = 0, st.iAxStreamID = 0;
       },
       CreateRefusal::kNoChosenStream},
      {"no frame shape", [&] { st.dumManualStream->iFrameRows = 0; }, CreateRefusal::kNoPattern},
      {"no group count", [&] { e.PopBlockGroupCount = -1; }, CreateRefusal::kNoPattern},
      {"65,537 frames",
       [&] {
         st.dumManualStream->iFrameRows = 32;
         e.T_SampleInterval = "65537";
       },
       CreateRefusal::kPatternTooLong},
      {"4,194,432 slots",
       [&] {
         st.dumManualStream->iFrameRows = 64;
         e.T_SampleInterval = "32769";
       },
       CreateRefusal::kPatternTooLong},
  };
  for (const Case& c : cases) {
    const StreamDefinitionEditor editorBefore = e;
    // The manual stream is held by pointer, so the copy of the parser state below shares it and
    // cannot restore it. Its contents need a copy of their own.
    const Stream manualBefore = *st.dumManualStream;
    const ZelParserState stateBefore = st;
    StreamDefinitionEditor& editor = e;
    ZelParserState& state = st;
    c.arrange();
    // Taken after the arrangement, which changes fields on purpose; the press is measured against
    // this state.
    const StreamDefinitionEditor arranged = e;
    const Stream arrangedManual = *st.dumManualStream;
    const CreateStreamResult r = Press();
    EXPECT_EQ(r.refusal, c.refusal) << c.name;
    EXPECT_EQ(e.T_SampleInterval, arranged.T_SampleInterval) << c.name;
    EXPECT_EQ(e.T_SampleSize, arranged.T_SampleSize) << c.name;
    EXPECT_EQ(st.dumManualStream->Compare(arrangedManual), 0) << c.name;
    EXPECT_EQ(st.dumManualStream->SlotColor, arrangedManual.SlotColor) << c.name;
    EXPECT_EQ(st.iDumPortNbr, stateBefore.iDumPortNbr) << c.name;
    EXPECT_EQ(st.Capture->CapturedDevices.size(), 1u) << c.name;
    EXPECT_EQ(st.Capture->CapturedDevices[0]->Ports[0]->Streams.size(), 1u) << c.name;
    // A refused press must not use up a colour either.
    EXPECT_EQ(Module1.ColorUsed[0], 0) << c.name;
    editor = editorBefore;
    *state.dumManualStream = manualBefore;
    // Back to no chosen stream, so that the next case does not inherit the choice.
    state.iAxSlaveID = state.iAxPortID = state.iAxStreamID = -1;
  }
}

// ---- The stream library ----

class LibraryTest : public SharedStateTest {
 protected:
  ZelParserState st = StateWith(ShapeCapture(48, 2, 10, 12288000));

  void SetUp() override {
    AudioStream(*st.Capture, 1, 2, 64).Name = "Audio : 1 channels";
    st.iAxSlaveID = 0, st.iAxPortID = 0, st.iAxStreamID = 0;
    // The sets live in the global Module1, so they are emptied in place and a test begins with
    // four sets that hold no streams.
    for (size_t set = 0; set < 4; ++set) *Module1.Streams[set] = StreamCollection{};
  }
  // Set `set` of that shape and frequency, holding `streams` streams.
  void Shape(size_t set, int64_t hertz, int64_t rowCode, int64_t columnCode, int streams) {
    StreamCollection& c = *Module1.Streams[set];
    c.iBusFrequency = hertz;
    c.iFrameRows = rowCode;
    c.iFrameColumns = columnCode;
    for (int k = 0; k < streams; ++k) c.DataStream.push_back(std::make_shared<Stream>());
    c.iNumberOfStream = streams;
  }
  // Gives the position of the set that took the stream, or -1 if none did.
  int64_t Add() { return AddDefinitionToStreamLibrary(s, st); }
  size_t Count(size_t set) { return Module1.Streams[set]->DataStream.size(); }
};

TEST_F(LibraryTest, MatchingSetFirstThenTheFirstEmptySet) {
  Shape(0, 48000, 0, 0, 0);  // empty, another frequency
  Shape(1, 12288000, 0, 0, 2);
  EXPECT_EQ(Add(), 1);
  EXPECT_EQ(Count(1), 3u);
  EXPECT_EQ(Count(0), 0u);
}

// All sets are searched for a match before an empty one is considered. Set 2 is free and comes
// earlier, yet set 3 receives the stream and set 2 keeps its frequency.
TEST_F(LibraryTest, LaterMatchingSetOverAnEarlierEmptyOne) {
  Shape(0, 12288000, 1, 0, 1);  // other rows
  Shape(1, 12288000, 0, 1, 1);  // other columns
  Shape(2, 48000, 0, 0, 0);     // empty, other frequency
  Shape(3, 12288000, 0, 0, 1);
  EXPECT_EQ(Add(), 3);
  EXPECT_EQ(Count(2), 0u);
  EXPECT_EQ(Module1.Streams[2]->iBusFrequency, 48000);
}

// The frequency has to match exactly, and a set that holds streams is not given a new shape.
TEST_F(LibraryTest, NoSetLeftChangesNothing) {
  for (size_t set = 0; set < 4; ++set) Shape(set, 12288001, 0, 0, 1);  // one hertz off
  EXPECT_EQ(Add(), -1);
  for (size_t set = 0; set < 4; ++set) EXPECT_EQ(Count(set), 1u);
}

// A set without streams still counts as a match when its shape and frequency agree, so set 1 is
// taken before the empty set 0 would be reshaped.
TEST_F(LibraryTest, EmptyMatchingSetAfterAnEmptyOne) {
  Shape(0, 48000, 0, 0, 0);
  Shape(1, 12288000, 0, 0, 0);
  EXPECT_EQ(Add(), 1);
  EXPECT_EQ(Module1.Streams[0]->iBusFrequency, 48000);
}

TEST_F(LibraryTest, EmptySetTakesTheShape) {
  // The chosen indices from SetUp remain 0, 0, 0 and now name the stream added to this new
  // capture.
  st.Capture = ShapeCapture(64, 4, 10, 24576000);
  Stream& stream = AudioStream(*st.Capture, 1, 2, 64, 1, 64, 4);
  Shape(0, 12288000, 0, 0, 1);
  EXPECT_EQ(Add(), 1);
  const StreamCollection& set = *Module1.Streams[1];
  EXPECT_EQ(set.iBusFrequency, 24576000);
  // Codes again: 64 rows are stored as 3 and 4 columns as 1.
  EXPECT_EQ(set.iFrameRows, 3);
  EXPECT_EQ(set.iFrameColumns, 1);
  EXPECT_EQ(set.DataStream[0]->iSampleInterval, stream.iSampleInterval);
}

TEST_F(LibraryTest, TwiceGivesTwoStreamsWithTheirIdsAndColours) {
  Module1.FillColorTable();
  Shape(0, 12288000, 0, 0, 2);
  // A copy by value, to compare with after the library has given its own copies an ID and a
  // colour.
  const Stream captured = *StreamOf(*st.Capture, {0, 0, 0});
  EXPECT_EQ(Add(), 0);
  EXPECT_EQ(Add(), 0);
  const StreamCollection& set = *Module1.Streams[0];
  ASSERT_EQ(set.iNumberOfStream, 4);
  // The ID is the position in the set, and the colour is the table entry at that same position.
  // Adding one stream twice gives two entries.
  for (int n : {2, 3}) {
    EXPECT_EQ(set.DataStream[static_cast<size_t>(n)]->ID, n);
    EXPECT_EQ(set.DataStream[static_cast<size_t>(n)]->SlotColor, Module1.ColorSet[static_cast<size_t>(n)]);
    EXPECT_EQ(set.DataStream[static_cast<size_t>(n)]->Name, "Audio : 1 channels");
  }
  // The captured stream is not changed.
  EXPECT_EQ(StreamOf(*st.Capture, {0, 0, 0})->ID, captured.ID);
  EXPECT_EQ(StreamOf(*st.Capture, {0, 0, 0})->SlotColor, captured.SlotColor);
}

TEST_F(LibraryTest, NothingWithoutAChosenStreamOrWithAFullSet) {
  // 127 streams fill a set. The other three sets are empty here, but a full match ends the search
  // and no empty set is used in its place.
  Shape(0, 12288000, 0, 0, 127);
  EXPECT_EQ(Add(), -1);
  EXPECT_EQ(Count(0), 127u);
  Shape(1, 12288000, 0, 0, 0);
  st.iAxStreamID = 5;  // names no stream
  EXPECT_EQ(Add(), -1);
  st.iAxSlaveID = st.iAxPortID = st.iAxStreamID = -1;
  EXPECT_EQ(Add(), -1);
  EXPECT_EQ(Count(1), 0u);
}

}  // namespace
}  // namespace corvalis
