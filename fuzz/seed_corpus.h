// Seeds of the fuzz targets: when the first corpus folder given on the
// command line is empty, it is filled with the target's seeds before fuzzing
// starts (hand-made inputs, or the fixtures of the tests' data folder). The
// test build's replay driver runs every target once over these seeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace corvalis::fuzz {

using Seeds = std::vector<std::vector<uint8_t>>;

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

// The files of `folder` (a path in the repository, CORVALIS_REPO_DIR, which the build sets) whose names
// end in `extension`, in name order; none when the folder is missing.
inline Seeds FixtureSeeds(const std::string& folder, const std::string& extension) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(std::filesystem::path(CORVALIS_REPO_DIR) / folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  Seeds seeds;
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

// A seed from text.
inline std::vector<uint8_t> TextSeed(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace corvalis::fuzz
