// Channel feed texts: classification, reading and writing, the frame rate of
// a row, the N/M rule, the tolerance rule and the frequency suggestions.
#include "core/events/feed_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model/module1.h"
#include "core/model/stream.h"
#include "xml_test_support.h"

namespace corvalis {
namespace {

// The kind is decided by how the text begins, in either letter case, so a path with prbs, static1
// or sine in it stays a file. Blanks around a path are cut off, and a BRA feed may have an empty
// path.
TEST(FeedText, Classification) {
  const struct {
    const char* text;
    FeedKind kind;
    const char* path;
  } cases[] = {
      {"File: C:\\data\\DataFile.txt", FeedKind::File, "C:\\data\\DataFile.txt"},
      {"File:   /tmp/x.txt  ", FeedKind::File, "/tmp/x.txt"},
      {"file: C:\\library\\bra.txt", FeedKind::File, "C:\\library\\bra.txt"},
      {"File: /data/prbs/static1.txt", FeedKind::File, "/data/prbs/static1.txt"},
      {"File: /data/sine.txt", FeedKind::File, "/data/sine.txt"},
      {"BRA: File=C:\\bra\\packets.xml", FeedKind::Bra, "C:\\bra\\packets.xml"},
      {"BRA: File= /p/prbs.xml ", FeedKind::Bra, "/p/prbs.xml"},
      {"BRA: File=", FeedKind::Bra, ""},
      {"PRBS", FeedKind::Prbs, ""},
      {"Static0", FeedKind::Static0, ""},
      {"Static1", FeedKind::Static1, ""},
      {"Sine: 1kHz; -10dBFs", FeedKind::Waveform, ""},
      {"", FeedKind::None, ""},
      {"nothing", FeedKind::None, ""},
  };
  for (const auto& c : cases) {
    const FeedText feed = ParseFeedText(c.text);
    EXPECT_EQ(feed.kind, c.kind) << c.text;
    EXPECT_EQ(feed.path, c.path) << c.text;
  }
}

// Frequencies come back in hertz: 2.500000kHz gives 2500 and 250Hz stays 250. A number without a
// unit counts as kHz, so 2 becomes 2000. A comma works as decimal separator, and the wave name
// keeps the letter case of the text.
TEST(FeedText, Waveforms) {
  const struct {
    const char* text;
    const char* name;
    int64_t wave;
    const char* frequency;
    const char* amplitude;
  } cases[] = {
      {"Sine: 1kHz; -10dBFs", "Sine", 0, "1000", "-10"},
      {"Sine: 1kHz; -3dBFs", "Sine", 0, "1000", "-3"},
      {"Square: 2.500000kHz; -6dBFs", "Square", 1, "2500", "-6"},
      {"Triangle: 250Hz; -3dBFs", "Triangle", 2, "250", "-3"},
      {"Sine: 0,440000kHz; -10dBFs", "Sine", 0, "440", "-10"},
      {"Sine: 0.000500kHz; -1.25dBFs", "Sine", 0, "0.5", "-1.25"},
      {"sine: 1khz; -10dbfs", "sine", 0, "1000", "-10"},
      {"Sine: 2; -3dBFs", "Sine", 0, "2000", "-3"},
      {"Sine: 0kHz; -10dBFs", "Sine", 0, "0", "-10"},
  };
  for (const auto& c : cases) {
    const FeedText feed = ParseFeedText(c.text);
    EXPECT_EQ(feed.kind, FeedKind::Waveform) << c.text;
    EXPECT_EQ(feed.waveName, c.name) << c.text;
    EXPECT_EQ(feed.wave, c.wave) << c.text;
    EXPECT_EQ(feed.frequency.text, c.frequency) << c.text;
    EXPECT_EQ(feed.amplitude.text, c.amplitude) << c.text;
  }
  EXPECT_DOUBLE_EQ(ParseFeedText("Sine: 0.440000kHz; -10dBFs").frequency.value, 440.0);
}

TEST(FeedText, DecimalReading) {
  // A positive shift moves the decimal point to the right, a negative one to the left: 0.000001
  // with shift 3 gives 0.001, and 1.5 with shift -2 gives 0.015. Leading blanks and trailing
  // letters are ignored, text without a number gives 0, and a negative zero loses its sign.
  const struct {
    const char* text;
    int64_t shift;
    const char* canonical;
  } cases[] = {{"  12.50x", 0, "12.5"}, {"1,000000", 3, "1000"}, {"0.000001", 3, "0.001"}, {"-0", 0, "0"},
               {"abc", 0, "0"},         {"007", 0, "7"},        {"5.", 0, "5"},          {"-.5", 0, "-0.5"},
               {"1.5", -2, "0.015"}};
  for (const auto& c : cases) EXPECT_EQ(ReadDecimal(c.text, c.shift).text, c.canonical) << c.text;
}

TEST(FeedText, Writing) {
  EXPECT_EQ(FileFeedText("/x/y.txt"), "File: /x/y.txt");
  EXPECT_EQ(BraFeedText("/x/p.xml"), "BRA: File=/x/p.xml");
  // The frequency goes in as hertz and is written in kHz with six decimals, so 440 becomes
  // 0.440000. The separator is applied to the amplitude too, whichever one its text had.
  EXPECT_EQ(WaveformFeedText(0, 440, "-10", "."), "Sine: 0.440000kHz; -10dBFs");
  EXPECT_EQ(WaveformFeedText(0, 440, "-10", ","), "Sine: 0,440000kHz; -10dBFs");
  EXPECT_EQ(WaveformFeedText(1, 0.5, "-3.5", ","), "Square: 0,000500kHz; -3,5dBFs");
  EXPECT_EQ(WaveformFeedText(2, 1000, "-3,5", "."), "Triangle: 1.000000kHz; -3.5dBFs");
  // What the writer writes, the reader reads back.
  const FeedText back = ParseFeedText(WaveformFeedText(1, 19200, "-2", ","));
  EXPECT_EQ(back.wave, 1);
  EXPECT_EQ(back.frequency.text, "19200");
  EXPECT_EQ(back.amplitude.text, "-2");
}

TEST(FeedText, StreamNamesAndImagePaths) {
  EXPECT_EQ(StreamName("A0 - Stream 0"), "A0");
  EXPECT_EQ(StreamName("A12 - name"), "A12");
  EXPECT_EQ(StreamName("None"), "No");
  EXPECT_EQ(StreamName("B"), "B");
  // One final .xml is removed in either letter case before the stream name and .bra are added;
  // another ending stays in the name. A folder called a.xml is left alone, and p.xml.xml loses
  // just its last ending.
  const struct {
    const char* packet;
    const char* image;
  } cases[] = {{"C:\\data\\packets.xml", "C:\\data\\packets-B1.bra"},
               {"C:\\data\\packets.txt", "C:\\data\\packets.txt-B1.bra"},
               {"C:\\data\\Packets.XML", "C:\\data\\Packets-B1.bra"},
               {"C:\\a.xml\\p.xml", "C:\\a.xml\\p-B1.bra"},
               {"/a.xml/p.txt", "/a.xml/p.txt-B1.bra"},
               {"/data/p.xml.xml", "/data/p.xml-B1.bra"}};
  for (const auto& c : cases) EXPECT_EQ(BraImagePath(c.packet, "B1"), c.image) << c.packet;
}

TEST(FeedText, FrameRateOfAReference) {
  Session s = xml_test::XmlSession();
  xml_test::AddLibraryStream(s, 0, "S0");
  Module1Module& module1 = s.Module1;
  StreamCollection& set = *module1.Streams[0];
  set.iBusFrequency = 12288000;
  // The rate is twice the bus frequency divided by the slots of a frame: 2 * 12288000 / 96 =
  // 256000. With the codes set below, a frame has 512 slots, which gives 48000.
  EXPECT_DOUBLE_EQ(FeedFrameRate(module1, "A0 - S0"), 256000.0);
  set.iFrameRows = 11;
  set.iFrameColumns = 1;
  EXPECT_DOUBLE_EQ(FeedFrameRate(module1, "A0 - S0"), 48000.0);
  // An unknown stream, a lower-case set letter or the character before A must give 0, not a lookup
  // outside the sets.
  for (const char* reference : {"None", "A1 - x", "a0 - S0", "E0", "", "@0"}) {
    EXPECT_EQ(FeedFrameRate(module1, reference), 0.0) << reference;
  }
  set.iFrameColumns = 9;  // no columns
  EXPECT_EQ(FeedFrameRate(module1, "A0 - S0"), 0.0);
}

TEST(FeedText, RatioRule) {
  // The result packs M into the high 16 bits and N into the low 16, where N / M is rate / f. For
  // 19200 Hz at 48000 the ratio is 2.5 = 5 / 2, so the result is 2 * 65536 + 5 = 131077. A result
  // of 0 means no pair, while f = 0 gives the same pair as 1000 Hz.
  const struct {
    double f, rate;
    uint32_t result;
  } cases[] = {{1000, 48000, 65584},  {19200, 48000, 131077}, {1000, 44100, 0},     {24000, 48000, 65538},
               {48000, 48000, 65537}, {32000, 48000, 131075}, {100000, 48000, 0},   {0, 48000, 65584},
               {-1000, 48000, 0},     {1000, 0, 0},           {0.001, 48000, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetNM(c.f, c.rate), c.result) << c.f << " " << c.rate;
  EXPECT_EQ(NOf(131077), 5u);
  EXPECT_EQ(MOf(131077), 2u);
}

TEST(FeedText, ToleranceRule) {
  // The pair stands for rate * M / N, here 48000 * 1 / 48 = 1000; a hundredth of a hertz off still
  // passes. Zero divisors raise no error: a not-a-number result counts as kept, an infinite one
  // does not.
  EXPECT_TRUE(KeepsRatio(48, 1, 48000, 1000));
  EXPECT_TRUE(KeepsRatio(48, 1, 48000, 1000.01));
  EXPECT_FALSE(KeepsRatio(48, 1, 48000, 1000.02));
  EXPECT_TRUE(KeepsRatio(0, 0, 48000, 5));   // not a number
  EXPECT_FALSE(KeepsRatio(48, 1, 0, 5));
  EXPECT_TRUE(KeepsRatio(0, 1, 0, 5));  // 0 / 0
  EXPECT_FALSE(KeepsRatio(0, 1, 48000, 5));  // infinite
}

TEST(FeedText, SuggestionsOfTheWorkedExample) {
  const auto list = FrequencySuggestions(1000, 256000);
  ASSERT_EQ(list.size(), 11u);
  // 256000 / 1000 = 256 is the centre at index 5, with five values of N on either side, 251 to
  // 261.
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].N, static_cast<int64_t>(251 + i));
    EXPECT_EQ(list[i].M, 1);
  }
  EXPECT_EQ(SuggestionText(list[5], "."), "1000 (N=256; M=1)");
  const ChosenSuggestion chosen = ReadSuggestion(SuggestionText(list[5], "."));
  EXPECT_EQ(chosen.frequencyText, "1000 ");
  EXPECT_EQ(chosen.N, 256);
  EXPECT_EQ(chosen.M, 1);
  // The expected lengths are the least common multiple of N and 15: 256 gives 256 * 15 = 3840, and
  // 25 gives 75.
  EXPECT_EQ(LoopLength(chosen.N), 3840);
  // A suggestion's text reads back within the tolerance of its pair.
  const ChosenSuggestion first = ReadSuggestion(SuggestionText(list[0], ","));
  const double back = ReadDecimal(first.frequencyText).value;
  EXPECT_TRUE(KeepsRatio(static_cast<uint32_t>(first.N), static_cast<uint32_t>(first.M), 256000, back));
}

TEST(FeedText, SuggestionEdges) {
  EXPECT_EQ(FrequencySuggestions(1000, 0).size(), 0u);
  EXPECT_EQ(FrequencySuggestions(-1000, 48000).size(), 0u);
  EXPECT_EQ(FrequencySuggestions(0, 256000).size(), 11u);  // searched as 1000 Hz
  for (const auto& suggestion : FrequencySuggestions(100000, 48000)) {
    EXPECT_GE(suggestion.N, 1);
    EXPECT_LE(suggestion.N, 6);
    EXPECT_GE(suggestion.M, 1);
  }
  // The same frequency may come twice with different pairs.
  int quarter = 0;
  // Counts exact matches; N=4 with M=1 and N=8 with M=2, for example, both stand for 12000 Hz.
  for (const auto& suggestion : FrequencySuggestions(12000, 48000)) quarter += suggestion.frequency == 12000.0;
  EXPECT_GE(quarter, 2);
  for (const auto& [n, length] : {std::pair{30, 30}, std::pair{25, 75}, std::pair{7, 105}, std::pair{15, 15}}) {
    EXPECT_EQ(LoopLength(n), length);
  }
  EXPECT_EQ(LoopLength(0), 0);
}

}  // namespace
}  // namespace corvalis
