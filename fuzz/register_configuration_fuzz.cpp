// Feeds arbitrary bytes to the register configuration reader: the bytes up to the first NUL are a
// preference file, the rest the user's file. Neither reader may crash, hang or over-allocate, and
// the rows of the user's file keep within the import's row limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/files/register_config_import.h"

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
