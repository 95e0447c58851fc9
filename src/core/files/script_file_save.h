// The event-list save of the finalize-script window: the same file as the
// main window's writer produces (core/files/event_list_writer.h), except that
// both date lines hold the moment of the save, no file given is -3 and the
// file is not entered in the recent-files list.
#pragma once

#include <filesystem>

#include "core/fileio/file_result.h"
#include "core/files/stream_set_block.h"
#include "core/model/window1_state.h"

namespace corvalis {

struct Session;

// Saves the event list of `s` to `f` with `now` on both date lines; the dates
// of s.Window1 are left as they were. Refreshes s.Module1.strDecimalSeparator
// first, also when `f` is empty (then kNoFileGiven, nothing written).
// kNotCreated when the file cannot be created (no message; the caller
// reports it). A failure while writing is shown through hooks.ShowMessage as
// "File Access Error : " and the code (not while a remote command runs).
// A complete save clears w.flgScriptWasEdited only when `f` is the main
// window's current file (w.FileToSave): the edits of that file are then
// saved; a save under any other name leaves the flag as it was.
FileResult SaveScriptFile(Session& s, const std::filesystem::path& f, const DateTime& now,
                          const FileHooks& hooks = {});

}  // namespace corvalis
