// Feeds arbitrary bytes to the stream-library reader as a file: it must never
// crash, hang or over-allocate, and must change the sets only on success.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/files/stream_library_file.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "core/model/stream.h"
#include "input_file.h"
#include "seed_corpus.h"

namespace {

// Seeds: the stream libraries of the tests' data.
corvalis::fuzz::Seeds Seeds() {
  corvalis::fuzz::Seeds seeds = corvalis::fuzz::FixtureSeeds("tests/data/ssl", ".ssl");
  for (const auto& seed : corvalis::fuzz::FixtureSeeds("tests/data/ssl/stream_editor", ".ssl"))
    seeds.push_back(seed);
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".ssl");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvalis;
  const fuzz::InputFile input("stream_library_fuzz", ".ssl", data, size);
  if (!input.Written()) return 0;
  Session s;
  InitSharedState(s, ".");
  Module1Module& module1 = s.Module1;
  const std::array<std::shared_ptr<StreamCollection>, 5> before = module1.Streams;
  const FileResult code = LoadStreamLibrary(module1, input.Path());
  if (code != FileResult::kOk) {
    // A failed load leaves every set as it was.
    if (module1.Streams != before) std::abort();
  } else {
    for (size_t set = 0; set < 4; ++set) {
      const auto& collection = module1.Streams[set];
      if (!collection) std::abort();
      const int64_t count = collection->iNumberOfStream < 0 ? 0 : collection->iNumberOfStream;
      if (static_cast<int64_t>(collection->DataStream.size()) != count || count > kMaxStreamsPerSet) {
        std::abort();
      }
    }
    if (module1.Streams[4] != before[4]) std::abort();
  }
  return 0;
}
