// What the "Data Streams" page does with a definition: lays the editor's
// definition into the captured device tree (B_CreateNewStream), and copies a
// captured stream's definition into the stream library.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/capture/parser_state.h"
#include "core/capture/stream_definition_editor.h"

namespace corvalis {

struct Module1Module;
struct Session;

// Why a press of B_CreateNewStream changed nothing.
enum class CreateRefusal {
  kNone,
  kNoChosenStream,  // update mode without an existing chosen stream defined by hand
  kNoPattern,       // a frame shape of no slots, or no interval
  kPatternTooLong,  // over 65,535 frames or 4,194,304 slots
  kNoRoom,          // no device, port or stream index left for the target
};

struct CreateStreamResult {
  CreateRefusal refusal = CreateRefusal::kNone;
  // The stream made or updated (device, port, stream index).
  int8_t slave = -1;
  int8_t port = -1;
  int8_t stream = -1;
  bool Done() const { return refusal == CreateRefusal::kNone; }
};

// B_CreateNewStream_Action. Reads every editor field (end frame 0, or one
// past the capture, stands for the number of frames; an interval or sample
// size below 1 reads as 1 and its field shows "1"; port 0 takes one channel,
// group count 1, Isochronous, Block-per-Port), checks the target before it
// changes anything, then gives the manual stream its colour (the chosen
// stream's in update mode, the next free colour of the table in create
// mode), Mode 1 and Enable 1, copies it into the target (a new stream of the
// editor's device and port, made when missing, or the chosen stream),
// builds the target's slot descriptors over its repeat period and empties its
// samples. The window then relists (RefreshPortList, RefreshDP0List) and
// tells the data stream viewer that the target was redefined. `beforeUpdate`, when given, runs in update mode
// once the target passed its checks, before anything changes.
CreateStreamResult B_CreateNewStream_Action(StreamDefinitionEditor& editor, ZelParserState& s, Module1Module& module1,
                                            const std::function<void()>& beforeUpdate = {});

// "Add definition to Stream Library", first half: the set of the chosen
// stream's bus frequency (of its start frame) and frame shape, or the first
// empty set, which takes that shape. None (and nothing changed) without a
// chosen stream, without its start frame, when every set holds streams of
// another shape, or when the matching set is full.
struct LibraryTarget {
  int64_t set = -1;
  const Stream* stream = nullptr;
};
std::optional<LibraryTarget> PrepareLibraryAdd(Module1Module& module1, const ZelParserState& s);

// The whole action without a window: the set prepared, then the copy
// appended as stream n with ID n and ColorSet(n). The set, or -1.
int64_t AddDefinitionToStreamLibrary(Session& session, const ZelParserState& s);

}  // namespace corvalis
