// The overview strip above the plots: a time axis over the whole signal
// with ticks in milliseconds, and the brackets of the spectrum window and
// the waveform window. A press or drag centres the spectrum window on the
// pointer and moves the waveform window by the same amount.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/streamview/axis_labels.h"
#include "core/streamview/waveform_navigation.h"

namespace corvalis {

inline constexpr uint32_t kStripSpectrumColour = 0x00FF00;
inline constexpr uint32_t kStripWaveformColour = 0xFFD000;

// The strip's axis on a canvas W x H: x from 40 to W - 20 at y = H / 2.
struct StripGeometry {
  int64_t W = 0;
  int64_t H = 0;

  int64_t AxisLeft() const { return 40; }
  int64_t AxisRight() const { return W - 20; }
  int64_t AxisY() const { return H / 2; }
  int64_t TitleX() const;  // trunc((W - 60) x 0.5 - 15)
  int64_t TitleY() const { return 12; }
};

// Tick step (seconds) for a signal length (seconds).
double StripTickStep(double fDuration);

// The label of the axis's end: the signal's length in milliseconds to three
// significant digits, truncated (whole milliseconds from 100 ms on), so that
// a signal shorter than a millisecond reads its length and not 0.
std::string StripLengthLabel(double fDuration);

struct StripTick {
  int64_t X = 0;
  std::string Label;  // milliseconds
  bool End = false;   // the end tick at W - 20, labelled with StripLengthLabel
  int Weight = 0;     // of the label where labels crowd: the end's outweighs every other
};
// The ticks 0, step, ... up to fDuration, then the end tick; none while
// fDuration is not positive.
std::vector<StripTick> StripTicks(const StripGeometry& g, double fDuration);

// Canvas x of a time on the axis, less one: trunc(40 + t (W - 60) / fDuration - 1).
int64_t StripBracketX(const StripGeometry& g, double t, double fDuration);

struct StripBrackets {
  bool Shown = false;  // false while fDuration is not positive
  int64_t SpectrumStart = 0, SpectrumEnd = 0;
  int64_t WaveformStart = 0, WaveformEnd = 0;
};
StripBrackets StripBracketPositions(const StripGeometry& g, const TimeWindows& w);

// The tick labels as drawn: each at x - 5 on baseline m + 18 (the end's at
// W - 25), those that keep clear of each other within the canvas and off the
// lines and serifs of the brackets drawn over them (moved off a bracket to the
// nearer side where there is room); the end's first. Index counts the ticks.
std::vector<PlacedText> StripTickLabels(const StripGeometry& g, std::span<const StripTick> ticks,
                                        const StripBrackets& b, const LabelMeasure& measure);

// Centres the spectrum window on pointer x (within 0 .. fDuration -
// fFFTDuration, the upper bound last) and moves the waveform window by the
// same amount, never to start before the spectrum window.
void MoveSpectrumWindowTo(TimeWindows& w, const StripGeometry& g, int64_t x);

// The strip's drag state: armed by a press, disarmed by the release.
struct StripMouse {
  int64_t flgZoomMove = 0;
  int64_t iXinit = 0;
};
// Each returns true when the windows moved (and the plots are redrawn).
bool StripPress(StripMouse& m, TimeWindows& w, const StripGeometry& g, int64_t x);
bool StripDrag(StripMouse& m, TimeWindows& w, const StripGeometry& g, int64_t x);
void StripRelease(StripMouse& m);

}  // namespace corvalis
