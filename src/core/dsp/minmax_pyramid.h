// A min/max summary of one channel's samples at a few fixed block sizes, so
// that a waveform column that spans thousands of samples reads a handful of
// blocks instead of every sample. Built once with the samples; a query over
// any index range is exact: the blocks it reads lie wholly inside the range,
// and the ends that no block covers are read sample by sample.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stop_token>
#include <vector>

namespace corvalis {

// The smallest and largest value of a range; Empty() when the range held no sample.
struct SampleMinMax {
  double Min = std::numeric_limits<double>::infinity();
  double Max = -std::numeric_limits<double>::infinity();

  bool Empty() const { return Min > Max; }
  void Add(double v) {
    Min = std::min(Min, v);
    Max = std::max(Max, v);
  }
  void Add(const SampleMinMax& o) {
    Min = std::min(Min, o.Min);
    Max = std::max(Max, o.Max);
  }
};

class MinMaxPyramid {
 public:
  // Block sizes of the levels, finest first; each divides the next.
  static constexpr std::array<int64_t, 4> kBlockSizes = {16, 256, 4096, 65536};

  MinMaxPyramid() = default;

  // Summarises samples 0 .. count - 1, read through sample(index). A stop
  // request ends the build early and leaves an empty pyramid.
  template <class Sample>
  static MinMaxPyramid Build(int64_t count, Sample&& sample, std::stop_token stop = {});

  // Samples summarised.
  int64_t Count() const { return mCount; }
  // Bytes held by the levels.
  int64_t MemoryBytes() const;

  // Min and max of samples [begin, end), clipped to 0 .. Count(); the ends
  // that no whole block covers are read through sample(index).
  template <class Sample>
  SampleMinMax Range(int64_t begin, int64_t end, Sample&& sample) const;

 private:
  struct Block {
    float Min;
    float Max;
  };
  // Level l holds one block per kBlockSizes[l] samples; a last partial block
  // is kept but never read by a query.
  std::array<std::vector<Block>, kBlockSizes.size()> mLevels;
  int64_t mCount = 0;

  void FinishLevels();
  static float Down(double v);
  static float Up(double v);
};

// Rounded outward to float, so that a block never claims a narrower range than its samples.
inline float MinMaxPyramid::Down(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}
inline float MinMaxPyramid::Up(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

template <class Sample>
MinMaxPyramid MinMaxPyramid::Build(int64_t count, Sample&& sample, std::stop_token stop) {
  MinMaxPyramid p;
  if (count <= 0) return p;
  const int64_t base = kBlockSizes[0];
  auto& finest = p.mLevels[0];
  finest.reserve(static_cast<size_t>((count + base - 1) / base));
  for (int64_t start = 0; start < count; start += base) {
    if ((start & 0xFFFF) == 0 && stop.stop_requested()) return MinMaxPyramid{};
    const int64_t end = std::min(count, start + base);
    double lo = sample(start);
    double hi = lo;
    for (int64_t k = start + 1; k < end; ++k) {
      const double v = sample(k);
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    finest.push_back(Block{Down(lo), Up(hi)});
  }
  p.mCount = count;
  p.FinishLevels();
  return p;
}

template <class Sample>
SampleMinMax MinMaxPyramid::Range(int64_t begin, int64_t end, Sample&& sample) const {
  SampleMinMax r;
  int64_t lo = std::max<int64_t>(begin, 0);
  int64_t hi = std::min(end, mCount);
  if (lo >= hi) return r;
  // Raw samples up to the first boundary of the finest level, at both ends.
  const int64_t first = kBlockSizes[0];
  while (lo < hi && lo % first != 0) r.Add(sample(lo++));
  while (hi > lo && hi % first != 0) r.Add(sample(--hi));
  // Each level's blocks up to the next level's boundary, at both ends; the
  // coarsest level covers the middle.
  for (size_t level = 0; level < kBlockSizes.size() && lo < hi; ++level) {
    const int64_t size = kBlockSizes[level];
    const auto& blocks = mLevels[level];
    const bool top = level + 1 == kBlockSizes.size();
    const int64_t next = top ? std::numeric_limits<int64_t>::max() : kBlockSizes[level + 1];
    while (lo + size <= hi && (top || lo % next != 0)) {
      const Block& b = blocks[static_cast<size_t>(lo / size)];
      r.Add(SampleMinMax{b.Min, b.Max});
      lo += size;
    }
    while (hi - size >= lo && (top || hi % next != 0)) {
      hi -= size;
      const Block& b = blocks[static_cast<size_t>(hi / size)];
      r.Add(SampleMinMax{b.Min, b.Max});
    }
  }
  return r;
}

}  // namespace corvalis
