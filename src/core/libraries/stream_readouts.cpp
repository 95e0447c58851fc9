/*
 * Computes the figures shown for a stream and turns them into text, without touching the form.
 * Inputs that would divide by zero give 0, an empty text or the "not usable" text instead.
 * ShowBRAInfo derives both BRA texts from one capacity result, and RefreshStreamInfo passes the
 * period it has just found on to the navigation.
 */
#include "core/libraries/stream_readouts.h"

#include "core/model/rate_text.h"
#include "core/model/text.h"

namespace corvalis {

double FrameRate(int64_t busFrequency, int64_t rows, int64_t columns) {
  if (rows <= 0 || columns <= 0) return 0;
  // For example, 12,288,000 Hz with 64 rows and 8 columns gives 24,576 / 512 = 48 kHz.
  return static_cast<double>(busFrequency) * 0.002 / (static_cast<double>(rows) * static_cast<double>(columns));
}

std::string SampleRateText(double sampleRate) {
  return RateText(sampleRate) + " KHz";
}

double PayloadRate(double sampleRate, int64_t blockGroupCount) {
  if (blockGroupCount < 1) return 0;
  return sampleRate / static_cast<double>(blockGroupCount);
}

std::string PayloadRateText(double sampleRate, int64_t blockGroupCount, int64_t interval) {
  return RateText(PayloadRate(sampleRate, blockGroupCount)) + " KHz (interval=" + std::to_string(interval) +
         ")";
}

std::string SpanText(int64_t slotsPerFrame, int64_t interval) {
  const auto span = SpanOf(slotsPerFrame, interval);
  if (!span) return "";
  return std::to_string(span->blocks) + " DataBlocks span over " + std::to_string(span->frames) + " frames";
}

std::string BandwidthText(const std::vector<uint16_t>& counts, double frameRate) {
  if (counts.empty()) return "Not usable for BRA !!!";
  int64_t bytes = 0;
  // Each frame loses its own partial byte. Counts of 100 and 108 give 12 + 13 = 25 bytes, an
  // average of 12.5, and 2.5 once 10 is taken off.
  for (uint16_t count : counts) bytes += count / 8;
  const double average = static_cast<double>(bytes) / static_cast<double>(counts.size()) - 10;
  if (average < 1) return "Not usable for BRA !!!";
  return RateText(frameRate * average) + " kBps";
}

std::string BlockSizeText(uint32_t capacity) {
  // The low half holds the smallest count and the high half the largest. Counts of 100 and 103
  // both make 12 whole bytes and read "12 bytes (2 Data bytes)"; 100 and 108 read "12 to 13
  // bytes".
  const auto lo = static_cast<uint16_t>((capacity & 0xFFFFu) / 8);
  const auto hi = static_cast<uint16_t>((capacity >> 16) / 8);
  if (lo != hi) return std::to_string(lo) + " to " + std::to_string(hi) + " bytes";
  return std::to_string(hi) + " bytes (" + std::to_string(static_cast<int64_t>(hi) - 10) + " Data bytes)";
}

BraInfo ShowBRAInfo(Stream& dum, int64_t rows, int64_t columns, double frameRate) {
  BraInfo info;
  info.capacity = GetDumCapacity(dum, rows, columns);
  info.bandwidthText = BandwidthText(info.capacity.counts, frameRate);
  info.blockSizeText = BlockSizeText(info.capacity.value);
  return info;
}

StreamInfoRefresh RefreshStreamInfo(const StreamCollection& set, int64_t rows, int64_t columns,
                                    int64_t interval, int64_t frameID) {
  StreamInfoRefresh refresh;
  // A shape with no rows or columns counts as 0 slots, which leaves the span text empty.
  const int64_t slots = (rows > 0 && columns > 0) ? rows * columns : 0;
  refresh.spanText = SpanText(slots, interval);
  refresh.period = FindMaxNbrFrames(set, rows, columns);
  refresh.navigation = NavigationRefresh(refresh.period, frameID);
  return refresh;
}

}  // namespace corvalis
