// The statistics list of a loaded capture: General, Commands, Events and
// Errors sections, from the counters the command analysis left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/capture/capture_list_rows.h"
#include "core/capture/zel_capture.h"

namespace corvalis {

// "Min : a, Avg : b, Max : c" over the delays (average truncated); "" for
// no delays.
std::string PREQDelayText(const std::vector<uint32_t>& delays);

// Rebuilds `rows` (36 rows, 37 with ping-request delays). Returns false at a
// missing device or port record; the rows appended until then stay, the
// last one possibly without its value.
bool RefreshStatistics(const ZelCapture& capture, std::vector<ListRow>& rows);

}  // namespace corvalis
