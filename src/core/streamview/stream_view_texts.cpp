/*
 * Builds the label strings and small numbers that the stream viewer shows, from plain values
 * handed in by the caller. The functions share no state and can be called in any order.
 * StreamInfoOf does the most work, since one stream fills a whole panel whose wording depends on
 * the sample length. The others turn a code, a bit field or a size into text, list entries or a
 * number.
 */
#include "core/streamview/stream_view_texts.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/capture/stream_bra_info.h"
#include "core/model/module1.h"
#include "core/model/rate_text.h"
#include "core/model/text.h"

namespace corvalis {

StreamInfoTexts StreamInfoOf(const Device& device, const DataPort& port, const Stream& stream,
                             int64_t iFlowMode, double fSampleRate) {
  StreamInfoTexts t;
  t.L_SlaveAddr = "Slave : " + std::to_string(device.Address);
  t.L_SlaveEA = "(0x" + Module1Module::CHex(device.SCP_DevID_0) + Module1Module::CHex(device.SCP_DevID_1) +
                Module1Module::CHex(device.SCP_DevID_2) + Module1Module::CHex(device.SCP_DevID_3) +
                Module1Module::CHex(device.SCP_DevID_4) + Module1Module::CHex(device.SCP_DevID_5) + ")";
  t.L_PortNbr = "Data Port : " + std::to_string(port.Number);
  t.StreamColor = stream.SlotColor & 0xFFFFFFu;
  t.L_ChannelRate = "Channel Rate : " + RateText(stream.fSampleRate) + " kHz";
  t.T_SampleRateReadOnly = iFlowMode == 0;
  // The payload of one block before flow bits: 24 bits x 2 channels x 1 group gives 48, and a
  // flow-controlled PCM port then shows 50. The addition sits in the PCM branch, so a 1-bit stream
  // shows the bare product whatever iFlowMode is.
  int64_t blockSize = stream.iSampleLength * stream.iNbrOfChannels * stream.iBlockGroupCount;
  if (stream.iSampleLength > 1) {
    t.L_SampleRate = "Sample Rate :";
    t.T_SampleRate = RateText(fSampleRate);
    if (iFlowMode > 0) blockSize += 2;  // the two flow bits of a flow-controlled port
    t.L_SampleSize = "Sample Size : " + std::to_string(stream.iSampleLength) + " bits";
  } else {
    t.L_SampleRate = "Bit Rate :";
    t.T_SampleRate = RateText(stream.fSampleRate);
    t.L_SampleSize = "Sample Size : " + std::to_string(stream.iSampleLength) + " bit";
  }
  t.L_BlockSize = "Block Size : " + std::to_string(blockSize) + " bits";
  return t;
}

int64_t SamplePageRows(double height, double rowHeight) {
  // The negated comparisons also reject NaN, which a plain "<= 0" would let through to the integer
  // cast.
  if (!(rowHeight > 0.0) || !std::isfinite(height) || !(height > 0.0)) return 0;
  return static_cast<int64_t>(std::floor(height / rowHeight));
}

std::string FlowText(int64_t flowBits) {
  static const char* const kTexts[4] = {"--", "-T", "R-", "RT"};
  // The mask keeps the index inside the four entries for any input: 6 selects "R-", just as 2
  // does.
  return kTexts[flowBits & 3];
}

std::string WordText(int32_t word, bool pdm) {
  return (pdm ? "" : "0x") + Fmt("%X", static_cast<uint32_t>(word));
}

std::vector<std::string> SampleTableHeadings(uint8_t portEnable) {
  std::vector<std::string> headings = {"Block ID", "RT"};
  for (int j = 0; j < 8; ++j)
    if (Module1Module::Bit_Test(portEnable, j) == 1) headings.push_back("Ch " + std::to_string(j + 1));
  return headings;
}

const char* SampleTableWidths(bool pcm) {
  // Two leading columns and eight channel columns are listed however many channels are enabled, so
  // the list can be longer than the result of SampleTableHeadings.
  return pcm ? "80,30,74,74,74,74,74,74,74,74" : "80,30,36,36,36,36,36,36,36,36";
}

std::optional<std::string> TestModeText(int64_t portDataMode) {
  switch (portDataMode) {
    case 1:
      return "PRBS Test Mode enabled";
    case 2:
      return "Static0 Test Mode enabled";
    case 3:
      return "Static1 Test Mode enabled";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> ActivityText(int64_t code, bool decimationOnly) {
  if (decimationOnly && code != 3 && code != 4) return std::nullopt;
  switch (code) {
    case 1:
      return "PCM Sample Processing...";
    case 2:
      return "PDM Bits Extraction...";
    case 3:
      return "PDM Sample Processing...";
    case 4:
      return "PDM Sample Decimation...";
    case 5:
      return "Verify PRBS pattern integrity...";
    case 6:
      return "Verify Static0 pattern integrity...";
    case 7:
      return "Verify Static1 pattern integrity...";
    default:
      return std::nullopt;
  }
}

std::string ErrorEntryText(uint64_t entry) {
  // The low three bits hold the zero-based channel and the rest the block: 21 is 2 x 8 + 5, so it
  // reads "Data Block 2, Channel 6".
  return "Data Block " + std::to_string(entry >> 3) + ", Channel " + std::to_string((entry & 7) + 1);
}

std::string ErrorCountText(int64_t count) {
  return "Number of meaningful errors: " + std::to_string(count);
}

std::vector<std::string> FftSizeItems(int64_t samples, bool rawPdmBits) {
  std::vector<std::string> items = {"Auto"};
  if (samples < 1) return items;
  // The bit width less one is the whole part of log2 without floating-point rounding: 1000 samples
  // give 9, and so the items 256 and 512. The early return above keeps zero and negative counts
  // out of the unsigned cast.
  const int64_t e = static_cast<int64_t>(std::bit_width(static_cast<uint64_t>(samples))) - 1;
  int64_t first = rawPdmBits ? 12 : 8;
  const int64_t last = std::min<int64_t>(e, rawPdmBits ? 18 : 14);
  // Short signals still get one size: 100 samples give exponent 6, so the list is "Auto" and "64".
  if (last < first) first = last;
  for (int64_t k = first; k <= last; ++k) items.push_back(std::to_string(int64_t{1} << k));
  return items;
}

double FrameDurationOf(uint8_t columns, uint16_t rows, uint32_t busFrequency) {
  if (busFrequency == 0) return 0.0;
  const uint16_t slots = static_cast<uint16_t>(static_cast<uint32_t>(columns) * rows);
  // 2 columns x 48 rows at 12288000 give 96 / 24576000 s, about 3.9 microseconds.
  return static_cast<double>(slots) / (2.0 * static_cast<double>(busFrequency));
}

}  // namespace corvalis
