// Captured PING, READ and WRITE commands of a bus capture turned into events
// of the event list. The capture side hands over each command as a small
// record of its own (CapturedCommand), so the mapping does not depend on how
// the capture stores its frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/events/event_types.h"

namespace corvalis {

struct MsgEvent;
struct Session;

// One captured command as the drop reads it.
struct CapturedCommand {
  uint8_t code = 0;              // 3-bit command code: 0 PING, 2 READ, 3 WRITE, others not taken
  uint32_t deviceAddress = 0;    // READ and WRITE: 0 to 15
  uint32_t registerAddress = 0;  // READ and WRITE: 0 to 65535
  uint32_t data = 0;             // WRITE: the data byte
  int64_t frame = -1;            // index of the command's frame in the capture
};

// The event kind a captured command becomes; none for a code other than
// PING (0), READ (2) and WRITE (3).
std::optional<EventKind> EventKindOfCapturedCommand(const CapturedCommand& command);

// Writes values 0 to 2 of a new event made from `command`: a PING gets
// "0 - No" three times; a READ and a WRITE get the device address as a bare
// decimal number and "0x" with four hexadecimal digits of the register
// address; a READ "0x00" as clash data, a WRITE "0x" with two hexadecimal
// digits of the data byte (low eight bits).
void SetCapturedValues(MsgEvent& event, const CapturedCommand& command);

// Text of a drag of captured commands: "FI:" and the frame numbers in
// decimal, one per line, each followed by "\r\n".
std::string CapturedFramesText(std::span<const int64_t> frames);

// The frame numbers of such a text that name a frame of a capture of
// `frameCount` frames (0 to frameCount - 1), in order. A text that does not
// begin with "FI:" gives none; lines that are no number or lie outside the
// capture are passed over.
std::vector<int64_t> ParseCapturedFrames(const std::string& text, int64_t frameCount);

// The drop in the model alone: every PING, READ or WRITE of `commands`, in
// order, becomes a new event placed behind the one placed before it, the
// first behind `selectedEvent` (-1: appended at the end); other commands are
// passed over. The checker is held back while the events are made and runs
// once at the end. Returns the indices of the new events.
std::vector<int64_t> DropCapturedCommands(Session& s, std::span<const CapturedCommand> commands,
                                          int64_t selectedEvent);

}  // namespace corvalis
