#include "core/tools/register_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/checker/count_rule.h"
#include "core/checker/protocol_checker.h"
#include "core/events/event_insertion.h"
#include "core/events/event_types.h"
#include "core/events/macro_expansion.h"
#include "core/generation/stream_list_rules.h"
#include "core/libraries/stream_from_port_writes.h"
#include "core/libraries/stream_library_insert.h"
#include "core/model/content.h"
#include "core/model/event_records.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "core/model/text.h"
#include "core/model/wide_count.h"

namespace corvalis {

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr const char* kClampedNote = " (clamped to the largest count)";

// What a row of the list does, by its command word.
enum class RowKind {
  PdmIn,
  PdmOut,
  PcmIn,
  PcmOut,
  TgStream,
  Loop,
  Boot,
  Enum,
  DelayMs,
  DelayUs,
  RegWrite,
  RegRead,
  None
};

RowKind KindOfCommand(const std::string& command) {
  static constexpr struct {
    const char* word;
    RowKind kind;
  } kWords[] = {
      {"PDM IN", RowKind::PdmIn},     {"PDM OUT", RowKind::PdmOut},     {"PCM IN", RowKind::PcmIn},
      {"PCM OUT", RowKind::PcmOut},   {"TG STREAM", RowKind::TgStream}, {"LOOP", RowKind::Loop},
      {"BOOT", RowKind::Boot},        {"ENUM", RowKind::Enum},          {"DELAY_MS", RowKind::DelayMs},
      {"DELAY_US", RowKind::DelayUs}, {"REG_WRITE", RowKind::RegWrite}, {"REG_READ", RowKind::RegRead},
  };
  const std::string word = Trim(Upper(command));
  for (const auto& entry : kWords) {
    if (word == entry.word) return entry.kind;
  }
  return RowKind::None;
}

// One frame of rows x columns at `frequency` Hz, in microseconds; 0 when the
// shape or the frequency gives no usable period.
double FramePeriod(int64_t rows, int64_t columns, int64_t frequency) {
  const int64_t slots = rows * columns;
  const int64_t half = frequency * 2;
  if (slots <= 0 || half <= 0) return 0.0;
  const double period = static_cast<double>(slots) / static_cast<double>(half) * 1000000.0;
  return std::isfinite(period) && period > 0.0 ? period : 0.0;
}

// The frame period in force at the end of the event list: the last SET FRAME
// SHAPE or WRITE to a frame-control register decides; the boot shape when
// there is none, or when the deciding shape has no columns.
double FramePeriodOfList(const MessagesModule& messages, const Window1State& w) {
  const int64_t frequency = w.iBootFrequency;
  const double boot = FramePeriod(Module1Module::GetRows(Module1Module::BootRowCode(w.iBootRows)),
                                  Module1Module::GetColumns(w.iBootCols), frequency);
  for (auto it = messages.EventList.rbegin(); it != messages.EventList.rend(); ++it) {
    const MsgEvent* event = it->get();
    if (event == nullptr) continue;
    const EventKind kind = EventKindOf(event->Name);
    int64_t rows = 0;
    int64_t columns = 0;
    if (kind == EventKind::SetFrameShape) {
      rows =
          Module1Module::GetRows(static_cast<int64_t>(Module1Module::StringValue(event->ParameterValue[2])));
      columns = Module1Module::GetColumns(
          static_cast<int64_t>(Module1Module::StringValue(event->ParameterValue[3])));
    } else if (kind == EventKind::Write) {
      const uint64_t ra = Module1Module::StringValue(event->ParameterValue[1]);
      if (ra != 0x60u && ra != 0x70u) continue;
      const uint64_t d = Module1Module::StringValue(event->ParameterValue[2]);
      rows = Module1Module::GetRows(static_cast<int64_t>(d >> 3));
      columns = Module1Module::GetColumns(static_cast<int64_t>(d & 7u));
    } else {
      continue;
    }
    const double period = FramePeriod(rows, columns, frequency);
    return period > 0.0 ? period : boot;
  }
  return boot;
}

// Frames of a delay: one more than the whole frame periods in it. Without a
// usable period a delay is one frame. `clamped` tells when the count did not
// fit 64 bits.
int64_t DelayFrames(int64_t us, double period, bool& clamped) {
  if (period <= 0.0) return 1;
  const double frames = std::floor(static_cast<double>(us) / period) + 1.0;
  if (frames >= 9223372036854775807.0) {
    clamped = true;
    return kInt64Max;
  }
  return static_cast<int64_t>(frames);
}

// A number cell read as the shared number reader reads it (the hexadecimal digits after the first
// "x"; otherwise a decimal number after blanks, or hexadecimal after "&h"), but whole: a cell that
// starts with "-" is negative whether decimal or hexadecimal, and a value beyond 64 bits is said,
// not cut or wrapped.
struct CellNumber {
  bool negative = false;
  bool beyond64Bits = false;
  uint64_t magnitude = 0;
};

int DigitValue(char c, uint64_t base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the digits in `base` (10 or 16) of `text` from `at` on, up to the first other character,
// into `number`; returns how many digits there were.
size_t ReadDigits(const std::string& text, size_t at, uint64_t base, CellNumber& number) {
  size_t digits = 0;
  for (; at < text.size(); ++at, ++digits) {
    const int digit = DigitValue(text[at], base);
    if (digit < 0) break;
    const auto d = static_cast<uint64_t>(digit);
    if (number.magnitude > (std::numeric_limits<uint64_t>::max() - d) / base) number.beyond64Bits = true;
    if (!number.beyond64Bits) number.magnitude = number.magnitude * base + d;
  }
  return digits;
}

CellNumber ReadCellNumber(const std::string& cell) {
  CellNumber number;
  size_t i = 0;
  while (i < cell.size() && (cell[i] == ' ' || cell[i] == '\t')) ++i;
  if (const int64_t x = InStrNoCase(cell, "x"); x > 0) {
    number.negative = i < cell.size() && cell[i] == '-';
    ReadDigits(cell, static_cast<size_t>(x), 16, number);
  } else if (i + 1 < cell.size() && cell[i] == '&' && (cell[i + 1] == 'h' || cell[i + 1] == 'H')) {
    ReadDigits(cell, i + 2, 16, number);
  } else {
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) number.negative = cell[i++] == '-';
    ReadDigits(cell, i, 10, number);
  }
  return number;
}

// The value of a cell as a signed 64-bit number, held to that range.
int64_t SignedCellValue(const std::string& cell) {
  const CellNumber number = ReadCellNumber(cell);
  constexpr uint64_t kMagnitudeOfMin = static_cast<uint64_t>(kInt64Max) + 1;
  if (number.negative) {
    if (number.beyond64Bits || number.magnitude >= kMagnitudeOfMin)
      return std::numeric_limits<int64_t>::min();
    return -static_cast<int64_t>(number.magnitude);
  }
  if (number.beyond64Bits || number.magnitude > static_cast<uint64_t>(kInt64Max)) return kInt64Max;
  return static_cast<int64_t>(number.magnitude);
}

// The delay of a DELAY_MS or DELAY_US cell in its unit, held to `most`; `clamped` tells when a
// larger one was held. A negative delay, decimal or hexadecimal, is no delay and counts as 0.
int64_t DelayAmount(const std::string& cell, int64_t most, bool& clamped) {
  const CellNumber number = ReadCellNumber(cell);
  if (number.negative) return 0;
  if (number.beyond64Bits || number.magnitude > static_cast<uint64_t>(most)) {
    clamped = true;
    return most;
  }
  return static_cast<int64_t>(number.magnitude);
}

// The most passes a loop can run: a count is a signed 64-bit Integer.
constexpr uint64_t kLargestLoopCount = static_cast<uint64_t>(kInt64Max);

// Why the count of a LOOP row cannot be used; Usable when it can.
enum class LoopCountFault { Usable, Negative, NotACount, Beyond };

// Reads the count of a LOOP row other than the endless "-1": decimal digits, or hexadecimal digits
// after "0x", with blanks around them, from 0 to the largest count.
LoopCountFault ReadLoopCount(const std::string& cell, uint64_t& passes) {
  const std::string text = Trim(cell);
  const bool negative = !text.empty() && text[0] == '-';
  const std::string body = negative ? text.substr(1) : text;
  const bool hex = body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
  const size_t first = hex ? 2 : 0;
  CellNumber number;
  const size_t digits = ReadDigits(body, first, hex ? 16 : 10, number);
  if (digits == 0 || first + digits != body.size()) return LoopCountFault::NotACount;
  if (negative) return LoopCountFault::Negative;
  if (number.beyond64Bits || number.magnitude > kLargestLoopCount) return LoopCountFault::Beyond;
  passes = number.magnitude;
  return LoopCountFault::Usable;
}

// The comment above a converted loop: the frames its passes run (15 a pass, counted exactly), or why
// no loop can run the count of row `row` (1 for the first row of the list).
std::string LoopComment(const std::string& cell, size_t row) {
  if (cell == "-1" || cell == "Infinite") return "The script will never stop";
  // The cell goes into the Loop Begin as it stands: it is usable exactly when the checker and the
  // script writer take it as a loop count.
  if (const std::optional<int64_t> passes = ReadCount(CountKind::LoopRepeat, cell))
    return "The script will stop after " + WideCountText(WideCount{static_cast<uint64_t>(*passes)} * 15) +
           " frames";
  uint64_t passes = 0;
  const char* why = nullptr;
  switch (ReadLoopCount(cell, passes)) {
    case LoopCountFault::Usable:  // digits a loop could run, but with blanks around them
      why = "is not a count in decimal or hexadecimal digits";
      break;
    case LoopCountFault::Negative:
      why = "is negative";
      break;
    case LoopCountFault::NotACount:
      why = "is not a count in decimal or hexadecimal digits";
      break;
    case LoopCountFault::Beyond:
      return Fmt(
          "Row %zu (LOOP): the loop count is beyond %llu, the largest a loop can run, so the loop cannot "
          "run.",
          row, static_cast<unsigned long long>(kLargestLoopCount));
  }
  return Fmt("Row %zu (LOOP): the loop count %s, so the loop cannot run.", row, why);
}

std::string Decimal(int64_t n) {
  return std::to_string(n);
}

// The stream rows seen by the walk.
struct StreamRecords {
  int64_t flags = 0;
  std::array<int64_t, 5> slave{};
  std::array<int64_t, 5> port{};
  std::array<std::string, 5> regs{};
  std::vector<int64_t> tgSlave;
  std::vector<int64_t> tgPort;
  std::vector<std::string> tgRegs;
};

class Conversion {
 public:
  Conversion(Session& s, StreamLibraryForm* openEditor, RegisterConversionResult& result)
      : s_(s), openEditor_(openEditor), result_(result) {}

