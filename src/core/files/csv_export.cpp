/*
 * Writes a readable summary of the session as text lines, in four sections parted by empty lines:
 * settings, generator streams, stream-library sets and events. WriteCSVList only reads the session
 * and sends its lines to the given output, so it can run without a file. FileExportCSVList hands
 * it to WriteLineFile, which deals with the file and the messages.
 */
#include "core/files/csv_export.h"

#include <memory>
#include <string>

#include "core/model/content.h"
#include "core/model/event_records.h"
#include "core/model/session.h"
#include "core/model/stream.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

std::string Num(int64_t value) {
  return std::to_string(value);
}

}  // namespace

// The counts stored in the session drive the loops, not the sizes of the lists. A count larger
// than its list therefore ends the export with an exception instead of a shortened section.
void WriteCSVList(LineOutput& out, const Session& session) {
  const Window1State& w = session.Window1;
  const MessagesModule& messages = session.Messages;
  const Module1Module& module1 = session.Module1;
  out.Line(FileHeaderLine("Event List"));
  out.Line("DododOzer signaling level," + Num(w.iSWLevel));
  out.Line("GPI signaling level," + Num(w.iGPILevel));
  out.Line("External clock level," + Num(w.iExtClockLevel));
  out.Line("BusHold," + Num(w.iBusHold));
  out.Line("Clock source," + Num(w.iClockSource));
  out.Line("PLL Bypass," + Num(w.iPllBypass));
  out.Line("Input clock impedance," + Num(w.iClkZin));
  out.Line("Clock output," + std::to_string(static_cast<unsigned>(w.iClockOutput)));
  out.Line("Boot frequency (in Hz)," + Num(w.iBootFrequency));
  out.Line("Boot frame shape (columns)," + Num(w.iBootCols));
  out.Line("Boot frame shape (rows)," + Num(w.iBootRows));
  out.Line("GPI connector setup," + Num(w.iPDMSetup));
  out.Line("Auxiliary frequency (in Hz)," + std::to_string(w.iAuxFreq));
  out.Line("PCM clock mode," + Num(w.iPCMClockMode));
  out.Line("PCM sample rate," + Num(w.iPCMSampleRate));
  out.Line("PCM clock divider," + Num(w.iPCMClockDiv));
  out.Line("");

  // The row number written in front starts at 0, like the index into ChannelContent.
  for (int64_t i = 0; i < messages.iStreamCount; ++i) {
    const Content& row = NeedAt(messages.ChannelContent, i);
    out.Line(Num(i) + ", " + row.Name + ", " + row.Summary());
  }
  out.Line("");

  // The heading numbers the sets 0 to 3, while the stream lines below it use letters, so "Stream
  // set 1" is followed by streams marked B.
  for (int64_t s = 0; s < 4; ++s) {
    const StreamCollection& set = Need(module1.Streams[static_cast<size_t>(s)]);
    out.Line("Stream set " + Num(s) + ", columns=" + Num(set.iFrameColumns) +
             ", rows=" + Num(set.iFrameRows) + ", Frequency=" + Num(set.iBusFrequency));
    // Set 1 gives 'A' + 1 = 'B', so its stream 3 starts with "- B3/" and the stream's name.
    const char letter = static_cast<char>('A' + s);
    for (int64_t j = 0; j < set.iNumberOfStream; ++j) {
      const Stream& stream = NeedAt(set.DataStream, j);
      // The explicit std::string is needed: adding a char to the bare literal would move the
      // pointer instead of joining text.
      out.Line(std::string("- ") + letter + Num(j) + "/" + stream.Name +
               ", Length=" + Num(stream.iSampleLength) + ", Interval=" + Num(stream.iSampleInterval) +
               ", Hstart=" + Num(stream.iHStart) + ", Hstop=" + Num(stream.iHStop) +
               ", Offset1=" + Num(stream.iBlockOffset) + ", Offset2=" + Num(stream.iSubBlockOffset) +
               ", BPM=" + Num(stream.iBlockPackingMode) + ", BGC=" + Num(stream.iBlockGroupCount) +
               ", PFM=" + Num(stream.iPortFlowMode) + ", ");
    }
  }
  out.Line("");

  // Events follow in list order, one line each and without a number, unlike the generator streams.
  for (int64_t i = 0; i < messages.EventItemCount; ++i) {
    const MsgEvent& event = NeedAt(messages.EventList, i);
    out.Line(event.Name + ", " + event.Summary());
  }
}

// The empty path is turned away before WriteLineFile is called, so that case can raise no message.
// The third argument is true while a remote command runs and keeps the error message from being
// shown.
FileResult FileExportCSVList(const Session& s, const fs::path& f, const FileHooks& hooks) {
  if (f.empty()) return FileResult::kFileNotFound;
  return WriteLineFile(f, hooks, s.Window1.flgRemoteCommandRunning != 0,
                       [&s](LineOutput& out) { WriteCSVList(out, s); });
}

}  // namespace corvalis
