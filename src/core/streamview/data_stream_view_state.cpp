/*
 * Moves a finished processing result into the viewer's state, copying its figures and then sharing
 * the samples themselves.
 */
#include "core/streamview/data_stream_view_state.h"

#include <utility>

namespace corvalis {

void TakeSamples(DataStreamViewState& state, std::shared_ptr<const StreamSamples> samples, bool withErrors) {
  // The state's accessors dereference Samples without a test, so a null result is replaced by an
  // empty one.
  if (!samples) samples = std::make_shared<const StreamSamples>();
  const StreamSamples& r = *samples;
  state.iNbrOfSamples = r.iNbrOfSamples;
  state.iNbrOfValidSamples = r.iNbrOfValidSamples;
  state.iNbrOfPDMSamples = r.iNbrOfPDMSamples;
  state.fSampleRate = r.fSampleRate;
  state.fPDMSampleRate = r.fPDMSampleRate;
  state.fGraphFreq = r.fGraphFreq;
  state.fDuration = r.fDuration;
  state.iMaxSampleValue = r.iMaxSampleValue;
  state.fValMax = r.fValMax;
  state.iSampleBitUsage = r.iSampleBitUsage;
  // The result's arrays may differ in length; nine entries keep indexing by channel in range.
  state.iMaxSampleValue.resize(kViewerChannelEntries, 0);
  state.fValMax.resize(kViewerChannelEntries, 0.0);
  state.iSampleBitUsage.resize(kViewerChannelEntries, 0);
  // An empty result would otherwise wipe the channel count and port mask set at the opening.
  if (r.Kind != SampleKind::None) {
    state.iFlowMode = r.iFlowMode;
    state.iNbrOfChannels = r.iNbrOfChannels;
    state.iPortEnable = r.iPortEnable;
  }
  if (withErrors) state.TestErrors = r.TestErrors;
  // Moved last, while r still refers to the object; the move passes on ownership and leaves the
  // object in place.
  state.Samples = std::move(samples);
}

}  // namespace corvalis
