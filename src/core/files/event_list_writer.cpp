/*
 * Writes a project out as an event-list file, line by line, in the order in which the event-list
 * reader takes it back. FileSave drives the work: it hands WriteLineFile one callback that runs
 * the section writers in turn over a single LineOutput, and a second one that holds the state
 * changes belonging to a save. The setting and list lines written here carry no labels, so a value
 * is known by its position and by the counts ahead of each list; adding, dropping or moving a line
 * shifts everything after it. State that does not fit the format ends the writing with a
 * FileWriteError thrown from the section at hand.
 */
#include "core/files/event_list_writer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "core/files/traffic_settings.h"
#include "core/model/content.h"
#include "core/model/device.h"
#include "core/model/event_records.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

// Guards the loops that index parameter entries by a stored count. The count may equal the number
// of entries but not pass it: with 10 entries, 10 is accepted and 11 throws. Callers run it before
// the record's first line is written.
void NeedCount(int64_t count, size_t entries) {
  if (count > static_cast<int64_t>(entries)) throw FileWriteError{};
}

// Day, month and year, each in decimal: 5 March 2024 is "5/3/2024". A date
// that was never set cannot be written.
std::string DateText(const DateTime& date) {
  if (!date.isSet) throw FileWriteError{};
  return std::to_string(date.Day) + "/" + std::to_string(date.Month) + "/" + std::to_string(date.Year);
}

// "event 3 (COMMENT)": a record of a list with its 1-based number and its
// name, for the message of a refused save.
std::string Named(const char* kind, int64_t index, const std::string& name) {
  return Fmt("%s %lld (%s)", kind, static_cast<long long>(index + 1), ShortName(name).c_str());
}

// The parameter count of an event or a frame, then name, value and edit kind
// of each counted parameter; `owner()` names the record in a refusal.
template <typename Record, typename Owner>
void WriteParameters(LineOutput& out, const Record& record, const Owner& owner) {
  // The loop does not check ParameterCount itself, so the caller must have put the record through
  // NeedCount first. The count goes out ahead of the parameters because it alone tells how many
  // groups of three lines follow.
  out.Int(record.ParameterCount);
  for (int64_t j = 0; j < record.ParameterCount; ++j) {
    const auto k = static_cast<size_t>(j);
    out.Line(record.ParameterName[k],
             [&] { return Fmt("the name of parameter %lld of ", static_cast<long long>(j + 1)) + owner(); });
    out.Line(record.ParameterValue[k], [&] {
      return "the value of " + Named("parameter", j, record.ParameterName[k]) + " of " + owner();
    });
    out.Int(record.ParameterEdit[k]);
  }
}

// Puts a carriage return between the lines and none after the last: "a" and "b" give "a\rb". An
// empty list and a list of one empty string both give an empty text.
std::string JoinAtCarriageReturns(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\r';
    text += lines[i];
  }
  return text;
}

}  // namespace

// std::to_chars ignores the locale and gives the shortest text that reads back as the same double,
// so 0.1 becomes "0.1" and 100000 becomes "1e+05". It adds no terminating null, which is why the
// string is built from the end pointer it returns.
std::string DecimalText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

// The frequency is always written with "." as decimal separator, so no
// separator is ever removed from the suffix: taking the locale's opposite
// separator out would delete the decimal point under a "," locale.
std::string WaveformRatioSuffix(uint32_t m, uint32_t n, double frequency) {
  // The leading space and the brackets are part of the form that SplitWaveformSuffix looks for at
  // the end of a line. M 1, N 2 and frequency 0.5 give " [1/2=0.5]".
  return " [" + std::to_string(m) + "/" + std::to_string(n) + "=" + DecimalText(frequency) + "]";
}

// A carriage return, a line feed or the pair of them in that order ends a piece. The last piece is
// added even when empty, so "a\r\nb\r" gives "a", "b" and "", while an empty text gives no pieces
// at all.
std::vector<std::string> SplitScriptDefinition(const std::string& text) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::string piece;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // Skips the line feed of a pair, which would otherwise count as a second break and add an
      // empty piece.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);
  return pieces;
}

