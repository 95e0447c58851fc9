// The state of the data stream viewer (the window DataStreamView): what it knows about the one
// captured stream it shows, the processed samples and their figures, the test-pattern results,
// the progress of the background processing, the channel display choices and the plot state.
// Pictures and controls belong to the window and are not here.
//
// The window owns one of these and reads and writes it on the user-interface thread only. The
// processing runs on a task over a snapshot of its inputs and hands back a finished
// StreamSamples; TakeSamples swaps it in on the user-interface thread. So no field is ever shared
// between threads. The sample arrays iTraces, iFlowBit and fTraces are read through the member
// functions of the same names, from the samples swapped in last.
//
// Arrays by channel have nine entries (entries 0 to 7 for channels 1 to 8).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/dsp/spectrum.h"
#include "core/dsp/stream_samples.h"
#include "core/model/stream.h"

namespace corvalis {

// Entries of the per-channel arrays.
inline constexpr int64_t kViewerChannelEntries = 9;

struct DataStreamViewState {
  // ---- The stream under view (written by the opening) ----
  // The captured stream shown: the record the capture parser holds. The viewer never writes it.
  std::shared_ptr<const Stream> s;
  // The parser's record that `s` was copied from, by identity: the viewer follows it when the parser
  // deletes, redefines or replaces its streams (ViewedStreamStands).
  std::weak_ptr<const Stream> source;
  int64_t flgPCM = 0;
  int64_t flgPDM = 0;
  int64_t iSampleSize = 1;
  int64_t iNbrOfChannels = 0;
  uint8_t iPortEnable = 0;
  int64_t iDataMode = 0;  // 0 normal data, 1 PRBS, 2 Static0, 3 Static1
  int64_t iStartFrame = 0;
  double fFrameDuration = 1.0;  // seconds; 0 when the bus frequency is unknown
  int64_t iFlowMode = 0;        // set from the processed samples

  // ---- Samples and their figures (copied from the samples taken in) ----
  // The finished result of the last processing pass; never null (empty before the first pass).
  std::shared_ptr<const StreamSamples> Samples = std::make_shared<const StreamSamples>();
  int64_t iNbrOfSamples = 0;
  int64_t iNbrOfValidSamples = 0;
  int64_t iNbrOfPDMSamples = 0;
  double fSampleRate = 0;     // kHz
  double fPDMSampleRate = 0;  // kHz
  double fGraphFreq = 0;      // Hz
  double fDuration = 0.1;     // seconds
  uint8_t iPdmMode = 0;       // 1 while "Show decimated traces" is ticked
  std::vector<int64_t> iMaxSampleValue = std::vector<int64_t>(kViewerChannelEntries, 0);
  std::vector<double> fValMax = std::vector<double>(kViewerChannelEntries, 0.0);
  std::vector<uint32_t> iSampleBitUsage = std::vector<uint32_t>(kViewerChannelEntries, 0);

  // iTraces(row, c): the word (PCM) or bit (PDM) of row `row` and channel index c; 0 outside.
  int32_t iTraces(int64_t row, int64_t c) const { return Samples->iTraces(row, c); }
  // The last row of iTraces; -1 when there is none.
  int64_t iTracesLastRow() const { return Samples->iTraces.Rows() - 1; }
  // iFlowBit(row): the flow bits of data block `row` (bit 1 RxReady, bit 0 TxReady).
  int64_t iFlowBit(int64_t row) const { return Samples->iFlowBit(row); }
  // fTraces(index, c): the plotted value of sample `index` of channel index c.
  double fTraces(int64_t index, int64_t c) const { return Samples->fTraces(index, c); }

  // ---- Data-block table paging and selection ----
  int64_t iSampleIndex = 0;
  int64_t iSelectedSample = 0;  // -1 none
  int64_t iShowBlockID = 0;
  int64_t iShowPos = 0;

  // ---- Test-pattern results ----
  // Entries data block x 8 + channel index, as the check found them: every error counted
  // (TestErrors.Count), the first of them kept (TestErrors.Entries) for the error browser.
  TestErrorList TestErrors;
  int64_t iErrorID = 0;

  // ---- Activity and progress (the last values the running task reported) ----
  int64_t flgActivity = 0;
  int64_t flgActivityOld = 0;
  int64_t iSampleUpdate = 0;
  int64_t iSampleMaximum = 0;

  // ---- Channel display choices and colours ----
  std::vector<uint32_t> cChannelColor = std::vector<uint32_t>(kViewerChannelEntries, 0);  // 0xRRGGBB
  std::vector<int64_t> TraceBold = std::vector<int64_t>(kViewerChannelEntries, 0);
  std::vector<int64_t> iTraceEnable = std::vector<int64_t>(kViewerChannelEntries, 0);

  // ---- Plot state ----
  double fTraceDuration = 0;
  double fTstartTrace = 0;
  double fZoomY = 1.0;
  int64_t flgShowSamplePoints = 0;
  int64_t flgShowTraceCursors = 0;
  int64_t iTraceCursorX1 = 0;
  int64_t iTraceCursorX2 = 0;
  int64_t iTraceCursorY1 = 0;
  int64_t flgX1CursorMove = 0;
  int64_t flgX2CursorMove = 0;
  int64_t flgY1CursorMove = 0;
  int64_t flgTraceMove = 0;
  int64_t iXinit = 0;
  int64_t iYinit = 0;
  int64_t flgZoomMove = 0;
  int64_t iFFTGridWidth = 1;
  int64_t iFFTGridHeight = 1;
  int64_t iFFTXoffset = 0;
  int64_t iFFTYoffset = 0;
  int64_t flgFFTZoom = 0;
  int64_t flgFFTDrag = 0;
  int64_t iFFTXRectZoom = 0;
  int64_t iFFTYRectZoom = 0;
  int64_t iFFTGridMode = 0;
  // The spectrum settings and spectra: iNbrOfFFTPts (2), fFFTDuration, fTstartFFT, fTracesFFT
  // (2 rows by 9 channels), iAverage (1) and flgDoAverage, as the spectrum computation keeps them.
  SpectrumState Spectrum;
};

// Takes a finished processing result in: Samples, the figures copied from it (iNbrOfSamples to
// iSampleBitUsage, iFlowMode, iNbrOfChannels and iPortEnable), and, when `withErrors`, its test
// errors (the opening pass; a rebuild of the PDM samples keeps the errors of the opening pass).
// A null result takes in an empty one.
void TakeSamples(DataStreamViewState& state, std::shared_ptr<const StreamSamples> samples, bool withErrors);

}  // namespace corvalis
