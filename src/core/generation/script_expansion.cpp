#include "core/generation/script_expansion.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "core/events/event_types.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {

namespace {

// Parameter places of a Frame Start entry.
constexpr size_t kRepeat = 0;
constexpr size_t kRowControl = 1;
constexpr size_t kColumnControl = 2;
constexpr size_t kParity = 7;
constexpr size_t kNak = 8;
constexpr size_t kAck = 9;
constexpr size_t kRowForced = 10;
constexpr size_t kColumnForced = 11;

const char* const kNo = "0 - No";
// The positive acknowledgment that the expansion gives a frame.
const char* const kAckGiven = "1";

// How often a long walk looks at a stop request.
constexpr int64_t kStopCheckInterval = 4096;

// A new entry that is a deep copy of `source`: frames become new records.
std::shared_ptr<MsgEvent> CopyOf(const MsgEvent& source) {
  auto entry = std::make_shared<MsgEvent>(source);
  for (auto& frame : entry->Frames)
    frame = frame ? std::make_shared<Frame>(*frame) : std::make_shared<Frame>();
  entry->FrameCount = static_cast<int64_t>(entry->Frames.size());
  return entry;
}

// The walk over the event list, with its frame state.
class Walk {
 public:
  Walk(ScriptEntries& out, const MsgEvent& dumFrame, const MsgEvent& dumPing, bool ackAll,
       std::stop_token stop)
      : out_(out), dumFrame_(dumFrame), dumPing_(dumPing), ackAll_(ackAll), stop_(std::move(stop)) {}

  void Event(const MsgEvent& e) {
    const std::string& code = e.Code;
    if (code == "7") {
      Emit(e);
      sspSet_ = LeadingInteger(e.ParameterValue[0]) > 0;
    } else if (code == "6") {
      if (frameOpen_ && !frameHasCommand_) {
        frameHasCommand_ = true;
        Emit(dumPing_);
      }
      const EventKind kind = EventKindOfFileName(e.Name);
      if (kind == EventKind::LoopEnd || kind == EventKind::Reset || kind == EventKind::ClockPause) {
        frameOpen_ = false;
        frameHasCommand_ = false;
      }
      Emit(e);
    } else if (code == "2") {
      FrameStart(e);
    } else if (code == "1") {
      if (!frameOpen_ || frameHasCommand_) NewFrame();
      frameHasCommand_ = true;
      Emit(e);
    } else if (code == "3") {
      if (!frameOpen_) NewFrame();
      Emit(e);
    } else if (code == "4") {
      Emit(e);
    } else if (code == "5") {
      Macro(e);
    }
  }

  // After the last event: a frame left without its command gets a PING.
  void End() { Fill(); }

  bool Stopped() const { return stop_.stop_requested(); }

 private:
  MsgEvent& Emit(const MsgEvent& source) {
    out_.push_back(CopyOf(source));
    return *out_.back();
  }

  MsgEvent& EmitNew(const char* code, const std::string& name) {
    auto entry = std::make_shared<MsgEvent>(name);
    entry->Code = code;
    out_.push_back(std::move(entry));
    return *out_.back();
  }

  void Fill() {
    if (frameOpen_ && !frameHasCommand_) Emit(dumPing_);
  }

  void NewFrame() {
    frameOpen_ = true;
    MsgEvent& frame = Emit(dumFrame_);
    frame.ParameterValue[kAck] = ackAll_ ? kAckGiven : kNo;
  }

  void Acknowledge(MsgEvent& entry) const {
    if (ackAll_) entry.ParameterValue[kAck] = kAckGiven;
  }