  void Prepare(int64_t popDeviceAddr) {
    const MessagesModule& messages = s_.Messages;
    period_ = FramePeriodOfList(messages, s_.Window1);
    defaultSlave_ = Decimal(popDeviceAddr);
  }

  // Converts `row`, row `number` of the list (1 for the first).
  void Row(const RegisterConfigRow& row, size_t number) {
    const RowKind kind = KindOfCommand(row.Command);
    switch (kind) {
      case RowKind::PdmIn:
      case RowKind::PdmOut:
      case RowKind::PcmIn:
      case RowKind::PcmOut: {
        const auto k = static_cast<size_t>(kind) - static_cast<size_t>(RowKind::PdmIn);
        streams_.flags |= int64_t{1} << k;
        streams_.slave[k] = SignedCellValue(row.SlvAddr);
        streams_.port[k] = SignedCellValue(row.RegData);
        streams_.regs[k] = row.RegAddress;
        break;
      }
      case RowKind::TgStream:
        streams_.tgSlave.push_back(SignedCellValue(row.SlvAddr));
        streams_.tgPort.push_back(SignedCellValue(row.RegData));
        streams_.tgRegs.push_back(row.RegAddress);
        break;
      case RowKind::Loop: {
        // A count that no loop can run is said in the comment and kept in the Loop Begin as it
        // stands, where the checker marks it and the user corrects it.
        Append(EventKind::Comment).ParameterValue[0] = LoopComment(row.RegData, number);
        Append(EventKind::LoopBegin).ParameterValue[0] = row.RegData == "-1" ? "Infinite" : row.RegData;
        Append(EventKind::FrameStart).ParameterValue[0] = "15";
        Append(EventKind::LoopEnd);
        break;
      }
      case RowKind::Boot:
        Append(EventKind::Reset);
        Append(EventKind::FrameStart).ParameterValue[0] = row.RegData;
        break;
      case RowKind::Enum:
        Append(EventKind::DeviceEnumeration).ParameterValue[0] = row.SlvAddr;
        SetMacroParameters(s_, LastIndex());
        break;
      case RowKind::DelayMs: {
        bool clamped = false;
        const int64_t ms = DelayAmount(row.RegData, kInt64Max / 1000, clamped);
        Delay(ms * 1000, Decimal(ms) + " ms.", clamped);
        break;
      }
      case RowKind::DelayUs: {
        bool clamped = false;
        const int64_t us = DelayAmount(row.RegData, kInt64Max, clamped);
        Delay(us, Decimal(us) + " us.", clamped);
        break;
      }
      case RowKind::RegWrite: {
        const uint64_t ra = Module1Module::StringValue(row.RegAddress);
        const bool frameCtrl = ra == 0x60u || ra == 0x70u;
        const Module1Module& module1 = s_.Module1;
        MsgEvent& write = Append(EventKind::Write);
        write.ParameterValue[0] =
            frameCtrl && module1.flgUseBroadcastAddress == 1 ? "15" : DeviceAddress(row);
        write.ParameterValue[1] = row.RegAddress;
        write.ParameterValue[2] = row.RegData;
        if (frameCtrl) Append(EventKind::SetSSP).ParameterValue[0] = "1";
        break;
      }
      case RowKind::RegRead: {
        MsgEvent& read = Append(EventKind::Read);
        read.ParameterValue[0] = DeviceAddress(row);
        read.ParameterValue[1] = row.RegAddress;
        read.ParameterValue[2] = row.RegData;
        break;
      }
      case RowKind::None:
        break;
    }
  }

