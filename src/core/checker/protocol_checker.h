// The protocol checker: walks the event list, simulates the state of the bus
// that the events would produce, and marks every event that breaks a bus
// rule with an error or a warning and its explanatory texts.
#pragma once

#include <cstdint>
#include <string>

namespace corvalis {

struct CheckerOutput;
struct Session;

// Re-checks the whole event list of `s` from scratch, in list order, and
// replaces the checker's output in s.Window1: strEventMark gets one entry per
// event ("" no finding, "W" warnings only, "E" at least one error);
// iEventErrorID and strEventError get one entry per event with findings
// (its index, and its messages each followed by the platform's line end, in
// the order the checks made them), plus one entry of its own at the Loop
// Begin of every loop whose length is no multiple of 15 frames and at every
// Loop Begin that no Loop End closes (a Loop End that closes no loop is an
// error of its own row; loops nest as the list nests them). Reads the
// event list, the stream-library sets and the settings iBootRows, iBootCols,
// iPDMSetup and flgEnableAutoRestart; changes nothing else. An event that
// refers to something outside the bus model (a slave, port, bank or group
// past the tables, a stream that the library no longer holds) is marked "E"
// with a message that says so, and the walk goes on.
void SpotErrors(Session& s);

// The mark of event `index` as the last run left it; "" for an index that
// the run did not see.
const std::string& EventMark(const CheckerOutput& output, int64_t index);

// After a single insertion: runs the checker when s.Window1.flgSpotError is
// 1. Returns whether it ran.
bool SpotErrorsAfterInsert(Session& s);

// A batch of insertions: flgSpotError is 0 from construction, so the single
// insertions inside leave the marks alone; Finish() (or the destructor, when
// Finish() was not called) sets it back to 1 and runs the checker once.
class SpotErrorBatch {
 public:
  explicit SpotErrorBatch(Session& s);
  ~SpotErrorBatch();
  SpotErrorBatch(const SpotErrorBatch&) = delete;
  SpotErrorBatch& operator=(const SpotErrorBatch&) = delete;

  void Finish();

 private:
  Session& s_;
  bool finished_ = false;
};

}  // namespace corvalis
