/*
 * Checks the rules that keep stream rows, their parameter counts and their menus in step with a
 * stream library held in four sets. The fixture first puts the two connector port rows into
 * Messages, so generator streams start at index 2. The tests then fill Module1's sets and pass
 * rows through refreshing, selecting, menu building, deletion and mode changes. Two ideas recur:
 * ParameterCount limits what a row shows while values stored beyond it survive, and a stream is
 * named by set letter and position, so B1 is the second stream of set 1.
 */
#include "core/generation/stream_list_rules.h"

#include <gtest/gtest.h>

#include "../test_support.h"
#include "core/files/startup.h"
#include "core/model/content.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

// Once SetUp has run, row 0 is the input port and row 1 the output port; the indices used
// throughout the tests depend on that order.
class StreamListRulesTest : public test_support::SharedStateTest {
 protected:
  void SetUp() override { AddConnectorPortRows(Messages); }

  // Appends a library stream to set `set` (0 to 3).
  void AddLibraryStream(int64_t set, const std::string& name, int64_t channels, int64_t sampleLength = 1) {
    // The set number is used as an index without a check, so callers must stay within 0 to 3,
    // which stream references spell as A to D.
    StreamCollection& collection = *Module1.Streams[static_cast<size_t>(set)];
    auto stream = std::make_shared<Stream>();
    stream->Name = name;
    stream->iNbrOfChannels = channels;
    stream->iSampleLength = sampleLength;
    collection.DataStream.push_back(stream);
    // The count is stored apart from the list, so it has to be brought up to date after each push.
    collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
  }

  // Looks the row up afresh on each call, so after a deletion the same index can give a different
  // row.
  Content& Row(int64_t index) { return *Messages.ChannelContent[static_cast<size_t>(index)]; }
};

TEST_F(StreamListRulesTest, PortRowSummaries) {
  // A port row shows fourteen parameters: the stream, the lane, eight channels and four data
  // lines.
  EXPECT_EQ(
      Row(0).Summary(),
      "S=None, L=0, Ch1=0, Ch2=0, Ch3=0, Ch4=0, Ch5=0, Ch6=0, Ch7=0, Ch8=0, SDI1=0, SDI2=0, SDI3=0, SDI4=0");
  EXPECT_EQ(
      Row(1).Summary(),
      "S=None, L=0, Ch1=0, Ch2=0, Ch3=0, Ch4=0, Ch5=0, Ch6=0, Ch7=0, Ch8=0, SDO1=0, SDO2=0, SDO3=0, SDO4=0");
}

TEST_F(StreamListRulesTest, AddedStreamsTakeTheNextIndices) {
  EXPECT_EQ(F_AddStream(Messages), 2);
  EXPECT_EQ(F_AddStream(Messages), 3);
  EXPECT_EQ(F_AddStream(Messages), 4);
  EXPECT_EQ(Messages.iStreamCount, 5);
  EXPECT_EQ(Row(2).Name, "Set TG Stream");
  EXPECT_EQ(Row(2).Summary(), "S=None, L=0");
  EXPECT_EQ(Row(2).ParameterCount, 2);
}

TEST_F(StreamListRulesTest, RefreshResolvesAReferenceWithItsChannels) {
  AddLibraryStream(1, "Stream 0", 1);
  AddLibraryStream(1, "Stream 1", 2);
  Content& row = Row(F_AddStream(Messages));
  // The lookup goes by the B1 part alone; the outdated name behind the dash is replaced with the
  // library's current one.
  row.ParameterValue[0] = "B1 - outdated";
  EXPECT_TRUE(RefreshStreamContent(row, Module1));
  EXPECT_EQ(row.ParameterValue[0], "B1 - Stream 1");
  // The count is the two fixed parameters plus one feed per channel, here 2 + 2 = 4.
  EXPECT_EQ(row.ParameterCount, 4);
  EXPECT_EQ(row.ParameterName[2], "Channel 1 feed (Ch1)");
  EXPECT_EQ(row.ParameterName[3], "Channel 2 feed (Ch2)");
  EXPECT_EQ(row.ParameterValue[2], "Sine: 1kHz; -3dBFs");
  // The summary keeps the text ahead of " -", which shortens both the stream name and the feed
  // level.
  EXPECT_EQ(row.Summary(), "S=B1, L=0, Ch1=Sine: 1kHz;, Ch2=Sine: 1kHz;");
}