  // The streams of the recorded stream rows, after the walk.
  void Streams() {
    if (streams_.flags != 0) {
      static constexpr int64_t kModeOf[] = {-1, 1, 3, 2};
      const int64_t mode = kModeOf[streams_.flags & 3];
      if (mode >= 0) SetMode(mode);
      bool pdmEnableDone = false;
      for (size_t k = 0; k < 2; ++k) {
        if (Module1Module::Bit_Test(static_cast<uint64_t>(streams_.flags), static_cast<int64_t>(k)) == 1) {
          PdmStream(k, (streams_.flags & 3) == 3, pdmEnableDone);
        }
      }
    }
    for (size_t j = 0; j < streams_.tgSlave.size(); ++j) GeneratorStream(j);
  }

 private:
  // A new event of `kind`, the last of the list.
  MsgEvent& Append(EventKind kind) {
    std::shared_ptr<MsgEvent> event = AddNewEvent(s_, kind);
    MoveNewEventBehind(s_, -1);
    ++result_.eventsMade;
    return *event;
  }

  // A new event of `kind` placed right behind event `behind`; returns it and
  // its index.
  MsgEvent& PlaceBehind(EventKind kind, int64_t behind, int64_t& index) {
    std::shared_ptr<MsgEvent> event = AddNewEvent(s_, kind);
    index = MoveNewEventBehind(s_, behind);
    ++result_.eventsMade;
    result_.lastPlacedEvent = index;
    MessagesModule& messages = s_.Messages;
    return *messages.EditEvent(index);
  }

