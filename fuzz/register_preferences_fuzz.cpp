// Feeds arbitrary bytes to the register preference reader: it must never crash, hang or
// over-allocate, and what it stages must stay within the import's row limit and hold only the rows
// that a preference file makes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/files/register_config_import.h"
#include "seed_corpus.h"

namespace {

// Seeds: a preference file with every tag.
corvalis::fuzz::Seeds Seeds() {
  return {corvalis::fuzz::TextSeed(
      "; comment\r\n[BOOT] Reset = 0x01\n[SLAVE] codec = 3\n[ENUM] amp = 0x05\n[LOOP] Infinite\n[LOOP] 7\n"
      "[WRITE] SET\n[READ] GET\n[PDM IN] slave = 3, port=2,0x10=1,0x11=2\n[PDM OUT] 1,2\n[PCM IN] 1,2\n"
      "[PCM OUT] 4,5\n[TG STREAM]s=1,p=2\n")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  corvalis::RegisterImportState state;
  corvalis::RegisterConfigRows staged;
  const corvalis::RegisterReadResult result = corvalis::ReadRegisterPreferences(in, state, staged);
  if (staged.size() > corvalis::kMaxRegisterImportRows) std::abort();
  if (result.code == corvalis::FileResult::kOk && result.line != 0) std::abort();
  for (const corvalis::RegisterConfigRow& row : staged) {
    const std::string& c = row.Command;
    if (c != "BOOT" && c != "ENUM" && c != "PDM IN" && c != "PDM OUT" && c != "PCM IN" && c != "PCM OUT" &&
        c != "TG STREAM")
      std::abort();
  }
  corvalis::AppendLoopRow(state, staged);
  return 0;
}
