#include "core/libraries/stream_library_definition.h"

#include <gtest/gtest.h>

#include <memory>

#include "../test_support.h"
#include "core/libraries/stream_library_bus.h"
#include "core/libraries/stream_library_list.h"

namespace corvalis {
namespace {

// The editor opened on set A at 12,288,000 Hz, 48 rows and 2 columns.
class StreamDefinitionTest : public test_support::SharedStateTest {
 protected:
  void SetUp() override {
    DefaultBusFrequencies(s);
    RefreshStreamList(form, s, 0);
  }
  StreamCollection& SetA() { return *Module1.Streams[0]; }
  Stream& Dum() { return form.DumStream; }

  StreamLibraryForm form;
};

TEST_F(StreamDefinitionTest, SampleIntervalAndGroupCount) {
  T_SampleInterval_TextChange(form, Module1, "512");
  EXPECT_EQ(Dum().iSampleInterval, 512);
  EXPECT_DOUBLE_EQ(Dum().fSampleRate, 48);
  EXPECT_EQ(form.L_SampleRate, "48 KHz");
  EXPECT_EQ(form.L_PayloadRate, "48 KHz (interval=512)");

  PopupBlockGroupCount_Change(form, Module1, 1);  // "2"
  EXPECT_EQ(Dum().iBlockGroupCount, 2);
  EXPECT_EQ(Dum().iSampleInterval, 1024);
  EXPECT_DOUBLE_EQ(Dum().fSampleRate, 48);
  EXPECT_EQ(form.L_SampleRate, "48 KHz");
  EXPECT_EQ(form.L_PayloadRate, "24 KHz (interval=1024)");
  EXPECT_EQ(form.Focus, kFocusDum);
  EXPECT_EQ(form.L_SampleWarning, "3 DataBlocks span over 32 frames");
}

TEST_F(StreamDefinitionTest, IntervalWithoutNumberCountsAsOne) {
  PopupBlockGroupCount_Change(form, Module1, 2);  // "3"
  for (const char* text : {"0", "", "abc"}) {
    SCOPED_TRACE(text);
    T_SampleInterval_TextChange(form, Module1, text);
    EXPECT_EQ(Dum().iSampleInterval, 3);
    EXPECT_DOUBLE_EQ(Dum().fSampleRate, 12288000 * 0.002);
    EXPECT_EQ(form.T_SampleInterval, text);
  }
}

TEST_F(StreamDefinitionTest, SampleLengthRules) {
  struct Case {
    const char* typed;
    int64_t stored;
    uint32_t colour;
    const char* text;
  };
  for (const Case& c :
       {Case{"0", 1, kTextRed, "0"}, Case{"65", 64, kTextBlack, "64"}, Case{"-3", -3, kTextBlack, "-3"},
        Case{"24", 24, kTextBlack, "24"}, Case{"", 1, kTextRed, ""}, Case{"64", 64, kTextBlack, "64"}}) {
    SCOPED_TRACE(c.typed);
    T_SampleSize_TextChange(form, Module1, c.typed);
    EXPECT_EQ(Dum().iSampleLength, c.stored);
    EXPECT_EQ(form.SampleSizeColour, c.colour);
    EXPECT_EQ(form.T_SampleSize, c.text);
  }
}

TEST_F(StreamDefinitionTest, ChannelsGiveContiguousMasks) {
  struct Case {
    int64_t index, channels, mask;
  };
  for (const Case& c : {Case{7, 8, 255}, Case{0, 1, 1}, Case{2, 3, 7}}) {
    PopActiveChannels_Change(form, Module1, c.index);
    EXPECT_EQ(Dum().iNbrOfChannels, c.channels);
    EXPECT_EQ(Dum().iPortEnable, c.mask);
  }
}

TEST_F(StreamDefinitionTest, SimpleHandlersStoreTheirFields) {
  PopHStart_Change(form, Module1, 0);
  PopHStop_Change(form, Module1, 1);
  PopPortFlowMode_Change(form, Module1, 3);
  T_BlockOffset_TextChange(form, Module1, "12 slots");
  T_SubBlockOffset_TextChange(form, Module1, "x");
  EXPECT_EQ(Dum().iHStart, 0);
  EXPECT_EQ(Dum().iHStop, 1);
  EXPECT_EQ(Dum().iPortFlowMode, 3);
  EXPECT_EQ(Dum().iBlockOffset, 12);
  EXPECT_EQ(Dum().iSubBlockOffset, 0);
}

TEST_F(StreamDefinitionTest, BlockPerChannelAndBack) {
  T_SampleInterval_TextChange(form, Module1, "5");
  PopupBlockGroupCount_Change(form, Module1, 2);  // "3"
  ASSERT_EQ(Dum().iSampleInterval, 15);
  T_SubBlockOffset_TextChange(form, Module1, "7");

  PopBlockPackingMode_Change(form, Module1, 1);
  EXPECT_EQ(form.PopupBlockGroupCount, 0);
  EXPECT_FALSE(form.GroupCountEnabled);
  EXPECT_EQ(Dum().iBlockGroupCount, 1);
  EXPECT_EQ(Dum().iSampleInterval, 5);
  EXPECT_EQ(Dum().iBlockPackingMode, 1);
  EXPECT_EQ(Dum().iSubBlockOffset, 7);
  EXPECT_TRUE(form.SubBlockOffsetShown);

  PopBlockPackingMode_Change(form, Module1, 0);
  EXPECT_FALSE(form.SubBlockOffsetShown);
  EXPECT_EQ(Dum().iSubBlockOffset, 0);
  EXPECT_EQ(form.T_SubBlockOffset, "7");
  EXPECT_TRUE(form.GroupCountEnabled);
  EXPECT_EQ(Dum().iBlockPackingMode, 0);
}

TEST_F(StreamDefinitionTest, BraDataTypeAndBackToAudio) {
  PopBlockPackingMode_Change(form, Module1, 1);
  PopPortFlowMode_Change(form, Module1, 2);
  PopActiveChannels_Change(form, Module1, 3);

  PopDataType_Change(form, Module1, 1);
  EXPECT_EQ(form.PopBlockPackingMode, 0);
  EXPECT_EQ(form.PopupBlockGroupCount, 0);
  EXPECT_EQ(form.PopPortFlowMode, 0);
  EXPECT_EQ(form.PopActiveChannels, 0);
  EXPECT_FALSE(form.PackingEnabled || form.GroupCountEnabled || form.FlowEnabled || form.ChannelsEnabled);
  EXPECT_FALSE(form.SubBlockOffsetShown);
  EXPECT_EQ(Dum().iDataType, 1);
  EXPECT_EQ(Dum().iBlockPackingMode, 0);
  EXPECT_EQ(Dum().iPortFlowMode, 0);
  EXPECT_EQ(Dum().iPortEnable, 1);
  EXPECT_EQ(form.L_SR1, "Max BRA net bandwidth");
  EXPECT_TRUE(form.BraSizeShown);
  // Column 1 of 48 rows, interval 1: 48 slots, 6 bytes in every frame.
  EXPECT_EQ(form.L_SampleRate, "Not usable for BRA !!!");
  EXPECT_EQ(form.L_BRACapacity, "6 bytes (-4 Data bytes)");
  EXPECT_EQ(Module1.iCapacity, std::vector<uint16_t>{48});

  // The edits that refresh the BRA readouts.
  PopHStop_Change(form, Module1, 0);
  EXPECT_EQ(form.L_BRACapacity, "0 bytes (-10 Data bytes)");

  PopDataType_Change(form, Module1, 0);
  EXPECT_TRUE(form.PackingEnabled && form.GroupCountEnabled && form.FlowEnabled && form.ChannelsEnabled);
  EXPECT_EQ(form.L_SR1, "Sampling Rate");
  EXPECT_FALSE(form.BraSizeShown);
  EXPECT_EQ(form.L_SampleRate, "24576 KHz");
}

TEST_F(StreamDefinitionTest, LoadingPassesTheStreamThroughTheRules) {
  auto stream = std::make_shared<Stream>();
  stream->iSampleInterval = 10;
  stream->iBlockGroupCount = 4;
  stream->iSampleLength = 0;
  stream->iHStart = 1;
  stream->iHStop = 1;
  stream->iNbrOfChannels = 2;
  stream->iPortEnable = 5;  // not contiguous: the menu makes it 3
  stream->Name = "mic";
  stream->SlotColor = 0x123456;
  SetA().DataStream.push_back(stream);
  SetA().iNumberOfStream = 1;
  // The group showed other values.
  T_SampleInterval_TextChange(form, Module1, "77");

  ASSERT_TRUE(RefreshStreamControl(form, Module1, 0));
  EXPECT_EQ(form.T_SampleInterval, "2");
  EXPECT_EQ(Dum().iSampleInterval, 8);
  EXPECT_EQ(Dum().iBlockGroupCount, 4);
  EXPECT_EQ(form.PopupBlockGroupCount, 3);
  EXPECT_EQ(Dum().iSampleLength, 1);
  EXPECT_EQ(form.SampleSizeColour, kTextRed);
  EXPECT_EQ(Dum().iPortEnable, 3);
  EXPECT_EQ(Dum().Name, "mic");
  EXPECT_EQ(Dum().SlotColor, kDumColour);
  EXPECT_DOUBLE_EQ(Dum().fSampleRate, 12288);
  EXPECT_EQ(form.L_PayloadRate, "3072 KHz (interval=8)");
  // The library stream is not changed.
  EXPECT_EQ(stream->iSampleInterval, 10);
  EXPECT_EQ(stream->SlotColor, 0x123456u);
  EXPECT_FALSE(RefreshStreamControl(form, Module1, 1));
}

TEST_F(StreamDefinitionTest, LoadingKeepsPopupsForValuesOutsideTheirItems) {
  auto stream = std::make_shared<Stream>();
  stream->iHStart = 20;
  stream->iHStop = 3;
  stream->iBlockGroupCount = 0;
  stream->iSampleInterval = 6;
  SetA().DataStream.push_back(stream);
  SetA().iNumberOfStream = 1;
  ASSERT_TRUE(RefreshStreamControl(form, Module1, 0));
  EXPECT_EQ(form.PopHStart, 1);
  EXPECT_EQ(Dum().iHStart, 20);
  EXPECT_EQ(form.PopHStop, 3);
  EXPECT_EQ(form.PopupBlockGroupCount, 0);
  EXPECT_EQ(form.T_SampleInterval, "6");
}

TEST_F(StreamDefinitionTest, NegativeIntervalAndLengthReachNoArray) {
  T_SampleInterval_TextChange(form, Module1, "-3");
  T_SampleSize_TextChange(form, Module1, "-3");
  EXPECT_EQ(Dum().iSampleInterval, -3);
  EXPECT_EQ(Dum().iSampleLength, -3);
  EXPECT_EQ(form.L_SampleWarning, "");
  PopDataType_Change(form, Module1, 1);
  EXPECT_EQ(form.L_SampleRate, "Not usable for BRA !!!");
  EXPECT_TRUE(Module1.iCapacity.empty());
  Dum().BuildPayloadDataBlock();
  EXPECT_TRUE(Dum().iBitMap.empty());
}

}  // namespace
}  // namespace corvalis
