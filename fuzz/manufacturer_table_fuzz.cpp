// libFuzzer target of the manufacturer table reader: the input is the text of "ManID.csv". The
// table stays two arrays in step, no name holds a line end or ";", and a lookup of every ID found
// gives the name of the first entry with it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/libraries/device_editor_manufacturers.h"
#include "seed_corpus.h"

namespace {

// Seeds: the program's own table and records that repeat an ID, cut a long one and end without a
// line end.
corvalis::fuzz::Seeds Seeds() {
  corvalis::fuzz::Seeds seeds = corvalis::fuzz::FixtureSeeds("resources", "ManID.csv");
  seeds.push_back(corvalis::fuzz::TextSeed("0105;Alpha\r0105;Again\r12345;Gamma;more\r1a;\r01FA;Beta"));
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".csv");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvalis;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ManufacturerTable table;
  LoadManID(table, text);
  if (table.ManufacturerID.size() != table.ManufacturerName.size()) std::abort();
  if (table.ManufacturerID.size() > size / 2 + 1) std::abort();
  for (size_t i = 0; i < table.ManufacturerID.size(); ++i) {
    if (table.ManufacturerName[i].find_first_of("\r\n;") != std::string::npos) std::abort();
    size_t first = 0;
    while (table.ManufacturerID[first] != table.ManufacturerID[i]) ++first;
    if (GetManufacturerName(table, table.ManufacturerID[i]) != table.ManufacturerName[first]) std::abort();
  }
  return 0;
}
