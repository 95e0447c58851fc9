// The pattern search of the GPI logic analyser: search texts compiled into
// criteria (a mask and a value per trace: the GPI byte, then each register
// signal), and the walk over the trace model that collects the frames where
// every criterion holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "core/capture/gpi_traces.h"
#include "core/model/module1.h"

namespace corvalis {

// One criterion: it holds for a frame when (Mask AND the trace's value) =
// Value. A negative Value is no criterion.
struct GpiCriterion {
  uint8_t Mask = 255;
  int16_t Value = -1;
  bool operator==(const GpiCriterion&) const = default;
};

// A search text as a criterion. Empty: none. With "0b" (any case, the first
// one): the digits after it, trimmed, from the last (bit 0) to the first, at
// most eight; "X" (any case) is a don't-care, "1" to "9" a 1, anything else
// a 0. Otherwise a number (StringValue) whose low 16 bits, read as signed,
// are the value for mask 255: a text that is no number gives 0, one of
// 32768 to 65535 no criterion.
GpiCriterion CompileSearchText(const std::string& text);

// The criteria of a search: entry 0 from strGPISearchText (trace 7, the GPI
// byte), entry k + 1 from strGPISearchValue(k) (trace 8 + k), as many as
// iGPISlave has signals. Also stored into iGPISearchMask and iGPISearchValue.
std::vector<GpiCriterion> CompileCriteria(Module1Module& module1);

// The frames of `traces` where every criterion holds (every frame when there
// is none): each matching frame with `transitionOnly` false, otherwise only
// the first of each run of matching frames. Entry j is compared with trace
// 7 + j; an entry past the traces of the model compares with 0. `reached`
// (when given) follows the frame the walk has reached; a stop request ends
// the walk early with what it found so far.
std::vector<uint32_t> SearchPatterns(const GpiTraces& traces, const std::vector<GpiCriterion>& criteria,
                                     bool transitionOnly, std::atomic<int64_t>* reached = nullptr,
                                     std::stop_token stop = {});

// The progress bar of a search over frames 0 to lastFrame counts steps of
// 512 frames: its maximum, and its value once the search reached `frame`.
inline int64_t SearchProgressMaximum(int64_t lastFrame) { return lastFrame > 0 ? lastFrame / 512 : 0; }
inline int64_t SearchProgressValue(int64_t frame) { return frame > 0 ? frame >> 9 : 0; }

// The texts of the hit label: "Frame 120 (1/2)".
std::string SearchHitText(const std::vector<uint32_t>& hits, int64_t shown);

}  // namespace corvalis
