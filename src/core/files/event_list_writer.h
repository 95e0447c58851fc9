// Writer of the event-list file (".lst"): one value per line, each line ended
// by CR LF, UTF-8. In order: the header line, 22 setting lines, the
// channel-content section, the stream-set block, 4 post-processing lines, the
// event section, and the creator, dates, script definition and device section.
// The event-list reader finds every value by its position alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/stream_set_block.h"

namespace corvalis {

struct Window1State;
struct MessagesModule;
struct Module1Module;
struct Session;

// Saves the whole event list to `f` (replaced). Reads the locale's decimal
// separator into s.Module1.strDecimalSeparator first; the settings are
// written as held, so a save changes nothing that a script is built from. A
// complete save clears w.flgScriptWasEdited and enters the file in the
// recent-files list as an event list.
//
// Results: 0; -4 when `f` is empty (nothing written); kNotCreated
// when the file cannot be created (nothing written, no message); -2 when a
// line would be longer than the event-list reader takes (a value of more than
// TextLineReader::kMaxLineLength bytes as written, a channel feed's value
// with its waveform ratio suffix, or a set of more than kMaxStreamsPerSet
// streams): nothing written, after the message kFileNotSavedText and what is
// too long (none while w.flgRemoteCommandRunning is set), the old file intact
// and w.flgScriptWasEdited unchanged; otherwise a positive error code, after the message "File Access Error : " and the code
// (none while w.flgRemoteCommandRunning is set), with the old file intact and
// w.flgScriptWasEdited unchanged.
FileResult FileSave(Session& s, const std::filesystem::path& f, const FileHooks& hooks = {});

// The sections, each appending its lines (for the save and its tests). They
// throw FileWriteError when a record that a count announces is missing.

// Header line and the 22 setting lines. A menu or check-box setting outside its
// choices, which the reader refuses, is not written: FileWriteError with
// kInternalError.
void WriteHeaderAndSettings(LineOutput& out, const Window1State& w);
// The content count, then per row of messages.ChannelContent its name,
// parameter count and per parameter name, value and edit code; the channel
// feeds (parameters from 2 of rows from 2) carry the waveform ratio suffix.
void WriteChannelContentSection(LineOutput& out, const MessagesModule& messages);
// The four post-processing lines.
void WritePostProcessing(LineOutput& out, const Window1State& w);
// The event count, then per event its name, kind code, parameters and frames.
void WriteEventSection(LineOutput& out, const MessagesModule& messages);
// Creator, creation and modification dates, script definition and the device
// library (every count there is the highest index, -1 for none).
void WriteDocumentSection(LineOutput& out, const Window1State& w, const Module1Module& module1);

// " [", M, "/", N, "=", the frequency, "]": the waveform ratio suffix of a
// channel feed's value line.
std::string WaveformRatioSuffix(uint32_t m, uint32_t n, double frequency);
// A Double as the shortest text that reads back to the same value, with "."
// as decimal separator whatever the locale.
std::string DecimalText(double value);
// The lines of the script definition, cut at CR LF, CR or LF alike; an empty
// text has no line.
std::vector<std::string> SplitScriptDefinition(const std::string& text);

}  // namespace corvalis
