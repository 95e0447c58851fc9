// Feeds arbitrary bytes to the stream-library reader as a file: it must never
// crash, hang or over-allocate, and must change the sets only on success.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/files/stream_library_file.h"
#include "core/model/module1.h"
#include "core/model/startup_state.h"
#include "core/model/stream.h"

namespace {

const std::filesystem::path& InputFile() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("stream_library_fuzz_" + std::to_string(getpid()) + ".ssl");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvalis::InitSharedState(".");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvalis;
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::array<std::shared_ptr<StreamCollection>, 5> before = Module1.Streams;
  const int64_t code = LoadStreamLibrary(InputFile());
  if (code != 0) {
    // A failed load leaves every set as it was.
    if (Module1.Streams != before) std::abort();
  } else {
    for (size_t s = 0; s < 4; ++s) {
      const auto& set = Module1.Streams[s];
      if (!set) std::abort();
      const int64_t count = set->iNumberOfStream < 0 ? 0 : set->iNumberOfStream;
      if (static_cast<int64_t>(set->DataStream.size()) != count || count > kMaxStreamsPerSet) std::abort();
    }
    if (Module1.Streams[4] != before[4]) std::abort();
  }
  return 0;
}