  int64_t LastIndex() const {
    const MessagesModule& messages = s_.Messages;
    return messages.EventItemCount - 1;
  }

  const std::string& DeviceAddress(const RegisterConfigRow& row) const {
    return row.SlvAddr.empty() ? defaultSlave_ : row.SlvAddr;
  }

  void Delay(int64_t us, const std::string& amount, bool clamped) {
    const int64_t frames = DelayFrames(us, period_, clamped);
    Append(EventKind::Comment).ParameterValue[0] = "Delay of about " + amount + (clamped ? kClampedNote : "");
    Append(EventKind::FrameStart).ParameterValue[0] = Decimal(frames);
    Append(EventKind::Ping);
  }

  void SetMode(int64_t mode) {
    Window1State& w = s_.Window1;
    MessagesModule& messages = s_.Messages;
    w.iPDMSetup = mode;
    w.flgScriptWasEdited = 1;
    ApplyConnectorMode(messages, mode);
    result_.pdmModeChanged = true;
    result_.streamListChanged = true;
  }

  // Files `stream` in the library; "" when no set takes it.
  std::string File(const Stream& stream) {
    int64_t set = -1;
    std::string name = AddStreamToLibrary(s_, stream, openEditor_, &set);
    if (!name.empty()) {
      result_.libraryChanged = true;
      if (openEditor_) result_.editorSet = set;
    }
    return name;
  }

