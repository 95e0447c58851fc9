// What the data stream viewer does with its state, apart from the window: taking up the stream
// that the capture parser names, the processing pass on a snapshot, the end of a pass, the page of
// the data-block table and its navigation, and the end of the block highlight in the parser.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/capture/parser_state.h"
#include "core/dsp/stream_samples.h"
#include "core/streamview/data_stream_view_state.h"

namespace corvalis {

// ---- Opening ----

// The stream that the parser's three indices name, with its device and port; nothing when an index
// names none.
struct ViewedStream {
  std::shared_ptr<const Device> device;
  std::shared_ptr<const DataPort> port;
  std::shared_ptr<const Stream> stream;
};
std::optional<ViewedStream> ResolveViewedStream(const ZelCapture& capture, int8_t slave, int8_t port,
                                                int8_t stream);

// The opening's steps on the state: the stream under view (`s`, a copy of the captured record taken
// now, so that the processing never reads a record that the parser may change), flgPCM, flgPDM,
// iSampleSize, iStartFrame, fFrameDuration (0 for a bus frequency of 0), iPortEnable,
// iNbrOfChannels and iDataMode. False, with the state unchanged, when the indices name no stream or
// its start frame is not a frame of the capture.
bool TakeViewedStream(DataStreamViewState& state, const ZelCapture& capture, int8_t slave, int8_t port,
                      int8_t stream);

// Whether the stream on view is still the parser's stream as the viewer took it: its record is one
// of the streams of `capture` (the capture the parser holds now) and is not `redefined`, a record
// whose definition the parser has just replaced. A stream deleted, a stream redefined, and every
// stream of a capture that another load replaced, no longer stand.
bool ViewedStreamStands(const DataStreamViewState& state, const ZelCapture& capture, const Stream* redefined);

// ---- Processing ----

// What a processing pass reads: the stream snapshot and the modes, taken when the pass starts.
struct SampleProcessingInput {
  std::shared_ptr<const Stream> s;
  int64_t flgPCM = 0;
  int64_t iDataMode = 0;
  uint8_t iPdmMode = 0;
};
SampleProcessingInput ProcessingInputOf(const DataStreamViewState& state);

// TaskProcessSamples: PCM the extraction and the check of iDataMode; PDM the bit extraction, the
// samples of iPdmMode and the check. The result's Ok is false (with its Failure) when a step failed
// or was stopped; the checks' errors are in its TestErrors.
StreamSamples ProcessSamples(const SampleProcessingInput& input, std::stop_token stop = {},
                             const SampleProgressReport& progress = {});

// TaskDecimateSamples: the samples of PDM bits built again for `iPdmMode` (0 raw, else decimated),
// on a copy of `samples`. Ok false when stopped or when the samples hold no PDM bits.
StreamSamples RebuildPdmSamples(const StreamSamples& samples, uint8_t iPdmMode, std::stop_token stop = {},
                                const SampleProgressReport& progress = {});

// The reason a failed pass gives the user.
std::string ProcessingFailureText(const StreamSamples& samples);

// The FFT-size list for the samples now in the state ("Auto" first).
std::vector<std::string> FftSizeItemsOf(const DataStreamViewState& state);

// The error display at the end of the opening pass.
struct ErrorDisplay {
  bool shown = false;           // L_Errors, ScrollBarSampleID and L_SampleID shown
  std::string errorsCaption;    // L_Errors: every error counted
  int64_t maximum = 0;          // ScrollBarSampleID's maximum: the last index of the errors kept
  std::string sampleIdCaption;  // L_SampleID for error 0
};
// Shown in a test mode with at least one error: then iErrorID is 0 and iSelectedSample and
// iSampleIndex are the data block of error 0. Otherwise nothing changes.
ErrorDisplay ShowFirstError(DataStreamViewState& state);

// ---- Data-block table ----

// The cells of the table row of data block `block`: the block number, the flow text (PCM; empty
// for PDM) and the word of each channel index 0 to iNbrOfChannels - 1. Nothing when the block lies
// outside 0 to the last row of iTraces.
std::optional<std::vector<std::string>> SampleRowCells(const DataStreamViewState& state, int64_t block);

// The mouse wheel moves iSampleIndex by `delta`, kept within 0 and the last row. False (nothing
// changed) when there is no row.
bool WheelSamples(DataStreamViewState& state, int64_t delta);

// The "Data Blocks" tab chosen: iSampleIndex becomes iShowBlockID, kept within 0 and the last row
// (0 when there is none).
void ShowBlocksTab(DataStreamViewState& state);

// Up arrow: iSelectedSample down by one while it is 1 or more. Down arrow: up by one.
void SelectPreviousBlock(DataStreamViewState& state);
void SelectNextBlock(DataStreamViewState& state);

// The error browser at error `id`: iErrorID, iSelectedSample and iSampleIndex; returns the label's
// caption. Nothing (no change) when `id` is not an index of TestErrors.
std::optional<std::string> BrowseError(DataStreamViewState& state, int64_t id);

// ---- The block highlight in the capture parser ----

// Ends the highlight of a data block in the parser's frame view: flgShowBlockInFrame becomes 0.
// True when the frame view must be drawn again: the current frame iFrameID is one of the
// capture's `frameCount` frames and lies within iShowFrameID to iShowEndFrameID.
bool EndBlockHighlight(ZelParserState& parser, uint64_t frameCount);

}  // namespace corvalis
