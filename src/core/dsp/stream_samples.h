// The processed samples of one captured stream, as the data stream viewer
// shows them: the raw words or bits, the flow code of each data block, the
// plotted values, the per-channel figures, the sample rate and the errors of
// a test-pattern check.
//
// Values that the stream already holds are not copied: `iTraces`, `iFlowBit`
// and, for PCM and raw PDM bits, `fTraces` are views that read the stream's
// words on demand. Only the decimated PDM samples are stored. The stream is
// a snapshot that must not change while the samples that read it live.
//
// Rows and trace indices are 0-based; trace index t is the t-th channel the
// stream carries (the t-th set bit of its channel mask).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/dsp/minmax_pyramid.h"
#include "core/model/stream.h"

namespace corvalis {

// Most channels a stream carries (the channel mask has 8 bits).
inline constexpr int64_t kMaxStreamChannels = 8;

// The step the processing is in (flgActivity).
enum class SampleActivity : int64_t {
  None = 0,
  PcmExtraction = 1,   // "PCM Sample Processing..."
  PdmExtraction = 2,   // "PDM Bits Extraction..."
  PdmRawSamples = 3,   // "PDM Sample Processing..."
  PdmDecimation = 4,   // "PDM Sample Decimation..."
  PrbsCheck = 5,       // "Verify PRBS pattern integrity..."
  Static0Check = 6,    // "Verify Static0 pattern integrity..."
  Static1Check = 7,    // "Verify Static1 pattern integrity..."
};

// Where a step reports its activity code (flgActivity) and its progress
// pair (iSampleUpdate out of iSampleMaximum). Each member may stay empty.
// A step sets its code when it starts and None when it ends; the maximum is
// set once at its start, the value whenever it changes.
struct SampleProgressReport {
  std::function<void(SampleActivity activity)> Activity;
  std::function<void(int64_t maximum)> Maximum;
  std::function<void(int64_t value)> Update;

  void SetActivity(SampleActivity a) const {
    if (Activity) Activity(a);
  }
  void SetMaximum(int64_t m) const {
    if (Maximum) Maximum(m);
  }
  void SetUpdate(int64_t v) const {
    if (Update) Update(v);
  }
};

// Errors of a test-pattern check. Each entry is row x 8 + trace index. Every
// error is counted; the first kMaxKept are kept, in the order found (rows
// ascending, within a row trace indices ascending).
struct TestErrorList {
  static constexpr int64_t kMaxKept = 1000000;

  std::vector<uint64_t> Entries;
  int64_t Count = 0;  // all errors found, kept or not

  void Add(int64_t row, int64_t trace) {
    ++Count;
    if (static_cast<int64_t>(Entries.size()) < kMaxKept) Entries.push_back(static_cast<uint64_t>(row) * 8 + static_cast<uint64_t>(trace));
  }
  void Clear() {
    Entries.clear();
    Count = 0;
  }
  bool empty() const { return Count == 0; }
};

// Row (data block for PCM, bit for PDM) and trace index of an error entry.
inline int64_t TestErrorRow(uint64_t entry) { return static_cast<int64_t>(entry >> 3); }
inline int64_t TestErrorTrace(uint64_t entry) { return static_cast<int64_t>(entry & 7); }

// How the samples were made and how the views read them.
enum class SampleKind : uint8_t {
  None = 0,     // nothing extracted
  Pcm = 1,      // one 32-bit word per data block and channel
  PdmBits = 2,  // PDM bits, plotted as +-0.5 at the bit rate
  PdmDecimated = 3,  // PDM bits, plotted as the stored decimated samples
};

struct StreamSamples;

// One trace of the plotted samples as a callable double(int64_t index):
// the value of fTraces(index, trace). It refers to the samples, which must
// outlive it; it converts to std::function<double(int64_t)>.
class TraceReader {
 public:
  TraceReader(const StreamSamples& samples, int64_t trace) : mOwner(&samples), mTrace(trace) {}
  double operator()(int64_t index) const;

 private:
  const StreamSamples* mOwner;
  int64_t mTrace;
};

// iTraces(row, t): PCM the raw word of data block `row` and trace t as a
// signed value (0 for the missing words of a trailing incomplete block);
// PDM bit `row` of trace t, 0 or 1. 0 outside the rows and trace indices.
class TraceWords {
 public:
  int32_t operator()(int64_t row, int64_t trace) const;
  int64_t Rows() const;  // rows readable: iNbrOfSamples (PCM) or iNbrOfPDMSamples (PDM)

