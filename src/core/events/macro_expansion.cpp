// Expansion of macro events into the register accesses they stand for.
// Each body rewrites the values of its event's sub-frames in place; the
// event is looked up again by its index for every access, nothing of it is
// kept between two accesses or two calls.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/events/macro_expansion.h"

#include "core/events/event_types.h"
#include "core/events/stream_reference.h"
#include "core/model/event_records.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// ---- Number helpers: 64-bit integers that wrap like the register arithmetic ----

int64_t Add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Sub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t Mul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Truncation toward zero; out-of-range values saturate and NaN gives 0.
int64_t Truncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// Register data: "0x" and the digits of CHex of the value masked to the
// register's eight bits (0 gives 0x00, -1 gives 0xFF, 0x145 gives 0x45).
std::string DataText(int64_t value) {
  return "0x" + Module1Module::CHex(value & 0xFF);
}

// "0x" and at least four hexadecimal digits: 0x105 gives 0x0105.
std::string RegisterText(int64_t address) {
  std::string digits = HexDigits(address);
  if (digits.size() == 1) digits = "000" + digits;
  if (digits.size() == 2) digits = "00" + digits;
  if (digits.size() == 3) digits = "0" + digits;
  return "0x" + digits;
}

// Value x / 256 of the offset and interval registers, truncated toward zero.
int64_t HighPart(int64_t value) {
  return Truncate(static_cast<double>(value) * 0.00390625);
}

// ---- Access to the event being expanded ----

class MacroEvent {
 public:
  MacroEvent(MessagesModule& messages, int64_t index) : messages_(messages), index_(index) { Event(); }

  MessagesModule& Messages() const { return messages_; }

  MsgEvent& Event() const {
    const auto& list = messages_.EventList;
    if (index_ < 0 || index_ >= static_cast<int64_t>(list.size())) {
      throw std::out_of_range("event index outside the event list");
    }
    const auto& event = list[static_cast<size_t>(index_)];
    if (!event) throw std::out_of_range("no event at this index");
    return *event;
  }

  // P(n): parameter value n of the event.
  const std::string& P(size_t n) const { return Event().ParameterValue.at(n); }
  int64_t Number(size_t n) const { return LeadingInteger(P(n)); }
  void SetP(size_t n, const std::string& text) const { Event().ParameterValue.at(n) = text; }

  Frame& SubFrame(int64_t k) const {
    const auto& frames = Event().Frames;
    if (k < 0 || k >= static_cast<int64_t>(frames.size())) throw std::out_of_range("sub-frame missing");
    const auto& frame = frames[static_cast<size_t>(k)];
    if (!frame) throw std::out_of_range("sub-frame missing");
    return *frame;
  }
  int64_t FrameArraySize() const { return static_cast<int64_t>(Event().Frames.size()); }

  void SetValue(int64_t k, size_t value, const std::string& text) const {
    SubFrame(k).ParameterValue.at(value) = text;
  }
  // Device, register and data of one register access, in that order.
  void SetAccess(int64_t k, const std::string& device, const std::string& reg,
                 const std::string& data) const {
    SetValue(k, 0, device);
    SetValue(k, 1, reg);
    SetValue(k, 2, data);
  }
  // Every sub-frame, up to the last one, becomes the template's access.
  void ClearAccesses() const {
    for (int64_t k = 0; k < FrameArraySize(); ++k) SetAccess(k, "0", "0x0000", "0x00");
  }

 private:
  MessagesModule& messages_;
  int64_t index_;
};

// ---- Clock gear and clock-stop preparation ----

void ChangeClockGear(const MacroEvent& e) {
  e.SetValue(0, 0, "14");
  e.SetValue(0, 1, "0x01C4");
  e.SetValue(0, 2, DataText(Sub(e.Number(0), 1)));
}

void PrepareClockStop(const MacroEvent& e) {
  e.SetValue(0, 0, "15 - Broadcast");
  e.SetValue(0, 1, "0x0045");
  e.SetValue(0, 2, DataText(Add(Mul(e.Number(0), 4), 1)));
}

// ---- Device enumeration ----

void DeviceEnumeration(const MacroEvent& e) {
  for (int64_t k = 0; k <= 5; ++k) {
    e.SetValue(k, 0, "0");
    e.SetValue(k, 1, RegisterText(0x50 + k));
    const auto id = static_cast<int64_t>(Window1State::StringValue(e.P(static_cast<size_t>(k + 2))));
    e.SetValue(k, 2, DataText(id));
  }
  e.SetValue(6, 0, "0");
  e.SetValue(6, 1, "0x0046");
  const int64_t device = e.Number(0) & 0x0F;
  const int64_t group = Mul(e.Number(1), 16) & 0x30;
  e.SetValue(6, 2, DataText(group + device));
}

