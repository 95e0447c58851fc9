/*
 * Checks the chain that turns the controls of a generator window into a text file of 64-bit data
 * blocks. GetValues reads a form into a state and writes labels, corrected fields and the button
 * back. DataFileJobOf then takes a job from both, DataFileLines renders it line by line and
 * WriteDataFile puts the lines on disk. The value tests edit a form and run GetValues again, so
 * they also cover what the earlier run left behind. The line tests build jobs by hand, and the
 * last test runs the whole chain and feeds the file to the PCM checker.
 */
#include "core/streamview/data_file_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stop_token>
#include <string>
#include <vector>

#include "../dsp/dsp_stream_support.h"
#include "../test_support.h"
#include "core/dsp/pattern_checks.h"
#include "core/dsp/pcm_samples.h"
#include "core/model/module1.h"

namespace corvalis {
namespace {

using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::UnwritableFolder;

// Fixed separators keep the number texts independent of the regional settings of the machine that
// runs the tests.
Module1Module Separators(const char* decimal = ".", const char* thousand = ",") {
  Module1Module module1;
  module1.strDecimalSeparator = decimal;
  module1.strThousandSeparator = thousand;
  return module1;
}

// The window as it opens: its initial properties and controls, GetValues run once.
struct Opened {
  // This first run comes after module1, w and form have been built with their defaults, so a test
  // starts from a settled window. A test that then replaces module1 or a field has to call Run
  // before it reads results.
  Opened() { GetValues(w, form, module1); }
  void Run() { GetValues(w, form, module1); }
  Module1Module module1 = Separators();
  DataFileGeneratorState w;
  DataFileGeneratorForm form;
};

// The texts that GetValues writes, in one line each, for comparing a whole window at once.
std::vector<std::string> Texts(const DataFileGeneratorForm& f) {
  // The order must match the expected list in the test of the initial window, because the two are
  // compared entry by entry.
  return {f.L_FrameRate,    f.L_ChannelRate, f.CB_EmptyFramesCaption, f.L_FrameCycle,
          f.L_FramesInLoop, f.L_DataBlocks,  f.L_ValidSamples,        f.L_SSP};
}

TEST(DataFileGeneratorValues, TheInitialControlsGiveTheDocumentedWindow) {
  Opened o;
  EXPECT_EQ(Texts(o.form),
            (std::vector<std::string>{
                "Frame Rate : 256 kHz", "Channel Rate : 48 kHz",
                "Add an extra 3 nil data block(s) at the beginning", "(it corresponds to 16 frames)",
                "block(s) of 3840 frames", "A frame block contains 720 Data Blocks",
                "A frame block contains 720 valid samples", "SSP can be set every 16 (max 240) frames"}));
  // The rates rest on twice the bus frequency: 24576000 / 96 bits of a 48 by 2 frame is 256000,
  // and 24576000 / 512 bits of a sample interval is 48000.
  EXPECT_EQ(o.w.iBusFrequency, 12288000);
  EXPECT_EQ(o.w.fFrameRate, 256000);
  EXPECT_EQ(o.w.fChannelRate, 48000);
  EXPECT_EQ(o.form.T_SampleRate, "48");
  EXPECT_FALSE(o.form.T_SampleRateEnabled);
  EXPECT_EQ(o.w.fSampleRate, 48000);
  // Two 24-bit channels take 48 bits of the 64-bit word, and a third would need 72. PopChannels is
  // a zero-based index, so entry 0 means one channel.
  EXPECT_EQ(o.form.PopChannelsCount, 2);
  EXPECT_EQ(o.form.PopChannels, 0);
  EXPECT_EQ(o.w.iNbrOfChannels, 1);
  // Frames of 96 bits and intervals of 512 bits line up again after their least common multiple,
  // 1536 bits. That is 16 frames or 3 data blocks, and the same 3 is the number of nil blocks
  // offered.
  EXPECT_EQ(o.w.iFrameCycle, 16);
  EXPECT_EQ(o.w.iBlockCycle, 3);
  // 3840 frames of 96 bits are 368640 bits, or 720 intervals of 512. The 1 kHz tone takes 48
  // samples a period at 48 kHz, so the loop holds 15 whole periods and can repeat without a jump.
  EXPECT_EQ(o.w.iNbrOfFramesInLoop, 3840);
  EXPECT_EQ(o.w.iNbrOfDataBlocks, 720);
  EXPECT_EQ(o.w.iNbrOfValidSamples, 720);
  EXPECT_EQ(o.w.iRepeatPeriod, 1);
  EXPECT_EQ(o.w.iNbrValid, 1);
  EXPECT_EQ(o.w.fToneAmplitude, -6);
  EXPECT_EQ(o.w.fToneFrequency, 1000);
  EXPECT_TRUE(o.w.flgSettingsValid);
  EXPECT_TRUE(o.form.B_GenerateEnabled);
}

TEST(DataFileGeneratorValues, PushAt44100GivesTheRatioAndTwiceTheLoop) {
  Opened o;
  o.form.PopFlowMode = 1;
  o.form.T_SampleRate = "44.1";
  o.Run();
  EXPECT_TRUE(o.form.T_SampleRateEnabled);
  EXPECT_EQ(o.form.T_SampleRate, "44.1");  // a flow-controlled port keeps what the user typed
  // 44100 / 48000 reduces to 147 / 160, so 147 of 160 data blocks carry a sample. The doubled loop
  // holds 1440 * 147 / 160 = 1323 samples, which is 30 whole tone periods of 44.1. The single loop
  // of 720 blocks would give 661.5 samples.
  EXPECT_EQ(o.w.iNbrValid, 147);
  EXPECT_EQ(o.w.iRepeatPeriod, 160);
  EXPECT_EQ(o.w.iNbrOfFramesInLoop, 2 * 3840);
  EXPECT_EQ(o.w.iNbrOfDataBlocks, 1440);
  EXPECT_EQ(o.w.iNbrOfValidSamples, 1323);
  EXPECT_EQ(o.form.L_ValidSamples, "A frame block contains 1323 valid samples");

  // Back to isochronous: the field follows the channel rate again and is locked.
  o.form.PopFlowMode = 0;
  o.Run();
  EXPECT_EQ(o.form.T_SampleRate, "48");
  EXPECT_FALSE(o.form.T_SampleRateEnabled);
  EXPECT_EQ(o.w.iNbrOfFramesInLoop, 3840);
}

TEST(DataFileGeneratorValues, IntervalAndSizeFieldsAreHeldWithinTheirLimits) {
  // A text without a usable number counts as 1. "96 bits" is read by its leading number and, being
  // within the limits, stays as typed, while a corrected value replaces the text.
  const struct {
    const char* interval;
    int64_t value;
    const char* shown;
  } intervals[] = {{"0", 1, "1"},       {"abc", 1, "1"},           {"", 1, "1"},
                   {"-5", 1, "1"},      {"70000", 65536, "65536"}, {"65536", 65536, "65536"},
                   {"512", 512, "512"}, {"96 bits", 96, "96 bits"}};
  for (const auto& c : intervals) {
    Opened o;
    o.form.T_SampleInterval = c.interval;
    o.Run();
    EXPECT_EQ(o.w.iSampleInterval, c.value) << c.interval;
    EXPECT_EQ(o.form.T_SampleInterval, c.shown) << c.interval;
  }
  // The upper limit of 64 is the width of the data word.
  const struct {
    const char* size;
    int64_t value;
    const char* shown;
  } sizes[] = {{"100", 64, "64"}, {"0", 1, "1"}, {"x", 1, "1"}, {"24", 24, "24"}, {"64", 64, "64"}};
  for (const auto& c : sizes) {
    Opened o;
    o.form.T_SampleSize = c.size;
    o.Run();
    EXPECT_EQ(o.w.iSampleSize, c.value) << c.size;
    EXPECT_EQ(o.form.T_SampleSize, c.shown) << c.size;
  }
}

// While the user types, the port fields stay as they stand: a field without a number gives no
// frame block, a number above the limit counts as the limit until the editing ends.
TEST(DataFileGeneratorValues, WhileTypingTheFieldsStayAsTheyStand) {
  // The cycles follow from the interval: 5 and 96 bits meet after 480 bits, which is 5 frames, and
  // 65536 and 96 bits meet after 196608, which is 2048 frames.
  const struct {
    const char* interval;
    const char* size;
    bool valid;
    int64_t iSampleInterval, iSampleSize;
    const char* channelRate;
    const char* frameCycle;
  } cases[] = {
      {"", "24", false, 512, 24, "Channel Rate : - kHz", "(it corresponds to - frames)"},
      {"0", "24", false, 512, 24, "Channel Rate : - kHz", "(it corresponds to - frames)"},
      {"5", "24", true, 5, 24, "Channel Rate : 4915.2 kHz", "(it corresponds to 5 frames)"},
      {"70000", "24", true, 65536, 24, "Channel Rate : 0.375 kHz", "(it corresponds to 2048 frames)"},
      {"512", "", false, 512, 24, "Channel Rate : 48 kHz", "(it corresponds to 16 frames)"},
      {"512", "x", false, 512, 24, "Channel Rate : 48 kHz", "(it corresponds to 16 frames)"},
      {"512", "100", true, 512, 64, "Channel Rate : 48 kHz", "(it corresponds to 16 frames)"},
  };
  for (const auto& c : cases) {
    Opened o;
    o.form.T_SampleInterval = c.interval;
    o.form.T_SampleSize = c.size;
    // The run in the constructor has already put 512 and 24 into the state. Those are the numbers
    // that remain when a field being typed holds none.
    GetValues(o.w, o.form, o.module1, FieldEdit::Typing);
    const std::string what = std::string(c.interval) + " / " + c.size;
    EXPECT_EQ(o.form.T_SampleInterval, c.interval) << what;
    EXPECT_EQ(o.form.T_SampleSize, c.size) << what;
    EXPECT_EQ(o.w.flgSettingsValid, c.valid) << what;
    EXPECT_EQ(o.form.B_GenerateEnabled, c.valid) << what;
    // Comparing two booleans makes the case fail in both directions, also when valid settings show
    // the dash.
    EXPECT_EQ(o.form.L_FramesInLoop == "block(s) of - frames", !c.valid) << what;
    EXPECT_EQ(o.w.iSampleInterval, c.iSampleInterval) << what;
    EXPECT_EQ(o.w.iSampleSize, c.iSampleSize) << what;
    EXPECT_EQ(o.form.L_ChannelRate, c.channelRate) << what;
    EXPECT_EQ(o.form.L_FrameCycle, c.frameCycle) << what;
    // The channel list waits for a sample size; the sample rate for an interval.
    EXPECT_EQ(o.form.PopChannelsCount, c.iSampleSize == 64 ? 1 : 2) << what;
    EXPECT_EQ(o.form.T_SampleRate, GeneratorNumberText(o.w.fChannelRate / 1000, ".")) << what;

    // Once the editing ends the fields show the numbers in force.
    GetValues(o.w, o.form, o.module1, FieldEdit::Ended);
    // The texts are still the ones typed, so this run does the correcting: an empty interval
    // becomes 1 and a size of 100 becomes 64, and the settings are valid again.
    EXPECT_TRUE(o.w.flgSettingsValid) << what;
    EXPECT_EQ(o.form.T_SampleInterval, std::to_string(o.w.iSampleInterval)) << what;
    EXPECT_EQ(o.form.T_SampleSize, std::to_string(o.w.iSampleSize)) << what;
  }
}

TEST(DataFileGeneratorValues, TheChannelListHoldsWhatFitsTheWord) {
  // Flow modes 1 and 2 take two bits off the word: 64 / 16 gives 4 channels, but 62 / 16 gives 3,
  // and 62 / 31 is exactly 2. The list stops at 8, although sixteen 4-bit samples would fit. A
  // size of 100 is first cut to 64, which leaves no room beside the flow bits.
  const struct {
    const char* size;
    int64_t flow;
    int64_t count;
  } cases[] = {{"16", 0, 4}, {"16", 1, 3}, {"16", 2, 3}, {"8", 0, 8},  {"4", 0, 8},  {"4", 2, 8},
               {"24", 0, 2}, {"31", 1, 2}, {"32", 0, 2}, {"32", 1, 1}, {"64", 0, 1}, {"100", 1, 0}};
  for (const auto& c : cases) {
    Opened o;
    o.form.T_SampleSize = c.size;
    o.form.PopFlowMode = c.flow;
    o.Run();
    EXPECT_EQ(o.form.PopChannelsCount, c.count) << c.size << " bits, flow mode " << c.flow;
  }
}

TEST(DataFileGeneratorValues, TheChannelCountShrinksWithTheListAndNeverGrowsByItself) {
  Opened o;
  o.form.T_SampleSize = "16";
  o.Run();
  ASSERT_EQ(o.form.PopChannelsCount, 4);
  o.form.PopChannels = 3;
  // The user's pick reaches the state through this call, index 3 giving four channels. The later
  // runs of GetValues start from the count in the state: they lower it when the list gets shorter
  // and leave it when the list grows.
  PopChannels_Change(o.w, o.form, o.module1);
  EXPECT_EQ(o.w.iNbrOfChannels, 4);
  EXPECT_EQ(o.form.PopChannels, 3);

  o.form.PopFlowMode = 1;
  o.Run();
  EXPECT_EQ(o.form.PopChannelsCount, 3);
  EXPECT_EQ(o.w.iNbrOfChannels, 3);
  EXPECT_EQ(o.form.PopChannels, 2);

  o.form.PopFlowMode = 0;
  o.Run();
  EXPECT_EQ(o.form.PopChannelsCount, 4);
  EXPECT_EQ(o.w.iNbrOfChannels, 3);

  // No channel fits: nothing to generate until the user picks a count again.
  o.form.T_SampleSize = "100";
  // The size is limited to 64, and with two flow bits one channel would need 66 bits. The list is
  // then empty and the index becomes -1.
  o.form.PopFlowMode = 2;
  o.Run();
  EXPECT_EQ(o.form.PopChannelsCount, 0);
  EXPECT_EQ(o.w.iNbrOfChannels, 0);
  EXPECT_EQ(o.form.PopChannels, -1);
  EXPECT_FALSE(o.form.B_GenerateEnabled);
  o.form.T_SampleSize = "24";
  o.Run();
  EXPECT_EQ(o.w.iNbrOfChannels, 0);
  EXPECT_FALSE(o.form.B_GenerateEnabled);
  EXPECT_EQ(o.form.L_FramesInLoop, "block(s) of - frames");
  EXPECT_EQ(o.form.L_SSP, "SSP can be set every - (max -) frames");
  o.form.PopChannels = 1;
  PopChannels_Change(o.w, o.form, o.module1);
  EXPECT_EQ(o.w.iNbrOfChannels, 2);
  EXPECT_TRUE(o.form.B_GenerateEnabled);
  // Flow mode 2 is still set, yet the loop is not doubled: the rate field holds the 48 written by
  // the last isochronous run, so each data block carries a sample.
  EXPECT_EQ(o.form.L_FramesInLoop, "block(s) of 3840 frames");
}

TEST(DataFileGeneratorValues, RowsAndColumnsComeFromTheItemsCode) {
  // The number in front of each text is its position in the list. PopRows and PopColumns hold that
  // position, not the number of rows or columns.
  ASSERT_EQ(FrameRowItems().size(), 24u);
  EXPECT_EQ(FrameRowItems()[0], "0 - 48 rows");
  EXPECT_EQ(FrameRowItems()[7], "7 - 147 rows");
  EXPECT_EQ(FrameRowItems()[15], "15 - Reserved");
  EXPECT_EQ(FrameRowItems()[23], "23 - 180 rows");
  ASSERT_EQ(FrameColumnItems().size(), 8u);
  EXPECT_EQ(FrameColumnItems()[0], "0 - 2 columns");
  EXPECT_EQ(FrameColumnItems()[7], "7 - 16 columns");
  // The reserved code 15 falls back to 48 rows. Code 7 gives 147 rows by 2 columns, or 294 bits,
  // and 24576000 / 294 is about 83591.8 Hz, shown in kHz with six significant digits.
  const struct {
    int64_t rows, columns;
    int64_t frameRows, frameCols;
    const char* frameRate;
  } cases[] = {{15, 0, 48, 2, "Frame Rate : 256 kHz"},
               {7, 0, 147, 2, "Frame Rate : 83.5918 kHz"},
               {19, 7, 256, 16, "Frame Rate : 6 kHz"},
               {1, 1, 50, 4, "Frame Rate : 122.88 kHz"}};
  for (const auto& c : cases) {
    Opened o;
    o.form.PopRows = c.rows;
    o.form.PopColumns = c.columns;
    o.Run();
    EXPECT_EQ(o.w.iFrameRows, c.frameRows) << c.rows;
    EXPECT_EQ(o.w.iFrameCols, c.frameCols) << c.columns;
    EXPECT_EQ(o.w.iFrameSize, c.frameRows * c.frameCols);
    EXPECT_EQ(o.form.L_FrameRate, c.frameRate);
  }
}

TEST(DataFileGeneratorValues, AnIntervalOfOneFrameRealignsEveryFrame) {
  Opened o;
  // 96 bits is exactly one frame of 48 rows by 2 columns, so a frame holds one data block and the
  // loop has as many frames as data blocks.
  o.form.T_SampleInterval = "96";
  o.Run();
  EXPECT_EQ(o.w.iFrameCycle, 1);
  EXPECT_EQ(o.w.iBlockCycle, 1);
  EXPECT_EQ(o.form.L_FrameCycle, "(it corresponds to 1 frames)");
  EXPECT_EQ(o.form.CB_EmptyFramesCaption, "Add an extra 1 nil data block(s) at the beginning");
  EXPECT_EQ(o.w.iNbrOfFramesInLoop, o.w.iNbrOfDataBlocks);
  EXPECT_EQ(o.form.L_ChannelRate, "Channel Rate : 256 kHz");
}

TEST(DataFileGeneratorValues, DecimalFieldsFollowTheSeparatorsOfTheSystem) {
  // Either separator is taken as the decimal sign on input, so "12,288" means 12.288 MHz under
  // both settings and never 12288. The labels are written with the decimal separator of module1.
  const struct {
    const char* decimal;
    const char* thousand;
    const char* bus;
    int64_t busFrequency;
    const char* frameRate;
  } cases[] = {{".", ",", "12.288", 12288000, "Frame Rate : 83.5918 kHz"},
               {".", ",", "12,288", 12288000, "Frame Rate : 83.5918 kHz"},
               {",", ".", "12,288", 12288000, "Frame Rate : 83,5918 kHz"},
               {",", ".", "12.288", 12288000, "Frame Rate : 83,5918 kHz"},
               {",", ".", "24,576", 24576000, "Frame Rate : 167,184 kHz"}};
  for (const auto& c : cases) {
    Opened o;
    o.module1 = Separators(c.decimal, c.thousand);
    o.form.T_BusFreq = c.bus;
    o.form.PopRows = 7;
    o.Run();
    EXPECT_EQ(o.w.iBusFrequency, c.busFrequency) << c.bus;
    EXPECT_EQ(o.form.L_FrameRate, c.frameRate) << c.bus;
  }
  // The sample-rate field of an isochronous port is written with the system's separator.
  Opened o;
  o.module1 = Separators(",", ".");
  o.form.T_SampleInterval = "557";
  o.Run();
  // 24576000 / 557 is about 44122.0826 Hz. This field keeps six decimals of the kHz value, where
  // the rate labels stop at six significant digits.
  EXPECT_EQ(o.form.T_SampleRate, "44,122083");
}

// Settings that give no frame block: the loop labels show "-", the button is disabled and
// nothing is divided by zero.
TEST(DataFileGeneratorValues, SettingsWithoutAFrameBlockDisableGeneration) {
  // ratesShown separates two kinds of bad input. A bad bus frequency blanks the rates too, while a
  // bad tone or sample rate leaves them, since they need just the bus, the frame size and the
  // interval. A sample rate of 48.001 kHz would need more than one sample in some data blocks.
  const struct {
    const char* what;
    const char* bus;
    const char* tone;
    int64_t flow;
    const char* sampleRate;
    int64_t rows, columns;
    const char* interval;
    bool ratesShown;
  } cases[] = {
      {"bus 0", "0", "1000", 0, "48", 0, 0, "512", false},
      {"negative bus", "-12.288", "1000", 0, "48", 0, 0, "512", false},
      {"bus not a number", "abc", "1000", 0, "48", 0, 0, "512", false},
      {"bus beyond 64 bits", "1e40", "1000", 0, "48", 0, 0, "512", false},
      {"tone 0", "12.288", "0", 0, "48", 0, 0, "512", true},
      {"negative tone", "12.288", "-1000", 0, "48", 0, 0, "512", true},
      {"tone below 1 mHz", "12.288", "0.0004", 0, "48", 0, 0, "512", true},
      {"sample rate 0", "12.288", "1000", 1, "0", 0, 0, "512", true},
      {"negative sample rate", "12.288", "1000", 2, "-44.1", 0, 0, "512", true},
      {"sample rate above the channel rate", "12.288", "1000", 1, "48.001", 0, 0, "512", true},
      {"loop beyond 64 bits", "12.288", "999.997", 1, "44.1003", 4, 6, "509", true},
  };
  for (const auto& c : cases) {
    Opened o;
    o.form.T_BusFreq = c.bus;
    o.form.T_SineFreq = c.tone;
    o.form.PopFlowMode = c.flow;
    // This text matters in flow modes 1 and 2. In mode 0 the run replaces it with the channel
    // rate.
    o.form.T_SampleRate = c.sampleRate;
    o.form.PopRows = c.rows;
    o.form.PopColumns = c.columns;
    o.form.T_SampleInterval = c.interval;
    o.Run();
    EXPECT_FALSE(o.w.flgSettingsValid) << c.what;
    EXPECT_FALSE(o.form.B_GenerateEnabled) << c.what;
    EXPECT_EQ(o.form.L_FramesInLoop, "block(s) of - frames") << c.what;
    EXPECT_EQ(o.form.L_DataBlocks, "A frame block contains - Data Blocks") << c.what;
    EXPECT_EQ(o.form.L_ValidSamples, "A frame block contains - valid samples") << c.what;
    EXPECT_EQ(o.form.L_SSP, "SSP can be set every - (max -) frames") << c.what;
    // The opening run had left 720 here, so 0 shows that refused settings clear the old count.
    EXPECT_EQ(o.w.iNbrOfDataBlocks, 0) << c.what;
    EXPECT_EQ(o.form.L_FrameRate == "Frame Rate : - kHz", !c.ratesShown)
        << c.what << ": " << o.form.L_FrameRate;
    EXPECT_EQ(o.form.L_ChannelRate == "Channel Rate : - kHz", !c.ratesShown) << c.what;

    // Valid settings bring the button back.
    o.form.T_BusFreq = "12.288";
    o.form.T_SineFreq = "1000";
    o.form.T_SampleRate = "44.1";
    o.form.PopRows = 0;
    o.form.PopColumns = 0;
    o.form.T_SampleInterval = "512";
    o.Run();
    EXPECT_TRUE(o.form.B_GenerateEnabled) << c.what;
    // The flow mode is still that of the case. Mode 0 replaces the typed 44.1 with 48 and gives
    // 3840 frames, while modes 1 and 2 keep it, which brings the ratio 147 / 160 and the doubled
    // loop.
    EXPECT_EQ(o.form.L_FramesInLoop, c.flow == 0 ? "block(s) of 3840 frames" : "block(s) of 7680 frames")
        << c.what;
  }
}

TEST(DataFileGeneratorValues, NumbersShowWholeValuesPlainAndOthersWithSixDecimals) {
  // Six decimals are the most, and trailing zeros are dropped: 83.5918367 rounds to 83.591837,
  // 44.1 is not padded, and 1e-9 rounds to a plain 0 without a separator.
  const struct {
    double value;
    const char* text;
  } cases[] = {{256, "256"}, {0, "0"},
               {-48, "-48"}, {44.1, "44.1"},
               {0.5, "0.5"}, {83.5918367, "83.591837"},
               {1e-9, "0"},  {30000.25, "30000.25"}};
  for (const auto& c : cases) EXPECT_EQ(GeneratorNumberText(c.value, "."), c.text) << c.value;
  EXPECT_EQ(GeneratorNumberText(44.1, ","), "44,1");
}

// ---- Lines ----

struct Generated {
  // The lines are kept without their line ends. What was wrong with an end survives only in crlf.
  std::vector<std::string> lines;
  bool crlf = true;
};

// The job of a one-frame-block file without prefix, 24-bit samples, one channel, no dither.
DataFileJob Job() {
  // The numbers are set by hand and need not agree as those of a window do: 160 blocks hold three
  // and a third periods of the 48-sample tone, which is no closed loop.
  DataFileJob job;
  job.iNbrOfDataBlocks = 160;
  job.iBlockCycle = 3;
  job.iSampleSize = 24;
  job.iNbrOfChannels = 1;
  job.iDataMode = 0;
  job.iFlowMode = 0;
  job.iNbrValid = 1;
  job.iRepeatPeriod = 1;
  job.fToneFrequency = 1000;
  job.fToneAmplitude = -6;
  job.fSampleRate = 48000;
  return job;
}

Generated LinesOf(const DataFileJob& job) {
  // A fresh register for each call starts the test sequence at the same place, so the results of
  // two calls can be compared line by line.
  PrbsRegister Q{};
  DataFileLines lines(job, Q);
  std::string text;
  // AppendNext adds to the text and reports whether to go on, so the loop needs no body and one
  // string collects the whole output.
  while (lines.AppendNext(text)) {
  }
  Generated g;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // The test for npos has to come first, because the last one indexes the character before end.
    // Text left over without a line feed also clears crlf, and the next line then ends the loop.
    if (end == std::string::npos || end == start || text[end - 1] != '\r') g.crlf = false;
    if (end == std::string::npos) break;
    g.lines.push_back(text.substr(start, end - start - 1));
    start = end + 1;
  }
  EXPECT_EQ(static_cast<int64_t>(g.lines.size()), lines.Lines());
  return g;
}

// The test sequence from the all-ones start.
std::vector<int> Sequence(size_t length) {
  // The checker predicts the next bit and moves on when it is fed one. Feeding it its own
  // prediction therefore yields the error-free sequence.
  PrbsChecker reference;
  std::vector<int> bits;
  for (size_t i = 0; i < length; ++i) {
    bits.push_back(reference.Expected());
    reference.Feed(static_cast<uint32_t>(bits.back()));
  }
  return bits;
}

TEST(DataFileLinesTest, StaticPatternsFillTheChannelFields) {
  // Mode 3 sets the sample bits and mode 2 clears them. Fields are packed from the top: two of 24
  // bits make twelve F digits, and the rest is 0. In flow mode 1 a block with a sample has both
  // top bits set, hence the leading C above 62 zero bits. In flow mode 0 a 1-bit line is a single
  // character, even with eight channels.
  const struct {
    int64_t mode, size, channels, flow;
    const char* line;
  } cases[] = {
      {3, 24, 2, 0, "FFFFFFFFFFFF0000"},
      {3, 24, 1, 0, "FFFFFF0000000000"},
      {3, 16, 4, 0, "FFFFFFFFFFFFFFFF"},
      {3, 48, 1, 0, "FFFFFFFFFFFF0000"},
      {3, 64, 1, 0, "FFFFFFFFFFFFFFFF"},
      {3, 31, 2, 1, "FFFFFFFFFFFFFFFF"},
      {3, 1, 1, 0, "1"},
      {2, 24, 2, 0, "0000000000000000"},
      {2, 1, 1, 0, "0"},
      {2, 62, 1, 1, "C000000000000000"},
      {3, 1, 8, 0, "1"},
  };
  for (const auto& c : cases) {
    DataFileJob job = Job();
    job.iDataMode = c.mode;
    job.iSampleSize = c.size;
    job.iNbrOfChannels = c.channels;
    job.iFlowMode = c.flow;
    const Generated g = LinesOf(job);
    ASSERT_EQ(g.lines.size(), 160u);
    for (const std::string& line : g.lines)
      ASSERT_EQ(line, c.line) << c.mode << " " << c.size << " " << c.channels;
    EXPECT_TRUE(g.crlf);
  }
}

TEST(DataFileLinesTest, FlowControlledBlocksWithoutSampleCarryOnlyTheirFlowBit) {
  // An empty block sets the top bit in mode 1 and the one below it in mode 2, and a full block
  // sets both. Two flow bits and 48 sample bits give twelve F digits and a C, and two flow bits
  // with a 1-bit sample give binary 111, an E.
  const struct {
    int64_t flow, size;
    const char* empty;
    const char* full;
  } cases[] = {{1, 24, "8000000000000000", "FFFFFFFFFFFFC000"},
               {2, 24, "4000000000000000", "FFFFFFFFFFFFC000"},
               // One character cannot carry the flow bits: a 1-bit sample writes the whole word.
               {1, 1, "8000000000000000", "E000000000000000"},
               {2, 1, "4000000000000000", "E000000000000000"}};
  for (const auto& c : cases) {
    DataFileJob job = Job();
    job.iDataMode = 3;
    job.iSampleSize = c.size;
    job.iNbrOfChannels = c.size == 1 ? 1 : 2;
    job.iFlowMode = c.flow;
    job.iNbrValid = 147;
    job.iRepeatPeriod = 160;
    job.iNbrOfDataBlocks = 480;
    const Generated g = LinesOf(job);
    ASSERT_EQ(g.lines.size(), 480u);
    EXPECT_EQ(g.lines[0], c.empty);
    EXPECT_EQ(g.lines[1], c.full);
    for (size_t start = 0; start < 480; start += 160) {
      // 160 - 147 leaves 13 empty blocks. Counting each period of 160 apart shows that the gaps
      // are spread alike in all three, which a total of 39 would not.
      int empty = 0;
      for (size_t i = start; i < start + 160; ++i) {
        ASSERT_TRUE(g.lines[i] == c.empty || g.lines[i] == c.full) << i << " " << g.lines[i];
        empty += g.lines[i] == c.empty ? 1 : 0;
      }
      EXPECT_EQ(empty, 13) << "from line " << start;
    }
  }
}

TEST(DataFileLinesTest, PrbsRunsMostSignificantBitFirstInChannelZero) {
  // The register runs on from line to line, so the 8-bit lines C8, 8D, B8, B3 hold the same bits
  // as the 16-bit lines C88D, B8B3. Channel 1 stays 0 in this mode.
  const struct {
    int64_t size, channels;
    std::vector<std::string> first;
  } cases[] = {
      {8, 1, {"C800000000000000", "8D00000000000000", "B800000000000000", "B300000000000000"}},
      {16, 2, {"C88D000000000000", "B8B3000000000000"}},
  };
  for (const auto& c : cases) {
    DataFileJob job = Job();
    job.iDataMode = 1;
    job.iSampleSize = c.size;
    job.iNbrOfChannels = c.channels;
    const Generated g = LinesOf(job);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(g.lines[i], c.first[i]) << c.size << " line " << i;
  }

  // 1-bit samples: one bit per line, repeating after 255 lines.
  DataFileJob job = Job();
  job.iDataMode = 1;
  job.iSampleSize = 1;
  job.iNbrOfDataBlocks = 600;
  const Generated g = LinesOf(job);
  const std::vector<std::string> start(g.lines.begin(), g.lines.begin() + 16);
  // These are the bytes C8 and 8D of the 8-bit case, one bit a line: 1100 1000 1000 1101.
  EXPECT_EQ(start, (std::vector<std::string>{"1", "1", "0", "0", "1", "0", "0", "0", "1", "0", "0", "0", "1",
                                             "1", "0", "1"}));
  for (size_t i = 0; i + 255 < g.lines.size(); ++i) ASSERT_EQ(g.lines[i], g.lines[i + 255]) << i;

  // A sample of more than 32 bits takes further bits of the register.
  job.iSampleSize = 60;
  job.iNbrOfDataBlocks = 2;
  const Generated wide = LinesOf(job);
  const std::vector<int> bits = Sequence(120);
  for (size_t line = 0; line < 2; ++line) {
    uint64_t expected = 0;
    // Bit j of a sample lands at bit 63 - j, so 60 bits leave the last hex digit 0. The second
    // line takes up the sequence at bit 60.
    for (size_t j = 0; j < 60; ++j) expected |= static_cast<uint64_t>(bits[line * 60 + j]) << (63 - j);
    EXPECT_EQ(std::stoull(wide.lines[line], nullptr, 16), expected) << line;
  }
}

TEST(DataFileLinesTest, ToneWithoutDitherIsTheTruncatedSine) {
  DataFileJob job = Job();
  job.iNbrOfChannels = 2;
  const Generated g = LinesOf(job);
  EXPECT_EQ(g.lines[0], "0000000000000000");
  const double omega = 6.283185307179586 * 1000 / 48000;
  for (size_t n = 0; n < g.lines.size(); ++n) {
    // The reference value: -6 dB is a factor of about 0.501, scaled by 2^31 and cut toward zero.
    const auto v =
        static_cast<int32_t>(std::trunc(std::pow(10.0, -6.0 / 20) * std::sin(n * omega) * 2147483648.0));
    // The unsigned cast keeps the two's complement pattern, so the shift leaves the top 24 bits
    // without copies of the sign. The same field then goes into both channels, at bits 40 and 16.
    const uint64_t field = static_cast<uint32_t>(v) >> 8;
    ASSERT_EQ(std::stoull(g.lines[n], nullptr, 16), (field << 40) | (field << 16)) << n;
  }
  // Positive halves of the sine have the top bit clear.
  EXPECT_LT(g.lines[12][0], '8');
  // Comparing characters is enough here, since A to F come after 8 and 9 in ASCII.
  EXPECT_GE(g.lines[36][0], '8');
}

TEST(DataFileLinesTest, ToneLevelsAtOrBeyondFullScaleSaturate) {
  // Line 12 is the positive peak of a 1 kHz tone at 48 kHz, line 36 the negative one.
  const struct {
    const char* what;
    double level;
    int64_t size;
    const char* top;
    const char* bottom;
  } cases[] = {{"+6 dBFs, 24 bits", 6, 24, "7FFFFF0000000000", "8000000000000000"},
               {"+6 dBFs, 32 bits", 6, 32, "7FFFFFFF00000000", "8000000000000000"},
               // The working value is 32 bits wide: the lower bits of a wider field are 0.
               {"+6 dBFs, 40 bits", 6, 40, "7FFFFFFF00000000", "8000000000000000"},
               {"0 dBFs, 16 bits", 0, 16, "7FFF000000000000", "8000000000000000"}};
  for (const auto& c : cases) {
    DataFileJob job = Job();
    // +6 dB is a factor of about 2, so an unclamped peak would not fit 32 bits. Even at 0 dB the
    // positive peak scales to 2^31, one more than the largest signed value, while -2^31 just fits.
    job.fToneAmplitude = c.level;
    job.iSampleSize = c.size;
    const Generated g = LinesOf(job);
    EXPECT_EQ(g.lines[12], c.top) << c.what;
    EXPECT_EQ(g.lines[36], c.bottom) << c.what;
  }
}

TEST(DataFileLinesTest, OneBitTonesCarryTheToneInTheirDensityOfOnes) {
  DataFileJob job = Job();
  job.iSampleSize = 1;
  job.fToneAmplitude = -6;
  job.fToneFrequency = 100;  // 480 lines a period
  job.iNbrOfDataBlocks = 4800;
  const Generated g = LinesOf(job);
  // Over each half period the ones outweigh the zeros where the sine is positive, and the other
  // way round where it is negative.
  for (size_t half = 2; half < 20; ++half) {
    // The count starts with the second period, after the run-in from silence. An even mix would be
    // 120 ones in 240 lines. Half a sine of amplitude 0.501 averages about 0.319, which makes
    // about 158 ones, so the bounds of 140 and 100 leave some margin.
    int ones = 0;
    for (size_t i = half * 240; i < (half + 1) * 240; ++i) ones += g.lines[i] == "1" ? 1 : 0;
    if (half % 2 == 0) {
      EXPECT_GT(ones, 140) << half;
    } else {
      EXPECT_LT(ones, 100) << half;
    }
  }
  EXPECT_EQ(g.lines[0], "0");  // the shaper starts from silence
}

TEST(DataFileLinesTest, DitherComesFromTheSeed) {
  DataFileJob job = Job();
  job.AddDither = true;
  job.Seed = 7;
  const auto first = LinesOf(job).lines;
  // The same seed must give the same lines again, so the noise may depend on nothing outside the
  // job.
  EXPECT_EQ(LinesOf(job).lines, first);
  job.Seed = 8;
  const auto other = LinesOf(job).lines;
  EXPECT_NE(other, first);
  job.AddDither = false;
  const auto clean = LinesOf(job).lines;
  // The dither moves the samples by a few steps of the least significant bit at most.
  for (size_t i = 0; i < clean.size(); ++i) {
    const auto a = static_cast<int64_t>(std::stoull(first[i], nullptr, 16) >> 40);
    const auto b = static_cast<int64_t>(std::stoull(clean[i], nullptr, 16) >> 40);
    // The fields are 24-bit two's complement, so the difference is taken modulo 2^24 both ways and
    // the smaller one counts. 0x000001 against 0xFFFFFF, which is 1 against -1, gives 2 and not
    // 16777214.
    const int64_t step = std::min((a - b) & 0xFFFFFF, (b - a) & 0xFFFFFF);
    EXPECT_LE(step, 8) << i;
  }
}

TEST(DataFileLinesTest, NilBlocksComeFirstAndBuildRepeatsTheFrameBlock) {
  for (int64_t size : {24, 1}) {
    DataFileJob job = Job();
    job.iSampleSize = size;
    job.iDataMode = 3;
    job.EmptyFrames = true;
    const Generated one = LinesOf(job);
    // 3 nil blocks and 160 data blocks. A nil line has sixteen digits even in a 1-bit file, whose
    // data lines have one.
    ASSERT_EQ(one.lines.size(), 163u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(one.lines[i], "0000000000000000") << size;
    EXPECT_EQ(one.lines[3], size == 24 ? "FFFFFF0000000000" : "1");
    job.Build = 2;
    // The nil blocks are written once and not for each repetition: 3 + 2 * 160 = 323.
    EXPECT_EQ(LinesOf(job).lines.size(), 323u);
  }
  // The tone runs on across frame blocks.
  DataFileJob job = Job();
  job.Build = 2;
  job.iNbrOfDataBlocks = 50;
  const auto two = LinesOf(job).lines;
  job.Build = 1;
  job.iNbrOfDataBlocks = 100;
  EXPECT_EQ(LinesOf(job).lines, two);
}

TEST(DataFileLinesTest, JobsThatCannotBeWrittenGiveNoLine) {
  // Three 24-bit fields need 72 bits, and two 32-bit fields with the flow bits need 66, both more
  // than 64. Nine 4-bit fields would fit, but they break the limit of eight channels.
  const struct {
    const char* what;
    int64_t size, channels, flow, mode, valid, period, blocks;
  } cases[] = {
      {"no channel", 24, 0, 0, 3, 1, 1, 10},      {"nine channels", 4, 9, 0, 3, 1, 1, 10},
      {"beyond the word", 24, 3, 0, 3, 1, 1, 10}, {"beyond the flow bits", 32, 2, 1, 3, 1, 1, 10},
      {"size 0", 0, 1, 0, 3, 1, 1, 10},           {"size 65", 65, 1, 0, 3, 1, 1, 10},
      {"unknown mode", 24, 1, 0, 4, 1, 1, 10},    {"more samples than blocks", 24, 1, 1, 3, 161, 160, 10},
      {"no data block", 24, 1, 0, 3, 1, 1, 0},
  };
  for (const auto& c : cases) {
    DataFileJob job = Job();
    job.iSampleSize = c.size;
    job.iNbrOfChannels = c.channels;
    job.iFlowMode = c.flow;
    job.iDataMode = c.mode;
    job.iNbrValid = c.valid;
    job.iRepeatPeriod = c.period;
    job.iNbrOfDataBlocks = c.blocks;
    // With nil blocks asked for, a count of 0 shows that a refused job does not write even those.
    job.EmptyFrames = true;
    EXPECT_FALSE(DataFileJobValid(job)) << c.what;
    PrbsRegister Q{};
    DataFileLines lines(job, Q);
    EXPECT_EQ(lines.Lines(), 0) << c.what;
  }
}

TEST(DataFileJobTest, TheBuildCountIsAtLeastOne) {
  const struct {
    const char* text;
    int64_t build;
    const char* shown;
  } cases[] = {{"1", 1, "1"},
               {"2", 2, "2"},
               {"0", 1, "1"},
               {"-3", 1, "1"},
               {"abc", 1, "1"},
               {"", 1, "1"},
               {"7 blocks", 7, "7 blocks"}};
  for (const auto& c : cases) {
    DataFileGeneratorState w;
    DataFileGeneratorForm form;
    form.T_NbBlocks = c.text;
    form.CB_EmptyFrames = false;
    form.CB_AddDither = true;
    // The call also corrects the form: a count below 1 or without a number becomes 1 in the job
    // and in the field. "7 blocks" gives 7 and stays as typed.
    const DataFileJob job = DataFileJobOf(w, form, 99);
    EXPECT_EQ(job.Build, c.build) << c.text;
    EXPECT_EQ(form.T_NbBlocks, c.shown) << c.text;
    EXPECT_FALSE(job.EmptyFrames);
    EXPECT_TRUE(job.AddDither);
    EXPECT_EQ(job.Seed, 99u);
  }
}

// ---- The file ----

TEST(DataFileWrite, WritesEveryLineAndCrLf) {
  ScratchFolder folder;
  DataFileJob job = Job();
  job.iDataMode = 1;
  job.iSampleSize = 8;
  job.iNbrOfDataBlocks = 2;
  job.EmptyFrames = true;
  job.iBlockCycle = 1;
  PrbsRegister Q{};
  int64_t lastDone = -1, lastTotal = -1;
  const DataFileWriteResult r =
      WriteDataFile(folder / "DataFile.txt", job, Q, {}, [&](int64_t done, int64_t total) {
        lastDone = done;
        lastTotal = total;
      });
  EXPECT_EQ(r.result, FileResult::kOk);
  EXPECT_FALSE(r.cancelled);
  // One nil block and two data blocks, which the result and the last progress call must both
  // report.
  EXPECT_EQ(r.lines, 3);
  EXPECT_EQ(lastDone, 3);
  EXPECT_EQ(lastTotal, 3);
  EXPECT_EQ(ReadFileBytes(folder / "DataFile.txt"),
            "0000000000000000\r\nC800000000000000\r\n8D00000000000000\r\n");
  // The folder must hold the target alone, so a leftover working file would fail here.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"DataFile.txt"});
}

TEST(DataFileWrite, AFailureOrAStopKeepsTheOldFile) {
  ScratchFolder folder;
  const auto target = folder / "DataFile.txt";
  std::ofstream(target) << "old content";
  DataFileJob job = Job();
  // 200000 lines of 18 bytes make 3.6 MB, far beyond the 64 KiB limit used below, so that write
  // breaks off in the middle of the data.
  job.iNbrOfDataBlocks = 200000;  // several pieces

  // Stopped before the end: the old file stays and nothing else is left.
  std::stop_source stop;
  PrbsRegister Q{};
  int calls = 0;
  DataFileWriteResult r = WriteDataFile(target, job, Q, stop.get_token(), [&](int64_t, int64_t) {
    // Stopping at the second progress call means that part of the output has already been
    // produced.
    if (++calls == 2) stop.request_stop();
  });
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(ReadFileBytes(target), "old content");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"DataFile.txt"});