 private:
  friend struct StreamSamples;
  const StreamSamples* mOwner = nullptr;
};

// iFlowBit(row): the flow code of data block `row` (PCM; bit 1 R, bit 0 T;
// 3 marks a valid sample). Without a flow mode every block is 3; a block
// whose flow code is missing from the stream reads 0. PDM: 3.
class FlowCodes {
 public:
  int64_t operator()(int64_t row) const;

 private:
  friend struct StreamSamples;
  const StreamSamples* mOwner = nullptr;
};

// fTraces(index, t): the index-th plotted sample of trace t, full scale
// +-0.5. PCM: the word of the index-th valid block x 2^-32; PDM bits: +0.5
// for a 1, -0.5 for a 0; decimated: the stored sample. 0 outside.
class SampleValues {
 public:
  double operator()(int64_t index, int64_t trace) const;

 private:
  friend struct StreamSamples;
  const StreamSamples* mOwner = nullptr;
};

struct StreamSamples {
  StreamSamples();
  StreamSamples(const StreamSamples& other);
  StreamSamples& operator=(const StreamSamples& other);
  StreamSamples(StreamSamples&& other) noexcept;
  StreamSamples& operator=(StreamSamples&& other) noexcept;

  // Result of the step that made these samples.
  bool Ok = false;       // false: failed or stopped; the figures are not to be shown
  bool Stopped = false;  // the stop token ended the step
  std::string Failure;   // what failed, for the log

  SampleKind Kind = SampleKind::None;
  std::shared_ptr<const Stream> s;  // the snapshot the views read

  // Copies of the stream.
  int64_t flgPCM = 0;
  int64_t flgPDM = 0;
  int64_t iSampleSize = 1;  // bits per PCM sample, 1 to 32
  int64_t iNbrOfChannels = 0;
  int64_t iFlowMode = 0;
  uint8_t iPortEnable = 0;
  int64_t iPdmMode = 0;  // 0 raw bits, 1 decimated (PDM)

  // Samples and their figures.
  TraceWords iTraces;
  FlowCodes iFlowBit;
  SampleValues fTraces;
  int64_t iNbrOfSamples = 0;       // PCM data blocks; PDM plotted samples per channel
  int64_t iNbrOfValidSamples = 0;  // plotted samples per channel
  int64_t iNbrOfPDMSamples = 0;    // PDM bits per channel
  double fSampleRate = 0;          // kHz, of the plotted samples
  double fPDMSampleRate = 0;       // kHz, PDM bit rate per channel
  double fGraphFreq = 0;           // Hz: fSampleRate x 1000
  double fDuration = 0.1;          // seconds covered by the plotted samples
  std::vector<int64_t> iMaxSampleValue = std::vector<int64_t>(9, 0);  // PCM: row in fTraces of the peak
  std::vector<double> fValMax = std::vector<double>(9, 0.0);           // PCM: peak level, 1.0 = full scale
  std::vector<uint32_t> iSampleBitUsage = std::vector<uint32_t>(9, 0); // PCM: OR of every word

  TestErrorList TestErrors;

  // Min/max summaries of fTraces, one per trace index, for the waveform plot; filled by the
  // processing with BuildTracePyramids (core/dsp/stream_pyramids.h) once the samples are made,
  // empty until then.
  std::vector<MinMaxPyramid> Pyramids;

  // fTraces as a double: the value of trace t at sample index i.
  double Sample(int64_t trace, int64_t index) const;
  // One trace as a callable double(int64_t index), for the spectra.
  TraceReader Channel(int64_t trace) const { return TraceReader(*this, trace); }

  // Storage behind the views (no need to read these directly).
  // PCM with a flow mode: the data block of each valid sample.
  std::vector<uint32_t> ValidRows;
  // PDM decimated: DecimatedRows samples per trace, trace after trace.
  std::vector<double> Decimated;
  int64_t DecimatedRows = 0;

  // Takes the stream snapshot and the fields that every extraction copies from it.
  void TakeStream(std::shared_ptr<const Stream> stream, SampleKind kind, int64_t channels);

 private:
  void BindViews();
};

}  // namespace corvalis