// ---- Frame shape ----

void SetFrameShape(const MacroEvent& e) {
  e.SetValue(0, 0, e.P(0));
  e.SetValue(0, 1, "0x00" + HexDigits(Add(0x60, Mul(16, e.Number(1)))));
  e.SetValue(0, 2, DataText(Add(Mul(8, e.Number(2)), e.Number(3))));
  // Files of revision 1.2.2 and before give the event its write alone.
  if (e.FrameArraySize() > 1) e.SetValue(1, 0, e.P(4));
}

// ---- Page address and clock-stop activation ----

void SetPageAddress(const MacroEvent& e) {
  const uint64_t page = Window1State::StringValue(e.P(1));
  e.SetAccess(0, e.P(0), "0x0048", DataText(static_cast<int64_t>((page & 0xFF00) / 256)));
  e.SetAccess(1, e.P(0), "0x0049", DataText(static_cast<int64_t>(page & 0xFF)));
}

void ActivateClockStop(const MacroEvent& e) {
  e.SetAccess(0, "15 - Broadcast", "0x0044", "0x02");
  // Older files give the event a PING as sub-frame 1 and the Clock Pause last.
  const int64_t pause = e.FrameArraySize() == 3 ? 2 : 1;
  e.SetValue(pause, 0, e.P(0));
}

// ---- Channel preparation and configuration ----

// Sum of (leading number of channel k's value) x 2^(k-1) over the eight
// channel parameters starting at P(first).
int64_t ChannelMask(const MacroEvent& e, size_t first) {
  int64_t mask = 0;
  for (size_t k = 0; k < 8; ++k) mask = Add(mask, Mul(e.Number(first + k), int64_t{1} << k));
  return mask;
}

void PrepareChannels(const MacroEvent& e) {
  const int64_t base = Mul(e.Number(1), 0x100);
  e.SetValue(0, 0, e.P(0));
  e.SetValue(0, 1, RegisterText(Add(base, 0x05)));
  e.SetValue(0, 2, DataText(ChannelMask(e, 2)));
}

void ConfigureChannels(const MacroEvent& e) {
  const int64_t base = Mul(e.Number(1), 0x100);
  e.SetValue(0, 0, e.P(0));
  const int64_t bank = Mul(e.Number(2), 0x10);
  e.SetValue(0, 1, RegisterText(Add(Add(base, 0x20), bank)));
  e.SetValue(0, 2, DataText(ChannelMask(e, 3)));
}

// ---- Data port configuration ----

// Sample interval less one, as written to the two sample-control registers.
// A stream without block groups (no defined quotient) or without a sample
// interval has no interval to program: none, and the registers read 0x00.
std::optional<int64_t> IntervalValue(const Stream& stream) {
  if (stream.iBlockGroupCount == 0 || stream.iSampleInterval == 0) return std::nullopt;
  const double quotient =
      static_cast<double>(stream.iSampleInterval) / static_cast<double>(stream.iBlockGroupCount);
  return Truncate(quotient + -1.0);
}

void ConfigureDataPort(const Module1Module& module1, const MacroEvent& e) {
  // Events of the older eight-frame form get their two bank registers back.
  if (e.FrameArraySize() == 8) {
    const auto& writeTemplate = e.Messages().DumWrite;
    if (!writeTemplate) throw std::out_of_range("WRITE template missing");
    for (int i = 0; i < 2; ++i) {
      auto frame = std::make_shared<Frame>(std::string());
      frame->CopyFrom(*writeTemplate);
      e.Event().AddFrame(std::move(frame));
    }
    e.Event().FrameCount = 10;
  }

  const int64_t base = Mul(e.Number(1), 0x100);
  const StreamReference reference = ResolveStreamStrict(module1, e.P(4));
  if (reference.unresolved) {
    e.SetP(4, "None");
    e.ClearAccesses();
    return;
  }
  const std::shared_ptr<Stream> streamRecord = ReferencedStream(module1, reference);
  const Stream& stream = *streamRecord;

  // A register of the selected bank: base + bank x 0x10 + its bank-0 offset.
  auto bankRegister = [&](int64_t offset) {
    return RegisterText(Add(Add(base, Mul(e.Number(2), 0x10)), offset));
  };

  e.SetAccess(0, e.P(0), RegisterText(Add(base, 0x02)),
              DataText(Add(Add(Add(stream.iPortFlowMode, Mul(4, e.Number(6))), Mul(16, e.Number(5))),
                           Mul(32, e.Number(7)))));
  e.SetAccess(1, e.P(0), RegisterText(Add(base, 0x03)), DataText(Sub(stream.iSampleLength, 1)));
  e.SetAccess(2, e.P(0), bankRegister(0x21),
              DataText(stream.iBlockGroupCount == 0 ? 0 : Sub(stream.iBlockGroupCount, 1)));

  const SampleCtrlBytes sampleCtrl = ProgrammedSampleCtrl(stream);
  e.SetAccess(3, e.P(0), bankRegister(0x22), DataText(sampleCtrl.low));
  e.SetAccess(4, e.P(0), bankRegister(0x23), DataText(sampleCtrl.high));

  e.SetAccess(5, e.P(0), bankRegister(0x24), DataText(stream.iBlockOffset % 256));
  e.SetAccess(
      6, e.P(0), bankRegister(0x25),
      DataText(stream.iBlockPackingMode == 0 ? HighPart(stream.iBlockOffset) : stream.iSubBlockOffset));
  e.SetAccess(7, e.P(0), bankRegister(0x26), DataText(Add(Mul(stream.iHStart, 16), stream.iHStop)));
  e.SetAccess(8, e.P(0), bankRegister(0x27), DataText(stream.iBlockPackingMode));
  e.SetAccess(9, e.P(0), bankRegister(0x28), "0x0" + e.P(3));

  // Data port 0 has neither block control 2 nor block control 3.
  if (e.Number(1) == 0) {
    e.Event().RemoveFrame(2);
    e.Event().RemoveFrame(7);
  }
}

