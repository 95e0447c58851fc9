/*
 * Tests the feed selector of a stream list row: opening it turns the text of a channel's cell into
 * separate fields, and finishing it writes the fields back as text. Alongside the text, the row
 * keeps a pair N and M for each channel, meaning M periods in N frames, which must fit both the
 * frequency and the frame rate of the stream set in Module1. Suggestions offer such pairs for a
 * frequency and store the chosen one in the row. The fixture supplies one row and the stream set
 * it names.
 */
#include "core/generation/stream_list_feed.h"

#include <gtest/gtest.h>

#include "../test_support.h"
#include "core/generation/stream_list_rules.h"
#include "core/model/content.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

class StreamListFeedTest : public test_support::SharedStateTest {
 protected:
  // Row "A0" over a set whose frame rate is 2 x bus / (rows x columns).
  void SetUp() override {
    StreamCollection& set = *Module1.Streams[0];
    auto stream = std::make_shared<Stream>();
    stream->Name = "Stream 0";
    stream->iNbrOfChannels = 2;
    set.DataStream.push_back(stream);
    // The count is kept apart from the vector and has to be set along with it.
    set.iNumberOfStream = 1;
    set.iBusFrequency = 12288000;  // 48 x 2: 256000 frames per second
    row = *GeneratorStreamContent();
    row.ParameterValue[0] = "A0 - Stream 0";
    row.ParameterCount = 4;
  }

  // Frame rate 48000: 12288000 x 2 / (256 x 2).
  void FrameRate48k() { Module1.Streams[0]->iFrameRows = 19; }

  // Channel c uses index c + 2 in ParameterValue, N, M and Frequency alike, so channels 0 and 1
  // are the cells 2 and 3.
  Content row;
};

// At 48000 frames per second a 1000 Hz sine takes 48 frames a period, hence N=48 and M=1. The loop
// length 240 is the least common multiple of 48 and 15. The file name loses its outer blanks, and
// a text of no known kind opens as a waveform of 1000 Hz.
TEST_F(StreamListFeedTest, OpeningOnEachKind) {
  FrameRate48k();
  row.ParameterValue[2] = "Sine: 1.000000kHz; -10dBFs";
  FeedSelectorFields fields;
  OpenFeedSelector(row, 0, Module1, ".", fields);
  EXPECT_EQ(fields.source, 2);
  EXPECT_EQ(fields.wave, 0);
  EXPECT_EQ(fields.frequency, "1000");
  EXPECT_EQ(fields.amplitude, "-10");
  EXPECT_EQ(fields.nText, "N=48");
  EXPECT_EQ(fields.mText, "M=1");
  EXPECT_EQ(fields.loopText, "240");
  EXPECT_EQ(row.N[2], 48u);
  EXPECT_EQ(row.M[2], 1u);
  EXPECT_EQ(row.Frequency[2], 1000);

  row.ParameterValue[3] = "PRBS";
  FeedSelectorFields prbs;
  OpenFeedSelector(row, 1, Module1, ".", prbs);
  EXPECT_EQ(prbs.source, 1);
  EXPECT_EQ(prbs.testMode, 0);
  EXPECT_EQ(prbs.nText, "N=1");
  EXPECT_EQ(prbs.loopText, "15");

  row.ParameterValue[3] = "File:  data.wav ";
  FeedSelectorFields file;
  OpenFeedSelector(row, 1, Module1, ".", file);
  EXPECT_EQ(file.source, 0);
  EXPECT_EQ(file.fileName, "data.wav");

  row.ParameterValue[3] = "Static1";
  FeedSelectorFields level;
  OpenFeedSelector(row, 1, Module1, ".", level);
  EXPECT_EQ(level.testMode, 2);

  row.ParameterValue[3] = "nothing";
  FeedSelectorFields none;
  OpenFeedSelector(row, 1, Module1, ".", none);
  EXPECT_EQ(none.source, 2);
  EXPECT_EQ(none.frequency, "1000");
}

TEST_F(StreamListFeedTest, OpeningWithoutAnExactPairClearsIt) {
  Module1.Streams[0]->iBusFrequency = 11289600;
  Module1.Streams[0]->iFrameRows = 19;  // 44100 frames per second
  row.ParameterValue[2] = "Sine: 1.000000kHz; -10dBFs";
  // Leftover values that opening must clear: a period of 1 kHz would take 44.1 frames here, no
  // pair is accepted, and keeping 7 and 7 would describe another frequency.
  row.N[2] = 7;
  row.M[2] = 7;
  FeedSelectorFields fields;
  OpenFeedSelector(row, 0, Module1, ".", fields);
  EXPECT_EQ(fields.nText, "N=0");
  EXPECT_EQ(fields.loopText, "-");
  EXPECT_EQ(row.N[2], 0u);
  EXPECT_EQ(row.M[2], 0u);
}

TEST_F(StreamListFeedTest, TitleNamesTheStream) {
  EXPECT_EQ(FeedSelectorTitle(row), "Stream A0 feed selector");
  row.ParameterValue[0] = "None";
  EXPECT_EQ(FeedSelectorTitle(row), "Stream No feed selector");
  row.ParameterValue[0] = "B12 - Twelfth";  // names of index 10 and above keep every digit
  EXPECT_EQ(FeedSelectorTitle(row), "Stream B12 feed selector");
}

