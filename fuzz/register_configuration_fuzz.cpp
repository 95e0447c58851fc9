// Feeds arbitrary bytes to the register configuration reader: the bytes up to the first NUL are a
// preference file, the rest the user's file. Neither reader may crash, hang or over-allocate, and
// the rows of the user's file keep within the import's row limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/files/register_config_import.h"
#include "seed_corpus.h"

namespace {

// Seeds: user files of every kind of line, alone and after a preference file.
corvalis::fuzz::Seeds Seeds() {
  const std::string user =
      "REG_WRITE,0x0060,0x3F\r\nReg_Read,0x10,,x, 7 \nDELAY_MS,,5\nDELAY_US,,-0x10\nWRITE,0x0060,0x01,,1\n"
      "LOOP,0,3\n; SET 0x10 ; DATA 1\n# i2c AMP\n; GET 0x11 ; x\nCSV,1,2\n";
  const std::string preferences =
      "[WRITE] SET\n[READ] GET\n[SLAVE] AMP = 3\n[ENUM] AMP = 0x0B\n[BOOT] = 1\n[LOOP] &h10\n";
  return {corvalis::fuzz::TextSeed(user),
          corvalis::fuzz::TextSeed(preferences + std::string(1, '\0') + user)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\0');
  corvalis::RegisterImportState state;
  corvalis::RegisterConfigRows staged;
  if (cut != std::string::npos) {
    std::istringstream preferences(bytes.substr(0, cut));
    if (corvalis::ReadRegisterPreferences(preferences, state, staged).code != corvalis::FileResult::kOk)
      return 0;
  } else {
    // Without a preference part the reader still meets keywords and aliases.
    state.writeKeyword = "WR";
    state.readKeyword = "RD";
    state.aliases = {{"A", "0x01"}, {"AB", "x"}, {"C", "15"}};
  }
  std::istringstream user(cut == std::string::npos ? bytes : bytes.substr(cut + 1));
  const size_t before = staged.size();
  const corvalis::RegisterReadResult result = corvalis::ReadRegisterConfiguration(user, state, staged);
  if (staged.size() > corvalis::kMaxRegisterImportRows || staged.size() < before) std::abort();
  if (result.code == corvalis::FileResult::kOk) corvalis::AppendLoopRow(state, staged);
  return 0;
}