  void FrameStart(const MsgEvent& e) {
    Fill();
    frameOpen_ = true;
    frameHasCommand_ = false;
    if (!sspSet_) {
      Acknowledge(Emit(e));
      return;
    }
    // A sync-point period counts frames: a repeated frame becomes that many
    // frames of one, each but the last filled with a PING.
    const int64_t repeat = LeadingInteger(e.ParameterValue[kRepeat]);
    for (int64_t k = 0; k + 1 < repeat; ++k) {
      if (k % kStopCheckInterval == 0 && Stopped()) return;
      MsgEvent& frame = Emit(e);
      frame.ParameterValue[kRepeat] = "1";
      Acknowledge(frame);
      Emit(dumPing_);
    }
    MsgEvent& frame = Emit(e);
    frame.ParameterValue[kRepeat] = "1";
    Acknowledge(frame);
  }

  // A macro event: its sub-frames between a begin and an end comment, each
  // command behind a default frame of its own.
  void Macro(const MsgEvent& e) {
    if (frameOpen_ && !frameHasCommand_) {
      Emit(dumPing_);
      frameHasCommand_ = true;
    }
    Comment("Begin Macro " + e.Name + "(" + e.Summary() + ")");
    const auto frames = static_cast<int64_t>(
        std::min<size_t>(static_cast<size_t>(std::max<int64_t>(e.FrameCount, 0)), e.Frames.size()));
    for (int64_t j = 0; j < frames; ++j) {
      const auto& sub = e.Frames[static_cast<size_t>(j)];
      if (!sub) continue;
      const EventKind kind = EventKindOfFileName(sub->Name);
      if (kind == EventKind::SetSSP) {
        SubFrameEntry("7", *sub);
        sspSet_ = LeadingInteger(sub->ParameterValue[0]) > 0;
      } else if (kind == EventKind::ClockPause) {
        SubFrameEntry("6", *sub);
      } else {
        NewFrame();
        frameHasCommand_ = true;
        SubFrameEntry("1", *sub);
      }
    }
    Comment("End of Macro " + e.Name);
  }

  void Comment(const std::string& text) {
    MsgEvent& entry = EmitNew("4", "Comment");
    entry.ParameterCount = 1;
    entry.ParameterName[0] = "Text";
    entry.ParameterValue[0] = text;
  }

  void SubFrameEntry(const char* code, const Frame& sub) {
    MsgEvent& entry = EmitNew(code, sub.Name);
    const auto count =
        std::clamp<int64_t>(sub.ParameterCount, 0, static_cast<int64_t>(Frame::kParameterEntries));
    entry.ParameterCount = count;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      entry.ParameterName[i] = sub.ParameterName[i];
      entry.ParameterValue[i] = sub.ParameterValue[i];
      entry.ParameterEdit[i] = sub.ParameterEdit[i];
    }
  }

  ScriptEntries& out_;
  const MsgEvent& dumFrame_;
  const MsgEvent& dumPing_;
  const bool ackAll_;
  std::stop_token stop_;
  bool frameOpen_ = false;
  bool frameHasCommand_ = false;
  bool sspSet_ = false;
};

}  // namespace

std::string RowControlText(int64_t code) {
  return Fmt("%lld - %lld rows", static_cast<long long>(code),
             static_cast<long long>(Module1Module::GetRows(code)));
}

std::string ColumnControlText(int64_t code) {
  return Fmt("%lld - %lld columns", static_cast<long long>(code),
             static_cast<long long>(Module1Module::GetColumns(code)));
}

int64_t BootRowControlCode(const Window1State& window1) {
  const int64_t code = Module1Module::BootRowCode(window1.iBootRows);
  return code < 0 ? 0 : code;
}

namespace {

// The data of the last frame-control write (0x60 or 0x70 to an enumerated
// slave, a group or all) among `entries`, which begin with a Frame Start,
// in a frame with a valid parity and no NAK; nothing when there is none.
std::optional<uint64_t> FrameControlWrite(std::span<const std::shared_ptr<MsgEvent>> entries) {
  std::optional<uint64_t> data;
  bool taken = false;
  for (const auto& entry : entries) {
    if (!entry) continue;
    const EventKind kind = EventKindOfFileName(entry->Name);
    if (kind == EventKind::FrameStart) {
      taken = LeadingInteger(entry->ParameterValue[kNak]) != 1 &&
              Upper(entry->ParameterValue[kParity]) == "VALID";
    } else if (kind == EventKind::Write && taken) {
      const uint64_t address = Window1State::StringValue(entry->ParameterValue[1]);
      if (Window1State::StringValue(entry->ParameterValue[0]) > 0 && (address == 0x60 || address == 0x70)) {
        data = Window1State::StringValue(entry->ParameterValue[2]);
      }
    }
  }
  return data;
}

}  // namespace

