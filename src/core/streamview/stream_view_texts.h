// The texts of the data stream viewer that do not depend on the window: the stream information
// panel, the headings and pages of the data-block table, the FFT-size list, the activity and
// test-mode labels and the error browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/device.h"
#include "core/model/stream.h"

namespace corvalis {

// ---- Stream information panel (RefreshStreamInfo) ----

struct StreamInfoTexts {
  std::string L_SlaveAddr;           // "Slave : 11"
  std::string L_SlaveEA;             // "(0x" + twelve hexadecimal digits + ")"
  std::string L_PortNbr;             // "Data Port : 3"
  std::string L_ChannelRate;         // "Channel Rate : 48 kHz"
  std::string L_SampleRate;          // "Sample Rate :" (PCM) or "Bit Rate :" (PDM)
  std::string T_SampleRate;          // the viewer's sample rate (PCM) or the stream's channel rate (PDM)
  bool T_SampleRateReadOnly = true;  // read-only when iFlowMode is 0
  std::string L_BlockSize;           // "Block Size : 50 bits"
  std::string L_SampleSize;          // "Sample Size : 24 bits" or "Sample Size : 1 bit"
  uint32_t StreamColor = 0;          // 0xRRGGBB: the swatch's fill and both border colours
};

// The panel of `stream` on data port `port` of `device`. A sample length above 1 is PCM, any
// other PDM. `iFlowMode` and `fSampleRate` are the viewer's (its processed samples').
StreamInfoTexts StreamInfoOf(const Device& device, const DataPort& port, const Stream& stream,
                             int64_t iFlowMode, double fSampleRate);

// ---- Data-block table ----

// Rows of a page whose rows area (the list below its heading, inside its frame) is `height` pixels
// high, with rows `rowHeight` pixels high: the whole rows that fit; none when the area or the row
// height is not positive.
int64_t SamplePageRows(double height, double rowHeight);

// "--", "-T", "R-", "RT" for the flow bits 0 to 3 (bit 1 RxReady, bit 0 TxReady).
std::string FlowText(int64_t flowBits);

// A channel word in upper-case hexadecimal without leading zeros, read as 32 unsigned bits;
// "0x" in front unless `pdm`.
std::string WordText(int32_t word, bool pdm);

// The headings: "Block ID", "RT", then "Ch n" for each channel n (1 to 8) whose bit n - 1 of
// `portEnable` is set.
std::vector<std::string> SampleTableHeadings(uint8_t portEnable);

// Column widths: PCM "80,30,74,74,74,74,74,74,74,74", PDM "80,30,36,36,36,36,36,36,36,36".
const char* SampleTableWidths(bool pcm);

// ---- Labels of the left column ----

// The test-mode label of a port data mode: "PRBS Test Mode enabled", "Static0 ...", "Static1 ..."
// for 1 to 3; nothing (the label hidden) for 0 and any other value.
std::optional<std::string> TestModeText(int64_t portDataMode);

// The text of an activity code 1 to 7; nothing for 0 and any other code (the label keeps its
// text). `decimationOnly`: only codes 3 and 4 are known (the rebuild of the PDM samples).
std::optional<std::string> ActivityText(int64_t code, bool decimationOnly = false);

// "Data Block " + (entry >> 3) + ", Channel " + ((entry AND 7) + 1).
std::string ErrorEntryText(uint64_t entry);

// "Number of meaningful errors: " + count.
std::string ErrorCountText(int64_t count);

// ---- FFT-size list ----

// "Auto", then the powers of two 2^k for k from the first to the last exponent: with e the whole
// part of log2(samples), first 8 and last min(e, 14), or first 12 and last min(e, 18) for raw PDM
// bits; a last exponent below the first takes the first's place. No samples: "Auto" alone.
std::vector<std::string> FftSizeItems(int64_t samples, bool rawPdmBits);

// ---- Frame duration ----

// (columns x rows, as 16 bits) / (2 x busFrequency) seconds; 0 when the bus frequency is 0.
double FrameDurationOf(uint8_t columns, uint16_t rows, uint32_t busFrequency);

}  // namespace corvalis