// ---- PCM output clock ----

// The PLL multiplier: the smallest power of two that brings the PCM bit
// clock above 4 MHz, 1 at 4 MHz and above.
int64_t PllMultiplier(int64_t pcmFreq) {
  if (pcmFreq >= 4000000) return 1;
  if (pcmFreq <= 0) return 0;  // no frequency: a multiplier without divider code
  const int64_t power = Truncate(std::log(4000000.0 / static_cast<double>(pcmFreq)) / std::log(2.0) + 1);
  return Truncate(std::pow(2.0, static_cast<double>(power)));
}

void SetPcmoClock(const Module1Module& module1, const Window1State& w, const MacroEvent& e) {
  const StreamReference reference = ResolveStreamStrict(module1, e.P(0));
  if (reference.unresolved) {
    e.SetP(0, "None");
    e.ClearAccesses();
    return;
  }
  const std::shared_ptr<Stream> stream = ReferencedStream(module1, reference);
  const int64_t busFrequency = module1.Streams.at(static_cast<size_t>(reference.set))->iBusFrequency;

  const int64_t multiplier = PllMultiplier(w.iPCMFreq);
  int64_t clockCode = 0;
  int64_t enable = 0;
  int64_t n = 0;
  int64_t m = 0;
  const bool pcmMode = w.iPDMSetup >= 4;

  if (w.iPCMClockMode == 0 && pcmMode) {
    const int64_t pcmClock = Truncate(stream->fSampleRate * 1000 * 64);
    const int64_t busRate = Mul(2, busFrequency);
    const int64_t divisor = Module1Module::PGCD(pcmClock, busRate);
    // A zero divisor (no sample rate or no bus frequency) gives no clock.
    if (divisor != 0) {
      n = Truncate(static_cast<double>(pcmClock) / static_cast<double>(divisor));
      m = Truncate(static_cast<double>(busRate) / static_cast<double>(divisor));
      enable = 1;
      if (n == 1 && m < 129) {
        const int64_t code = Window1State::GetClockDiv(std::to_string(m));
        if (code >= 0 && m >= 2) {
          enable = 0;
          clockCode = 0xA0 | (code & 0x1F);
        } else {
          n = 2;
          m = Mul(2, m);
        }
      }
      if (n == 1) {
        n = 2;
        enable = 0;
      } else if (n > 256) {
        n = 256;
        enable = 0;
      }
      if (m > 256) {
        m = 256;
        enable = 0;
      }
    }
  }
  if (w.iPCMClockMode == 1 && pcmMode) {
    clockCode = 0x20 | (Window1State::GetClockDiv(std::to_string(multiplier)) & 0x1F);
  }
  if (w.iPCMClockMode == 2 && pcmMode) {
    clockCode = 0x60 | (Window1State::GetClockDiv(std::to_string(w.iPCMDivider)) & 0x1F);
  }

  const int64_t clockRegister = Add(0x01E0, Mul(16, e.Number(1)));
  e.SetAccess(0, "14", "0x" + Module1Module::CHex16(clockRegister), DataText(clockCode));
  e.SetAccess(1, "14", "0x01C1", DataText((Sub(n, 1) & 0xFF) * enable));
  e.SetAccess(2, "14", "0x01C2", DataText((Sub(m, 1) & 0xFF) * enable));
  e.SetAccess(3, "14", "0x01C3", DataText(3 * enable));
}

// ---- Start Stream ----

