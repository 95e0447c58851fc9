/*
 * Stores the expanded script as small entries that point into a list of shared source records, and
 * produces names, codes and parameter texts on request. Reads go through D() and changes through
 * W(), which first gives the script its own data if a copy still shares it. Value layers the texts
 * set by an entry's flags over those of its source, and operator[] uses it to build a full record
 * when the source cannot be handed out as it is. Sources and shapes are only ever appended until
 * clear, so the indices held by entries stay valid.
 */
#include "core/model/script.h"

#include <algorithm>
#include <stdexcept>

namespace corvalis {

namespace {

// These texts are constants with static lifetime because Name, Code and Value return references to
// them.
const std::string kEmpty;
const std::string kCommentName = "Comment";
const std::string kCodeTexts[8] = {"", "1", "2", "3", "4", "5", "6", "7"};
const std::string kOne = "1";
const std::string kNo = "0 - No";
const std::string kYes = "1 - Yes";

// Frames of a copied record: every frame there, FrameCount in step.
bool FramesInStep(const MsgEvent& record) {
  // Decides whether operator[] may return the source itself. A null frame or a count that differs
  // from the list forces a corrected copy.
  if (record.FrameCount != static_cast<int64_t>(record.Frames.size())) return false;
  return std::all_of(record.Frames.begin(), record.Frames.end(), [](const auto& frame) { return frame != nullptr; });
}

}  // namespace

uint8_t ScriptCodeOf(const std::string& code) {
  if (code.size() == 1 && code[0] >= '1' && code[0] <= '7') return static_cast<uint8_t>(code[0] - '0');
  return 0;
}

const Script::Data& Script::None() {
  // One shared empty instance lets a script without data be read without allocating.
  static const Data kNone;
  return kNone;
}

Script::Data& Script::Detach() {
  // Copies the lists but not the event records, which both scripts go on sharing. References taken
  // from the old data do not see later changes made here.
  d_ = d_ ? std::make_shared<Data>(*d_) : std::make_shared<Data>();
  return *d_;
}

Script::Script(std::vector<std::shared_ptr<MsgEvent>> records) {
  W().entries.reserve(records.size());
  for (auto& record : records) push_back(std::move(record));
}

void Script::clear() {
  // A copy that shares the data keeps it; this script starts anew.
  d_.reset();
}

uint32_t Script::AddSource(std::shared_ptr<const MsgEvent> record) {
  // The same record added twice gets two indices, as no search for duplicates is made.
  std::vector<Record>& sources = W().sources;
  sources.push_back(std::move(record));
  return static_cast<uint32_t>(sources.size() - 1);
}

uint32_t Script::AddShape(std::string rowText, std::string columnText) {
  auto& shapes = W().shapes;
  shapes.emplace_back(std::move(rowText), std::move(columnText));
  return static_cast<uint32_t>(shapes.size() - 1);
}

void Script::push_back(std::shared_ptr<MsgEvent> record) {
  ScriptEntry entry;
  if (record) {
    // The code must be read before the record is moved away on the next line. A null record skips
    // both steps and still adds an entry, so positions match the list it came from.
    entry.code = ScriptCodeOf(record->Code);
    entry.source = AddSource(std::move(record));
  }
  W().entries.push_back(entry);
}

const Frame* Script::SubFrameOf(const ScriptEntry& e) const {
  const MsgEvent& event = *D().sources[e.source];
  // A frame index beyond the list gives null, just like an empty slot, and the callers then show
  // empty texts and no parameters.
  if (e.sub >= event.Frames.size()) return nullptr;
  return event.Frames[e.sub].get();
}

const std::string& Script::Name(size_t i) const {
  const ScriptEntry& e = D().entries[i];
  switch (e.origin) {
    case ScriptOrigin::Record:
      return D().sources[e.source]->Name;
    case ScriptOrigin::SubFrame: {
      const Frame* frame = SubFrameOf(e);
      return frame ? frame->Name : kEmpty;
    }
    case ScriptOrigin::MacroBegin:
    case ScriptOrigin::MacroEnd:
      break;
  }
  return kCommentName;
}

const std::string& Script::Code(size_t i) const {
  const ScriptEntry& e = D().entries[i];
  // A record's own text is returned because code 0 stands for every text other than "1" to "7" and
  // could not be turned back.
  if (e.origin == ScriptOrigin::Record) return D().sources[e.source]->Code;
  return kCodeTexts[std::min<size_t>(e.code, 7)];
}

int64_t Script::ParameterCount(size_t i) const {
  const ScriptEntry& e = D().entries[i];
  switch (e.origin) {
    case ScriptOrigin::Record:
      return D().sources[e.source]->ParameterCount;
    case ScriptOrigin::SubFrame: {
      const Frame* frame = SubFrameOf(e);
      // The count is limited to the size of the parameter arrays, since operator[] uses it as the
      // bound of its copy loop.
      return frame ? std::clamp<int64_t>(frame->ParameterCount, 0, static_cast<int64_t>(Frame::kParameterEntries))
                   : 0;
    }
    case ScriptOrigin::MacroBegin:
    case ScriptOrigin::MacroEnd:
      break;
  }
  return 1;
}

const std::string& Script::Value(size_t i, size_t k, std::string& scratch) const {
  const ScriptEntry& e = D().entries[i];
  // Flags are tested before the source, so they win over its text, even for a parameter beyond a
  // sub-frame's count. Where two flags concern one parameter the first test decides: sync point
  // before repeat, acknowledgment given before taken back.
  if (e.flags != 0) {
    if (k == 0 && (e.flags & kScriptSyncPoint)) return kYes;
    if (k == 0 && (e.flags & kScriptRepeatOne)) return kOne;
    if (k == 1 && (e.flags & kScriptRowSet)) return D().shapes[e.shape].first;
    if (k == 2 && (e.flags & kScriptColumnSet)) return D().shapes[e.shape].second;
    if (k == 9 && (e.flags & kScriptAckGiven)) return kOne;
    if (k == 9 && (e.flags & kScriptAckTakenBack)) return kNo;
  }
  const MsgEvent& source = *D().sources[e.source];
  switch (e.origin) {
    case ScriptOrigin::Record:
      return k < MsgEvent::kParameterEntries ? source.ParameterValue[k] : kEmpty;
    case ScriptOrigin::SubFrame: {
      const Frame* frame = SubFrameOf(e);
      if (!frame || static_cast<int64_t>(k) >= ParameterCount(i)) return kEmpty;
      return frame->ParameterValue[k];
    }
    case ScriptOrigin::MacroBegin:
      if (k != 0) return kEmpty;
      // The text is built in the caller's scratch, so the returned reference holds only until
      // scratch is changed or destroyed.
      scratch = "Begin Macro " + source.Name + "(" + source.Summary() + ")";
      return scratch;
    case ScriptOrigin::MacroEnd:
      if (k != 0) return kEmpty;
      scratch = "End of Macro " + source.Name;
      return scratch;
  }
  return kEmpty;
}

Script::Record Script::operator[](size_t i) const {
  const ScriptEntry& e = D().entries[i];
  if (e.source == kNoScriptSource) return nullptr;
  const Record& source = D().sources[e.source];
  std::shared_ptr<MsgEvent> record;
  switch (e.origin) {
    case ScriptOrigin::Record:
      // Returning the source avoids a copy for an unchanged entry, so callers may receive the very
      // record the event list holds.
      if (e.flags == 0 && FramesInStep(*source)) return source;
      // The copy is member-wise: its existing frames are still shared with the source, and only
      // null ones are replaced by new empty frames.
      record = std::make_shared<MsgEvent>(*source);
      for (auto& frame : record->Frames) {
        if (!frame) frame = std::make_shared<Frame>();
      }
      record->FrameCount = static_cast<int64_t>(record->Frames.size());
      break;
    case ScriptOrigin::SubFrame: {
      record = std::make_shared<MsgEvent>(Name(i));
      record->Code = Code(i);
      const int64_t count = ParameterCount(i);
      record->ParameterCount = count;
      if (const Frame* frame = SubFrameOf(e)) {
        for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
          record->ParameterName.Set(k, frame->ParameterName[k]);
          record->ParameterValue[k] = frame->ParameterValue[k];
          record->ParameterEdit[k] = frame->ParameterEdit[k];
        }
      }
      break;
    }
    case ScriptOrigin::MacroBegin:
    case ScriptOrigin::MacroEnd: {
      record = std::make_shared<MsgEvent>(kCommentName);
      record->Code = "4";
      record->ParameterCount = 1;
      record->ParameterName.Set(0, "Text");
      std::string scratch;
      record->ParameterValue[0] = Value(i, 0, scratch);
      // Returns here because a macro comment has a single parameter, already filled in above.
      return record;
    }
  }
  // These are the parameters that flags can override. Without a flag, Value gives the source's
  // text again, so writing all four is harmless.
  for (size_t k : {size_t{0}, size_t{1}, size_t{2}, size_t{9}}) {
    std::string scratch;
    record->ParameterValue[k] = Value(i, k, scratch);
  }
  return record;
}

Script::Record Script::at(size_t i) const {
  // The bounds check is made only here; operator[] expects a valid index.
  if (i >= size()) throw std::out_of_range("script entry");
  return (*this)[i];
}

void Script::RelinkSources(const std::function<Record(const Record&)>& relink) {
  // W() detaches first, so a script sharing this data keeps its old sources. Each source is
  // replaced in its place, leaving the entries' indices valid. A record listed twice is passed
  // twice, so relink must give the same result both times to keep it shared.
  for (Record& source : W().sources) source = relink(source);
}

}  // namespace corvalis