TEST_F(StreamListRulesTest, RefreshLeavesUnresolvedReferencesAndSetFeeds) {
  AddLibraryStream(0, "Four", 4);
  AddLibraryStream(0, "Two", 2);
  // With two streams in set A, A2 is one past the end. The set letter must be upper case, and E
  // lies beyond the four sets. In each case the row has to come back unchanged.
  for (const char* reference : {"None", "none", "", "A2 - gone", "a0 - lower", "E0 - no set"}) {
    Content row = *GeneratorStreamContent();
    row.ParameterValue[0] = reference;
    EXPECT_FALSE(RefreshStreamContent(row, Module1)) << reference;
    EXPECT_EQ(row.ParameterValue[0], reference);
    EXPECT_EQ(row.ParameterCount, 2);
  }
  Content row = *GeneratorStreamContent();
  row.ParameterValue[0] = "A0 - Four";
  // Feeds start at index 2, so index 4 belongs to channel 3 and is visible only while the stream
  // has at least three channels.
  row.ParameterValue[4] = "PRBS";
  ASSERT_TRUE(RefreshStreamContent(row, Module1));
  EXPECT_EQ(row.ParameterCount, 6);
  EXPECT_EQ(row.ParameterValue[4], "PRBS");
  // The stream loses channels: the higher feeds stay stored and come back.
  Module1.Streams[0]->DataStream[0]->iNbrOfChannels = 2;
  ASSERT_TRUE(RefreshStreamContent(row, Module1));
  EXPECT_EQ(row.ParameterCount, 4);
  Module1.Streams[0]->DataStream[0]->iNbrOfChannels = 4;
  ASSERT_TRUE(RefreshStreamContent(row, Module1));
  EXPECT_EQ(row.ParameterValue[4], "PRBS");
}

TEST_F(StreamListRulesTest, ChannelCountsAreClampedToEight) {
  AddLibraryStream(2, "Wide", 40);
  Content row = *GeneratorStreamContent();
  row.ParameterValue[0] = "C0";
  ASSERT_TRUE(RefreshStreamContent(row, Module1));
  // Forty channels count as eight, which gives 2 + 8 = 10 parameters on both the refresh and the
  // menu path.
  EXPECT_EQ(row.ParameterCount, 10);
  ASSERT_TRUE(SetStreamParameter(row, 0, "C0", Module1, 0, StreamChoice::Menu));
  EXPECT_EQ(row.ParameterCount, 10);
  // Index 10 is the first slot after the eighth feed; a default feed stored there would mean the
  // clamp was missed.
  EXPECT_TRUE(row.ParameterValue[10].empty());
}

TEST_F(StreamListRulesTest, MenuAndTypedStreamsKeepTheirOwnDefaultFeed) {
  AddLibraryStream(1, "Stream 0", 1);
  AddLibraryStream(1, "Stream 1", 2);
  AddLibraryStream(1, "Stream 2", 2);
  Content menu = *GeneratorStreamContent();
  ASSERT_TRUE(SetStreamParameter(menu, 0, "B2 - Stream 2", Module1, 0, StreamChoice::Menu));
  EXPECT_EQ(menu.ParameterValue[0], "B2 - Stream 2");
  EXPECT_EQ(menu.ParameterCount, 4);
  // A menu choice fills new feeds at -10dBFs, whereas the refresh test above gets -3dBFs.
  EXPECT_EQ(menu.ParameterValue[2], "Sine: 1kHz; -10dBFs");
  EXPECT_EQ(menu.ParameterValue[3], "Sine: 1kHz; -10dBFs");

  Content typed = *GeneratorStreamContent();
  ASSERT_TRUE(SetStreamParameter(typed, 0, "B1 - whatever", Module1, 5, StreamChoice::Typed));
  EXPECT_EQ(typed.ParameterValue[0], "B1 - Stream 1");
  // Since the summary drops the level, this pins the stream, the lane and two filled feeds, but
  // not how loud they are.
  EXPECT_EQ(typed.Summary(), "S=B1, L=0, Ch1=Sine: 1kHz;, Ch2=Sine: 1kHz;");
}

