#include "core/files/event_list_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/events/event_types.h"
#include "core/fileio/line_reader.h"
#include "core/files/startup.h"
#include "core/files/stream_set_block.h"
#include "core/files/traffic_settings.h"
#include "core/model/content.h"
#include "core/model/device.h"
#include "core/model/event_records.h"
#include "core/events/macro_expansion.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr int64_t kMaxContentParameters = static_cast<int64_t>(Content::kParameterEntries);
// The early layout stores the channel feeds only, behind two fixed parameters.
constexpr int64_t kMaxEarlyChannels = kMaxContentParameters - 2;
constexpr int64_t kMaxEventParameters = static_cast<int64_t>(MsgEvent::kParameterEntries);
constexpr int64_t kMaxFrameParameters = static_cast<int64_t>(Frame::kParameterEntries);
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

// File revision numbers of the gates.
constexpr int64_t kRev1_0_2 = 10002;
constexpr int64_t kRev1_0_3 = 10003;
constexpr int64_t kRev1_0_4 = 10004;
constexpr int64_t kRev1_1_0 = 10100;
constexpr int64_t kRev1_2_1 = 10201;
constexpr int64_t kRev1_2_3 = 10203;
constexpr int64_t kRev1_2_6 = 10206;
constexpr int64_t kRev1_2_18 = 10218;
constexpr int64_t kRev1_2_19 = 10219;
constexpr int64_t kRev1_2_20 = 10220;

