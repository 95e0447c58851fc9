// The long round trip: event lists made at random from the 26 event types
// (seeds other than the tests' one), finalized, played into a capture and
// read back by the parser. Reports how many lists held (every check agreed)
// and prints the first disagreements of the lists that did not. Each
// iteration runs one batch of lists of one length.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../tests/core/roundtrip/random_event_lists.h"
#include "../tests/core/roundtrip/round_trip.h"
#include "core/files/work_folder.h"

namespace corvalis::roundtrip {
namespace {

void BM_RandomListsRoundTrip(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  const int lists = static_cast<int>(state.range(1));
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("corvalis_round_trip_" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  EnsureWorkFolder(home);
  int64_t ran = 0, held = 0, refused = 0, printed = 0;
  uint64_t seed = 1000 + static_cast<uint64_t>(events) * 100000;  // not the tests' seed
  for (auto _ : state) {
    for (int n = 0; n < lists; ++n) {
      RandomListMaker maker(seed++);
      Session s = maker.Make(events);
      ++ran;
      const std::string failure = Finalize(s, home);
      if (!failure.empty()) {
        ++refused;
        continue;
      }
      std::string why;
      try {
        const RoundTrip rt = PlayAndLoad(s);
        Differences replayed;  // an expected difference: loops replay the shapes of their first pass
        for (const Differences& d : {CompareCommands(rt), CompareShapesAndSSP(rt),
                                     CompareShapeWrites(rt, &replayed), CompareRegisters(rt)}) {
          why += d.Joined();
        }
      } catch (const std::exception& error) {
        why = std::string("round trip failed: ") + error.what() + "\n";
      }
      if (why.empty()) {
        ++held;
      } else if (printed++ < 3) {
        std::fprintf(stderr, "seed %llu did not hold:\n%s", static_cast<unsigned long long>(seed - 1),
                     why.c_str());
      }
    }
  }
  std::filesystem::remove_all(home);
  state.counters["lists"] = static_cast<double>(ran);
  state.counters["held"] = static_cast<double>(held);
  state.counters["refused_by_finalize"] = static_cast<double>(refused);
  state.counters["did_not_hold"] = static_cast<double>(ran - held - refused);
}

BENCHMARK(BM_RandomListsRoundTrip)
    ->Args({40, 2000})
    ->Args({200, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace corvalis::roundtrip
