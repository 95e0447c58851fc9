/*
 * Carries the data stream viewer from opening a captured stream to browsing its data blocks and
 * test errors, as free functions over one DataStreamViewState. TakeViewedStream copies the
 * parser's record into the state, ProcessingInputOf snapshots what a pass needs, and
 * ProcessSamples turns that snapshot into samples without touching the state. The finished samples
 * must be taken into the state before ShowFirstError, the table cells or the navigation can use
 * them. The selection and error functions share iSelectedSample and iSampleIndex.
 */
#include "core/streamview/data_stream_view_logic.h"

#include <algorithm>
#include <utility>

#include "core/dsp/pattern_checks.h"
#include "core/dsp/pcm_samples.h"
#include "core/dsp/pdm_samples.h"
#include "core/dsp/stream_pyramids.h"
#include "core/streamview/stream_view_texts.h"

namespace corvalis {

std::optional<ViewedStream> ResolveViewedStream(const ZelCapture& capture, int8_t slave, int8_t port,
                                                int8_t stream) {
  // Negative indices end here, so the casts to size_t below see only 0 to 127.
  if (slave < 0 || port < 0 || stream < 0) return std::nullopt;
  if (static_cast<size_t>(slave) >= capture.CapturedDevices.size()) return std::nullopt;
  const std::shared_ptr<Device>& device = capture.CapturedDevices[static_cast<size_t>(slave)];
  if (!device || static_cast<size_t>(port) >= device->Ports.size()) return std::nullopt;
  const std::shared_ptr<DataPort>& dataPort = device->Ports[static_cast<size_t>(port)];
  if (!dataPort || static_cast<size_t>(stream) >= dataPort->Streams.size()) return std::nullopt;
  const std::shared_ptr<Stream>& record = dataPort->Streams[static_cast<size_t>(stream)];
  if (!record) return std::nullopt;
  // The three pointers share ownership, so the device, port and stream stay alive as long as the
  // result is held, even if the capture drops them.
  return ViewedStream{device, dataPort, record};
}

bool TakeViewedStream(DataStreamViewState& state, const ZelCapture& capture, int8_t slave, int8_t port,
                      int8_t stream) {
  const std::optional<ViewedStream> viewed = ResolveViewedStream(capture, slave, port, stream);
  if (!viewed) return false;
  const Stream& record = *viewed->stream;
  // This test comes before the first write, so a refusal leaves the state whole, and the bus
  // frequency is asked only for a frame that exists.
  if (record.iStartFrame >= capture.Frames.Size()) return false;
  state.s = std::make_shared<const Stream>(record);
  // Held weakly, so the viewer does not keep a deleted record alive. ViewedStreamStands compares
  // this address; the copy in s has an address of its own and could not serve.
  state.source = viewed->stream;
  state.flgPCM = record.flgPCM;
  state.flgPDM = record.flgPDM;
  state.iSampleSize = record.iSampleLength;
  state.iStartFrame = record.iStartFrame;
  state.fFrameDuration =
      FrameDurationOf(record.iFrameCols, record.iFrameRows, capture.Frames.BusFrequency(record.iStartFrame));
  // Only bits 0 to 7 are kept, one for each of the eight channels: a mask of 0x1FF becomes 0xFF.
  state.iPortEnable = static_cast<uint8_t>(record.iPortEnable & 0xFF);
  state.iNbrOfChannels = record.iNbrOfChannels;
  // A mode above 3, such as 5, becomes 0, so ProcessSamples runs no pattern check and
  // ShowFirstError shows nothing.
  state.iDataMode = record.iPortDataMode <= 3 ? record.iPortDataMode : 0;
  return true;
}

bool ViewedStreamStands(const DataStreamViewState& state, const ZelCapture& capture,
                        const Stream* redefined) {
  const std::shared_ptr<const Stream> source = state.source.lock();
  // The lock fails once the record has been destroyed. A redefined record must be refused before
  // the search, because it may still sit in its port's list and would be found there.
  if (!source || source.get() == redefined) return false;
  for (const auto& device : capture.CapturedDevices) {
    if (!device) continue;
    for (const auto& port : device->Ports) {
      if (!port) continue;
      for (const auto& stream : port->Streams) {
        // This compares pointers, not contents, so another stream with the same definition does
        // not count as the one on view.
        if (stream == source) return true;
      }
    }
  }
  return false;
}

SampleProcessingInput ProcessingInputOf(const DataStreamViewState& state) {
  // The input shares ownership of the stream copy and holds its own modes, so a pass under way is
  // unaffected when the state later takes up another stream or mode.
  return SampleProcessingInput{state.s, state.flgPCM, state.iDataMode, state.iPdmMode};
}

StreamSamples ProcessSamples(const SampleProcessingInput& input, std::stop_token stop,
                             const SampleProgressReport& progress) {
  StreamSamples samples;
  // flgPCM alone picks the path: anything not above 0 is processed as PDM, and flgPDM is not
  // consulted.
  if (input.flgPCM > 0) {
    samples = ExtractPCMSamples(input.s, stop, progress);
    if (!samples.Ok) return samples;
  } else {
    samples = ExtractPDMSamples(input.s, stop, progress);
    if (!samples.Ok) return samples;
    if (!BuildSamples(samples, input.iPdmMode, stop, progress)) {
      samples.Ok = false;
      samples.Stopped = stop.stop_requested();
      // A reason that BuildSamples has already left is kept; only an empty one is filled in.
      if (samples.Failure.empty())
        samples.Failure = samples.Stopped ? "stopped" : "the PDM samples could not be built";
      return samples;
    }
  }
  if (input.iDataMode >= 1 && input.iDataMode <= 3 &&
      !CheckTestPattern(samples, input.iDataMode, stop, progress)) {
    // A false result from the check fails the pass only when a stop was requested. Otherwise the
    // samples stay Ok and go on to the pyramids.
    if (stop.stop_requested()) {
      samples.Ok = false;
      samples.Stopped = true;
      samples.Failure = "stopped";
    }
  }
  if (samples.Ok) BuildSamplePyramids(samples, stop);
  return samples;
}

StreamSamples RebuildPdmSamples(const StreamSamples& samples, uint8_t iPdmMode, std::stop_token stop,
                                const SampleProgressReport& progress) {
  // The argument is const and may be the result on view, so the rebuild works on a copy, which a
  // failure or stop can spoil without harm to the original.
  StreamSamples rebuilt = samples;
  if (!BuildSamples(rebuilt, iPdmMode, stop, progress)) {
    rebuilt.Ok = false;
    rebuilt.Stopped = stop.stop_requested();
    rebuilt.Failure = rebuilt.Stopped ? "stopped" : "the stream holds no PDM bits";
  }
  if (rebuilt.Ok) BuildSamplePyramids(rebuilt, stop);
  return rebuilt;
}

std::string ProcessingFailureText(const StreamSamples& samples) {
  return "The samples of the stream could not be processed: " +
         (samples.Failure.empty() ? std::string("unknown failure") : samples.Failure) + ".";
}

std::vector<std::string> FftSizeItemsOf(const DataStreamViewState& state) {
  // The bits count as raw only for a PDM stream with decimation off. iNbrOfSamples must already
  // come from the samples built for this iPdmMode, or the sizes offered would fit the previous
  // ones.
  const bool rawBits = state.flgPCM <= 0 && state.iPdmMode == 0;
  return FftSizeItems(state.iNbrOfSamples, rawBits);
}

ErrorDisplay ShowFirstError(DataStreamViewState& state) {
  ErrorDisplay display;
  const std::vector<uint64_t>& kept = state.TestErrors.Entries;
  if (state.iDataMode < 1 || kept.empty()) return display;
  display.shown = true;
  // The caption counts every error the check found; the browser steps through those kept.
  display.errorsCaption = ErrorCountText(state.TestErrors.Count);
  // With 1000 errors kept the maximum is 999, so each position from 0 up is an id that BrowseError
  // accepts.
  display.maximum = static_cast<int64_t>(kept.size()) - 1;
  state.iErrorID = 0;
  const uint64_t entry = kept.front();
  // An entry is block x 8 + channel index, so dropping three bits gives the block: entry 83 is
  // block 10, channel index 3.
  state.iSelectedSample = static_cast<int64_t>(entry >> 3);
  state.iSampleIndex = state.iSelectedSample;
  display.sampleIdCaption = ErrorEntryText(entry);
  return display;
}

std::optional<std::vector<std::string>> SampleRowCells(const DataStreamViewState& state, int64_t block) {
  // With no samples the last row is -1, so every block is refused.
  if (block < 0 || block > state.iTracesLastRow()) return std::nullopt;
  const bool pdm = state.flgPDM == 1;
  std::vector<std::string> cells;
  // A negative channel count is raised to 0 first, since it could otherwise turn into a huge size
  // when cast.
  cells.reserve(static_cast<size_t>(2 + std::max<int64_t>(0, state.iNbrOfChannels)));
  cells.push_back(std::to_string(block));
  // PDM still gets an empty cell here, which keeps the first channel at column 2.
  cells.push_back(state.flgPCM == 1 ? FlowText(state.iFlowBit(block)) : std::string());
  for (int64_t c = 0; c < state.iNbrOfChannels; ++c) cells.push_back(WordText(state.iTraces(block, c), pdm));
  return cells;
}

bool WheelSamples(DataStreamViewState& state, int64_t delta) {
  const int64_t last = state.iTracesLastRow();
  if (last < 0) return false;
  state.iSampleIndex = std::clamp<int64_t>(state.iSampleIndex + delta, 0, last);
  return true;
}

void ShowBlocksTab(DataStreamViewState& state) {
  // The inner max keeps the upper bound at 0 when there are no rows; std::clamp is undefined when
  // its upper bound lies below its lower one.
  state.iSampleIndex =
      std::clamp<int64_t>(state.iShowBlockID, 0, std::max<int64_t>(0, state.iTracesLastRow()));
}

void SelectPreviousBlock(DataStreamViewState& state) {
  // The guard stops at block 0 and also leaves -1, no selection, as it is.
  if (state.iSelectedSample >= 1) --state.iSelectedSample;
}

void SelectNextBlock(DataStreamViewState& state) {
  // From -1, no selection, this moves to block 0.
  ++state.iSelectedSample;
}

std::optional<std::string> BrowseError(DataStreamViewState& state, int64_t id) {
  const std::vector<uint64_t>& kept = state.TestErrors.Entries;
  // Ids index the errors kept, not those counted, so an id below TestErrors.Count can still be
  // refused.
  if (id < 0 || id >= static_cast<int64_t>(kept.size())) return std::nullopt;
  state.iErrorID = id;
  const uint64_t entry = kept[static_cast<size_t>(id)];
  state.iSelectedSample = static_cast<int64_t>(entry >> 3);
  state.iSampleIndex = state.iSelectedSample;
  return ErrorEntryText(entry);
}

bool EndBlockHighlight(ZelParserState& parser, uint64_t frameCount) {
  // The flag is cleared whatever the result; the return value only tells whether the current frame
  // showed part of the highlight. For a highlight over frames 10 to 12, frame 11 needs a redraw
  // and frame 13 does not.
  parser.flgShowBlockInFrame = 0;
  const int64_t frame = parser.iFrameID;
  return static_cast<uint64_t>(frame) < frameCount && frame >= parser.iShowFrameID &&
         frame <= parser.iShowEndFrameID;
}

}  // namespace corvalis
