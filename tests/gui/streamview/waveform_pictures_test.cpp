// The waveform and strip pictures drawn from a viewer state, checked by a
// few pixels: grid colours, a trace in its channel colour, cursor colours
// and the strip's brackets.
#include "gui/streamview/waveform_pictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/dsp/stream_pyramids.h"
#include "core/model/stream.h"
#include "core/streamview/channel_colours.h"

namespace corvalis {
namespace {

uint32_t Rgb(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFFu;
}

// Two carried channels (mask bits 0 and 2), n samples at 48 kHz: channel 0
// holds +0.25 (a quarter of full scale above the centre), channel 2 -0.25.
DataStreamViewState StateWithSamples(int64_t n) {
  auto stream = std::make_shared<Stream>();
  stream->iNbrOfChannels = 2;
  stream->iPortEnable = 0x05;
  stream->flgPCM = 1;
  stream->iSampleLength = 32;
  for (int64_t k = 0; k < n; ++k) {
    stream->iSamplesPCM.push_back(0x40000000u);
    stream->iSamplesPCM.push_back(0xC0000000u);
  }
  auto samples = std::make_shared<StreamSamples>();
  samples->TakeStream(stream, SampleKind::Pcm, 2);
  samples->iNbrOfSamples = n;
  samples->iNbrOfValidSamples = n;
  samples->fSampleRate = 48;
  samples->fGraphFreq = 48000;
  samples->fDuration = static_cast<double>(n) / 48000;
  BuildSamplePyramids(*samples);
  DataStreamViewState s;
  TakeSamples(s, samples, true);
  SetChannelColor(s.cChannelColor);
  s.iTraceEnable[0] = 1;
  s.iTraceEnable[2] = 1;
  return s;
}

TEST(WaveformPictures, GridHasTheOutlineCentreAndLevelLines) {
  const QImage grid = DrawTraceGrid(588, 226, 1.0);
  ASSERT_EQ(grid.size(), QSize(588, 226));
  EXPECT_EQ(Rgb(grid, 300, 113), 0xD0D0D0u);  // centre line at 30 + 83
  EXPECT_EQ(Rgb(grid, 300, 54), 0x808080u);   // level 0.707106 above the centre
  EXPECT_EQ(Rgb(grid, 200, 154), 0x808080u);  // level 0.5 below the centre
  EXPECT_EQ(Rgb(grid, 40, 100), 0xA0A0A0u);   // the outline's left edge
  EXPECT_EQ(Rgb(grid, 300, 100), 0x000000u);
}

TEST(WaveformPictures, TracesInTheChannelColoursOnBothSidesOfTheCentre) {
  DataStreamViewState s = StateWithSamples(4800);  // 100 ms
  s.fTraceDuration = 0.001;
  s.fTstartTrace = 0.0105;
  const QImage grid = DrawTraceGrid(588, 226, 1.0);
  const QImage trace = DrawTraces(grid, 588, 226, s);
  EXPECT_EQ(s.iShowBlockID, 504);
  // +0.25 of full scale: y = 30 + trunc(83 - 0.25 x 166) = 71; -0.25: 30 + 124 = 154.
  EXPECT_EQ(Rgb(trace, 300, 71), 0x80FF80u);
  EXPECT_EQ(Rgb(trace, 300, 154), 0xFFCCFFu);
  // Hiding channel 0 leaves channel 2 on its own column.
  s.iTraceEnable[0] = 0;
  const QImage hidden = DrawTraces(grid, 588, 226, s);
  EXPECT_NE(Rgb(hidden, 300, 71), 0x80FF80u);
  EXPECT_EQ(Rgb(hidden, 300, 154), 0xFFCCFFu);
}

TEST(WaveformPictures, MaskWiderThanTheStreamReadsNoMissingColumn) {
  DataStreamViewState s = StateWithSamples(480);
  s.iPortEnable = 0xFF;  // claims eight channels over two columns
  for (int c = 0; c < 8; ++c) s.iTraceEnable[static_cast<size_t>(c)] = 1;
  s.fTraceDuration = 0.001;
  const QImage trace = DrawTraces(DrawTraceGrid(588, 226, 1.0), 588, 226, s);
  // Channel 0 reads column 0 (+0.25), channel 1 column 1 (-0.25); channels 2 to 7 have no column and
  // none of their colours appears.
  EXPECT_EQ(Rgb(trace, 300, 71), 0x80FF80u);
  EXPECT_EQ(Rgb(trace, 300, 154), 0xFFFF80u);
  for (int y = 31; y < 196; ++y)
    for (uint32_t colour : {0xFFCCFFu, 0x80FFFFu, 0xFFBE80u, 0xFFF4E8u, 0xFFA0A0u, 0xE8FFBEu})
      ASSERT_NE(Rgb(trace, 300, y), colour) << y;
}

TEST(WaveformPictures, CursorsInTheirColoursOverTheTraceLayer) {
  DataStreamViewState s = StateWithSamples(480);
  s.fTraceDuration = 0.004;
  s.flgShowTraceCursors = 1;
  s.iTraceCursorX1 = 140;
  s.iTraceCursorX2 = 900;  // clamped to 563
  s.iTraceCursorY1 = 100;
  const QImage trace = DrawTraces(DrawTraceGrid(588, 226, 1.0), 588, 226, s);
  const QImage all = DrawTraceCursors(trace, 588, 226, s);
  EXPECT_EQ(s.iTraceCursorX2, 563);
  EXPECT_EQ(Rgb(all, 140, 120), 0xFFA080u);
  EXPECT_EQ(Rgb(all, 563, 120), 0x80A0FFu);
  EXPECT_EQ(Rgb(all, 300, 100), 0x80FFA0u);
  EXPECT_EQ(Rgb(all, 140, 25), 0xFFA080u);  // the triangle above the line
  EXPECT_EQ(Rgb(all, 300, 21), 0xD0D0D0u);  // the difference arrow's shaft
  // The trace layer itself is left as it was.
  EXPECT_NE(Rgb(trace, 140, 120), 0xFFA080u);
}

TEST(WaveformPictures, StripBracketsOverItsBackground) {
  TimeWindows w;
  w.fDuration = 1.0;
  w.fTstartFFT = 0.45;
  w.fFFTDuration = 0.1;
  w.fTstartTrace = 0.47;
  w.fTraceDuration = 0.032;
  const QImage grid = DrawZoomGrid(588, 64, w.fDuration);
  EXPECT_EQ(Rgb(grid, 300, 32), 0xFFFFFFu);  // the axis
  EXPECT_EQ(Rgb(grid, 40, 28), 0xFFFFFFu);   // the first tick
  const QImage strip = DrawZoomCursor(grid, 588, 64, w);
  EXPECT_EQ(Rgb(strip, 276, 12), 0x00FF00u);
  EXPECT_EQ(Rgb(strip, 329, 12), 0x00FF00u);
  EXPECT_EQ(Rgb(strip, 287, 30), 0xFFD000u);  // trunc(40 + 0.47 x 528 - 1) = 287
  w.fDuration = 0;
  const QImage empty = DrawZoomCursor(DrawZoomGrid(588, 64, 0), 588, 64, w);
  EXPECT_NE(Rgb(empty, 276, 12), 0x00FF00u);
}

}  // namespace
}  // namespace corvalis
