/*
 * Lays the built blocks out as 16-bit row words. BuildBRAImage checks the geometry, the slot
 * pattern and each block before it writes the first word, so its loops index iFrameBits without a
 * range test. SaveBRAFile passes the finished bytes to ReplaceFile and does not touch the target
 * when the build fails.
 */
#include "core/bra/bra_image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/bra/bra_bit_sequence.h"
#include "core/model/bra_records.h"
#include "core/fileio/file_replace.h"
#include "core/model/module1.h"

namespace corvalis {

namespace {

bool CountsFit(const BRABlock& block) {
  // The count has 9 bits, bit 0 of Header[0] above Header[1]: 0xC1 and 0x04 give 256 + 4 = 260.
  // Only a header with both top bits set is held to it.
  const size_t count = ((block.Header[0] & 1u) << 8) | block.Header[1];
  return (block.Header[0] >> 6) != 3 || block.DataBytes.size() >= count;
}

}  // namespace

FileResult BuildBRAImage(const Module1Module& module1, std::string& image) {
  image.clear();
  const int64_t rows = module1.iFrameRows;
  const int64_t columns = module1.iFrameCols;
  const int64_t patternFrames = module1.iMaxNbFrames > 0 ? module1.iMaxNbFrames : 1;
  const auto& blocks = module1.BRABlocks;
  if (blocks.empty()) return FileResult::kOk;
  if (rows <= 0 || rows > 4096 || columns <= 0 || columns > 16) return FileResult::kInternalError;
  // Pattern frames past the last block are not needed: 3 blocks on a pattern of 8 frames, 50 rows
  // and 2 columns ask for 3 x 50 x 2 = 300 descriptors.
  const int64_t framesUsed = std::min<int64_t>(patternFrames, static_cast<int64_t>(blocks.size()));
  if (static_cast<int64_t>(module1.iFrameBits.size()) < framesUsed * rows * columns) {
    return FileResult::kInternalError;
  }
  for (const auto& block : blocks) {
    if (!block || !CountsFit(*block)) return FileResult::kInternalError;
  }

  image.reserve(blocks.size() * static_cast<size_t>(rows) * 2);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const BRABitSequence bits(*blocks[i]);
    const int64_t p = module1.iMaxNbFrames > 0 ? static_cast<int64_t>(i) % module1.iMaxNbFrames : 0;
    size_t s = static_cast<size_t>(p * columns * rows);
    int64_t k = 0;
    for (int64_t r = 0; r < rows; ++r) {
      uint16_t word = 0;
      for (int64_t c = 0; c < columns; ++c, ++s) {
        // s moves on at every slot, k only at owned ones. Owned slots left after the last bit stay
        // 0.
        if (module1.iFrameBits[s] != 0 && k < bits.Length()) {
          word = static_cast<uint16_t>(word | (bits.Bit(k) << (15 - c)));
          ++k;
        }
      }
      image.push_back(static_cast<char>(word & 0xFF));
      image.push_back(static_cast<char>(word >> 8));
    }
  }
  return FileResult::kOk;
}

FileResult SaveBRAFile(const Module1Module& module1, const std::filesystem::path& file) {
  if (file.empty()) return FileResult::kFileNotFound;
  std::string image;
  const FileResult built = BuildBRAImage(module1, image);
  if (built != FileResult::kOk) return built;
  return ReplaceFile(file, image);
}

}  // namespace corvalis