void WriteHeaderAndSettings(LineOutput& out, const Window1State& w) {
  // The reader takes a menu or check-box setting only as one of its choices.
  if (!SettingsHoldTheirChoices(w.Settings())) throw FileWriteError{FileResult::kInternalError};
  out.Line(FileHeaderLine("Event List"));
  out.Int(w.iSWLevel);
  out.Int(w.iGPILevel);
  out.Int(w.iExtClockLevel);
  out.Int(w.iBusHold);
  out.Int(w.iClockSource);
  out.Int(w.iPllBypass);
  out.Int(w.iClkZin);
  out.UInt(w.iClockOutput);
  out.Int(w.iBootFrequency);
  out.Int(w.iBootCols);
  out.Int(w.iBootRows);
  out.Int(w.iPDMSetup);
  out.UInt(w.iAuxFreq);
  out.Int(w.iNbrOfIgnoredSyncLoss);
  out.Int(w.iPCMClockMode);
  out.Int(w.iPCMSampleRate);
  out.Int(w.iPCMClockDiv);
  out.Int(w.flgPxMOTrack);
  out.Int(w.iTrackAddress);
  out.Int(w.iTrackPort);
  out.Int(w.flgEnableAutoRestart);
  out.Int(w.iRestartDelay);
}

void WriteChannelContentSection(LineOutput& out, const MessagesModule& messages) {
  out.Int(messages.iStreamCount);
  for (int64_t i = 0; i < messages.iStreamCount; ++i) {
    const Content& row = NeedAt(messages.ChannelContent, i);
    NeedCount(row.ParameterCount, Content::kParameterEntries);
    const auto owner = [i, &row] { return Named("generator stream", i, row.Name); };
    out.Line(row.Name, [&owner] { return "the name of " + owner(); });
    out.Int(row.ParameterCount);
    for (int64_t j = 0; j < row.ParameterCount; ++j) {
      const auto k = static_cast<size_t>(j);
      out.Line(row.ParameterName[k],
               [&] { return Fmt("the name of parameter %lld of ", static_cast<long long>(j + 1)) + owner(); });
      const auto value = [&] {
        return "the value of " + Named("parameter", j, row.ParameterName[k]) + " of " + owner();
      };
      // Both indexes are zero-based, so the ratio suffix starts with the third parameter of the
      // third stream. The first two streams, and the first two parameters of the others, are
      // written as the bare value.
      if (i > 1 && j > 1) {
        out.Line(row.ParameterValue[k] + WaveformRatioSuffix(row.M[k], row.N[k], row.Frequency[k]),
                 [&value] { return value() + " (with its waveform ratio)"; });
      } else {
        out.Line(row.ParameterValue[k], value);
      }
      out.UInt(row.ParameterEdit[k]);
    }
  }
}

void WritePostProcessing(LineOutput& out, const Window1State& w) {
  out.Int(w.iInsertPing);
  out.Line(w.strPingFrame, [] { return std::string("the PING interval"); });
  out.Int(w.iInsertSSP);
  // A fixed line that no setting supplies. It keeps its place in the line order: without it the
  // event count that comes next would be read one line too early.
  out.Line("0");
}

void WriteEventSection(LineOutput& out, const MessagesModule& messages) {
  out.Int(messages.EventItemCount);
  for (int64_t i = 0; i < messages.EventItemCount; ++i) {
    const MsgEvent& event = NeedAt(messages.EventList, i);
    NeedCount(event.ParameterCount, MsgEvent::kParameterEntries);
    const auto owner = [i, &event] { return Named("event", i, event.Name); };
    out.Line(event.Name, [&owner] { return "the name of " + owner(); });
    out.Line(event.Code, [&owner] { return "the code of " + owner(); });
    WriteParameters(out, event, owner);
    out.Int(event.FrameCount);
    for (int64_t f = 0; f < event.FrameCount; ++f) {
      // FrameCount, not the size of Frames, sets how many frames are written, so each one is
      // fetched through NeedAt.
      const Frame& frame = NeedAt(event.Frames, f);
      NeedCount(frame.ParameterCount, Frame::kParameterEntries);
      const auto frameOwner = [f, &frame, &owner] { return Named("frame", f, frame.Name) + " of " + owner(); };
      out.Line(frame.Name, [&frameOwner] { return "the name of " + frameOwner(); });
      WriteParameters(out, frame, frameOwner);
    }
  }
}

