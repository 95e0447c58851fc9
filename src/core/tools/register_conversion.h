// The conversion of the rows of the Register Configuration List into events
// of the event list: a loop, bus resets, device enumerations, delays turned
// into frame counts, register writes and reads, and, after the walk, the PDM
// and generator streams that the register writes describe (the operation
// mode, the port rows, the generator stream rows, the stream library and the
// PDM Enable and Start Stream events).
//
// A loop's comment gives the frames its passes run; when the LOOP row's count
// is one no loop can run (negative, not a count, beyond the largest count) the
// comment says so, naming the row, and the loop is still made with the cell as
// it stands, for the checker to mark.
//
// Every event is made by the event builder and is the last event when it is
// filled in; the stream events are then moved behind the frame-control write
// at which their stream starts. The window that owns the rows calls this,
// then refreshes the main window's lists from the model and closes itself
// when the result says the run succeeded.
#pragma once

#include <cstdint>
#include <string>

#include "core/files/register_config_rows.h"

namespace corvalis {

struct Session;
struct StreamLibraryForm;

// What one conversion did, for the window that started it.
struct RegisterConversionResult {
  // False when the run stopped at a failure: `failure` says what failed;
  // the events made until then stay, the checker ran once and the
  // per-insertion check is on again. The window then stays open.
  bool ok = true;
  std::string failure;
  // Number of events appended or placed by the run.
  int64_t eventsMade = 0;
  // The operation mode (Window1.iPDMSetup) was set and the two port rows
  // follow it: the mode popup and the stream list must show it.
  bool pdmModeChanged = false;
  // A port row or generator stream row was changed or added.
  bool streamListChanged = false;
  // The stream library gained a stream: an open stream library editor must
  // be shown again.
  bool libraryChanged = false;
  // The set (0 to 3) that the open stream library editor was switched to by
  // the last stream filed; -1 when no editor was given or nothing was filed.
  int64_t editorSet = -1;
  // The event that the last stream event placed behind its write stands at
  // (the event row to select afterwards); -1 when no stream event was placed.
  int64_t lastPlacedEvent = -1;
};

// Converts `rows` into events of s.Messages.EventList.
// `popDeviceAddr` is the index chosen in the window's device-address popup:
// the slave of rows without a slave address. `openEditor` is the form of the
// open stream library editor, or null when the editor is closed: an open
// editor is switched to the set of each stream filed and refreshed there, a
// closed one stays closed.
// Reads Window1's boot settings and s.Module1.flgUseBroadcastAddress; the
// per-insertion check is off during the run and on again at its end, and the
// checker runs once at the end, also after a failure.
RegisterConversionResult GenerateMessageList(Session& s, const RegisterConfigRows& rows,
                                             int64_t popDeviceAddr, StreamLibraryForm* openEditor = nullptr);

}  // namespace corvalis
