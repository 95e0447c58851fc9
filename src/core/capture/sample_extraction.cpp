#include "core/capture/sample_extraction.h"

#include <algorithm>
#include <array>

#include "core/capture/frame_store.h"
#include "core/model/device.h"
#include "core/model/stream.h"

namespace corvalis {

namespace {

// At most this many stream bits fit in one frame: 256 rows of 16 columns,
// plus one.
constexpr size_t kFrameBitListSize = 4097;
// Patterns up to this many slots get their used slots listed once per
// pattern frame; longer ones are scanned slot by slot.
constexpr uint64_t kListedPatternSlots = 4194304;

struct WalkFailure {
  std::string What;
};

// The frame walk both extractions share: frames from the start frame up to
// the end frame, each giving the stream's bits in slot order.
class StreamFrameWalk {
 public:
  StreamFrameWalk(const FrameStore& frames, const CapturedStreamDefinition& def)
      : frames_(frames), def_(def), rows_(def.iFrameRows), cols_(def.iFrameCols),
        slotsPerFrame_(uint64_t{def.iFrameRows} * def.iFrameCols) {
    const uint64_t periodFrames = def.iNbrOfFrames == 0 ? 1 : def.iNbrOfFrames;
    if (periodFrames * slotsPerFrame_ <= kListedPatternSlots) listed_.resize(periodFrames);
    bits_.reserve(kFrameBitListSize);
  }

  // Walks frame f: true when the frame is an SSP frame of the stream other
  // than the first frame walked (the decoders resynchronise before it).
  bool Next(uint64_t f) {
    if (f >= frames_.Size()) throw WalkFailure{"frame " + std::to_string(f) + " is past the capture"};
    const uint16_t ssp = frames_.SSP(f);
    if (def_.Address < 16 && ((ssp >> def_.Address) & 1) != 0) lastSSP_ = f;
    const uint64_t k = def_.iNbrOfFrames == 0 ? 0 : (f - lastSSP_) % def_.iNbrOfFrames;
    // The file's length is looked at again every 512 frames.
    if (((f - def_.iStartFrame) & 511) == 0) fileLength_ = frames_.FileLength();
    frames_.RowWords(f, words_, fileLength_);
    if (rows_ > words_.size()) throw WalkFailure{"frame " + std::to_string(f) + " has fewer rows than the stream"};
    const uint64_t first = k * slotsPerFrame_;
    if (first + slotsPerFrame_ > def_.iFrameBits.size()) throw WalkFailure{"slot descriptor past the stream's map"};
    bits_.clear();
    if (!listed_.empty()) {
      const std::vector<uint32_t>& used = Listed(k, first);
      if (used.size() > kFrameBitListSize) throw WalkFailure{"more stream bits in a frame than a frame holds"};
      for (const uint32_t rc : used) {
        const uint32_t c = rc & 0xFF;
        bits_.push_back(c < 16 ? static_cast<uint8_t>((words_[rc >> 8] >> c) & 1) : 0);
      }
    } else {
      uint64_t s = first;
      for (uint32_t r = 0; r < rows_; ++r) {
        const uint16_t w = words_[r];
        for (uint32_t c = 0; c < cols_; ++c, ++s) {
          if ((def_.iFrameBits[s] & 0xFFFF) == 0) continue;
          if (bits_.size() >= kFrameBitListSize) throw WalkFailure{"more stream bits in a frame than a frame holds"};
          bits_.push_back(c < 16 ? static_cast<uint8_t>((w >> c) & 1) : 0);
        }
      }
    }
    return f == lastSSP_ && f > def_.iStartFrame;
  }

  const std::vector<uint8_t>& Bits() const { return bits_; }

 private:
  // Row (bits 8 and up) and column (bits 0..7) of the used slots of pattern
  // frame k, made on first use.
  const std::vector<uint32_t>& Listed(uint64_t k, uint64_t first) {
    std::vector<uint32_t>& used = listed_[k];
    if (!listedDone_.empty() && listedDone_[k]) return used;
    if (listedDone_.empty()) listedDone_.assign(listed_.size(), false);
    uint64_t s = first;
    for (uint32_t r = 0; r < rows_; ++r) {
      for (uint32_t c = 0; c < cols_; ++c, ++s) {
        if ((def_.iFrameBits[s] & 0xFFFF) != 0) used.push_back(r << 8 | c);
      }
    }
    listedDone_[k] = true;
    return used;
  }

