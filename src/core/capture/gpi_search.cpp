/*
 * Compiles search texts into mask and value pairs and walks the trace model frame by frame to
 * collect the frames where every pair holds. CompileCriteria puts the GPI byte first and the
 * register signals after it, the order on which SearchPatterns relies when it pairs entry j with
 * trace 7 + j. Another thread can follow the walk through an atomic counter and end it through the
 * stop token.
 */
#include "core/capture/gpi_search.h"

#include "core/model/text.h"

namespace corvalis {

GpiCriterion CompileSearchText(const std::string& text) {
  if (text.empty()) return {255, -1};
  const size_t at = Lower(text).find("0b");
  if (at != std::string::npos) {
    const std::string digits = Trim(text.substr(at + 2));
    uint8_t mask = 0;
    uint8_t value = 0;
    const size_t count = digits.size();
    // "0b1x0" gives mask 5 and value 4. Bits without a digit stay out of the mask, so "0b" alone
    // holds for every frame.
    for (size_t bit = 0; bit < 8 && bit < count; ++bit) {
      const char c = digits[count - 1 - bit];
      if (c == 'x' || c == 'X') continue;
      mask = static_cast<uint8_t>(mask | (1u << bit));
      if (c >= '1' && c <= '9') value = static_cast<uint8_t>(value | (1u << bit));
    }
    return {mask, static_cast<int16_t>(value)};
  }
  const uint64_t number = Module1Module::StringValue(text);
  return {255, static_cast<int16_t>(static_cast<uint16_t>(number & 0xFFFF))};
}

std::vector<GpiCriterion> CompileCriteria(Module1Module& module1) {
  const size_t n = module1.iGPISlave.size();
  std::vector<GpiCriterion> criteria(n + 1);
  criteria[0] = CompileSearchText(module1.strGPISearchText);
  for (size_t k = 0; k < n; ++k)
    criteria[k + 1] = CompileSearchText(k < module1.strGPISearchValue.size() ? module1.strGPISearchValue[k] : "");
  module1.iGPISearchMask.resize(n + 1);
  module1.iGPISearchValue.resize(n + 1);
  for (size_t j = 0; j <= n; ++j) {
    module1.iGPISearchMask[j] = criteria[j].Mask;
    // The cast turns the -1 of an absent criterion into 65535.
    module1.iGPISearchValue[j] = static_cast<uint16_t>(criteria[j].Value);
  }
  return criteria;
}

std::vector<uint32_t> SearchPatterns(const GpiTraces& traces, const std::vector<GpiCriterion>& criteria,
                                     bool transitionOnly, std::atomic<int64_t>* reached, std::stop_token stop) {
  struct Active {
    int64_t trace;
    uint8_t mask;
    uint8_t value;
  };
  std::vector<Active> active;
  bool impossible = false;
  for (size_t j = 0; j < criteria.size(); ++j) {
    if (criteria[j].Value < 0) continue;
    // Must be noted before the cast below, which would turn 300 into 44 and find false hits.
    if (criteria[j].Value > 255) impossible = true;  // trace values are 8 bits
    active.push_back({static_cast<int64_t>(7 + j), criteria[j].Mask, static_cast<uint8_t>(criteria[j].Value & 0xFF)});
  }
  std::vector<uint32_t> hits;
  if (impossible) {
    if (reached != nullptr) reached->store(traces.LastFrame());
    return hits;
  }
  bool before = false;
  const int64_t last = traces.LastFrame();
  for (int64_t f = 0; f <= last; ++f) {
    // Every 512 frames, the step of the progress bar, which keeps the atomic store and the stop
    // test out of most rounds.
    if ((f & 0x1FF) == 0) {
      if (reached != nullptr) reached->store(f, std::memory_order_relaxed);
      if (stop.stop_requested()) break;
    }
    bool match = true;
    for (const Active& a : active) {
      if ((a.mask & traces.LogicTraces(f, a.trace)) != a.value) {
        match = false;
        break;
      }
    }
    // Matches at frames 3, 4, 5 and 9 give 3 and 9 with transitionOnly; a run that starts at frame
    // 0 counts, as `before` starts false.
    if (match && (!transitionOnly || !before)) hits.push_back(static_cast<uint32_t>(f));
    before = match;
  }
  // After a stop the counter keeps the last frame reported instead of jumping to the end.
  if (reached != nullptr && !stop.stop_requested()) reached->store(last);
  return hits;
}

std::string SearchHitText(const std::vector<uint32_t>& hits, int64_t shown) {
  if (shown < 0 || static_cast<size_t>(shown) >= hits.size()) return {};
  return "Frame " + std::to_string(hits[static_cast<size_t>(shown)]) + " (" + std::to_string(shown + 1) + "/" +
         std::to_string(hits.size()) + ")";
}

}  // namespace corvalis
