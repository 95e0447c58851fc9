// Sample extraction of a captured stream: the bits a stream occupies in the
// captured frames, cut into PCM samples with their flow values, or dealt to
// PDM channels and packed 32 to a word.
//
// Both walks are pure: they read the frame store and an unchanging copy of
// the stream's definition and return their arrays; the caller stores them in
// the stream only when the run succeeded. They read the records through the
// file, never through its mapping; a file shortened since the load ends them. They run on a worker thread, read
// the stop token between frames and report progress in units of 512 frames.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/capture/captured_stream_definition.h"

namespace corvalis {

class FrameStore;
struct Device;
struct Stream;


// Samples longer than 1 bit are PCM, the others PDM.
inline bool ExtractsAsPCM(const CapturedStreamDefinition& def) { return def.iSampleLength > 1; }

// Progress of a run: the maximum is set once before the first frame, the
// value after the frames where it changes.
struct SampleProgress {
  std::function<void(int64_t maximum)> Maximum;
  std::function<void(int64_t value)> Update;
};

// The progress maximum of a walk over [start, end): frames / 512, truncated.
int64_t SampleProgressMaximum(uint32_t start, uint32_t end);

struct SampleExtractionResult {
  bool Pcm = true;           // which walk ran
  bool Ok = false;           // false: failed or stopped; nothing is to be stored
  bool Stopped = false;      // the stop token ended the run
  std::string Failure;       // what failed, for the log
  // The capture file no longer holds a record of the frames walked: it has
  // been shortened since the load (CaptureShortenedText tells the user).
  bool FileShortened = false;
  std::vector<uint32_t> Samples;  // iSamplesPCM or iSamplesPDM
  std::vector<uint8_t> Flow;      // iFlowPCM (PCM with a flow mode only)
};

SampleExtractionResult ExtractPCM(const FrameStore& frames, const CapturedStreamDefinition& def,
                                  std::stop_token stop = {}, const SampleProgress& progress = {});
SampleExtractionResult ExtractPDM(const FrameStore& frames, const CapturedStreamDefinition& def,
                                  std::stop_token stop = {}, const SampleProgress& progress = {});
// The same two walks done the plain way, frame by frame through the store's
// row words and one stream bit at a time; the walks above give the same
// results and are checked against these.
SampleExtractionResult ExtractPCMReference(const FrameStore& frames, const CapturedStreamDefinition& def,
                                           std::stop_token stop = {}, const SampleProgress& progress = {});
SampleExtractionResult ExtractPDMReference(const FrameStore& frames, const CapturedStreamDefinition& def,
                                           std::stop_token stop = {}, const SampleProgress& progress = {});
// PCM for samples above 1 bit, PDM otherwise.
SampleExtractionResult ExtractSamples(const FrameStore& frames, const CapturedStreamDefinition& def,
                                      std::stop_token stop = {}, const SampleProgress& progress = {});

// Stores a successful result in the stream (its arrays replaced, its flag
// set); a failed one only clears the flag, leaving the arrays as they were.
void ApplySampleResult(Stream& stream, const SampleExtractionResult& result);

// The stream already holds the result of its extraction.
bool SamplesExtracted(const Stream& stream);

}  // namespace corvalis