  const FrameStore& frames_;
  const CapturedStreamDefinition& def_;
  uint32_t rows_;
  uint32_t cols_;
  uint64_t slotsPerFrame_;
  uint64_t lastSSP_ = def_.iStartFrame;
  uint64_t fileLength_ = 0;
  std::vector<std::vector<uint32_t>> listed_;
  std::vector<bool> listedDone_;
  std::vector<uint16_t> words_;
  std::vector<uint8_t> bits_;
};

// Runs the walk over [start, end), giving each frame's bits to `frame`, with
// progress, stop and failure handling shared by both extractions.
template <typename OnFrame>
void RunWalk(const FrameStore& frames, const CapturedStreamDefinition& def, std::stop_token stop,
             const SampleProgress& progress, SampleExtractionResult& result, OnFrame onFrame) {
  const int64_t maximum = SampleProgressMaximum(def.iStartFrame, def.iEndFrame);
  if (progress.Maximum) progress.Maximum(maximum);
  try {
    StreamFrameWalk walk(frames, def);
    int64_t shown = -1;
    for (uint64_t f = def.iStartFrame; f < def.iEndFrame; ++f) {
      const bool resync = walk.Next(f);
      onFrame(walk.Bits(), resync);
      const int64_t value = static_cast<int64_t>((f - def.iStartFrame) >> 9);
      if (value != shown) {
        shown = value;
        if (progress.Update) progress.Update(value);
        if (stop.stop_requested()) {
          result.Stopped = true;
          result.Failure = "stopped";
          return;
        }
      }
    }
    result.Ok = true;
  } catch (const WalkFailure& failure) {
    result.Failure = failure.What;
  } catch (const std::exception& e) {
    result.Failure = e.what();
  }
}

}  // namespace

int64_t SampleProgressMaximum(uint32_t start, uint32_t end) {
  return end > start ? static_cast<int64_t>((end - start) / 512) : 0;
}

SampleExtractionResult ExtractPCM(const FrameStore& frames, const CapturedStreamDefinition& def,
                                  std::stop_token stop, const SampleProgress& progress) {
  SampleExtractionResult result;
  result.Pcm = true;
  const int64_t length = def.iSampleLength;
  const int64_t channels = def.iNbrOfChannels;
  const bool flowBits = def.iPortFlowMode != 0;
  if (length < 1 || channels < 1) {
    if (progress.Maximum) progress.Maximum(SampleProgressMaximum(def.iStartFrame, def.iEndFrame));
    result.Failure = "a PCM stream needs a sample length and channels";
    return result;
  }

  // The block decoder: two flow bits when the stream is flow-controlled, then
  // one sample per channel; its state runs on from frame to frame.
  bool inFlow = flowBits;
  int flowCount = 0;
  uint8_t flowValue = 0;
  int64_t sampleCount = 0;
  uint32_t sampleValue = 0;
  int64_t channel = 0;
  auto reset = [&] {
    inFlow = flowBits;
    flowCount = 0;
    flowValue = 0;
    sampleCount = 0;
    sampleValue = 0;
    channel = 0;
  };

  RunWalk(frames, def, stop, progress, result, [&](const std::vector<uint8_t>& bits, bool resync) {
    if (resync) {
      // A sample begun before the SSP is kept with the bits it got, and the
      // interrupted block is filled up to its last channel with zeros.
      if (sampleCount > 0) {
        result.Samples.push_back(sampleValue);
        for (int64_t c = channel + 1; c < channels; ++c) result.Samples.push_back(0);
      }
      reset();
    }
    for (const uint8_t v : bits) {
      if (inFlow) {
        flowValue = static_cast<uint8_t>(flowValue | v << (1 - flowCount));
        if (++flowCount == 2) {
          result.Flow.push_back(flowValue);
          flowCount = 0;
          flowValue = 0;
          inFlow = false;
        }
        continue;
      }
      // Bits after the 32nd of a long sample have no place in the word.
      if (sampleCount < 32) sampleValue |= uint32_t{v} << (31 - sampleCount);
      if (++sampleCount == length) {
        result.Samples.push_back(sampleValue);
        sampleCount = 0;
        sampleValue = 0;
        if (++channel == channels) {
          channel = 0;
          inFlow = flowBits;
        }
      }
    }
  });
  return result;
}

SampleExtractionResult ExtractPDM(const FrameStore& frames, const CapturedStreamDefinition& def,
                                  std::stop_token stop, const SampleProgress& progress) {
  SampleExtractionResult result;
  result.Pcm = false;
  // Nine channel words: streams of 1 to 9 channels are served.
  constexpr int64_t kWords = 9;
  const int64_t channels = def.iNbrOfChannels & 0xFF;
  std::array<uint32_t, kWords> words{};
  int64_t channel = 0;
  int bitPosition = 0;
  auto storeGroupAt32 = [&] {
    if (bitPosition < 32) return;
    if (channels > kWords) throw WalkFailure{"more channels than a PDM stream can have"};
    for (int64_t c = 0; c < channels; ++c) {
      result.Samples.push_back(words[c]);
      words[c] = 0;
    }
    bitPosition = 0;
  };

  RunWalk(frames, def, stop, progress, result, [&](const std::vector<uint8_t>& bits, bool resync) {
    if (resync && channel != 0) {
      // The SSP closes the cycle it interrupts: channels not reached keep 0
      // at this bit position.
      channel = 0;
      ++bitPosition;
      storeGroupAt32();
    }
    for (const uint8_t v : bits) {
      if (channel >= kWords) throw WalkFailure{"more channels than a PDM stream can have"};
      words[channel] |= uint32_t{v} << bitPosition;
      if (++channel == channels) {
        channel = 0;
        ++bitPosition;
        storeGroupAt32();
      }
    }
  });
  return result;
}

SampleExtractionResult ExtractSamples(const FrameStore& frames, const CapturedStreamDefinition& def,
                                      std::stop_token stop, const SampleProgress& progress) {
  return ExtractsAsPCM(def) ? ExtractPCM(frames, def, stop, progress) : ExtractPDM(frames, def, stop, progress);
}

void ApplySampleResult(Stream& stream, const SampleExtractionResult& result) {
  if (result.Pcm) {
    if (result.Ok) {
      stream.iSamplesPCM = result.Samples;
      stream.iFlowPCM = result.Flow;
    }
    stream.flgPCM = result.Ok ? 1 : 0;
  } else {
    if (result.Ok) stream.iSamplesPDM = result.Samples;
    stream.flgPDM = result.Ok ? 1 : 0;
  }
}

bool SamplesExtracted(const Stream& stream) {
  return stream.iSampleLength > 1 ? stream.flgPCM != 0 : stream.flgPDM != 0;
}

}  // namespace corvalis
