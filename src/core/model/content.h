// One row of the generator stream list: a connector channel set of the
// traffic generator or a data stream that it plays.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace corvalis {

struct Content {
  static constexpr size_t kParameterEntries = 16;

  std::string Name;  // "Set PDM Output Port", "Set PDM Input Port" or "Set TG Stream"
  std::array<std::string, kParameterEntries> ParameterName{};
  std::array<std::string, kParameterEntries> ParameterValue{};
  std::array<uint8_t, kParameterEntries> ParameterEdit{};  // 1 typed, 0 chosen from a list
  int64_t ParameterCount = 0;
  // Per parameter entry: the M/N rule and frequency of a waveform feed.
  std::array<uint32_t, kParameterEntries> N{};
  std::array<uint32_t, kParameterEntries> M{};
  std::array<double, kParameterEntries> Frequency{};
  // 1 once the BRA bit-image file of this row has been written.
  int64_t flgFileIsGenerated = 0;
  // The image that the finalization last wrote for this row, as a digest of
  // its file name and bytes: a later run keeps the file only while the row's
  // feed and stream still make that same image.
  std::optional<uint64_t> braImageDigest;

  std::string Summary() const;
};

}  // namespace corvalis
