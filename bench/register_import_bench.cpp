// The register configuration import over files of 10,000 and 100,000 lines (CSV and keyword lines
// mixed, with a preference file of aliases and keywords): the time per import should grow with the
// number of lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/files/register_config_import.h"

namespace {

namespace fs = std::filesystem;

// Builds a throwaway home folder holding a preference file and a register list of the asked
// length, and removes it on destruction. The benchmark makes one before its timed loop, so writing
// the files is not measured.
class ImportFiles {
 public:
  explicit ImportFiles(int64_t lines) {
    std::random_device seed;
    home_ = fs::temp_directory_path() / ("corvalis_register_bench_" + std::to_string(seed()));
    fs::create_directories(home_ / "Qor" / "DododOzer" / "libs");
    std::ofstream(home_ / "Qor" / "DododOzer" / "libs" / "RegPref.txt")
        << "[WRITE] WRITE\n[READ] READ\n[BOOT] Reset = 1\n[ENUM] CODEC = 0x01\n[ENUM] AMP = 0x02\n"
           "[PDM OUT] slave=2,port=1,0x40=0x01,0x41=0x10\n[LOOP] 3\n";
    std::ofstream user(File());
    for (int64_t i = 0; i < lines; ++i) {
      switch (i % 4) {
        case 0:
          user << "# I2C " << (i % 8 == 0 ? "CODEC" : "AMP") << " block " << i << "\n";
          break;
        case 1:
          // std::hex stays set on the stream, so std::dec must follow or later block numbers would
          // come out in hexadecimal.
          user << "; WRITE 0x" << std::hex << (i & 0xFF) << std::dec << " ; DATA 0x" << (i & 0x7F) << ",\n";
          break;
        case 2:
          user << "; READ 0x" << std::hex << (i & 0xFF) << std::dec << " ; DATA 0\n";
          break;
        default:
          user << "REG_WRITE,0x" << (i & 0xFF) << ",0x" << (i & 0x3F) << ",,3\n";
          break;
      }
    }
  }
  ~ImportFiles() {
    // The error_code overload reports a failed removal without throwing, which would end the
    // program from a destructor.
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  const fs::path& Home() const { return home_; }
  fs::path File() const { return home_ / "regs.txt"; }

 private:
  fs::path home_;
};

void BM_RegisterImport(benchmark::State& state) {
  const ImportFiles files(state.range(0));
  for (auto _ : state) {
    // A fresh list per iteration keeps rows from piling up across imports.
    corvalis::RegisterConfigRows rows;
    const auto result = corvalis::ImportRegisterConfiguration(files.Home(), files.File(), rows);
    if (result.code != corvalis::FileResult::kOk) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(rows.data());
  }
  // Counts lines as items, so linear growth shows as equal items per second at both sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegisterImport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