void StartStream(const Module1Module& module1, const MacroEvent& e) {
  const std::shared_ptr<Stream> stream = ResolveStreamLenient(module1, e.P(0));
  if (!stream) return;
  // The event carries channel parameters for eight channels only.
  const int64_t channels = std::clamp<int64_t>(stream->iNbrOfChannels, 0, 8);
  e.Event().ParameterCount = channels + 1;
}

// ---- Debug messages ----

// First message value whose text equals `text` ignoring letter case, among
// values 0 to `count` (never beyond the last table entry); -1 when none.
int64_t FindMessage(const std::vector<std::string>& table, int64_t count, const std::string& text) {
  const int64_t last = std::min<int64_t>({count, static_cast<int64_t>(Window1State::kMessageEntries) - 1,
                                          static_cast<int64_t>(table.size()) - 1});
  const std::string wanted = Lower(text);
  for (int64_t i = 0; i <= last; ++i) {
    if (Lower(table[static_cast<size_t>(i)]) == wanted) return i;
  }
  return -1;
}

void SendMessage(const Window1State& w, const MacroEvent& e) {
  const std::string text = e.P(0);
  size_t file = 0;
  int64_t found = FindMessage(w.strQorMsg, w.iNbrMsg.at(0), text);
  if (found < 0) {
    found = FindMessage(w.strUserMsg, w.iNbrMsg.at(1), text);
    if (found >= 0) file = 1;
  }
  e.SetValue(0, 0, std::to_string(w.iMsgDevID.at(file)));
  e.SetValue(0, 1, "0x" + HexDigits(w.iMsgRegID.at(file)));
  e.SetValue(0, 2, std::to_string(found));
}

}  // namespace

SampleCtrlBytes ProgrammedSampleCtrl(const Stream& stream) {
  const std::optional<int64_t> interval = IntervalValue(stream);
  if (!interval) return {};
  return {*interval % 256 & 0xFF, HighPart(*interval) & 0xFF};
}

namespace {

// The kinds whose parameters or frames the expansion derives.
bool IsMacroKind(EventKind kind) {
  switch (kind) {
    case EventKind::DeviceEnumeration:
    case EventKind::SetFrameShape:
    case EventKind::ChangeClockGear:
    case EventKind::SetPageAddress:
    case EventKind::PrepareClockStop:
    case EventKind::ActivateClockStop:
    case EventKind::SetPcmoClock:
    case EventKind::ConfigureDataPort:
    case EventKind::PrepareChannels:
    case EventKind::ConfigureChannels:
    case EventKind::SendMessage:
    case EventKind::StartStream:
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetMacroParameters(Session& s, int64_t index) {
  const EventKind kind = EventKindOf(MacroEvent(s.Messages, index).Event().Name);
  // Only an event that the expansion changes becomes a record of the list's own.
  if (!IsMacroKind(kind)) return;
  s.Messages.EditEvent(index);
  const MacroEvent e(s.Messages, index);
  const Module1Module& module1 = s.Module1;
  const Window1State& w = s.Window1;

  switch (kind) {
    case EventKind::DeviceEnumeration:
      DeviceEnumeration(e);
      break;
    case EventKind::SetFrameShape:
      SetFrameShape(e);
      break;
    case EventKind::ChangeClockGear:
      ChangeClockGear(e);
      break;
    case EventKind::SetPageAddress:
      SetPageAddress(e);
      break;
    case EventKind::PrepareClockStop:
      PrepareClockStop(e);
      break;
    case EventKind::ActivateClockStop:
      ActivateClockStop(e);
      break;
    case EventKind::SetPcmoClock:
      SetPcmoClock(module1, w, e);
      break;
    case EventKind::ConfigureDataPort:
      ConfigureDataPort(module1, e);
      break;
    case EventKind::PrepareChannels:
      PrepareChannels(e);
      break;
    case EventKind::ConfigureChannels:
      ConfigureChannels(e);
      break;
    case EventKind::SendMessage:
      SendMessage(w, e);
      break;
    case EventKind::StartStream:
      StartStream(module1, e);
      break;
    default:
      break;
  }
}

int64_t Window1State::GetClockDiv(const std::string& divider) {
  static constexpr struct {
    const char* text;
    int64_t code;
  } kCodes[] = {{"1", 0x10},  {"2", 0x11},  {"4", 0x12},  {"8", 0x13},  {"16", 0x14}, {"32", 0x15},
                {"64", 0x16}, {"3", 0x09},  {"6", 0x0A},  {"12", 0x0B}, {"24", 0x0C}, {"48", 0x0D},
                {"96", 0x0E}, {"25", 0x04}, {"50", 0x05}, {"100", 0x06}};
  for (const auto& entry : kCodes) {
    if (divider == entry.text) return entry.code;
  }
  return -1;
}

}  // namespace corvalis
