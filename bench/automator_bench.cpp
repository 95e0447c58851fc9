// The automator's template pass: N templates of 1000 lines, every other line holding
// three tags, cloned into a target folder with the 14 built-in tags replaced.
// The cost follows the number of lines cloned.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/files/automator_file.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "core/tools/automator_run.h"

namespace {

using namespace corvalis;
namespace fs = std::filesystem;

// Owns a temporary folder tree and the session pointing at it: the constructor writes the
// templates before any timing starts, and the destructor deletes the tree.
struct Folders {
  fs::path root;
  fs::path templates;
  fs::path target;
  Session s;

  explicit Folders(int64_t count) {
    std::random_device seed;
    // The random suffix keeps runs that overlap in time out of each other's folders.
    root = fs::temp_directory_path() / ("corvalis_automator_bench_" + std::to_string(seed()));
    templates = root / "templates";
    target = root / "target";
    fs::create_directories(templates);
    fs::create_directories(target);
    std::string text;
    for (int line = 0; line < 500; ++line)  // 1000 lines
      text += "WRITE\r\nDevice %DA1 register %RA1 data %RD1 line " + std::to_string(line) + "\r\n";
    for (int64_t i = 0; i < count; ++i) {
      // Binary mode keeps each \r\n as written on every platform. Counting from 100000 gives names
      // of equal length, T100000.slb, T100001.slb and so on, so name order is also number order.
      std::ofstream out(templates / ("T" + std::to_string(100000 + i) + ".slb"), std::ios::binary);
      out << text;
    }
    InitSharedState(s, ".");
    Module1Module& module1 = s.Module1;
    SetDefaultAutomatorTags(module1);
    module1.TemplateDir = templates;
    module1.TargetDir = target;
    module1.TemplateDirItemCount = count;
  }
  ~Folders() {
    // With an error code, remove_all reports a file system failure there instead of throwing out
    // of the destructor, which would end the process.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_CloneTemplates(benchmark::State& state) {
  Folders folders(state.range(0));
  // The job is built once, outside the timed loop, and the target folder is not emptied between
  // iterations.
  const auto job = MakeAutomatorJob(folders.s, false, ".", {});
  for (auto _ : state) {
    const AutomatorOutcome outcome = RunAutomator(*job, [](const std::string&, const std::any&) {});
    benchmark::DoNotOptimize(outcome.visited);
  }
  // Items are template lines: 100 templates count as 100000 per iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 1000);
}
BENCHMARK(BM_CloneTemplates)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_IndexText(benchmark::State& state) {
  std::vector<std::string> names;
  // The group number cycles through 0 to 6, so neighbours differ in group: index 8 gives
  // Group1_8.xml.
  for (int64_t i = 0; i < state.range(0); ++i) names.push_back("Group" + std::to_string(i % 7) + "_" + std::to_string(i) + ".xml");
  for (auto _ : state) benchmark::DoNotOptimize(AutomatorIndexText("/target", names));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndexText)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
