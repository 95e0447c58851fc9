// The process's resident memory as counters of a benchmark: its own pages
// (anon_MB), the pages of mapped files it has read (file_MB; they stay in
// the page cache and the system may drop them) and the peak of both
// (peak_MB), from /proc/self/status where there is one.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace corvalis::bench_memory {

inline void AddResidentCounters(benchmark::State& state) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    const auto counter = [&](const char* field, const char* name) {
      if (line.rfind(field, 0) == 0) state.counters[name] = std::stod(line.substr(std::string(field).size())) / 1024;
    };
    counter("RssAnon:", "anon_MB");
    counter("RssFile:", "file_MB");
    counter("VmHWM:", "peak_MB");
  }
}

}  // namespace corvalis::bench_memory
