// Seeds for the capture fuzz targets: when the first corpus folder given on
// the command line is empty, it is filled with the target's hand-made
// captures before fuzzing starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace corvalis::fuzz {

// `makeSeeds` gives the seeds (called only when a folder is to be filled);
// each is written as seed<n><extension>.
template <typename MakeSeeds>
void SeedEmptyCorpus(int argc, char** argv, MakeSeeds makeSeeds, const std::string& extension) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.empty() || arg[0] == '-') continue;
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec) && std::filesystem::is_empty(arg, ec)) {
      int n = 0;
      for (const std::vector<uint8_t>& seed : makeSeeds()) {
        std::ofstream out(std::filesystem::path(arg) / ("seed" + std::to_string(n++) + extension), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
      }
    }
    break;
  }
}

}  // namespace corvalis::fuzz
