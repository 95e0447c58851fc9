// Feeds arbitrary bytes to the register preference reader: it must never crash, hang or
// over-allocate, and what it stages must stay within the import's row limit and hold only the rows
// that a preference file makes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/files/register_config_import.h"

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
