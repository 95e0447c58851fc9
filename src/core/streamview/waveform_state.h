// The waveform plot's parts of the viewer state, as the small values that
// the plot arithmetic works on, and back.
#pragma once

#include "core/streamview/data_stream_view_state.h"
#include "core/streamview/overview_strip.h"
#include "core/streamview/waveform_cursors.h"
#include "core/streamview/waveform_navigation.h"

namespace corvalis {

TimeWindows WindowsOf(const DataStreamViewState& s);
void Store(DataStreamViewState& s, const TimeWindows& w);

TraceCursors CursorsOf(const DataStreamViewState& s);
void Store(DataStreamViewState& s, const TraceCursors& c);

WaveformMouse WaveformMouseOf(const DataStreamViewState& s);
void Store(DataStreamViewState& s, const WaveformMouse& m);

// The strip shares iXinit with the waveform canvas.
StripMouse StripMouseOf(const DataStreamViewState& s);
void Store(DataStreamViewState& s, const StripMouse& m);

CursorReadoutInputs CursorReadoutsOf(const DataStreamViewState& s);

}  // namespace corvalis