// The file does not hold what its layout calls for: -2.
struct FormatError {};

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A finite decimal number with "." or "," as decimal separator.
std::optional<double> ParseDecimal(const std::string& text) {
  std::string normal = Trim(text);
  for (char& c : normal) {
    if (c == ',') c = '.';
  }
  if (normal.empty()) return std::nullopt;
  const char* first = normal.data();
  if (*first == '+') ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, normal.data() + normal.size(), value);
  if (error != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

struct FileDate {
  int64_t day = 0;
  int64_t month = 0;
  int64_t year = 0;
};

// Everything a load takes from the file, held until the whole file has been
// read.
// A file keeps an event's parameters up to its count only. ACTIVATE CLOCK STOP holds its restart
// delay behind a count of 0, and its expansion copies that entry into the Clock Pause frame (the
// last one): the entry is taken back from that frame as read, so that expanding the event again (a
// load with the automator's replacement, a change of the settings or of the stream library) writes
// back the value read.
void RestoreHiddenRestartDelay(MsgEvent& event) {
  if (event.ParameterCount > 0 || EventKindOfFileName(event.Name) != EventKind::ActivateClockStop) return;
  const size_t pause = event.Frames.size() == 3 ? 2 : 1;
  if (pause >= event.Frames.size() || !event.Frames[pause]) return;
  event.ParameterValue[0] = event.Frames[pause]->ParameterValue[0];
}

struct Staging {
  bool settingsRead = false;
  GeneratorSettings settings;
  bool contentsRead = false;
  std::vector<std::shared_ptr<Content>> contents;
  bool setsRead = false;
  std::array<std::shared_ptr<StreamCollection>, 4> sets;
  int64_t iInsertPing = 0;
  int64_t iInsertSSP = 0;
  std::string pingFrameText;
  std::vector<std::shared_ptr<MsgEvent>> events;
  // Files of revision 1.0.4 and later: creator, dates and script definition.
  bool descriptionRead = false;
  std::string creator;
  FileDate created;
  FileDate modified;
  std::vector<std::string> scriptDef;
  bool replaceDevices = false;
  std::vector<std::shared_ptr<Device>> devices;
};

// The template frames that the upgrades copy. Taken from `messages` when they
// exist; otherwise built once for the reader alone.
const Frame& UpgradeTemplate(const MessagesModule* messages, bool ping) {
  if (messages != nullptr) {
    const std::shared_ptr<Frame>& own = ping ? messages->DumPingCmd : messages->DumSSP;
    if (own) return *own;
  }
  static const MessagesModule* const fallback = [] {
    auto* module = new MessagesModule();
    module->BuildTemplates();
    return module;
  }();
  return ping ? *fallback->DumPingCmd : *fallback->DumSSP;
}

class Parser {
 public:
  Parser(TextLineReader& source, const Session& session, int64_t revision, bool append, Staging& out)
      : source_(source),
        module1_(session.Module1),
        messages_(session.Messages),
        revision_(revision),
        append_(append),
        automatorReplace_(session.Window1.flgAutomatorReplace),
        out_(out) {}

  void ReadAll() {
    ReadSettings();
    // A menu or check-box setting that none of its choices shows is no setting of the program's.
    if (out_.settingsRead && !SettingsHoldTheirChoices(out_.settings)) throw FormatError{};
    ReadContents();
    ReadStreamSetsAndPing();
    ReadEvents();
    if (revision_ > kRev1_0_3) ReadDescription();
  }

 private:
  // ---- Lines ----
  bool NextLine(std::string& line) {
    if (source_.Next(line)) {
      // No value of the file may carry a control character: it would reach the XML script.
      if (HoldsControlCharacter(line)) throw FormatError{};
      return true;
    }
    if (source_.Failed()) throw FormatError{};
    return false;
  }
  std::string Text() {
    std::string line;
    if (!NextLine(line)) throw FormatError{};
    return line;
  }
  void Skip(int64_t lines = 1) {
    for (int64_t i = 0; i < lines; ++i) Text();
  }
  static int64_t ToNumber(const std::string& line) {
    int64_t value = 0;
    if (!ParseIntegerLine(line, value)) throw FormatError{};
    return value;
  }
  int64_t Number() { return ToNumber(Text()); }
  // A number of items that follow: at most `limit`; a negative count reads
  // no item and counts as 0.
  int64_t Count(int64_t limit) {
    const int64_t n = Number();
    if (n > limit) throw FormatError{};
    return n < 0 ? 0 : n;
  }
  // The highest index of the items that follow (count - 1); below 0 no item.
  int64_t HighestIndex() {
    const int64_t n = Number();
    return n < 0 ? -1 : n;
  }
  std::string Value() {
    std::string value = Text();
    if (automatorReplace_ == 1) value = ReplaceAutomatorTags(value, module1_.strAutomator);
    return value;
  }

  // ---- Settings ----
  void ReadSettings() {
    const bool early = revision_ < kRev1_1_0;
    if (append_) {
      int64_t lines;
      if (early) {
        lines = revision_ <= kRev1_0_2 ? 13 : revision_ <= kRev1_0_4 ? 14 : 15;
      } else {
        lines = revision_ <= kRev1_2_6    ? 14
                : revision_ <= kRev1_2_19 ? 17
                : revision_ <= kRev1_2_20 ? 20
                                          : 22;
      }
      Skip(lines);
      return;
    }
    GeneratorSettings& s = out_.settings;
    out_.settingsRead = true;
    s.iSWLevel = Number();
    s.iGPILevel = Number();
    s.iExtClockLevel = Number();
    s.iBusHold = Number();
    s.iClockSource = Number();
    s.iPllBypass = Number();
    if (early) {
      if (revision_ > kRev1_0_2) s.iClkZin = Number();
      s.iBootFrequency = Number();
      Skip();
      s.iBootCols = Number();
      s.iBootRows = Number();
      s.iPDMSetup = Number();
      s.iAuxFreq = static_cast<uint32_t>(Number());
      Skip();
      if (revision_ > kRev1_0_4) s.iNbrOfIgnoredSyncLoss = Number();
      s.iClockOutput = 0;
      return;
    }
    s.iClkZin = Number();
    s.iClockOutput = static_cast<uint8_t>(Number());
    s.iBootFrequency = Number();
    s.iBootCols = Number();
    s.iBootRows = Number();
    s.iPDMSetup = Number();
    s.iAuxFreq = static_cast<uint32_t>(Number());
    s.iNbrOfIgnoredSyncLoss = Number();
    if (revision_ > kRev1_2_6) {
      s.iPCMClockMode = Number();
      s.iPCMSampleRate = Number();
      s.iPCMClockDiv = Number();
    } else {
      s.iPCMClockMode = 0;
      s.iPCMSampleRate = 2;
      s.iPCMClockDiv = 6;
    }
    if (revision_ > kRev1_2_19) {
      s.flgPxMOTrack = Number();
      s.iTrackAddress = Number();
      s.iTrackPort = Number();
    } else {
      s.flgPxMOTrack = 0;
      s.iTrackAddress = 1;
      s.iTrackPort = 1;
    }
    if (revision_ > kRev1_2_20) {
      s.flgEnableAutoRestart = Number();
      s.iRestartDelay = Number();
    } else {
      s.flgEnableAutoRestart = 0;
      s.iRestartDelay = 200;
    }
  }

  // ---- Generator stream list ----
  void ReadContents() {
    if (revision_ < kRev1_1_0) {
      ReadEarlyContents();
    } else {
      ReadCurrentContents();
    }
  }

  void ReadEarlyContents() {
    const int64_t streams = Count(kNoLimit);
    if (!append_) {
      out_.contentsRead = true;
      out_.contents.push_back(ConnectorPortContent(true));
      out_.contents.push_back(ConnectorPortContent(false));
    }
    for (int64_t i = 0; i < streams; ++i) {
      const std::string definition = Text();
      const int64_t channels = Count(kMaxEarlyChannels);
      if (append_) {
        Skip(channels);
        continue;
      }
      auto content = std::make_shared<Content>();
      content->Name = "Set TG Stream";
      content->ParameterName[0] = "Stream Definition (S)";
      content->ParameterValue[0] = definition;
      content->ParameterEdit[0] = 1;
      content->ParameterName[1] = "Data Lane (L)";
      content->ParameterValue[1] = "0 - Primary Data Lane 0";
      content->ParameterEdit[1] = 1;
      content->ParameterCount = channels + 2;
      for (int64_t j = 2; j < content->ParameterCount; ++j) {
        // The early layout numbered its channel feeds from 0.
        const std::string n = std::to_string(j - 2);
        const auto k = static_cast<size_t>(j);
        content->ParameterName[k] = "Channel " + n + " feed (Ch" + n + ")";
        content->ParameterValue[k] = Text();
        content->ParameterEdit[k] = 1;
      }
      out_.contents.push_back(std::move(content));
    }
  }

  void ReadCurrentContents() {
    const int64_t count = Count(kNoLimit);
    if (!append_) out_.contentsRead = true;
    for (int64_t i = 0; i < count; ++i) {
      if (append_) {
        Skip();
        Skip(3 * Count(kMaxContentParameters));
        continue;
      }
      auto content = std::make_shared<Content>();
      content->Name = Text();
      content->ParameterCount = Count(kMaxContentParameters);
      for (int64_t j = 0; j < content->ParameterCount; ++j) {
        const auto k = static_cast<size_t>(j);
        content->ParameterName[k] = Text();
        const WaveformValue value = SplitWaveformSuffix(Text());
        content->ParameterValue[k] = value.value;
        content->M[k] = value.M;
        content->N[k] = value.N;
        content->Frequency[k] = value.frequency;
        content->ParameterEdit[k] = static_cast<uint8_t>(Number());
      }
      out_.contents.push_back(std::move(content));
    }
  }

  // ---- Stream-library sets and ping lines ----
  void ReadStreamSetsAndPing() {
    if (append_) {
      for (int s = 0; s < 4; ++s) {
        const int64_t count = Count(kMaxStreamsPerSet);
        Skip(3 + 15 * count);
      }
      Skip(4);
      return;
    }
    out_.setsRead = true;
    const auto next = [this](std::string& line) { return NextLine(line); };
    if (ReadStreamSets(next, module1_.ColorSet, out_.sets) != FileResult::kOk) throw FormatError{};
    out_.iInsertPing = Number();
    // While insertion is on, the field shows the interval that the script takes.
    out_.pingFrameText = PingFieldText(out_.iInsertPing, Text());
    out_.iInsertSSP = Number();
    Skip();
  }

  // ---- Events ----
  void ReadEvents() {
    const int64_t count = Count(kNoLimit);
    for (int64_t i = 0; i < count; ++i) {
      auto event = std::make_shared<MsgEvent>(std::string());
      event->Name = Text();
      event->Code = Text();
      event->ParameterCount = Count(kMaxEventParameters);
      for (int64_t j = 0; j < event->ParameterCount; ++j) {
        const auto k = static_cast<size_t>(j);
        event->ParameterName.Set(k, Text());
        event->ParameterValue[k] = Value();
        event->ParameterEdit[k] = Number();
      }
      const int64_t frames = Count(kNoLimit);
      for (int64_t j = 0; j < frames; ++j) {
        auto frame = std::make_shared<Frame>(std::string());
        frame->Name = Text();
        frame->ParameterCount = Count(kMaxFrameParameters);
        for (int64_t m = 0; m < frame->ParameterCount; ++m) {
          const auto k = static_cast<size_t>(m);
          frame->ParameterName[k] = Text();
          frame->ParameterValue[k] = Value();
          frame->ParameterEdit[k] = Number();
        }
        event->AddFrame(std::move(frame));
      }
      UpgradeEvent(*event, revision_, &messages_);
      RestoreHiddenRestartDelay(*event);
      // Names as a new event of the kind has them are kept once for all such events.
      event->ParameterName.ShareWith(ParameterNamesOf(EventKindOfFileName(event->Name)));
      out_.events.push_back(std::move(event));
    }
  }

  // ---- Creator, dates, script definition, device library ----
  FileDate Date() {
    const std::string line = Text();
    if (CountFields(line, "/") < 3) throw FormatError{};
    FileDate date;
    date.day = ToNumber(NthField(line, "/", 1));
    date.month = ToNumber(NthField(line, "/", 2));
    date.year = ToNumber(NthField(line, "/", 3));
    if (date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12 || date.year < 1 ||
        date.year > 9999) {
      throw FormatError{};
    }
    return date;
  }

  void ReadDescription() {
    out_.descriptionRead = true;
    out_.creator = Text();
    out_.created = Date();
    out_.modified = Date();
    const int64_t lastLine = HighestIndex();
    for (int64_t i = 0; i <= lastLine; ++i) out_.scriptDef.push_back(Text());

    // An empty device count line, or a file that ends there, keeps the device
    // library, and so does any other count below 0, except that "-1", which
    // stands for an empty library, empties it in a normal load.
    std::string countLine;
    if (!NextLine(countLine) || countLine.empty()) return;
    const int64_t lastDevice = ToNumber(countLine);
    if (lastDevice < -1 || (lastDevice == -1 && append_)) return;
    out_.replaceDevices = true;
    for (int64_t d = 0; d <= lastDevice; ++d) out_.devices.push_back(ReadDevice());
  }

  std::shared_ptr<Device> ReadDevice() {
    auto device = std::make_shared<Device>(std::string());
    device->Name = Text();
    device->Logo = Text();
    device->SCP_DevID_0 = static_cast<uint8_t>(Number());
    device->SCP_DevID_1 = static_cast<uint8_t>(Number());
    device->SCP_DevID_2 = static_cast<uint8_t>(Number());
    device->SCP_DevID_3 = static_cast<uint8_t>(Number());
    device->SCP_DevID_4 = static_cast<uint8_t>(Number());
    device->SCP_DevID_5 = static_cast<uint8_t>(Number());
    const int64_t lastPort = HighestIndex();
    for (int64_t j = 0; j <= lastPort; ++j) {
      auto port = std::make_shared<DataPort>();
      port->Name = Text();
      port->Logo = Text();
      port->ID = Number();
      // The file's port-register values (those of a new port, since the file does not carry
      // them) are the library's values: they count as set individually, so that showing the
      // port in the device library editor does not replace them with the type's defaults.
      for (size_t k = 0; k < DataPort::NoPortRegister; ++k) port->PortRegEdited[k] = 1;
      device->Ports.push_back(std::move(port));
    }
    const int64_t lastRegister = HighestIndex();
    for (int64_t j = 0; j <= lastRegister; ++j) {
      auto reg = std::make_shared<Register>();
      reg->Name = Text();
      reg->Address = static_cast<uint32_t>(Number());
      reg->RW = Text();
      const int64_t lastField = HighestIndex();
      for (int64_t k = 0; k <= lastField; ++k) {
        reg->BitFieldName.push_back(Text());
        reg->BitFieldStartBit.push_back(static_cast<uint8_t>(Number()));
        reg->BitFieldStopBit.push_back(static_cast<uint8_t>(Number()));
      }
      device->Registers.push_back(std::move(reg));
    }
    return device;
  }

  TextLineReader& source_;
  const Module1Module& module1_;
  const MessagesModule& messages_;
  int64_t revision_;
  bool append_;
  int64_t automatorReplace_;
  Staging& out_;
};

// The state a load may replace, kept so that a failure after the staged
// data went in can put everything back.
struct LiveBackup {
  GeneratorSettings settings;
  PostProcessing postProcessing;
  std::vector<std::shared_ptr<MsgEvent>> events;
  std::vector<std::shared_ptr<Content>> contents;
  std::array<std::shared_ptr<StreamCollection>, 5> sets;

  static LiveBackup Take(const Window1State& w, const MessagesModule& messages, const Module1Module& module1) {
    return {w.Settings(), w.PostProcess(), messages.EventList, messages.ChannelContent, module1.Streams};
  }

  void Restore(Window1State& w, MessagesModule& messages, Module1Module& module1) const {
    w.Settings() = settings;
    w.PostProcess() = postProcessing;
    messages.SetEvents(events);
    messages.SetContent(contents);
    module1.Streams = sets;
  }
};

// Puts the staged data in place. The macro expansion of the new events, when
// the automator asks for it, runs after the settings, stream sets and events
// are in and before the creator, dates and device library are, so it sees
// what it saw when the file was read section by section.
void Commit(Session& s, const std::filesystem::path& file, bool append, Staging& staged,
            EventListLoadResult& result) {
  Window1State& w = s.Window1;
  MessagesModule& messages = s.Messages;
  Module1Module& module1 = s.Module1;
  const LiveBackup backup = LiveBackup::Take(w, messages, module1);
  const int64_t base = append ? static_cast<int64_t>(messages.EventList.size()) : 0;
  try {
    if (staged.settingsRead) {
      w.Settings() = staged.settings;
      // The file keeps only the menu positions of the PCM sample rate and MCLK divider: the
      // bit clock and divider follow them, before any expansion reads them.
      DerivePCMClockValues(w);
    }
    if (staged.contentsRead) messages.SetContent(std::move(staged.contents));
    if (staged.setsRead) {
      for (size_t k = 0; k < 4; ++k) module1.Streams[k] = std::move(staged.sets[k]);
      w.iInsertPing = staged.iInsertPing;
      w.iInsertSSP = staged.iInsertSSP;
      w.strPingFrame = staged.pingFrameText;
    }
    std::vector<std::shared_ptr<MsgEvent>> events;
    if (append) events = messages.EventList;
    events.insert(events.end(), staged.events.begin(), staged.events.end());
    messages.SetEvents(std::move(events));
    if (w.flgAutomatorReplace == 1) {
      for (int64_t i = base; i < messages.EventItemCount; ++i) SetMacroParameters(s, i);
    }
  } catch (...) {
    backup.Restore(w, messages, module1);
    throw;
  }

  // Nothing below can fail.
  if (staged.descriptionRead) {
    w.strCreator = std::move(staged.creator);
    w.dCreationDate.SetDate(staged.created.year, staged.created.month, staged.created.day);
    w.dModificationDate.SetDate(staged.modified.year, staged.modified.month, staged.modified.day);
    w.strScriptDefArray = std::move(staged.scriptDef);
  } else {
    w.strCreator.clear();
    w.strScriptDefArray.clear();
  }
  if (staged.replaceDevices) {
    module1.Devices = std::move(staged.devices);
    result.devicesReplaced = true;
  }
  if (staged.setsRead) {
    // The sets now come from the event list, not from a stream-library file: a later Save Stream
    // Library asks for a file instead of writing them over the last one.
    w.StreamLibFileToSave.clear();
    module1.flgLibraryWasEdited = 0;
    result.setsReplaced = true;
  }
  if (!append) w.FileToSave = file;
  w.flgScriptWasEdited = append ? 1 : 0;
}

// The result of a load that failed after the header: nothing changed.
EventListLoadResult Failed(const EventListLoadResult& sofar, FileResult code) {
  EventListLoadResult result;
  result.code = code;
  result.fileRevision = sofar.fileRevision;
  return result;
}

}  // namespace

