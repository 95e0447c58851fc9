/*
 * Tests the group of controls that defines one stream. Change handlers store a typed or chosen
 * value in the form's DumStream and recompute the readouts for rate, payload, span and BRA
 * capacity from it and the bus settings of the shown set. RefreshStreamControl goes the other way:
 * it loads a library stream into DumStream and the controls, and must not run the values through
 * the handlers' rules, or stored data would change by being looked at.
 */
#include "core/libraries/stream_library_definition.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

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
  // The sample rate is two bits per clock divided by the interval: 2 * 12288 / 512 = 48 kHz.
  T_SampleInterval_TextChange(form, Module1, "512");
  EXPECT_EQ(Dum().iSampleInterval, 512);
  EXPECT_DOUBLE_EQ(Dum().fSampleRate, 48);
  EXPECT_EQ(form.L_SampleRate, "48 KHz");
  EXPECT_EQ(form.L_PayloadRate, "48 KHz (interval=512)");

  PopupBlockGroupCount_Change(form, Module1, 1);  // "2"
  EXPECT_EQ(Dum().iBlockGroupCount, 2);
  // The stored interval is the typed one times the group count, 512 * 2. Two samples then travel
  // in each block, so the sample rate stays at 48 kHz while the payload rate halves to 24.
  EXPECT_EQ(Dum().iSampleInterval, 1024);
  EXPECT_DOUBLE_EQ(Dum().fSampleRate, 48);
  EXPECT_EQ(form.L_SampleRate, "48 KHz");
  EXPECT_EQ(form.L_PayloadRate, "24 KHz (interval=1024)");
  EXPECT_EQ(form.Focus, kFocusDum);
  // 3 * 1024 = 3072 slots, divided by the 96 slots of a frame, gives 32.
  EXPECT_EQ(form.L_SampleWarning, "3 DataBlocks span over 32 frames");
}

