// The readouts of the stream under definition in the stream library editor:
// sample and payload rates, the span of its data blocks, and for a BTP / BRA
// stream the net bandwidth and the BRA block size; and the order in which an
// added or updated stream refreshes the span and the frame navigation.
// Whole numbers are plain decimal digits; a rate is written by RateText (six
// significant digits: 256, 245.76, 3510.86).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/libraries/stream_frame_occupancy.h"
#include "core/model/stream.h"

namespace corvalis {

// Frame rate of a set in kHz: bus frequency x 0.002 / (rows x columns); 0 for
// a frame without slots.
double FrameRate(int64_t busFrequency, int64_t rows, int64_t columns);

// fSampleRate " KHz".
std::string SampleRateText(double sampleRate);
// Payload (block-group) rate: sample rate / block group count; 0 for a count
// below 1.
double PayloadRate(double sampleRate, int64_t blockGroupCount);
// PayloadRate " KHz (interval=" interval ")".
std::string PayloadRateText(double sampleRate, int64_t blockGroupCount, int64_t interval);
// blocks " DataBlocks span over " frames " frames"; empty when the interval
// has no span (a frame without slots, an interval of 0 or below).
std::string SpanText(int64_t slotsPerFrame, int64_t interval);

// "Not usable for BRA !!!" when fewer than one data byte per frame remains on
// average (or there is no frame), else frame rate x average " kBps". The
// average takes the whole bytes of each frame's count and 10 bytes off for
// the bytes of a BRA block that carry no data.
std::string BandwidthText(const std::vector<uint16_t>& counts, double frameRate);
// Block size of the capacity value (min + 65,536 x max slots): lo " to " hi
// " bytes" when the whole bytes of the two differ, else hi " bytes (" hi - 10
// " Data bytes)".
std::string BlockSizeText(uint32_t capacity);

// ShowBRAInfo: the capacity of the stream under definition and its two BRA
// readouts. Its payload map is rebuilt.
struct BraInfo {
  DumCapacity capacity;
  std::string bandwidthText;  // L_SampleRate
  std::string blockSizeText;  // L_BRACapacity
};
BraInfo ShowBRAInfo(Stream& dum, int64_t rows, int64_t columns, double frameRate);

// RefreshStreamInfo after a stream was added or updated, in this order:
// 1. write `spanText` into the span readout; 2. the set's repeat period
// (`period`, iMaxNbFrames); 3. the window rebuilds its stream list; 4. apply
// `navigation` to the frame scroll bar and counter.
struct StreamInfoRefresh {
  std::string spanText;
  int64_t period = 1;
  FrameNavigation navigation;
};
StreamInfoRefresh RefreshStreamInfo(const StreamCollection& set, int64_t rows, int64_t columns,
                                    int64_t interval, int64_t frameID);

}  // namespace corvalis