StagedEventList LoadStagedEventList(const Session& basis, const std::filesystem::path& file) {
  StagedEventList staged{EventListLoadResult{}, DeepCopy(basis)};
  staged.result = FileLoad(staged.project, file, 0);
  return staged;
}

int64_t EventListRevisionNumber(const std::string& revisionText) {
  const std::string text = Trim(revisionText);
  const int64_t dot1 = InStr(text, ".");
  const std::string major = dot1 > 0 ? Left(text, dot1 - 1) : text;
  // The major number is the whole number before the first ".", so "12.0.0" is no 1.x revision.
  int64_t majorValue = 0;
  if (!AllDigits(major) || !ParseIntegerLine(major, majorValue) || majorValue != 1) return -1;
  // Minor and patch are read piece by piece, each as the number its leading
  // digits spell: "1.2" is 1.2.0 and "1.2.21b" is 1.2.21. A piece that is
  // missing counts as 0; each is clamped so that the sum stays far inside 64 bits.
  const int64_t dot2 = dot1 > 0 ? InStr(dot1 + 1, text, ".") : 0;
  const std::string minor = dot1 == 0 ? std::string() : dot2 == 0 ? Mid(text, dot1 + 1)
                                                                  : Mid(text, dot1 + 1, dot2 - dot1 - 1);
  const std::string patch = dot2 == 0 ? std::string() : Mid(text, dot2 + 1);
  constexpr int64_t kLargestPiece = 999999999;
  const int64_t minorValue = std::clamp<int64_t>(LeadingInteger(minor), 0, kLargestPiece);
  const int64_t patchValue = std::clamp<int64_t>(LeadingInteger(patch), 0, kLargestPiece);
  return 10000 + minorValue * 100 + patchValue;
}