void WriteDocumentSection(LineOutput& out, const Window1State& w, const Module1Module& module1) {
  out.Line(w.strCreator, [] { return std::string("the creator"); });
  out.Line(DateText(w.dCreationDate));
  out.Line(DateText(w.dModificationDate));
  // The description text is strScriptDefArray joined at carriage returns.
  const std::vector<std::string> pieces = SplitScriptDefinition(JoinAtCarriageReturns(w.strScriptDefArray));
  // From here on, list sizes are written as the highest index: three pieces give 2 and an empty
  // list gives -1. The cast comes before the subtraction because an unsigned size of 0 would wrap
  // around. The number comes from the split pieces, since an entry of strScriptDefArray with a
  // line break inside becomes several lines.
  out.Int(static_cast<int64_t>(pieces.size()) - 1);
  for (size_t p = 0; p < pieces.size(); ++p) {
    out.Line(pieces[p], [p] { return Fmt("line %zu of the script definition", p + 1); });
  }

  const auto& devices = module1.Devices;
  out.Int(static_cast<int64_t>(devices.size()) - 1);
  for (size_t d = 0; d < devices.size(); ++d) {
    const Device& device = Need(devices[d]);
    const auto owner = [d, &device] { return Named("device", static_cast<int64_t>(d), device.Name); };
    out.Line(device.Name, [&owner] { return "the name of " + owner(); });
    out.Line(device.Logo, [&owner] { return "the icon file of " + owner(); });
    out.UInt(device.SCP_DevID_0);
    out.UInt(device.SCP_DevID_1);
    out.UInt(device.SCP_DevID_2);
    out.UInt(device.SCP_DevID_3);
    out.UInt(device.SCP_DevID_4);
    out.UInt(device.SCP_DevID_5);
    out.Int(static_cast<int64_t>(device.Ports.size()) - 1);
    for (size_t p = 0; p < device.Ports.size(); ++p) {
      const DataPort& port = Need(device.Ports[p]);
      const auto portOwner = [p, &port, &owner] {
        return Named("data port", static_cast<int64_t>(p), port.Name) + " of " + owner();
      };
      out.Line(port.Name, [&portOwner] { return "the name of " + portOwner(); });
      out.Line(port.Logo, [&portOwner] { return "the icon file of " + portOwner(); });
      out.Int(port.ID);
    }
    out.Int(static_cast<int64_t>(device.Registers.size()) - 1);
    for (size_t r = 0; r < device.Registers.size(); ++r) {
      const Register& reg = Need(device.Registers[r]);
      const size_t fields = reg.BitFieldName.size();
      // The three bit-field lists run in parallel and share one written count, taken from the
      // names. Unequal lengths would make the loop below index past the shorter list or drop
      // entries of the longer one.
      if (reg.BitFieldStartBit.size() != fields || reg.BitFieldStopBit.size() != fields)
        throw FileWriteError{};
      const auto registerOwner = [r, &reg, &owner] {
        return Named("register", static_cast<int64_t>(r), reg.Name) + " of " + owner();
      };
      out.Line(reg.Name, [&registerOwner] { return "the name of " + registerOwner(); });
      out.UInt(reg.Address);
      out.Line(reg.RW, [&registerOwner] { return "the access of " + registerOwner(); });
      out.Int(static_cast<int64_t>(fields) - 1);
      for (size_t k = 0; k < fields; ++k) {
        out.Line(reg.BitFieldName[k], [k, &registerOwner] {
          return Fmt("the name of bit field %zu of ", k + 1) + registerOwner();
        });
        out.UInt(reg.BitFieldStartBit[k]);
        out.UInt(reg.BitFieldStopBit[k]);
      }
    }
  }
}

FileResult FileSave(Session& s, const fs::path& f, const FileHooks& hooks) {
  Window1State& w = s.Window1;
  Module1Module& module1 = s.Module1;
  // Refreshed before the path is looked at, so it changes even when an empty path ends the save on
  // the next line.
  module1.strDecimalSeparator = Module1Module::GetDecimalSeparator();
  if (f.empty()) return FileResult::kFileNotFound;
  return WriteLineFile(
      f, hooks, w.flgRemoteCommandRunning != 0,
      [&s, &w](LineOutput& out) {
        // The file is read back by the event-list reader: no line may pass its limit.
        out.LimitLineLength();
        WriteHeaderAndSettings(out, w);
        WriteChannelContentSection(out, s.Messages);
        WriteStreamSets(out, s.Module1);
        WritePostProcessing(out, w);
        WriteEventSection(out, s.Messages);
        WriteDocumentSection(out, w, s.Module1);
      },
      [&] {
        // These changes sit in a callback of their own, so WriteLineFile decides whether they take
        // place; a refused path above never reaches them. The recent-files hook is optional and is
        // tested before the call.
        w.flgScriptWasEdited = 0;
        if (hooks.SetOpenRecent) hooks.SetOpenRecent(f, 0);
      });
}

}  // namespace corvalis