  // The PDM input (k 0) or output (k 1) stream.
  void PdmStream(size_t k, bool fourInFourOut, bool& pdmEnableDone) {
    const MessagesModule& messages = s_.Messages;
    const Stream stream = GetStreamInfo(messages, streams_.slave[k], streams_.port[k], streams_.regs[k]);
    if (stream.iSampleLength != 1) return;
    const std::string name = File(stream);
    if (name.empty()) return;
    if (k < messages.ChannelContent.size() && messages.ChannelContent[k]) {
      Content& row = *messages.ChannelContent[k];
      row.ParameterValue[0] = name + " - " + stream.Name;
      const int64_t n = stream.iNbrOfChannels;
      const bool fromFive = k == 1 && fourInFourOut;
      const int64_t first = fromFive ? 6 : 2;
      const int64_t last = fromFive ? first + ((n + 3) & 3) : first + n - 1;
      for (int64_t i = first; i <= last; ++i) {
        if (i >= 0 && i < static_cast<int64_t>(Content::kParameterEntries)) {
          row.ParameterValue[static_cast<size_t>(i)] = "1 - Active";
        }
      }
      result_.streamListChanged = true;
      Window1State& w = s_.Window1;
      w.flgScriptWasEdited = 1;
    }
    if (!pdmEnableDone) {
      pdmEnableDone = true;
      int64_t index = -1;
      PlaceBehind(EventKind::PDMEnable, static_cast<int64_t>(stream.iStartFrame), index);
    }
  }

  // Generator stream j: a library entry, a stream-list row with sine feeds
  // and a Start Stream behind the write at which it starts. A stream that no
  // set takes makes nothing.
  void GeneratorStream(size_t j) {
    MessagesModule& messages = s_.Messages;
    const Stream stream =
        GetStreamInfo(messages, streams_.tgSlave[j], streams_.tgPort[j], streams_.tgRegs[j]);
    if (stream.iSampleInterval <= 0) return;
    const std::string name = File(stream);
    if (name.empty()) return;
    const std::string definition = name + " - " + stream.Name;
    const int64_t n = std::clamp<int64_t>(stream.iNbrOfChannels, 0, kMaxStreamChannels);
    const int64_t k = F_AddStream(messages);
    Content& row = *messages.ChannelContent.at(static_cast<size_t>(k));
    row.ParameterValue[0] = definition;
    for (int64_t c = 0; c < n; ++c) {
      row.ParameterName[static_cast<size_t>(c + 2)] = ChannelFeedName(c + 2);
      row.ParameterValue[static_cast<size_t>(c + 2)] = kMenuFeedDefault;
    }
    row.ParameterCount = n + 2;
    result_.streamListChanged = true;
    int64_t index = -1;
    MsgEvent& start = PlaceBehind(EventKind::StartStream, static_cast<int64_t>(stream.iStartFrame), index);
    start.ParameterValue[0] = definition;
    start.ParameterCount = n + 1;
  }

  Session& s_;
  StreamLibraryForm* openEditor_;
  RegisterConversionResult& result_;
  double period_ = 0.0;
  std::string defaultSlave_;
  StreamRecords streams_;
};

}  // namespace

RegisterConversionResult GenerateMessageList(Session& s, const RegisterConfigRows& rows,
                                             int64_t popDeviceAddr, StreamLibraryForm* openEditor) {
  RegisterConversionResult result;
  // The per-insertion check stays off while the events are made and is on
  // again at the end, with one run of the checker, whatever happens.
  SpotErrorBatch batch(s);
  Conversion conversion(s, openEditor, result);
  size_t at = 0;
  try {
    conversion.Prepare(popDeviceAddr);
    for (at = 0; at < rows.size(); ++at) conversion.Row(rows[at], at + 1);
    conversion.Streams();
  } catch (const std::exception& e) {
    result.ok = false;
    result.failure = at < rows.size() ? Fmt("Row %zu (%s) could not be converted: %s", at + 1,
                                            rows[at].Command.c_str(), e.what())
                                      : Fmt("The streams could not be converted: %s", e.what());
  }
  batch.Finish();
  return result;
}

}  // namespace corvalis