std::string ReplaceAutomatorTags(const std::string& value,
                                 const std::array<std::array<std::string, 3>, 51>& table) {
  std::string result = value;
  for (const auto& row : table) {
    const std::string& tag = row[0];
    if (InStr(tag, "%") == 0) continue;
    const int64_t p = InStrNoCase(result, tag);
    if (p == 0) continue;
    result = Left(result, p - 1) + row[1] + Mid(result, p + static_cast<int64_t>(tag.size()));
  }
  return result;
}

WaveformValue SplitWaveformSuffix(const std::string& line) {
  WaveformValue out;
  out.value = line;
  // One blank, "[", M, "/", N, "=", the frequency and "]" closing the line.
  if (line.empty() || line.back() != ']') return out;
  const int64_t p = InStrRev(line, "[");
  if (p < 2 || Mid(line, p - 1, 1) != " ") return out;
  const std::string body = Mid(line, p + 1, static_cast<int64_t>(line.size()) - p - 1);
  const int64_t slash = InStr(body, "/");
  const int64_t equal = InStr(body, "=");
  if (slash == 0 || equal < slash) return out;
  const std::string m = Left(body, slash - 1);
  const std::string n = Mid(body, slash + 1, equal - slash - 1);
  int64_t mValue = 0;
  int64_t nValue = 0;
  if (!AllDigits(m) || !AllDigits(n) || !ParseIntegerLine(m, mValue) || !ParseIntegerLine(n, nValue))
    return out;
  const std::optional<double> frequency = ParseDecimal(Mid(body, equal + 1));
  if (!frequency) return out;
  out.value = Left(line, p - 2);
  out.M = static_cast<uint32_t>(mValue);
  out.N = static_cast<uint32_t>(nValue);
  out.frequency = *frequency;
  return out;
}