TEST_F(StreamListRulesTest, UnresolvedTypedNamesStoreNone) {
  for (int i = 0; i < 5; ++i) AddLibraryStream(0, "S" + std::to_string(i), 2);
  // Set A holds A0 to A4, so A5 is the first missing stream, and A15 must not be cut to A1, which
  // exists.
  for (const char* typed : {"b1", "E0", "", "A5", "A15"}) {
    Content row = *GeneratorStreamContent();
    row.ParameterValue[0] = "A0 - S0";
    row.ParameterCount = 4;
    row.ParameterValue[2] = "PRBS";
    // Unlike a refresh, which returns false and keeps an unresolved reference, typing one succeeds
    // and stores None. The count falls back to 2 while the old feed stays stored behind it.
    ASSERT_TRUE(SetStreamParameter(row, 0, typed, Module1, 0, StreamChoice::Typed));
    EXPECT_EQ(row.ParameterValue[0], "None") << typed;
    EXPECT_EQ(row.ParameterCount, 2);
    EXPECT_EQ(row.ParameterValue[2], "PRBS");
  }
}

TEST_F(StreamListRulesTest, TypedPortStreamsMustFitTheConnectorMode) {
  AddLibraryStream(0, "Pdm", 1, 1);
  AddLibraryStream(0, "Pcm", 2, 16);
  struct Case {
    int64_t mode;
    const char* typed;
    const char* stored;
  };
  // Pdm has sample length 1 and Pcm 16. Mode 0 takes both, modes 1 and 3 are shown holding to the
  // one-bit stream, and modes 4 and 5 to the wider one.
  const Case cases[] = {{0, "A1", "A1 - Pcm"}, {0, "A0", "A0 - Pdm"}, {1, "A1", "None"},
                        {3, "A0", "A0 - Pdm"}, {4, "A0", "None"},     {5, "A1", "A1 - Pcm"}};
  for (const Case& c : cases) {
    Content port = *ConnectorPortContent(false);
    ASSERT_TRUE(SetStreamParameter(port, 0, c.typed, Module1, c.mode, StreamChoice::Typed));
    EXPECT_EQ(port.ParameterValue[0], c.stored) << c.mode << " " << c.typed;
    // A port row keeps its fourteen parameters whether the stream was accepted or turned into
    // None.
    EXPECT_EQ(port.ParameterCount, 14);
  }
  // A generator stream row never tests the sample length.
  Content row = *GeneratorStreamContent();
  ASSERT_TRUE(SetStreamParameter(row, 0, "A1", Module1, 1, StreamChoice::Typed));
  EXPECT_EQ(row.ParameterValue[0], "A1 - Pcm");
}

TEST_F(StreamListRulesTest, OtherParametersAreStoredAsGiven) {
  Content& port = Row(1);
  // Index 10 follows the stream, the lane and eight channels, which makes it the first data line,
  // SDO1.
  ASSERT_TRUE(SetStreamParameter(port, 10, "2", Module1, 1, StreamChoice::Typed));
  EXPECT_EQ(port.ParameterValue[10], "2");
  EXPECT_NE(port.Summary().find("SDO1=2"), std::string::npos);
  EXPECT_FALSE(SetStreamParameter(port, 16, "x", Module1, 1, StreamChoice::Typed));
}

TEST_F(StreamListRulesTest, ParameterLabels) {
  EXPECT_EQ(ParameterLabel("Stream Definition (S)"), "Stream Definition");
  EXPECT_EQ(ParameterLabel("Channel 3 feed (Ch3)"), "Channel 3 feed");
  EXPECT_EQ(ParameterLabel("SDI2 Setup (SDI2)"), "SDI2 Setup");
  // The bracketed short name is cut only when text and a space stand ahead of it; the next cases
  // lack one or the other.
  EXPECT_EQ(ParameterLabel("(S) x"), "(S) x");
  EXPECT_EQ(ParameterLabel("a(S)"), "a(S)");
  EXPECT_EQ(ParameterLabel("plain"), "plain");
}

