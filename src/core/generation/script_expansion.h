// Script expansion: the event list becomes a script in which every bus
// command stands in a frame of its own, then passes over that script write
// the frame shape in force into the Frame Starts, mark the stream sync points
// and insert PING frames.
//
// Shape of an expanded script: every Frame Start entry (Code "2") is followed,
// before the next one, by exactly one bus command entry (Code "1"); comment,
// generator, Set SSP, loop, reset and clock-pause entries stand in between; no
// frame spans a Loop End, RESET or Clock Pause entry.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "core/model/script.h"

namespace corvalis {

struct MsgEvent;
struct Session;
struct Window1State;

// An expanded script: compact entries naming the records their texts come
// from (see core/model/script.h).
using ScriptEntries = Script;

// An event list that cannot be expanded: a Frame Start unrolled into more
// frames than a script can hold. what() names the row and the repeat count,
// for the user.
class ScriptExpansionFailure : public std::length_error {
 public:
  using std::length_error::length_error;
};

// The most frames (Frame Start entries) that an expanded script holds. A
// Frame Start that a sync-point period unrolls is refused when its frames
// would bring the script past this number: the frames are counted before one
// of them is made, so the refusal is the same on every machine and the
// memory never grows toward the unroll. The bound lies well above what the
// generator can play (the script size limit, kScriptSizeLimit bit slots, is
// about 1.4 million frames of the smallest shape) and well below what a
// desktop's memory holds of the unrolled script and its XML text (some 350
// bytes a frame). Frames that the list holds one by one (events, macro
// frames) are never refused: the list already holds them.
inline constexpr int64_t kMaxScriptFrames = 4'000'000;

// What the expansion makes of an event list.
struct ExpansionCount {
  int64_t entries = 0;  // script entries
  int64_t frames = 0;   // Frame Start entries among them
};

// Expands the event list of `s` into a new script and returns it; `s` is only
// read (the event list, the templates DumFrame and DumPing, and
// flgAckAllFrames), so a worker can run it on a snapshot (DeepCopy) while the
// user keeps editing. The entries name the events and templates they come
// from instead of copying them: expand a snapshot that is not edited
// afterwards. A stop request ends the walk early with the entries made so far.
// The walk counts the frames as it makes them and throws
// ScriptExpansionFailure before it makes a frame of an unrolled repeat that
// would take the script past kMaxScriptFrames: what it made so far is at most
// a script that the bound admits.
ScriptEntries ExpandScript(const Session& s, std::stop_token stop = {});

// Counts what ExpandScript makes of the event list of `s`, by the same walk,
// without making an entry: an unrolled Frame Start is counted, not walked
// frame by frame. Throws ScriptExpansionFailure where ExpandScript would; a
// stop request ends the count early.
ExpansionCount CountExpansion(const Session& s, std::stop_token stop = {});

// Expands the event list of `s` and stores the script into its ScriptList
// (ScriptListCount in step). Throws as ExpandScript.
void GenerateScript(Session& s);

// Frame-shape pass: tracks the row- and column-control codes from the boot
// shape (iBootRows through the boot-rows menu, iBootCols) along the accepted
// writes to the frame-control registers 0x60 and 0x70, writes them into the
// ROW and COL parameters of every Frame Start that the user has not forced,
// and, with flgAckAllFrames = 1, takes the positive acknowledgment back from
// every frame whose command is a PING.
void AnalyzeScript(ScriptEntries& script, const Window1State& window1);
void AnalyzeScript(Session& s);

// Marks the stream sync points: after a Set SSP entry of period P > 0, the
// PING of every P-th frame gets "1 - Yes". A Set SSP entry of period 0 ends
// the marking at once.
void SetSSP(ScriptEntries& script);
void SetSSP(Session& s);

// Inserts a PING frame (a one-frame copy of the previous Frame Start without
// acknowledgment, then a PING) so that no more than interval - 1 WRITE or
// READ frames follow each other while no sync-point period is in force. The
// interval is iInsertPing, at least 2. Returns the new script; the Session
// form changes the script's entries in one walk, the records stay shared.
ScriptEntries InsertPing(const ScriptEntries& script, const Window1State& window1);
void InsertPing(Session& s);

// The ROW and COL texts that the frame-shape pass writes ("0 - 48 rows",
// "1 - 4 columns").
std::string RowControlText(int64_t code);
std::string ColumnControlText(int64_t code);

// Row-control code of the boot shape: the boot-rows menu position turned into
// its code; code 0 for a position outside the menu.
int64_t BootRowControlCode(const Window1State& window1);

}  // namespace corvalis
