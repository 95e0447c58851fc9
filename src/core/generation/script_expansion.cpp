#include "core/generation/script_expansion.h"

#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include "core/checker/count_rule.h"
#include "core/checker/loop_pairing.h"
#include "core/events/event_types.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/text.h"
#include "core/model/wide_count.h"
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


// How often a long walk looks at a stop request.
constexpr int64_t kStopCheckInterval = 4096;

// The code of a Frame Start entry.
constexpr uint8_t kFrameCode = 2;

uint8_t KindByte(EventKind kind) {
  return static_cast<uint8_t>(kind);
}

// The walk over the event list, with its frame state. Entries name the
// events they come from; nothing is copied. Without a script to fill, the
// walk only counts the entries and frames that it would make.
class Walk {
 public:
  Walk(Script* out, const std::shared_ptr<const MsgEvent>& dumFrame, const std::shared_ptr<const MsgEvent>& dumPing,
       bool ackAll, std::stop_token stop)
      : out_(out), outEntries_(out ? &out->Entries() : nullptr), ackAll_(ackAll), stop_(std::move(stop)) {
    dumFrame_ = Source(dumFrame);
    dumPing_ = Source(dumPing);
  }

  // Event `row` of the list.
  void Event(const std::shared_ptr<MsgEvent>& event, int64_t row) {
    const MsgEvent& e = *event;
    row_ = row;
    current_ = kNoScriptSource;
    currentEvent_ = event;
    const std::string& code = e.Code;
    if (code == "7") {
      Emit();
      sspSet_ = CountValue(CountKind::SyncPeriod, e.ParameterValue[0]) > 0;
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
      Emit();
    } else if (code == "2") {
      FrameStart(e);
    } else if (code == "1") {
      if (!frameOpen_ || frameHasCommand_) NewFrame();
      frameHasCommand_ = true;
      Emit();
    } else if (code == "3") {
      if (!frameOpen_) NewFrame();
      Emit();
    } else if (code == "4") {
      Emit();
    } else if (code == "5") {
      Macro(e);
    }
  }

  // After the last event: a frame left without its command gets a PING.
  void End() { Fill(); }

  bool Stopped() const { return stop_.stop_requested(); }

  // The entries and frames made (or counted) so far.
  ExpansionCount Count() const { return {out_ ? static_cast<int64_t>(out_->size()) : entries_, frames_}; }

  // How many events the list holds: the room that an unrolled repeat
  // reserves leaves space for those after it.
  void SetListSize(size_t events) { listSize_ = events; }

 private:
  struct SourceInfo {
    uint32_t index;
    uint8_t code;
    uint8_t kind;
  };

  // A walk that only counts needs the code alone.
  SourceInfo Source(const std::shared_ptr<const MsgEvent>& record) {
    if (!out_) return {0, ScriptCodeOf(record->Code), kScriptKindUnknown};
    return {out_->AddSource(record), ScriptCodeOf(record->Code), KindByte(EventKindOfFileName(record->Name))};
  }

  // The current event as a source, added at its first entry.
  SourceInfo CurrentSource() {
    if (current_ == kNoScriptSource) {
      currentInfo_ = Source(currentEvent_);
      current_ = currentInfo_.index;
    }
    return currentInfo_;
  }

  static ScriptEntry EntryOf(const SourceInfo& source) {
    ScriptEntry entry;
    entry.source = source.index;
    entry.code = source.code;
    entry.kind = source.kind;
    return entry;
  }

  ScriptEntry& Emit(const SourceInfo& source) {
    if (source.code == kFrameCode) ++frames_;
    if (!out_) {
      ++entries_;
      counted_ = EntryOf(source);
      return counted_;
    }
    outEntries_->push_back(EntryOf(source));
    return outEntries_->back();
  }
  ScriptEntry& Emit() { return Emit(CurrentSource()); }

  void Fill() {
    if (frameOpen_ && !frameHasCommand_) Emit(dumPing_);
  }

  static void SetAck(ScriptEntry& entry, bool given) {
    entry.flags = static_cast<uint8_t>((entry.flags & ~(kScriptAckGiven | kScriptAckTakenBack)) |
                                       (given ? kScriptAckGiven : kScriptAckTakenBack));
  }

  void NewFrame() {
    frameOpen_ = true;
    SetAck(Emit(dumFrame_), ackAll_);
  }

  void Acknowledge(ScriptEntry& entry) const {
    if (ackAll_) SetAck(entry, true);
  }