TEST_F(StreamListRulesTest, StreamDefinitionMenuGroupsSetsAndFiltersPortRows) {
  // An empty library gives no set headers either.
  EXPECT_TRUE(StreamListMenuItems(Module1, 2, "Stream Definition (S)", 0).empty());
  AddLibraryStream(0, "One bit", 1, 1);
  AddLibraryStream(2, "Multi", 2, 24);
  Module1.Streams[0]->iBusFrequency = 12288000;
  Module1.Streams[2]->iBusFrequency = 11289600;
  // Rows and columns are stored as codes: 14 reads as 250 rows and 7 as 16 columns.
  Module1.Streams[2]->iFrameRows = 14;
  Module1.Streams[2]->iFrameColumns = 7;
  const auto items = StreamListMenuItems(Module1, 0, "Stream Definition (S)", 5);
  // Two headers and two streams; the empty sets B and D add nothing.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "Set A - 12.288 MHz, 48 x 2");
  EXPECT_FALSE(items[0].enabled);
  EXPECT_EQ(items[1].text, "A0 - One bit");
  EXPECT_FALSE(items[1].enabled);
  EXPECT_EQ(items[2].text, "Set C - 11.2896 MHz, 250 x 16");
  EXPECT_EQ(items[3].text, "C0 - Multi");
  EXPECT_TRUE(items[3].enabled);
  const auto pdm = StreamListMenuItems(Module1, 1, "Stream Definition (S)", 1);
  EXPECT_TRUE(pdm[1].enabled);
  EXPECT_FALSE(pdm[3].enabled);
  // The generator row has no length filter, so each item that is not a "Set " header can be
  // chosen, even in mode 5.
  for (const StreamMenuItem& item : StreamListMenuItems(Module1, 2, "Stream Definition (S)", 5))
    EXPECT_EQ(item.enabled, item.text.rfind("Set ", 0) != 0) << item.text;
  Module1.Streams[2]->iFrameRows = 15;
  Module1.Streams[2]->iFrameColumns = 9;
  // Codes outside the tables fall back to 48 rows and 0 columns.
  EXPECT_EQ(SetHeaderText(*Module1.Streams[2], 2), "Set C - 11.2896 MHz, 48 x 0");
}

TEST_F(StreamListRulesTest, FixedValueMenus) {
  const auto texts = [&](const std::string& name) {
    std::vector<std::string> out;
    for (const StreamMenuItem& item : StreamListMenuItems(Module1, 1, name, 1)) out.push_back(item.text);
    return out;
  };
  // This name and the next share the short form Ch5 but give different menus, so the choice cannot
  // rest on the bracketed part alone.
  EXPECT_EQ(texts("Channel 5 (Ch5)"), (std::vector<std::string>{"0 - Deactivate", "1 - Activate"}));
  EXPECT_EQ(texts("Channel 5 feed (Ch5)"), (std::vector<std::string>{"Source Selector"}));
  // Data line n carries channels 2n-1 and 2n, so SDO3 offers 5 and 6, and SDI2 below offers 3 and
  // 4.
  EXPECT_EQ(texts("SDO3 Setup (SDO3)"), (std::vector<std::string>{"0 - Ch5 & Ch6 DDR", "1 - Ch6 & Ch5 DDR",
                                                                  "2 - Ch5 SDR", "3 - Ch6 SDR"}));
  EXPECT_EQ(texts("SDI2 Setup (SDI2)")[1], "1 - Ch3=Ch4=SDI1.B");
  EXPECT_EQ(texts("Data Lane (L)").size(), 7u);
  EXPECT_EQ(texts("Data Lane (L)")[6], "6 - Secondary Data Lane 6");
  EXPECT_TRUE(texts("Set TG Stream").empty());
  EXPECT_TRUE(texts("Set PDM Input Port").empty());
}

