/*
 * Computes plotted values, raw words and flow codes on demand from the shared stream snapshot. The
 * views iTraces, iFlowBit and fTraces hold just a pointer to the StreamSamples they are members
 * of; calls go through it to Sample, PcmWord or PdmBit, chosen by Kind. That pointer is the
 * address of the enclosing object, so construction, copy and move each have to end with the views
 * bound to the new owner. TakeStream sets the snapshot and the copied fields but not the row
 * counts, ValidRows or Decimated, which must agree with each other because Sample indexes the two
 * vectors unchecked.
 */
#include "core/dsp/stream_samples.h"

#include <algorithm>

#include <utility>

namespace corvalis {

namespace {

// Maps a signed 32-bit word to -0.5 up to just below 0.5: the word 1073741824 (2^30) becomes 0.25,
// the most negative word exactly -0.5.
constexpr double kWordScale = 1.0 / 4294967296.0;  // 2^-32

// Words lie block after block with the channels interleaved: with 2 channels, row 3 of trace 1 is
// word 3 x 2 + 1 = 7. Negative arguments are refused before the unsigned casts, which would turn
// them into huge indices.
int32_t PcmWord(const StreamSamples& o, int64_t row, int64_t trace) {
  if (!o.s || row < 0 || trace < 0 || trace >= o.iNbrOfChannels || row >= o.iNbrOfSamples) return 0;
  const uint64_t index = static_cast<uint64_t>(row) * static_cast<uint64_t>(o.iNbrOfChannels) + static_cast<uint64_t>(trace);
  if (index >= o.s->iSamplesPCM.size()) return 0;
  return static_cast<int32_t>(o.s->iSamplesPCM[index]);
}

// Each word carries 32 consecutive bits of one trace, lowest bit first, and the channels alternate
// word by word. With 2 channels, row 70 of trace 1 lies in word (70 >> 5) x 2 + 1 = 5, at bit 70 &
// 31 = 6.
int32_t PdmBit(const StreamSamples& o, int64_t row, int64_t trace) {
  if (!o.s || row < 0 || trace < 0 || trace >= o.iNbrOfChannels || row >= o.iNbrOfPDMSamples) return 0;
  const uint64_t index = static_cast<uint64_t>(row >> 5) * static_cast<uint64_t>(o.iNbrOfChannels) + static_cast<uint64_t>(trace);
  if (index >= o.s->iSamplesPDM.size()) return 0;
  return static_cast<int32_t>((o.s->iSamplesPDM[index] >> (row & 31)) & 1u);
}

}  // namespace

int32_t TraceWords::operator()(int64_t row, int64_t trace) const {
  if (mOwner == nullptr) return 0;
  switch (mOwner->Kind) {
    case SampleKind::Pcm: return PcmWord(*mOwner, row, trace);
    case SampleKind::PdmBits:
    case SampleKind::PdmDecimated: return PdmBit(*mOwner, row, trace);
    case SampleKind::None: break;
  }
  return 0;
}

int64_t TraceWords::Rows() const {
  if (mOwner == nullptr) return 0;
  switch (mOwner->Kind) {
    case SampleKind::Pcm: return mOwner->iNbrOfSamples;
    case SampleKind::PdmBits:
    case SampleKind::PdmDecimated: return mOwner->iNbrOfPDMSamples;
    case SampleKind::None: break;
  }
  return 0;
}

int64_t FlowCodes::operator()(int64_t row) const {
  if (mOwner == nullptr || !mOwner->s || row < 0) return 0;
  // This 3 is returned without comparing row with the number of blocks, so a caller that needs the
  // end has to take it from iTraces.Rows().
  if (mOwner->Kind != SampleKind::Pcm || mOwner->iFlowMode <= 0) return 3;
  const auto& flow = mOwner->s->iFlowPCM;
  return static_cast<uint64_t>(row) < flow.size() ? flow[static_cast<size_t>(row)] : 0;
}

double SampleValues::operator()(int64_t index, int64_t trace) const {
  // The argument order turns round here: the view takes the index first, Sample takes the trace
  // first.
  return mOwner == nullptr ? 0.0 : mOwner->Sample(trace, index);
}

double TraceReader::operator()(int64_t index) const { return mOwner->Sample(mTrace, index); }

double StreamSamples::Sample(int64_t trace, int64_t index) const {
  if (index < 0 || trace < 0 || trace >= iNbrOfChannels) return 0.0;
  switch (Kind) {
    case SampleKind::Pcm: {
      // The limit is the count of valid samples, not of blocks. With a flow mode, ValidRows must
      // hold at least that many entries.
      if (index >= iNbrOfValidSamples) return 0.0;
      // With a flow mode the index counts valid blocks alone, and ValidRows leads back to the
      // block: if blocks 0, 2 and 5 are valid, index 2 reads row 5.
      const int64_t row = iFlowMode > 0 ? static_cast<int64_t>(ValidRows[static_cast<size_t>(index)]) : index;
      return PcmWord(*this, row, trace) * kWordScale;
    }
    case SampleKind::PdmBits:
      if (index >= iNbrOfPDMSamples) return 0.0;
      return PdmBit(*this, index, trace) != 0 ? 0.5 : -0.5;
    case SampleKind::PdmDecimated:
      if (index >= DecimatedRows) return 0.0;
      // One trace is stored whole before the next: with 1000 rows, index 5 of trace 2 is element
      // 2005.
      return Decimated[static_cast<size_t>(trace * DecimatedRows + index)];
    case SampleKind::None: break;
  }
  return 0.0;
}

StreamSamples::StreamSamples() { BindViews(); }

// The views are left out of the list on purpose: copied, they would go on reading `other`. A new
// field has to be added here, in the move constructor and in the move assignment. The stream is
// shared, the vectors are duplicated.
StreamSamples::StreamSamples(const StreamSamples& other)
    : Ok(other.Ok),
      Stopped(other.Stopped),
      Failure(other.Failure),
      Kind(other.Kind),
      s(other.s),
      flgPCM(other.flgPCM),
      flgPDM(other.flgPDM),
      iSampleSize(other.iSampleSize),
      iNbrOfChannels(other.iNbrOfChannels),
      iFlowMode(other.iFlowMode),
      iPortEnable(other.iPortEnable),
      iPdmMode(other.iPdmMode),
      iNbrOfSamples(other.iNbrOfSamples),
      iNbrOfValidSamples(other.iNbrOfValidSamples),
      iNbrOfPDMSamples(other.iNbrOfPDMSamples),
      fSampleRate(other.fSampleRate),
      fPDMSampleRate(other.fPDMSampleRate),
      fGraphFreq(other.fGraphFreq),
      fDuration(other.fDuration),
      iMaxSampleValue(other.iMaxSampleValue),
      fValMax(other.fValMax),
      iSampleBitUsage(other.iSampleBitUsage),
      TestErrors(other.TestErrors),
      Pyramids(other.Pyramids),
      ValidRows(other.ValidRows),
      Decimated(other.Decimated),
      DecimatedRows(other.DecimatedRows) {
  BindViews();
}

StreamSamples& StreamSamples::operator=(const StreamSamples& other) {
  if (this != &other) {
    // The copy is made first because it can throw; the move that follows cannot, so a failed copy
    // leaves this object as it was.
    StreamSamples copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// `other` keeps its Kind and counts but loses its stream and vectors, so assign to it again before
// reading samples from it.
StreamSamples::StreamSamples(StreamSamples&& other) noexcept
    : Ok(other.Ok),
      Stopped(other.Stopped),
      Failure(std::move(other.Failure)),
      Kind(other.Kind),
      s(std::move(other.s)),
      flgPCM(other.flgPCM),
      flgPDM(other.flgPDM),
      iSampleSize(other.iSampleSize),
      iNbrOfChannels(other.iNbrOfChannels),
      iFlowMode(other.iFlowMode),
      iPortEnable(other.iPortEnable),
      iPdmMode(other.iPdmMode),
      iNbrOfSamples(other.iNbrOfSamples),
      iNbrOfValidSamples(other.iNbrOfValidSamples),
      iNbrOfPDMSamples(other.iNbrOfPDMSamples),
      fSampleRate(other.fSampleRate),
      fPDMSampleRate(other.fPDMSampleRate),
      fGraphFreq(other.fGraphFreq),
      fDuration(other.fDuration),
      iMaxSampleValue(std::move(other.iMaxSampleValue)),
      fValMax(std::move(other.fValMax)),
      iSampleBitUsage(std::move(other.iSampleBitUsage)),
      TestErrors(std::move(other.TestErrors)),
      Pyramids(std::move(other.Pyramids)),
      ValidRows(std::move(other.ValidRows)),
      Decimated(std::move(other.Decimated)),
      DecimatedRows(other.DecimatedRows) {
  BindViews();
}

StreamSamples& StreamSamples::operator=(StreamSamples&& other) noexcept {
  // Moving the vectors and the stream pointer onto themselves could empty them.
  if (this == &other) return *this;
  Ok = other.Ok;
  Stopped = other.Stopped;
  Failure = std::move(other.Failure);
  Kind = other.Kind;
  s = std::move(other.s);
  flgPCM = other.flgPCM;
  flgPDM = other.flgPDM;
  iSampleSize = other.iSampleSize;
  iNbrOfChannels = other.iNbrOfChannels;
  iFlowMode = other.iFlowMode;
  iPortEnable = other.iPortEnable;
  iPdmMode = other.iPdmMode;
  iNbrOfSamples = other.iNbrOfSamples;
  iNbrOfValidSamples = other.iNbrOfValidSamples;
  iNbrOfPDMSamples = other.iNbrOfPDMSamples;
  fSampleRate = other.fSampleRate;
  fPDMSampleRate = other.fPDMSampleRate;
  fGraphFreq = other.fGraphFreq;
  fDuration = other.fDuration;
  iMaxSampleValue = std::move(other.iMaxSampleValue);
  fValMax = std::move(other.fValMax);
  iSampleBitUsage = std::move(other.iSampleBitUsage);
  TestErrors = std::move(other.TestErrors);
  Pyramids = std::move(other.Pyramids);
  ValidRows = std::move(other.ValidRows);
  Decimated = std::move(other.Decimated);
  DecimatedRows = other.DecimatedRows;
  BindViews();
  return *this;
}

// The stream must not be null: its fields are read at once.
void StreamSamples::TakeStream(std::shared_ptr<const Stream> stream, SampleKind kind, int64_t channels) {
  s = std::move(stream);
  Kind = kind;
  // Read through `s`, because `stream` is empty after the move.
  flgPCM = s->flgPCM;
  flgPDM = s->flgPDM;
  // Keeps the size within 1 to 32 bits: a length of 0 becomes 1, a length of 40 becomes 32.
  iSampleSize = std::clamp<int64_t>(s->iSampleLength, 1, 32);
  iNbrOfChannels = channels;
  iFlowMode = s->iPortFlowMode;
  iPortEnable = static_cast<uint8_t>(s->iPortEnable & 0xFF);
}

void StreamSamples::BindViews() {
  iTraces.mOwner = this;
  iFlowBit.mOwner = this;
  fTraces.mOwner = this;
}

}  // namespace corvalis