ScriptEntries ExpandScript(const Session& s, std::stop_token stop) {
  const MessagesModule& messages = s.Messages;
  const Window1State& window1 = s.Window1;
  // The templates exist from start-up on; a state without them expands with
  // templates of its own.
  MessagesModule ownTemplates;
  const MessagesModule* templates = &messages;
  if (!messages.DumFrame || !messages.DumPing) {
    ownTemplates.BuildTemplates();
    templates = &ownTemplates;
  }

  ScriptEntries script;
  script.reserve(messages.EventList.size() * 2);
  Walk walk(script, *templates->DumFrame, *templates->DumPing, window1.flgAckAllFrames == 1, std::move(stop));
  for (const auto& event : messages.EventList) {
    if (event) walk.Event(*event);
    if (walk.Stopped()) return script;
  }
  walk.End();
  return script;
}

void GenerateScript(Session& s) {
  ScriptEntries script = ExpandScript(s);
  MessagesModule& messages = s.Messages;
  messages.SetScript(std::move(script));
}

void AnalyzeScript(ScriptEntries& script, const Window1State& window1) {
  const size_t n = script.size();
  std::vector<EventKind> kinds(n, EventKind::Unknown);
  for (size_t i = 0; i < n; ++i) {
    if (script[i]) kinds[i] = EventKindOfFileName(script[i]->Name);
  }
  // Whether the frame opened at each Frame Start is a PING frame: the first
  // Frame Start or PING entry after it is a PING.
  std::vector<bool> pingFrame(n, false);
  bool nextIsPing = false;
  for (size_t i = n; i-- > 0;) {
    if (kinds[i] == EventKind::FrameStart) {
      pingFrame[i] = nextIsPing;
      nextIsPing = false;
    } else if (kinds[i] == EventKind::Ping) {
      nextIsPing = true;
    }
  }

  const bool ackAll = window1.flgAckAllFrames == 1;
  int64_t row = BootRowControlCode(window1);
  int64_t column = window1.iBootCols;
  bool parityInvalid = false;
  bool nak = false;
  for (size_t i = 0; i < n; ++i) {
    if (!script[i]) continue;
    MsgEvent& e = *script[i];
    if (kinds[i] == EventKind::FrameStart) {
      nak = LeadingInteger(e.ParameterValue[kNak]) == 1;
      parityInvalid = Upper(e.ParameterValue[kParity]) != "VALID";
      if (e.ParameterValue[kRowForced] != "1") e.ParameterValue[kRowControl] = RowControlText(row);
      if (e.ParameterValue[kColumnForced] != "1")
        e.ParameterValue[kColumnControl] = ColumnControlText(column);
      if (pingFrame[i] && ackAll) e.ParameterValue[kAck] = kNo;
    } else if (kinds[i] == EventKind::Write && !parityInvalid && !nak) {
      const uint64_t address = Window1State::StringValue(e.ParameterValue[1]);
      if (Window1State::StringValue(e.ParameterValue[0]) > 0 && (address == 0x60 || address == 0x70)) {
        const uint64_t data = Window1State::StringValue(e.ParameterValue[2]);
        column = static_cast<int64_t>(data & 7);
        row = static_cast<int64_t>(data >> 3);
      }
    }
  }
}

void AnalyzeScript(Session& s) {
  MessagesModule& messages = s.Messages;
  AnalyzeScript(messages.ScriptList, s.Window1);
}