void UpgradeEvent(MsgEvent& event, int64_t fileRevision, const MessagesModule* templates) {
  const EventKind kind = EventKindOfFileName(event.Name);
  if (fileRevision < kRev1_2_3 && kind == EventKind::ActivateClockStop) {
    auto ping = std::make_shared<Frame>(std::string());
    ping->CopyFrom(UpgradeTemplate(templates, true));
    const auto at = std::min<size_t>(1, event.Frames.size());
    event.Frames.insert(event.Frames.begin() + static_cast<std::ptrdiff_t>(at), std::move(ping));
    event.FrameCount = static_cast<int64_t>(event.Frames.size());
    return;
  }
  if (fileRevision < kRev1_2_1 && kind == EventKind::Ping) {
    event.ParameterName.Set(0, "Stream Sync Point (SSP)");
    event.ParameterName.Set(1, "Bus Request (BREQ)");
    std::swap(event.ParameterValue[0], event.ParameterValue[1]);
    return;
  }
  if (fileRevision < kRev1_2_1 && kind == EventKind::SetFrameShape) {
    event.ParameterName.Set(4, "SSP Period (P)");
    event.ParameterValue[4] = "0";
    event.ParameterEdit[4] = 1;
    event.ParameterCount = 5;
    auto ssp = std::make_shared<Frame>(std::string());
    ssp->CopyFrom(UpgradeTemplate(templates, false));
    event.AddFrame(std::move(ssp));
    return;
  }
  if (fileRevision < kRev1_2_18 && kind == EventKind::FrameStart) {
    event.ParameterEdit[5] = 0;
    event.ParameterEdit[6] = 1;
  }
}

