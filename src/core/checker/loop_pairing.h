// Loop Begins and Loop Ends paired as a list nests them: each Loop End closes
// the innermost Loop Begin still open. The protocol checker marks what does
// not pair; the XML script writer refuses to build a script from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvalis {

class LoopPairing {
 public:
  // A Loop Begin at row `row` opens a loop.
  void Begin(int64_t row) { open_.push_back(row); }
  // A Loop End closes the innermost open loop; false when none is open.
  bool End() {
    if (open_.empty()) return false;
    open_.pop_back();
    return true;
  }
  // The rows of the Loop Begins still open, outermost first.
  const std::vector<int64_t>& Unclosed() const { return open_; }

 private:
  std::vector<int64_t> open_;
};

// "The Loop End of <place> has no Loop Begin before it" and "The Loop Begin
// of <place> has no Loop End after it"; the place is "row N" for row N of the
// event list.
std::string LoopEndWithoutBeginText(const std::string& place);
std::string LoopBeginWithoutEndText(const std::string& place);
std::string RowPlace(int64_t row);

}  // namespace corvalis