  // A folder that takes no new file.
  {
    UnwritableFolder locked(folder.path());
    // Where the system cannot deny the write, this step is skipped, and the checks after the block
    // still hold.
    if (locked.Supported()) {
      r = WriteDataFile(target, job, Q);
      EXPECT_NE(r.result, FileResult::kOk);
      EXPECT_FALSE(r.cancelled);
    }
  }
  EXPECT_EQ(ReadFileBytes(target), "old content");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"DataFile.txt"});

#ifdef __linux__
  // A write that fails halfway: the file may grow no further than 64 KiB.
  {
    const test_support::FileSizeLimit limit(65536);
    ASSERT_TRUE(limit.Supported());
    r = WriteDataFile(target, job, Q);
    EXPECT_NE(r.result, FileResult::kOk);
    EXPECT_FALSE(r.cancelled);
  }
  EXPECT_EQ(ReadFileBytes(target), "old content");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"DataFile.txt"});
#endif

  // A target that is a folder, and a job that cannot be written.
  std::filesystem::create_directory(folder / "sub");
  EXPECT_NE(WriteDataFile(folder / "sub", job, Q).result, FileResult::kOk);
  job.iNbrOfChannels = 0;
  // The bad job is reported before the target is created. The job stays unusable from here on, so
  // further writes belong above this point.
  EXPECT_EQ(WriteDataFile(folder / "other.txt", job, Q).result, FileResult::kInternalError);
  EXPECT_FALSE(std::filesystem::exists(folder / "other.txt"));
}

