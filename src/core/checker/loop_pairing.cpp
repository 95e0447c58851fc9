/*
 * Builds the wording for loops that do not pair; RowPlace prints the index unchanged, so the first
 * event is "row 0".
 */
#include "core/checker/loop_pairing.h"

namespace corvalis {

std::string LoopEndWithoutBeginText(const std::string& place) {
  return "The Loop End of " + place + " has no Loop Begin before it";
}

std::string LoopBeginWithoutEndText(const std::string& place) {
  return "The Loop Begin of " + place + " has no Loop End after it";
}

std::string RowPlace(int64_t row) {
  return "row " + std::to_string(row);
}

}  // namespace corvalis
