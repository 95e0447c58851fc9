#include "core/capture/sample_extraction.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/capture/frame_store.h"
#include "core/capture/stream_slot_gather.h"
#include "core/model/device.h"
#include "core/model/large_pages.h"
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
  bool FileShortened = false;
};

WalkFailure Shortened(uint64_t f) {
  return WalkFailure{"the capture file no longer holds frame " + std::to_string(f), true};
}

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
    if (frames.File()) window_.emplace(*frames.File());
    // The length is taken as the walk starts and again every 512 frames from its start frame, as
    // the fast walk takes it: both meet a file shortened meanwhile at the same frame.
    fileLength_ = frames_.FileLength();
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
    if (!frames_.RowWords(f, words_, window_ ? &*window_ : nullptr, fileLength_)) throw Shortened(f);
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
  std::optional<RecordWindow> window_;  // the records, read a block at a time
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
    result.FileShortened = failure.FileShortened;
  } catch (const std::exception& e) {
    result.Failure = e.what();
  }
}

}  // namespace

int64_t SampleProgressMaximum(uint32_t start, uint32_t end) {
  return end > start ? static_cast<int64_t>((end - start) / 512) : 0;
}

SampleExtractionResult ExtractPCMReference(const FrameStore& frames, const CapturedStreamDefinition& def,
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

SampleExtractionResult ExtractPDMReference(const FrameStore& frames, const CapturedStreamDefinition& def,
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

namespace {

// Sample lengths and channel counts up to this are walked the fast way.
constexpr int64_t kFastLimit = int64_t{1} << 20;

// The fast walks serve definitions whose pattern is small enough to be
// planned frame by frame; the others walk the plain way.
bool FastWalkServes(const CapturedStreamDefinition& def) {
  const uint64_t periodFrames = def.iNbrOfFrames == 0 ? 1 : def.iNbrOfFrames;
  return periodFrames * def.iFrameRows * def.iFrameCols <= kListedPatternSlots;
}

// The walk over [start, end) through the frames' records: each frame's bits
// gathered from the slots the stream uses, then given to `onFrame` with the
// resynchronisation flag, with the plain walk's progress, stop and failures.
template <typename OnFrame>
void RunFastWalk(const FrameStore& frames, const CapturedStreamDefinition& def, std::stop_token stop,
                 const SampleProgress& progress, SampleExtractionResult& result, OnFrame onFrame) {
  const int64_t maximum = SampleProgressMaximum(def.iStartFrame, def.iEndFrame);
  if (progress.Maximum) progress.Maximum(maximum);
  try {
    StreamSlotGather gather(frames, def, StreamSlotGather::Mode::kSamples);
    const uint64_t size = frames.Size();
    const uint64_t start = def.iStartFrame;
    const uint64_t period = def.iNbrOfFrames;
    const uint16_t sspBit = def.Address < 16 ? static_cast<uint16_t>(1u << def.Address) : 0;
    uint64_t lastSSP = start;
    uint64_t k = 0;
    int64_t shown = -1;
    for (uint64_t f = start; f < def.iEndFrame; ++f) {
      if (f >= size) throw WalkFailure{"frame " + std::to_string(f) + " is past the capture"};
      if ((frames.SSP(static_cast<size_t>(f)) & sspBit) != 0) lastSSP = f;
      k = f == lastSSP || k + 1 >= period ? 0 : k + 1;
      if (((f - start) & 511) == 0) gather.TakeFileLength();
      switch (gather.Gather(f, k)) {
        case StreamSlotGather::Status::kOk:
          break;
        case StreamSlotGather::Status::kFewerRows:
          throw WalkFailure{"frame " + std::to_string(f) + " has fewer rows than the stream"};
        case StreamSlotGather::Status::kPastMap:
          throw WalkFailure{"slot descriptor past the stream's map"};
        case StreamSlotGather::Status::kTooManyBits:
          throw WalkFailure{"more stream bits in a frame than a frame holds"};
        case StreamSlotGather::Status::kFileShortened:
          throw Shortened(f);
      }
      onFrame(gather, f == lastSSP && f > start);
      const int64_t value = static_cast<int64_t>((f - start) >> 9);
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
    result.FileShortened = failure.FileShortened;
  } catch (const std::exception& e) {
    result.Failure = e.what();
  }
}

// Calls `flush(bits, resync)` for the stream bits between two
// resynchronisations (resync true) and after the last (false): the walk's
// frames up to the capture's end, their pattern frames counted as the walk
// does, without reading a record.
template <typename Flush>
void CountStreamBits(const FrameStore& frames, const CapturedStreamDefinition& def, Flush flush) {
  const uint64_t end = std::min<uint64_t>(def.iEndFrame, frames.Size());
  const uint64_t start = def.iStartFrame;
  if (start >= end) return;
  const uint64_t period = def.iNbrOfFrames;
  const uint64_t slotsPerFrame = uint64_t{def.iFrameRows} * def.iFrameCols;
  std::vector<uint64_t> perFrame(period == 0 ? 1 : period, 0);
  for (size_t k = 0; k < perFrame.size(); ++k) {
    const uint64_t first = k * slotsPerFrame;
    for (uint64_t s = first; s < first + slotsPerFrame && s < def.iFrameBits.size(); ++s) {
      if ((def.iFrameBits[static_cast<size_t>(s)] & 0xFFFF) != 0) ++perFrame[k];
    }
  }
  const uint16_t sspBit = def.Address < 16 ? static_cast<uint16_t>(1u << def.Address) : 0;
  uint64_t bits = 0;
  uint64_t k = 0;
  for (uint64_t f = start; f < end; ++f) {
    const bool ssp = (frames.SSP(static_cast<size_t>(f)) & sspBit) != 0;
    if (ssp && f > start) {
      flush(bits, true);
      bits = 0;
    }
    k = ssp || f == start || k + 1 >= period ? 0 : k + 1;
    bits += perFrame[k];
  }
  flush(bits, false);
}

// Asks the system to back a large array with huge pages where it can: a
// fresh array of millions of samples is otherwise set up one 4 KB page at a
// time, at a cost that can outweigh the walk that fills it.
template <typename T>
void AdviseHugePages(const std::vector<T>& array) {
  corvalis::AdviseHugePages(array.data(), array.capacity() * sizeof(T));
}

inline uint32_t Reverse32(uint32_t x) {
#if defined(__clang__)
  return __builtin_bitreverse32(x);
#else
  x = (x >> 16) | (x << 16);
  x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
  x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
  x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
  return ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
#endif
}

// Bits 0, 2, 4 .. 62 of x as bits 0 .. 31.
inline uint32_t EvenBits(uint64_t x) {
  x &= 0x5555555555555555ull;
  x = (x | x >> 1) & 0x3333333333333333ull;
  x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0Full;
  x = (x | x >> 4) & 0x00FF00FF00FF00FFull;
  x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(x | x >> 16);
}

}  // namespace

SampleExtractionResult ExtractPCM(const FrameStore& frames, const CapturedStreamDefinition& def,
                                  std::stop_token stop, const SampleProgress& progress) {
  const int64_t length = def.iSampleLength;
  const int64_t channels = def.iNbrOfChannels;
  if (length < 1 || channels < 1 || length > kFastLimit || channels > kFastLimit || !FastWalkServes(def)) {
    return ExtractPCMReference(frames, def, stop, progress);
  }
  SampleExtractionResult result;
  result.Pcm = true;
  const bool flowBits = def.iPortFlowMode != 0;

  {
    // The arrays take their final size at once: the counts follow from the
    // number of stream bits between resynchronisations alone.
    const uint64_t flowLength = flowBits ? 2 : 0;
    const uint64_t block = flowLength + static_cast<uint64_t>(channels * length);
    const auto len = static_cast<uint64_t>(length);
    const auto ch = static_cast<uint64_t>(channels);
    uint64_t samples = 0;
    uint64_t flows = 0;
    CountStreamBits(frames, def, [&](uint64_t bits, bool resync) {
      const uint64_t blocks = bits / block;
      const uint64_t pos = bits % block;
      samples += blocks * ch + (pos >= flowLength + len ? std::min(ch, (pos - flowLength) / len) : 0);
      if (flowBits) flows += blocks + (pos >= flowLength ? 1 : 0);
      if (resync && pos > flowLength && (pos - flowLength) % len != 0) samples += ch - (pos - flowLength) / len;
    });
    result.Samples.reserve(static_cast<size_t>(samples));
    result.Flow.reserve(static_cast<size_t>(flows));
    AdviseHugePages(result.Samples);
  }

  bool inFlow = flowBits;
  int flowCount = 0;
  uint8_t flowValue = 0;
  int64_t sampleCount = 0;
  uint32_t sampleValue = 0;
  int64_t channel = 0;
  RunFastWalk(frames, def, stop, progress, result, [&](const StreamSlotGather& bits, bool resync) {
    if (resync) {
      // A sample begun before the SSP is kept with the bits it got, and the
      // interrupted block is filled up to its last channel with zeros.
      if (sampleCount > 0) {
        result.Samples.push_back(sampleValue);
        for (int64_t c = channel + 1; c < channels; ++c) result.Samples.push_back(0);
      }
      inFlow = flowBits;
      flowCount = 0;
      flowValue = 0;
      sampleCount = 0;
      sampleValue = 0;
      channel = 0;
    }
    const size_t n = bits.Count();
    size_t p = 0;
    while (p < n) {
      if (inFlow) {
        const auto t = static_cast<unsigned>(std::min<size_t>(2 - flowCount, n - p));
        const uint64_t x = bits.Take(p, t);
        for (unsigned i = 0; i < t; ++i) flowValue = static_cast<uint8_t>(flowValue | ((x >> i) & 1) << (1 - flowCount - i));
        flowCount += static_cast<int>(t);
        p += t;
        if (flowCount == 2) {
          result.Flow.push_back(flowValue);
          flowCount = 0;
          flowValue = 0;
          inFlow = false;
        }
        continue;
      }
      const auto need = static_cast<uint64_t>(length - sampleCount);
      if (sampleCount < 32) {
        // Bits after the 32nd of a long sample have no place in the word.
        const auto t = static_cast<unsigned>(std::min<uint64_t>({need, n - p, uint64_t{32} - static_cast<uint64_t>(sampleCount)}));
        sampleValue |= Reverse32(static_cast<uint32_t>(bits.Take(p, t))) >> sampleCount;
        sampleCount += t;
        p += t;
      } else {
        const uint64_t t = std::min<uint64_t>(need, n - p);
        sampleCount += static_cast<int64_t>(t);
        p += static_cast<size_t>(t);
      }
      if (sampleCount == length) {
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
  // Nine channel words: streams of 1 to 9 channels are served; the others
  // fail the plain way.
  constexpr int64_t kWords = 9;
  const int64_t channels = def.iNbrOfChannels & 0xFF;
  if (channels < 1 || channels > kWords || !FastWalkServes(def)) return ExtractPDMReference(frames, def, stop, progress);
  SampleExtractionResult result;
  result.Pcm = false;

  {
    const auto ch = static_cast<uint64_t>(channels);
    uint64_t groups = 0;
    uint64_t position = 0;
    CountStreamBits(frames, def, [&](uint64_t bits, bool resync) {
      position += bits / ch;
      if (resync && bits % ch != 0) ++position;
      groups += position / 32;
      position %= 32;
    });
    result.Samples.reserve(static_cast<size_t>(groups * ch));
    AdviseHugePages(result.Samples);
  }

  std::array<uint32_t, kWords> words{};
  int64_t channel = 0;
  unsigned bitPosition = 0;
  auto storeGroupAt32 = [&] {
    if (bitPosition < 32) return;
    for (int64_t c = 0; c < channels; ++c) {
      result.Samples.push_back(words[c]);
      words[c] = 0;
    }
    bitPosition = 0;
  };
  RunFastWalk(frames, def, stop, progress, result, [&](const StreamSlotGather& bits, bool resync) {
    if (resync && channel != 0) {
      // The SSP closes the cycle it interrupts: channels not reached keep 0
      // at this bit position.
      channel = 0;
      ++bitPosition;
      storeGroupAt32();
    }
    const size_t n = bits.Count();
    size_t p = 0;
    if (channels == 1) {
      while (p < n) {
        const auto t = static_cast<unsigned>(std::min<size_t>(n - p, 32 - bitPosition));
        words[0] |= static_cast<uint32_t>(bits.Take(p, t) << bitPosition);
        p += t;
        bitPosition += t;
        storeGroupAt32();
      }
      return;
    }
    if (channels == 2) {
      if (channel == 1 && p < n) {
        words[1] |= static_cast<uint32_t>(bits.Take(p, 1) << bitPosition);
        ++p;
        channel = 0;
        ++bitPosition;
        storeGroupAt32();
      }
      while (n - p >= 2) {
        const auto pairs = static_cast<unsigned>(std::min<size_t>((n - p) / 2, 32 - bitPosition));
        const uint64_t x = bits.Take(p, 2 * pairs);
        words[0] |= static_cast<uint32_t>(uint64_t{EvenBits(x)} << bitPosition);
        words[1] |= static_cast<uint32_t>(uint64_t{EvenBits(x >> 1)} << bitPosition);
        p += 2 * pairs;
        bitPosition += pairs;
        storeGroupAt32();
      }
      if (p < n) {
        words[0] |= static_cast<uint32_t>(bits.Take(p, 1) << bitPosition);
        channel = 1;
      }
      return;
    }
    for (; p < n; ++p) {
      words[static_cast<size_t>(channel)] |= static_cast<uint32_t>(bits.Take(p, 1) << bitPosition);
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
