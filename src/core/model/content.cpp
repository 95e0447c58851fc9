/*
 * Builds the one-line text of a stream-list row through the shared ParameterSummary.
 */
#include "core/model/content.h"

#include "core/model/event_records.h"

namespace corvalis {

std::string Content::Summary() const {
  return ParameterSummary(ParameterCount, ParameterName, ParameterValue);
}

}  // namespace corvalis
