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

void NeedCount(int64_t count, size_t entries) {
  if (count > static_cast<int64_t>(entries)) throw FileWriteError{};
}

// Day, month and year, each in decimal: 5 March 2024 is "5/3/2024". A date
// that was never set cannot be written.
std::string DateText(const DateTime& date) {
  if (!date.isSet) throw FileWriteError{};
  return std::to_string(date.Day) + "/" + std::to_string(date.Month) + "/" + std::to_string(date.Year);
}

// The parameter count of an event or a frame, then name, value and edit kind
// of each counted parameter.
template <typename Record>
void WriteParameters(LineOutput& out, const Record& record) {
  out.Int(record.ParameterCount);
  for (int64_t j = 0; j < record.ParameterCount; ++j) {
    const auto k = static_cast<size_t>(j);
    out.Line(record.ParameterName[k]);
    out.Line(record.ParameterValue[k]);
    out.Int(record.ParameterEdit[k]);
  }
}

std::string JoinAtCarriageReturns(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\r';
    text += lines[i];
  }
  return text;
}

}  // namespace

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
  return " [" + std::to_string(m) + "/" + std::to_string(n) + "=" + DecimalText(frequency) + "]";
}

std::vector<std::string> SplitScriptDefinition(const std::string& text) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::string piece;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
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
    out.Line(row.Name);
    out.Int(row.ParameterCount);
    for (int64_t j = 0; j < row.ParameterCount; ++j) {
      const auto k = static_cast<size_t>(j);
      out.Line(row.ParameterName[k]);
      if (i > 1 && j > 1) {
        out.Line(row.ParameterValue[k] + WaveformRatioSuffix(row.M[k], row.N[k], row.Frequency[k]));
      } else {
        out.Line(row.ParameterValue[k]);
      }
      out.UInt(row.ParameterEdit[k]);
    }
  }
}

void WritePostProcessing(LineOutput& out, const Window1State& w) {
  out.Int(w.iInsertPing);
  out.Line(w.strPingFrame);
  out.Int(w.iInsertSSP);
  out.Line("0");
}

void WriteEventSection(LineOutput& out, const MessagesModule& messages) {
  out.Int(messages.EventItemCount);
  for (int64_t i = 0; i < messages.EventItemCount; ++i) {
    const MsgEvent& event = NeedAt(messages.EventList, i);
    NeedCount(event.ParameterCount, MsgEvent::kParameterEntries);
    out.Line(event.Name);
    out.Line(event.Code);
    WriteParameters(out, event);
    out.Int(event.FrameCount);
    for (int64_t f = 0; f < event.FrameCount; ++f) {
      const Frame& frame = NeedAt(event.Frames, f);
      NeedCount(frame.ParameterCount, Frame::kParameterEntries);
      out.Line(frame.Name);
      WriteParameters(out, frame);
    }
  }
}

void WriteDocumentSection(LineOutput& out, const Window1State& w, const Module1Module& module1) {
  out.Line(w.strCreator);
  out.Line(DateText(w.dCreationDate));
  out.Line(DateText(w.dModificationDate));
  // The description text is strScriptDefArray joined at carriage returns.
  const std::vector<std::string> pieces = SplitScriptDefinition(JoinAtCarriageReturns(w.strScriptDefArray));
  out.Int(static_cast<int64_t>(pieces.size()) - 1);
  for (const std::string& piece : pieces) out.Line(piece);

  const auto& devices = module1.Devices;
  out.Int(static_cast<int64_t>(devices.size()) - 1);
  for (const auto& devicePtr : devices) {
    const Device& device = Need(devicePtr);
    out.Line(device.Name);
    out.Line(device.Logo);
    out.UInt(device.SCP_DevID_0);
    out.UInt(device.SCP_DevID_1);
    out.UInt(device.SCP_DevID_2);
    out.UInt(device.SCP_DevID_3);
    out.UInt(device.SCP_DevID_4);
    out.UInt(device.SCP_DevID_5);
    out.Int(static_cast<int64_t>(device.Ports.size()) - 1);
    for (const auto& portPtr : device.Ports) {
      const DataPort& port = Need(portPtr);
      out.Line(port.Name);
      out.Line(port.Logo);
      out.Int(port.ID);
    }
    out.Int(static_cast<int64_t>(device.Registers.size()) - 1);
    for (const auto& registerPtr : device.Registers) {
      const Register& reg = Need(registerPtr);
      const size_t fields = reg.BitFieldName.size();
      if (reg.BitFieldStartBit.size() != fields || reg.BitFieldStopBit.size() != fields)
        throw FileWriteError{};
      out.Line(reg.Name);
      out.UInt(reg.Address);
      out.Line(reg.RW);
      out.Int(static_cast<int64_t>(fields) - 1);
      for (size_t k = 0; k < fields; ++k) {
        out.Line(reg.BitFieldName[k]);
        out.UInt(reg.BitFieldStartBit[k]);
        out.UInt(reg.BitFieldStopBit[k]);
      }
    }
  }
}

FileResult FileSave(Session& s, const fs::path& f, const FileHooks& hooks) {
  Window1State& w = s.Window1;
  Module1Module& module1 = s.Module1;
  module1.strDecimalSeparator = Module1Module::GetDecimalSeparator();
  if (f.empty()) return FileResult::kFileNotFound;
  return WriteLineFile(
      f, hooks, w.flgRemoteCommandRunning != 0,
      [&s, &w](LineOutput& out) {
        WriteHeaderAndSettings(out, w);
        WriteChannelContentSection(out, s.Messages);
        WriteStreamSets(out, s.Module1);
        WritePostProcessing(out, w);
        WriteEventSection(out, s.Messages);
        WriteDocumentSection(out, w, s.Module1);
      },
      [&] {
        w.flgScriptWasEdited = 0;
        if (hooks.SetOpenRecent) hooks.SetOpenRecent(f, 0);
      });
}

}  // namespace corvalis