EventListLoadResult FileLoad(Session& s, const std::filesystem::path& file, int64_t append) {
  EventListLoadResult result;
  const bool appending = append != 0;
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
    result.code = FileResult::kFileNotFound;
    return result;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    // Nothing can be read from it: as good as missing.
    result.code = FileResult::kFileNotFound;
    return result;
  }

  try {
    TextLineReader source(in);
    std::string header;
    source.Next(header);
    if (InStrNoCase(header, "[DododOzer]") == 0 || InStrNoCase(header, "[Corvalis]") == 0 ||
        HoldsControlCharacter(header)) {
      result.code = FileResult::kInvalidFormat;
      return result;
    }
    const int64_t k = InStrNoCase(header, "[Rev");
    if (k == 0) {
      result.code = FileResult::kInvalidFormat;
      return result;
    }
    const int64_t j = InStr(k, header, "]");
    const std::string revisionText = j > 0 ? Mid(header, k + 4, j - k - 4) : Mid(header, k + 4);
    const int64_t revision = EventListRevisionNumber(revisionText);
    if (revision < 0) {
      result.code = FileResult::kRevisionNotSupported;
      return result;
    }
    result.fileRevision = revision;

    Staging staged;
    // Settings that an older layout lacks keep their values.
    staged.settings = s.Window1.Settings();
    Parser parser(source, s, revision, appending, staged);
    parser.ReadAll();
    in.close();
    Commit(s, file, appending, staged, result);
  } catch (const FormatError&) {
    // A file that ends early or does not hold its layout: the previous
    // project stays.
    return Failed(result, FileResult::kInvalidFormat);
  } catch (const std::out_of_range&) {
    // The macro expansion of an event read found a frame or a stream set
    // missing that the event needs: the file's events do not hold their layout.
    return Failed(result, FileResult::kInvalidFormat);
  } catch (...) {
    // Anything else is a fault of the program, not of the file.
    return Failed(result, FileResult::kInternalError);
  }
  return result;
}

}  // namespace corvalis