  void FrameStart(const MsgEvent& e) {
    Fill();
    frameOpen_ = true;
    frameHasCommand_ = false;
    // A repeat that is no count stays as it is written: the XML script
    // writer then refuses it, as the checker marks it.
    const std::optional<int64_t> count = ReadCount(CountKind::FrameRepeat, e.ParameterValue[kRepeat]);
    if (!sspSet_ || !count) {
      Acknowledge(Emit());
      return;
    }
    // A sync-point period counts frames: a repeated frame becomes that many
    // frames of one, each but the last filled with a PING.
    const int64_t repeat = *count;
    const SourceInfo source = CurrentSource();
    // The frames made so far and those of the repeat, counted wide: a repeat
    // near the 64-bit limit must not wrap the sum. The walk counts every frame
    // as it makes it, so the bound is checked before a frame of the repeat is
    // made, whether the walk fills a script or only counts.
    if (repeat > 1 && WideCount{frames_} + WideCount{repeat} > WideCount{kMaxScriptFrames}) {
      TooManyFrames(repeat);
    }
    if (repeat > 1) {
      // Repeat - 1 frames, each filled with a PING, and the last one below.
      const int64_t filled = repeat - 1;
      frames_ += filled;
      if (!out_) {
        entries_ += filled * 2;
      } else {
        ScriptEntry frame = EntryOf(source);
        frame.flags |= kScriptRepeatOne;
        Acknowledge(frame);
        const ScriptEntry ping = EntryOf(dumPing_);
        std::vector<ScriptEntry>& entries = *outEntries_;
        // Room for the repeat and about two entries for each event still to
        // come; grown by half at least, so that many short repeats in a long
        // list do not move the entries each time.
        const size_t eventsLeft = listSize_ - static_cast<size_t>(row_) - 1;
        const size_t needed = entries.size() + static_cast<size_t>(filled * 2 + 1) + eventsLeft * 2;
        if (needed > entries.capacity()) {
          entries.reserve(std::max(needed, entries.capacity() + entries.capacity() / 2));
        }
        for (int64_t k = 0; k < filled; ++k) {
          if (k % kStopCheckInterval == 0 && Stopped()) return;
          entries.push_back(frame);
          entries.push_back(ping);
        }
      }
    }
    ScriptEntry& frame = Emit(source);
    frame.flags |= kScriptRepeatOne;
    Acknowledge(frame);
  }

  [[noreturn]] void TooManyFrames(int64_t repeat) const {
    throw ScriptExpansionFailure(
        Fmt("The Frame Start of %s repeats %lld times, more frames than a script can hold",
            RowPlace(row_).c_str(), static_cast<long long>(repeat)));
  }

  // A macro event: its sub-frames between a begin and an end comment, each
  // command behind a default frame of its own.
  void Macro(const MsgEvent& e) {
    if (frameOpen_ && !frameHasCommand_) {
      Emit(dumPing_);
      frameHasCommand_ = true;
    }
    Comment(ScriptOrigin::MacroBegin);
    const auto frames = static_cast<int64_t>(
        std::min<size_t>(static_cast<size_t>(std::max<int64_t>(e.FrameCount, 0)), e.Frames.size()));
    for (int64_t j = 0; j < frames; ++j) {
      const auto& sub = e.Frames[static_cast<size_t>(j)];
      if (!sub) continue;
      const EventKind kind = EventKindOfFileName(sub->Name);
      if (kind == EventKind::SetSSP) {
        SubFrameEntry(7, j, kind);
        sspSet_ = CountValue(CountKind::SyncPeriod, sub->ParameterValue[0]) > 0;
      } else if (kind == EventKind::ClockPause) {
        SubFrameEntry(6, j, kind);
      } else {
        NewFrame();
        frameHasCommand_ = true;
        SubFrameEntry(1, j, kind);
      }
    }
    Comment(ScriptOrigin::MacroEnd);
  }

  void Comment(ScriptOrigin origin) {
    ScriptEntry& entry = Emit();
    entry.origin = origin;
    entry.code = 4;
    entry.kind = KindByte(EventKind::Comment);
  }

  void SubFrameEntry(uint8_t code, int64_t frame, EventKind kind) {
    ScriptEntry& entry = Emit();
    entry.origin = ScriptOrigin::SubFrame;
    entry.sub = static_cast<uint32_t>(frame);
    entry.code = code;
    entry.kind = KindByte(kind);
  }