TEST_F(StreamListRulesTest, OnlyGeneratorStreamsAreDeleted) {
  F_AddStream(Messages);
  F_AddStream(Messages);
  // The mark shows that row 3 moves down into place 2 when row 2 is deleted.
  Row(3).ParameterValue[1] = "marked";
  EXPECT_FALSE(DeleteGeneratorStream(Messages, 0));
  EXPECT_FALSE(DeleteGeneratorStream(Messages, 1));
  // The count is 4 at this point, so index 4 is one past the last row.
  EXPECT_FALSE(DeleteGeneratorStream(Messages, 4));
  EXPECT_TRUE(DeleteGeneratorStream(Messages, 2));
  EXPECT_EQ(Messages.iStreamCount, 3);
  EXPECT_EQ(Row(2).ParameterValue[1], "marked");
}

TEST_F(StreamListRulesTest, TheSixConnectorModes) {
  struct Case {
    int64_t mode;
    const char* inputName;
    const char* outputName;
    int64_t count;
    bool inputFolder, outputFolder, deselect;
    const char* inputStream;
    const char* outputStream;
  };
  const Case cases[] = {
      {1, "Set PDM Input Port", "Set PDM Output Port", 14, true, true, false, "A0 - x", "A0 - x"},
      {2, "Set PDM Input Port", "Set PDM Output Port", 14, true, true, false, "A0 - x", "A0 - x"},
      {3, "Set PDM Input Port", "Set PDM Output Port", 14, true, true, false, "A0 - x", "A0 - x"},
      {4, "Set PCM Input Port", "Set PCM Output Port", 10, true, false, true, "A0 - x", "None"},
      {5, "Set PCM Input Port", "Set PCM Output Port", 10, false, true, true, "None", "A0 - x"},
      {0, "Set PDM Input Port", "Set PDM Output Port", 14, false, false, false, "None", "None"},
  };
  for (const Case& c : cases) {
    // The rows are rebuilt for each case because mode 0 keeps the names it finds; after mode 5 it
    // would otherwise show PCM names.
    Messages.ClearContent();
    AddConnectorPortRows(Messages);
    Row(0).ParameterValue[0] = Row(1).ParameterValue[0] = "A0 - x";
    const auto form = ApplyConnectorMode(Messages, c.mode);
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(Row(0).Name, c.inputName) << c.mode;
    EXPECT_EQ(Row(1).Name, c.outputName) << c.mode;
    EXPECT_EQ(Row(0).ParameterCount, c.count);
    EXPECT_EQ(Row(1).ParameterCount, c.count);
    EXPECT_EQ(form->inputFolder, c.inputFolder) << c.mode;
    EXPECT_EQ(form->outputFolder, c.outputFolder) << c.mode;
    EXPECT_EQ(form->deselect, c.deselect);
    EXPECT_EQ(Row(0).ParameterValue[0], c.inputStream) << c.mode;
    EXPECT_EQ(Row(1).ParameterValue[0], c.outputStream) << c.mode;
  }
  // PCM then general-purpose inputs keeps the PCM names and 10 parameters; a PDM mode brings the
  // line set-ups back with their values.
  Row(1).ParameterValue[10] = "3 - Ch2 SDR";
  ApplyConnectorMode(Messages, 4);
  // At ten parameters, index 10 falls outside the count, so SDO1 vanishes from the summary
  // although its value remains stored.
  EXPECT_EQ(Row(1).Summary().find("SDO1"), std::string::npos);
  ApplyConnectorMode(Messages, 0);
  EXPECT_EQ(Row(0).Name, "Set PCM Input Port");
  EXPECT_EQ(Row(0).ParameterCount, 10);
  ApplyConnectorMode(Messages, 2);
  EXPECT_EQ(Row(1).Name, "Set PDM Output Port");
  EXPECT_NE(Row(1).Summary().find("SDO1=3"), std::string::npos);
  // The valid modes are 0 to 5; these are the neighbours on either side.
  EXPECT_FALSE(ApplyConnectorMode(Messages, -1).has_value());
  EXPECT_FALSE(ApplyConnectorMode(Messages, 6).has_value());
}

}  // namespace
}  // namespace corvalis