TEST_F(StreamListFeedTest, FinishBuildsEachKind) {
  struct Case {
    int64_t source;
    int64_t testMode;
    const char* text;
  };
  const Case cases[] = {{0, 0, "File: my file.txt"},
                        {1, 0, "PRBS"},
                        {1, 1, "Static0"},
                        {1, 2, "Static1"},
                        {3, 0, "BRA: File="}};
  for (const Case& c : cases) {
    // Set anew for each case, to show that these kinds leave N alone and that only source 3 resets
    // the generated-file flag.
    row.N[2] = 5;
    row.flgFileIsGenerated = 1;
    FeedSelectorFields fields;
    fields.source = c.source;
    fields.testMode = c.testMode;
    fields.fileName = "my file.txt";
    const FeedFinishResult done = FinishFeedSelector(row, 0, Module1, ".", fields);
    ASSERT_TRUE(done.written);
    EXPECT_EQ(row.ParameterValue[2], c.text);
    EXPECT_EQ(row.N[2], 5u);
    EXPECT_EQ(row.flgFileIsGenerated, c.source == 3 ? 0 : 1);
  }
}

TEST_F(StreamListFeedTest, FinishWritesAWaveformAndAppliesTheTolerance) {
  FrameRate48k();
  FeedSelectorFields fields;
  fields.wave = 1;
  fields.frequency = "440";
  fields.amplitude = "-3";
  row.N[2] = 48;
  row.M[2] = 1;
  ASSERT_TRUE(FinishFeedSelector(row, 0, Module1, ".", fields).written);
  EXPECT_EQ(row.ParameterValue[2], "Square: 0.440000kHz; -3dBFs");
  EXPECT_EQ(row.Frequency[2], 440);
  EXPECT_EQ(row.N[2], 0u);  // 48/1 gives 1000 Hz, not 440

  // Unchanged 1 kHz keeps its pair; "," is turned into the locale's separator.
  row.ParameterValue[3] = "Sine: 1.000000kHz; -10dBFs";
  FeedSelectorFields again;
  OpenFeedSelector(row, 1, Module1, ".", again);
  // The separator in use is ".", so the comma is replaced in the field itself. The value is still
  // 1000 Hz, which 48000 x 1 / 48 meets, so the pair survives.
  again.frequency = "1000,0";
  ASSERT_TRUE(FinishFeedSelector(row, 1, Module1, ".", again).written);
  EXPECT_EQ(again.frequency, "1000.0");
  EXPECT_EQ(row.ParameterValue[3], "Sine: 1.000000kHz; -10dBFs");
  EXPECT_EQ(row.N[3], 48u);
  EXPECT_EQ(row.M[3], 1u);

  // The opposite direction: with "," as separator, 0.5 Hz is written as 0,000500kHz. Wave and
  // amplitude are the defaults of the fields.
  FeedSelectorFields comma;
  comma.frequency = "0.5";
  ASSERT_TRUE(FinishFeedSelector(row, 0, Module1, ",", comma).written);
  EXPECT_EQ(row.ParameterValue[2], "Sine: 0,000500kHz; -10dBFs");
}

// Both ends are checked: 14 is past the last channel and -1 before the first. Finishing also
// reports a message.
TEST_F(StreamListFeedTest, ChannelsOutsideTheRowAreRefused) {
  FeedSelectorFields fields;
  const FeedFinishResult done = FinishFeedSelector(row, 14, Module1, ".", fields);
  EXPECT_FALSE(done.written);
  EXPECT_FALSE(done.message.empty());
  EXPECT_FALSE(ApplyFeedSuggestion(row, -1, "1000 (N=256; M=1)", fields));
}

// SetUp leaves the rate at 256000 frames per second, so 1000 Hz is exactly N=256 and M=1, in the
// middle of the 11 texts. An empty frequency still gives a full list, while a row without a stream
// gives none.
TEST_F(StreamListFeedTest, FrequencySuggestionsAndTheirChoice) {
  const auto texts = FeedSuggestionTexts(row, Module1, "1000", ".");
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[5], "1000 (N=256; M=1)");
  EXPECT_EQ(FeedSuggestionTexts(row, Module1, "", ".").size(), 11u);
  FeedSelectorFields fields;
  ASSERT_TRUE(ApplyFeedSuggestion(row, 0, texts[5], fields));
  // The frequency is the text in front of the bracket, including its blank.
  EXPECT_EQ(fields.frequency, "1000 ");
  EXPECT_EQ(row.N[2], 256u);
  EXPECT_EQ(row.M[2], 1u);
  EXPECT_EQ(fields.nText, "N=256");
  EXPECT_EQ(fields.loopText, "3840");
  // A pair with a zero in either place is refused.
  EXPECT_FALSE(ApplyFeedSuggestion(row, 0, "1000 (N=0; M=1)", fields));
  EXPECT_FALSE(ApplyFeedSuggestion(row, 0, "1000 (N=3; M=0)", fields));
  row.ParameterValue[0] = "None";
  EXPECT_TRUE(FeedSuggestionTexts(row, Module1, "1000", ".").empty());
  // The loop length is the least common multiple of N and 15: 30 already is one, 25 needs 75, and
  // 7 needs 105.
  EXPECT_EQ(LoopLengthText(30), "30");
  EXPECT_EQ(LoopLengthText(25), "75");
  EXPECT_EQ(LoopLengthText(7), "105");
}

}  // namespace
}  // namespace corvalis