  Script* out_;
  // The entries of `out_`, which the walk alone holds while it makes them.
  std::vector<ScriptEntry>* outEntries_;
  int64_t entries_ = 0;  // entries counted by a walk that only counts
  int64_t frames_ = 0;   // frames made or counted
  size_t listSize_ = 0;
  ScriptEntry counted_;  // the entry of a walk that only counts
  SourceInfo dumFrame_{};
  SourceInfo dumPing_{};
  const bool ackAll_;
  std::stop_token stop_;
  std::shared_ptr<const MsgEvent> currentEvent_;
  int64_t row_ = 0;
  uint32_t current_ = kNoScriptSource;
  SourceInfo currentInfo_{};
  bool frameOpen_ = false;
  bool frameHasCommand_ = false;
  bool sspSet_ = false;
};

// The event kind of entry `i`: as the expansion found it, else from its name.
EventKind KindAt(const Script& script, size_t i) {
  const ScriptEntry& e = script.Entry(i);
  if (e.kind != kScriptKindUnknown) return static_cast<EventKind>(e.kind);
  return EventKindOfFileName(script.Name(i));
}

// The code of entry `i` as its text would be compared ("7" ...): 0 for another text.
uint8_t CodeAt(const Script& script, size_t i) {
  return script.Entry(i).code;
}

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
// slave, a group or all) among the entries [first, end) of `script`, which
// begin with a Frame Start, in a frame with a valid parity and no NAK;
// nothing when there is none.
std::optional<uint64_t> FrameControlWrite(const Script& script, size_t first, size_t end) {
  std::optional<uint64_t> data;
  bool taken = false;
  std::string scratch;
  for (size_t i = first; i < end; ++i) {
    if (!script.HasRecord(i)) continue;
    const EventKind kind = KindAt(script, i);
    if (kind == EventKind::FrameStart) {
      taken = LeadingInteger(script.Value(i, kNak, scratch)) != 1 && Upper(script.Value(i, kParity, scratch)) == "VALID";
    } else if (kind == EventKind::Write && taken) {
      const uint64_t address = Window1State::StringValue(script.Value(i, 1, scratch));
      if (Window1State::StringValue(script.Value(i, 0, scratch)) > 0 && (address == 0x60 || address == 0x70)) {
        data = Window1State::StringValue(script.Value(i, 2, scratch));
      }
    }
  }
  return data;
}

}  // namespace

namespace {

// Walks the event list of `s` into `out`, or only counts what the walk makes
// when `out` is null. A stop request ends the walk early.
ExpansionCount WalkEventList(const Session& s, Script* out, const std::stop_token& stop) {
  const MessagesModule& messages = s.Messages;
  // The templates exist from start-up on; a state without them expands with
  // templates of its own.
  std::shared_ptr<const MsgEvent> dumFrame = messages.DumFrame;
  std::shared_ptr<const MsgEvent> dumPing = messages.DumPing;
  if (!dumFrame || !dumPing) {
    MessagesModule own;
    own.BuildTemplates();
    dumFrame = own.DumFrame;
    dumPing = own.DumPing;
  }
  Walk walk(out, dumFrame, dumPing, s.Window1.flgAckAllFrames == 1, stop);
  const size_t events = messages.EventList.size();
  walk.SetListSize(events);
  if (out) out->reserve(events * 2);
  for (size_t row = 0; row < events; ++row) {
    const auto& event = messages.EventList[row];
    if (event) walk.Event(event, static_cast<int64_t>(row));
    if (walk.Stopped()) return walk.Count();
  }
  walk.End();
  return walk.Count();
}

}  // namespace

ExpansionCount CountExpansion(const Session& s, std::stop_token stop) {
  return WalkEventList(s, nullptr, stop);
}

ScriptEntries ExpandScript(const Session& s, std::stop_token stop) {
  // One walk: it counts the frames as it makes them and refuses an unrolled
  // repeat past the bound before it makes a frame of it.
  ScriptEntries script;
  WalkEventList(s, &script, stop);
  return script;
}

void GenerateScript(Session& s) {
  ScriptEntries script = ExpandScript(s);
  MessagesModule& messages = s.Messages;
  messages.SetScript(std::move(script));
}