void SetSSP(ScriptEntries& script) {
  int64_t period = 0;
  int64_t frames = 0;
  bool due = false;
  for (const auto& entry : script) {
    if (!entry) continue;
    MsgEvent& e = *entry;
    if (e.Code == "7") {
      period = LeadingInteger(e.ParameterValue[0]);
      frames = 0;
      // A period of 0 switches the sync points off at once.
      if (period <= 0) due = false;
    } else if (e.Code == "2" && period > 0) {
      ++frames;
      due = frames % period == 0;
    } else if (e.Code == "1") {
      if (EventKindOfFileName(e.Name) != EventKind::Ping) {
        due = false;
      } else if (due) {
        e.ParameterValue[0] = "1 - Yes";
      }
    }
  }
}

void SetSSP(Session& s) {
  MessagesModule& messages = s.Messages;
  SetSSP(messages.ScriptList);
}

ScriptEntries InsertPing(const ScriptEntries& script, const Window1State& window1) {
  const int64_t interval = std::max<int64_t>(window1.iInsertPing, 2);
  MessagesModule templates;
  templates.BuildTemplates();

  // The walk visits the entries in order; an insertion puts a Frame Start and
  // a PING before the latest Frame Start and visits the two entries before
  // the current one again, as a walk over the growing list would.
  ScriptEntries out;
  out.reserve(script.size() + script.size() / 2 + 2);
  std::vector<std::shared_ptr<MsgEvent>> revisit;  // entries to visit again, the next one last
  size_t next = 0;
  int64_t run = 0;
  int64_t period = 0;
  int64_t latest = -1;
  int64_t previous = -1;
  // True once the latest Frame Start has had a PING frame put before it: it
  // takes another only after the walk has met a Frame Start again.
  bool latestUsed = false;

  while (!revisit.empty() || next < script.size()) {
    std::shared_ptr<MsgEvent> entry;
    if (!revisit.empty()) {
      entry = std::move(revisit.back());
      revisit.pop_back();
    } else {
      entry = script[next++];
    }
    out.push_back(entry);
    if (!entry) continue;
    const MsgEvent& e = *entry;
    const EventKind kind = EventKindOfFileName(e.Name);
    if (e.Code == "7") period = LeadingInteger(e.ParameterValue[0]);
    if (e.Code == "2") {
      previous = latest;
      latest = static_cast<int64_t>(out.size()) - 1;
      latestUsed = false;
    }
    if (kind == EventKind::Ping) run = 0;
    if (kind == EventKind::Write || kind == EventKind::Read) ++run;
    if (run < interval || period != 0 || latest < 0 || latestUsed) continue;

    // A PING frame before the latest Frame Start: one frame, a copy of the
    // Frame Start before it (the template before the second Frame Start),
    // without acknowledgment.
    auto frame = CopyOf(previous >= 0 ? *out[static_cast<size_t>(previous)] : *templates.DumFrame);
    frame->ParameterValue[kRepeat] = "1";
    frame->ParameterValue[kAck] = kNo;
    if (previous < 0) {
      frame->ParameterValue[kRowControl] = RowControlText(BootRowControlCode(window1));
      frame->ParameterValue[kColumnControl] = ColumnControlText(window1.iBootCols);
    } else if (const auto data = FrameControlWrite(std::span(out).subspan(
                   static_cast<size_t>(previous), static_cast<size_t>(latest - previous)))) {
      // A frame since the copied one switched the shape: the bus runs in the new one.
      frame->ParameterValue[kRowControl] = RowControlText(static_cast<int64_t>(*data >> 3));
      frame->ParameterValue[kColumnControl] = ColumnControlText(static_cast<int64_t>(*data & 7));
    }
    out.insert(out.begin() + latest, {std::move(frame), CopyOf(*templates.DumPing)});
    run = 0;
    latestUsed = true;
    // The last two entries of the list are visited again.
    for (int t = 0; t < 2; ++t) {
      revisit.push_back(std::move(out.back()));
      out.pop_back();
    }
  }
  return out;
}

void InsertPing(Session& s) {
  MessagesModule& messages = s.Messages;
  ScriptEntries script = InsertPing(messages.ScriptList, s.Window1);
  messages.SetScript(std::move(script));
}

}  // namespace corvalis
