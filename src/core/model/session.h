// The program state that the event list, the libraries and the main window
// share: one value with the members Messages, Module1 and Window1. The
// program owns one instance; core functions take what they read and write
// as parameters, so a task can work on a snapshot while the user edits and
// a test can build as many independent states as it needs.
#pragma once

#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/window1_state.h"

namespace corvalis {

struct Session {
  MessagesModule Messages;
  Module1Module Module1;
  Window1State Window1;
};

// A copy of `source` that shares no mutable record with it: events with
// their frames, the script, the copy list, the channel contents, the
// template events, the four stream sets with their streams, the devices with
// their ports, registers and ranges, and every setting. Records that one
// state holds in two places (the same stream in a set and in a device's
// port) stay one record in the copy.
Session DeepCopy(const Session& source);

// A copy of `source` for a task that reads the event records and changes
// other parts: like DeepCopy, except that the event records (the event list
// with their frames, the event clipboard, the template events and the
// records the script names) are shared with `source` instead of copied. The
// records of the list are marked as read elsewhere, so the source never
// changes them in place (MessagesModule::EditEvent gives the list a copy of
// its own first) and the task may read them while the user edits.
Session SnapshotSharingEvents(const Session& source);

}  // namespace corvalis