TEST_F(StreamDefinitionTest, IntervalWithoutNumberCountsAsOne) {
  PopupBlockGroupCount_Change(form, Module1, 2);  // "3"
  for (const char* text : {"0", "", "abc"}) {
    SCOPED_TRACE(text);
    T_SampleInterval_TextChange(form, Module1, text);
    // The typed value counts as 1 and is multiplied by group count 3. The sample rate is then that
    // of interval 1, 24576 kHz, and the field keeps the text as typed.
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
  // Zero or no number is stored as 1, with the text left alone and turned red. Above 64 both value
  // and text are cut to 64. Negative numbers pass unchanged and in black.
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
  // Item n stands for n + 1 channels, and the mask has that many low bits set: item 2 gives 3
  // channels and binary 111, which is 7.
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
  // Leading digits count and the rest is ignored, so this gives 12; text without a number gives 0.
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

  // One block per channel allows no grouping, so the group count falls back to 1 and the interval
  // from 5 * 3 = 15 to 5.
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
  // The hidden field keeps its text "7" while the stream gets 0, so field and stream differ here
  // on purpose of the test.
  EXPECT_EQ(Dum().iSubBlockOffset, 0);
  EXPECT_EQ(form.T_SubBlockOffset, "7");
  EXPECT_TRUE(form.GroupCountEnabled);
  EXPECT_EQ(Dum().iBlockPackingMode, 0);
}

TEST_F(StreamDefinitionTest, BraDataTypeAndBackToAudio) {
  // Values other than the defaults, so that the resets made by the BRA data type can be seen.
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
  // Follows from channel item 0: one channel, mask 1.
  EXPECT_EQ(Dum().iPortEnable, 1);
  EXPECT_EQ(form.L_SR1, "Max BRA net bandwidth");
  EXPECT_TRUE(form.BraSizeShown);
  // Column 1 of 48 rows, interval 1: 48 slots, 6 bytes in every frame.
  EXPECT_EQ(form.L_SampleRate, "Not usable for BRA !!!");
  // Ten of the bytes are overhead, so 6 bytes leave 6 - 10 = -4 for data, and the stream is
  // reported as not usable.
  EXPECT_EQ(form.L_BRACapacity, "6 bytes (-4 Data bytes)");
  EXPECT_EQ(Module1.iCapacity, std::vector<uint16_t>{48});

  // The edits that refresh the BRA readouts.
  PopHStop_Change(form, Module1, 0);
  // Stop column 0 lies before start column 1, so no slots are left and the data bytes come to 0 -
  // 10.
  EXPECT_EQ(form.L_BRACapacity, "0 bytes (-10 Data bytes)");

  PopDataType_Change(form, Module1, 0);
  EXPECT_TRUE(form.PackingEnabled && form.GroupCountEnabled && form.FlowEnabled && form.ChannelsEnabled);
  EXPECT_EQ(form.L_SR1, "Sampling Rate");
  EXPECT_FALSE(form.BraSizeShown);
  EXPECT_EQ(form.L_SampleRate, "24576 KHz");
}

TEST_F(StreamDefinitionTest, LoadingShowsTheStoredStreamAndChangesNone) {
  auto stream = std::make_shared<Stream>();
  stream->iSampleInterval = 10;
  stream->iBlockGroupCount = 4;  // not a multiple: the field shows 10 / 4 = 2
  stream->iSampleLength = 0;
  stream->iHStart = 0;
  stream->iHStop = 1;
  stream->iNbrOfChannels = 2;
  // Two channels would normally have mask 3. Mask 5 matches no item of the channel popup, which is
  // why the load must show the text "1,3" instead.
  stream->iPortEnable = 5;  // channels 1 and 3
  stream->iBlockPackingMode = 1;
  stream->iSubBlockOffset = 3;
  stream->fSampleRate = 1.25;
  stream->Name = "mic";
  stream->SlotColor = 0x123456;
  SetA().DataStream.push_back(stream);
  SetA().iNumberOfStream = 1;
  // The group showed other values.
  T_SampleInterval_TextChange(form, Module1, "77");
  form.Focus.clear();

  ASSERT_TRUE(RefreshStreamControl(form, Module1, 0));
  Stream stored = *stream;
  // The load gives DumStream its own colour, so the copy used for the comparison needs it too.
  // Compare returns 0 for equal streams.
  stored.SlotColor = kDumColour;
  EXPECT_EQ(Dum().Compare(stored), 0);
  EXPECT_EQ(Dum().iPortEnable, 5);
  // The stored 0 is kept although the field shows red; typing "0" would have stored 1.
  EXPECT_EQ(Dum().iSampleLength, 0);
  EXPECT_EQ(Dum().iSubBlockOffset, 3);
  EXPECT_EQ(Dum().Name, "mic");
  EXPECT_EQ(Dum().SlotColor, kDumColour);
  // The interval in DumStream is still 10. Passing the shown 2 through the handler would turn it
  // into 2 * 4 = 8.
  EXPECT_EQ(form.T_SampleInterval, "2");
  EXPECT_EQ(form.T_SampleSize, "0");
  EXPECT_EQ(form.SampleSizeColour, kTextRed);
  EXPECT_EQ(form.T_SubBlockOffset, "3");
  EXPECT_EQ(form.PopupBlockGroupCount, 3);
  EXPECT_EQ(form.PopBlockPackingMode, 1);
  EXPECT_EQ(form.PopHStart, 0);
  EXPECT_EQ(form.PopHStop, 1);
  EXPECT_EQ(form.PopActiveChannels, -1);
  EXPECT_EQ(form.PopupTexts, (std::map<std::string, std::string>{{"PopActiveChannels", "1,3"}}));
  // Block-per-Channel: the sub-block offset shown, the group count disabled.
  EXPECT_TRUE(form.SubBlockOffsetShown);
  EXPECT_FALSE(form.GroupCountEnabled);
  EXPECT_TRUE(form.PackingEnabled);
  // Uses the stored sample rate, 1.25 / 4 = 0.3125. A rate recomputed from the bus would be far
  // higher.
  EXPECT_EQ(form.L_PayloadRate, "0.3125 KHz (interval=10)");
  EXPECT_TRUE(form.Focus.empty());
  // The library stream is not changed.
  EXPECT_EQ(stream->iSampleInterval, 10);
  EXPECT_EQ(stream->SlotColor, 0x123456u);
  // The set holds one stream, so index 1 loads nothing and returns false.
  EXPECT_FALSE(RefreshStreamControl(form, Module1, 1));
}

TEST_F(StreamDefinitionTest, ValuesWithoutAnItemLeaveThePopupBlankWithTheValueShown) {
  auto stream = std::make_shared<Stream>();
  stream->iHStart = 20;
  stream->iHStop = -1;
  stream->iBlockGroupCount = 0;
  stream->iSampleInterval = 6;
  stream->iPortFlowMode = 4;
  stream->iNbrOfChannels = 9;
  stream->iPortEnable = 0;
  stream->iDataType = 2;
  SetA().DataStream.push_back(stream);
  SetA().iNumberOfStream = 1;
  ASSERT_TRUE(RefreshStreamControl(form, Module1, 0));
  // Index -1 leaves a popup blank. The value goes to PopupTexts, which also tells the stored -1 of
  // iHStop from a blank popup.
  for (int64_t index : {form.PopHStart, form.PopHStop, form.PopupBlockGroupCount, form.PopPortFlowMode,
                        form.PopActiveChannels, form.PopDataType})
    EXPECT_EQ(index, -1);
  EXPECT_EQ(form.PopupTexts, (std::map<std::string, std::string>{{"PopHStart", "20"},
                                                                 {"PopHStop", "-1"},
                                                                 {"PopupBlockGroupCount", "0"},
                                                                 {"PopPortFlowMode", "4"},
                                                                 {"PopActiveChannels", "9"},
                                                                 {"PopDataType", "2"}}));
  // Group count 0 must not be used as a divisor; the field shows the stored interval 6 undivided.
  EXPECT_EQ(form.T_SampleInterval, "6");
  EXPECT_EQ(Dum().iHStart, 20);
  EXPECT_EQ(Dum().iBlockGroupCount, 0);

  // A user's choice stores the item's value as before; the next load forgets the texts.
  PopupBlockGroupCount_Change(form, Module1, 1);
  EXPECT_EQ(Dum().iBlockGroupCount, 2);
  // The shown 6 times the chosen group count 2.
  EXPECT_EQ(Dum().iSampleInterval, 12);
  stream->iHStart = 1;
  stream->iHStop = 1;
  stream->iBlockGroupCount = 1;
  stream->iPortFlowMode = 0;
  stream->iNbrOfChannels = 1;
  stream->iPortEnable = 1;
  stream->iDataType = 1;
  ASSERT_TRUE(RefreshStreamControl(form, Module1, 0));
  EXPECT_TRUE(form.PopupTexts.empty());
  EXPECT_EQ(form.PopDataType, 1);
  // Loading a BRA stream locks the controls as choosing the data type does, though no handler was
  // called by the user.
  EXPECT_FALSE(form.PackingEnabled);
  EXPECT_FALSE(form.GroupCountEnabled);
  EXPECT_TRUE(form.BraSizeShown);
  EXPECT_EQ(form.L_SR1, kLibraryBraBandwidthCaption);
}

// Negative values are stored, but no array may take its size or an index from them: the span text,
// the capacity list and the bit map stay empty.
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