// What the viewer reads of a one-channel PCM file: the channel field of each line,
// left-aligned in a 32-bit word.
std::vector<uint32_t> ChannelWords(const std::vector<std::string>& lines, int64_t size) {
  // The size has to lie between 1 and 32, or a shift count goes out of range. The first shift
  // drops what lies below the field and the second aligns it: C88D000000000000 with 16 bits
  // becomes C88D0000.
  std::vector<uint32_t> words;
  for (const std::string& line : lines) {
    const uint64_t word = std::stoull(line, nullptr, 16);
    words.push_back(static_cast<uint32_t>((word >> (64 - size)) << (32 - size)));
  }
  return words;
}

TEST(DataFileWrite, APrbsFilePassesTheViewersCheck) {
  ScratchFolder folder;
  DataFileGeneratorState w;
  DataFileGeneratorForm form;
  form.PopDataMode = 1;
  form.T_SampleSize = "16";
  // Nil blocks would put zero samples ahead of the sequence and make the file longer than
  // iNbrOfDataBlocks.
  form.CB_EmptyFrames = false;
  const Module1Module module1 = Separators();
  GetValues(w, form, module1);
  ASSERT_TRUE(w.flgSettingsValid);
  const DataFileJob job = DataFileJobOf(w, form, 1);
  ASSERT_EQ(WriteDataFile(folder / "DataFile.txt", job, w.Q).result, FileResult::kOk);

  std::vector<std::string> lines;
  // Binary mode keeps the carriage returns on systems that translate line ends. getline takes off
  // the line feed alone, so the loop checks for the return and removes it.
  std::ifstream in(folder / "DataFile.txt", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    lines.push_back(line);
  }
  ASSERT_EQ(static_cast<int64_t>(lines.size()), w.iNbrOfDataBlocks);
  std::vector<uint32_t> words = ChannelWords(lines, 16);
  auto clean = ExtractPCMSamples(dsp_test::PcmStream(1, words, 0, {}, 48, 16));
  ASSERT_TRUE(CheckPcmPrbs(clean));
  EXPECT_EQ(clean.TestErrors.Count, 0);

  // One flipped bit, in block 100: one error, at that block.
  words[100] ^= 0x00100000;
  // The flipped bit 20 lies within the 16-bit sample, which fills bits 16 to 31 of the word. The
  // checker must report that one bit and keep its place in the sequence, so that the samples after
  // it still match.
  auto flipped = ExtractPCMSamples(dsp_test::PcmStream(1, words, 0, {}, 48, 16));
  ASSERT_TRUE(CheckPcmPrbs(flipped));
  EXPECT_EQ(flipped.TestErrors.Entries, (std::vector<uint64_t>{100 * 8}));
}

}  // namespace
}  // namespace corvalis