void AnalyzeScript(ScriptEntries& script, const Window1State& window1) {
  const size_t n = script.size();
  // Whether the frame opened at each Frame Start is a PING frame: the first
  // Frame Start or PING entry after it is a PING.
  std::vector<bool> pingFrame(n, false);
  bool nextIsPing = false;
  for (size_t i = n; i-- > 0;) {
    if (!script.HasRecord(i)) continue;
    const EventKind kind = KindAt(script, i);
    if (kind == EventKind::FrameStart) {
      pingFrame[i] = nextIsPing;
      nextIsPing = false;
    } else if (kind == EventKind::Ping) {
      nextIsPing = true;
    }
  }

  const bool ackAll = window1.flgAckAllFrames == 1;
  int64_t row = BootRowControlCode(window1);
  int64_t column = window1.iBootCols;
  // The shape texts of the current row and column, added when a Frame Start
  // first needs them.
  bool shapeAdded = false;
  uint32_t shape = 0;
  bool parityInvalid = false;
  bool nak = false;
  std::string scratch;
  for (size_t i = 0; i < n; ++i) {
    if (!script.HasRecord(i)) continue;
    const EventKind kind = KindAt(script, i);
    if (kind == EventKind::FrameStart) {
      ScriptEntry& e = script.Entry(i);
      nak = LeadingInteger(script.Value(i, kNak, scratch)) == 1;
      parityInvalid = Upper(script.Value(i, kParity, scratch)) != "VALID";
      const bool rowForced = script.Value(i, kRowForced, scratch) == "1";
      const bool columnForced = script.Value(i, kColumnForced, scratch) == "1";
      if (!rowForced || !columnForced) {
        if (!shapeAdded) {
          shape = script.AddShape(RowControlText(row), ColumnControlText(column));
          shapeAdded = true;
        }
        // An entry keeps the shape texts it has for what is forced.
        if ((rowForced && (e.flags & kScriptRowSet)) || (columnForced && (e.flags & kScriptColumnSet))) {
          const std::string rowText = script.Value(i, kRowControl, scratch);
          const std::string columnText = script.Value(i, kColumnControl, scratch);
          e.shape = script.AddShape(rowForced ? rowText : RowControlText(row),
                                    columnForced ? columnText : ColumnControlText(column));
          e.flags |= kScriptRowSet | kScriptColumnSet;
        } else {
          e.shape = shape;
          if (!rowForced) e.flags |= kScriptRowSet;
          if (!columnForced) e.flags |= kScriptColumnSet;
        }
      }
      if (pingFrame[i] && ackAll) {
        e.flags = static_cast<uint8_t>((e.flags & ~kScriptAckGiven) | kScriptAckTakenBack);
      }
    } else if (kind == EventKind::Write && !parityInvalid && !nak) {
      const uint64_t address = Window1State::StringValue(script.Value(i, 1, scratch));
      if (address != 0x60 && address != 0x70) continue;
      if (Window1State::StringValue(script.Value(i, 0, scratch)) > 0) {
        const uint64_t data = Window1State::StringValue(script.Value(i, 2, scratch));
        const auto newColumn = static_cast<int64_t>(data & 7);
        const auto newRow = static_cast<int64_t>(data >> 3);
        if (newColumn != column || newRow != row) shapeAdded = false;
        column = newColumn;
        row = newRow;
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
  std::string scratch;
  for (size_t i = 0; i < script.size(); ++i) {
    if (!script.HasRecord(i)) continue;
    const uint8_t code = CodeAt(script, i);
    if (code == 7) {
      period = CountValue(CountKind::SyncPeriod, script.Value(i, 0, scratch));
      frames = 0;
      // A period of 0 switches the sync points off at once.
      if (period <= 0) due = false;
    } else if (code == 2 && period > 0) {
      ++frames;
      due = frames % period == 0;
    } else if (code == 1) {
      if (KindAt(script, i) != EventKind::Ping) {
        due = false;
      } else if (due) {
        ScriptEntry& e = script.Entry(i);
        e.flags = static_cast<uint8_t>((e.flags & ~kScriptRepeatOne) | kScriptSyncPoint);
      }
    }
  }
}

void SetSSP(Session& s) {
  MessagesModule& messages = s.Messages;
  SetSSP(messages.ScriptList);
}

namespace {

// The PING pass over the entries of `script`, written to `out` (which holds
// the script's sources and shapes).
void InsertPingEntries(const std::vector<ScriptEntry>& in, Script& out, const Window1State& window1) {
  const int64_t interval = std::max<int64_t>(window1.iInsertPing, 2);
  MessagesModule templates;
  templates.BuildTemplates();
  // Template entries of the inserted frames, their sources added when first needed.
  ScriptEntry templateFrame;
  ScriptEntry templatePing;
  bool templatesAdded = false;
  const auto addTemplates = [&] {
    if (templatesAdded) return;
    templatesAdded = true;
    templateFrame.source = out.AddSource(templates.DumFrame);
    templateFrame.code = ScriptCodeOf(templates.DumFrame->Code);
    templateFrame.kind = static_cast<uint8_t>(EventKindOfFileName(templates.DumFrame->Name));
    templateFrame.shape = out.AddShape(RowControlText(BootRowControlCode(window1)), ColumnControlText(window1.iBootCols));
    templateFrame.flags = kScriptRowSet | kScriptColumnSet;
    templatePing.source = out.AddSource(templates.DumPing);
    templatePing.code = ScriptCodeOf(templates.DumPing->Code);
    templatePing.kind = static_cast<uint8_t>(EventKindOfFileName(templates.DumPing->Name));
  };

  // The walk visits the entries in order; an insertion puts a Frame Start and
  // a PING before the latest Frame Start and visits the two entries before
  // the current one again, as a walk over the growing list would.
  std::vector<ScriptEntry>& entries = out.Entries();
  entries.clear();
  entries.reserve(in.size() + in.size() / 2 + 2);
  std::vector<ScriptEntry> revisit;  // entries to visit again, the next one last
  size_t next = 0;
  int64_t run = 0;
  int64_t period = 0;
  int64_t latest = -1;
  int64_t previous = -1;
  // True once the latest Frame Start has had a PING frame put before it: it
  // takes another only after the walk has met a Frame Start again.
  bool latestUsed = false;
  std::string scratch;

  while (!revisit.empty() || next < in.size()) {
    ScriptEntry entry;
    if (!revisit.empty()) {
      entry = revisit.back();
      revisit.pop_back();
    } else {
      entry = in[next++];
    }
    entries.push_back(entry);
    if (entry.source == kNoScriptSource) continue;
    const size_t at = entries.size() - 1;
    const EventKind kind = KindAt(out, at);
    const uint8_t code = entry.code;
    if (code == 7) period = CountValue(CountKind::SyncPeriod, out.Value(at, 0, scratch));
    if (code == 2) {
      previous = latest;
      latest = static_cast<int64_t>(at);
      latestUsed = false;
    }
    if (kind == EventKind::Ping) run = 0;
    if (kind == EventKind::Write || kind == EventKind::Read) ++run;
    if (run < interval || period != 0 || latest < 0 || latestUsed) continue;

    // A PING frame before the latest Frame Start: one frame, a copy of the
    // Frame Start before it (the template before the second Frame Start),
    // without acknowledgment.
    ScriptEntry frame;
    if (previous >= 0) {
      frame = entries[static_cast<size_t>(previous)];
      if (const auto data = FrameControlWrite(out, static_cast<size_t>(previous), static_cast<size_t>(latest))) {
        // A frame since the copied one switched the shape: the bus runs in the new one.
        frame.shape = out.AddShape(RowControlText(static_cast<int64_t>(*data >> 3)),
                                   ColumnControlText(static_cast<int64_t>(*data & 7)));
        frame.flags |= kScriptRowSet | kScriptColumnSet;
      }
    } else {
      addTemplates();
      frame = templateFrame;
    }
    frame.flags = static_cast<uint8_t>((frame.flags & ~(kScriptAckGiven | kScriptSyncPoint)) | kScriptRepeatOne |
                                       kScriptAckTakenBack);
    if (previous < 0) frame.flags |= kScriptRowSet | kScriptColumnSet;
    addTemplates();
    entries.insert(entries.begin() + latest, {frame, templatePing});
    run = 0;
    latestUsed = true;
    // The last two entries of the list are visited again.
    for (int t = 0; t < 2; ++t) {
      revisit.push_back(entries.back());
      entries.pop_back();
    }
  }
}

}  // namespace

ScriptEntries InsertPing(const ScriptEntries& script, const Window1State& window1) {
  ScriptEntries out = script;
  InsertPingEntries(script.Entries(), out, window1);
  return out;
}

void InsertPing(Session& s) {
  MessagesModule& messages = s.Messages;
  // The pass reads the entries it replaces: they move out first; the sources
  // and shapes stay with the script.
  Script script = std::move(messages.ScriptList);
  const std::vector<ScriptEntry> in = std::move(script.Entries());
  InsertPingEntries(in, script, s.Window1);
  messages.SetScript(std::move(script));
}

}  // namespace corvalis
