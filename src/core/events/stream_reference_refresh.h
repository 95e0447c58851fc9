// The refresh of stream references in events after the stream libraries
// changed: every "Start Stream", "Stop Stream" and CONFIGURE DATA PORT event
// whose reference still designates a stream gets the stream's current name.
#pragma once

namespace corvalis {

struct Session;

// Walks the event list once. A reference that resolves (set letter A to D,
// every digit after it an index below the set's stream count) is rewritten
// as its letter and digits, " - " and the stream's current Name. The first
// "Start Stream" that designates a stream whose definition was replaced
// (Stream.flgWasModified 1) clears that flag and has its eight channel
// parameters reset, each keeping its state: "0 - Deactivate" when its value
// begins with the number 0 or no number, else "1 - Activate". References that
// are empty, "None" or do not resolve stay as they are. "SET PCMO CLOCK"
// references are not visited. Draws nothing, expands nothing, runs no
// checker and does not mark the list as edited.
void UpdateEventList(Session& s);

}  // namespace corvalis
