// The expanded script: one small entry per script record (a Frame Start, a bus command, a comment,
// a loop or stream action ...), not a list of event records. An entry names the record its texts
// come from (an event of the list it was expanded from, a template, a frame of a macro event, or a
// record added as it is) and carries what the expansion and its passes change: the kind and code,
// the Repeat of an unrolled frame, the acknowledgment, the frame shape, the sync point. Names and
// parameter texts are produced when they are asked for: a window row, a line of the XML script.
//
// The records an entry names are shared, not copied, and never changed through the script: expand
// a snapshot of the event list (the finalization does), not a list that is edited afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/event_records.h"

namespace corvalis {

// Where the texts of an entry come from.
enum class ScriptOrigin : uint8_t {
  Record,      // the source record itself (an event, a template, a record added as it is)
  SubFrame,    // frame `sub` of the source event, as an entry of code `code`
  MacroBegin,  // the comment "Begin Macro <name>(<summary>)" of the source macro event
  MacroEnd,    // the comment "End of Macro <name>"
};

// Parameter texts that the expansion and the passes have set.
enum ScriptFlag : uint8_t {
  kScriptRepeatOne = 1,     // parameter 0 (Repeat) is "1"
  kScriptAckGiven = 2,      // parameter 9 (ACK) is "1"
  kScriptAckTakenBack = 4,  // parameter 9 (ACK) is "0 - No"
  kScriptRowSet = 8,        // parameter 1 (ROW) is the row text of the entry's shape
  kScriptColumnSet = 16,    // parameter 2 (COL) is the column text of the entry's shape
  kScriptSyncPoint = 32,    // parameter 0 is "1 - Yes"
};

inline constexpr uint32_t kNoScriptSource = 0xFFFFFFFFu;
inline constexpr uint8_t kScriptKindUnknown = 0xFF;

struct ScriptEntry {
  uint32_t source = kNoScriptSource;  // index of the source record; none: an empty entry
  uint32_t shape = 0;                 // index of the shape texts (kScriptRowSet, kScriptColumnSet)
  uint32_t sub = 0;                   // frame of the source event (SubFrame)
  ScriptOrigin origin = ScriptOrigin::Record;
  uint8_t code = 0;                   // the code 1 to 7; 0: another code text (the record's)
  uint8_t kind = kScriptKindUnknown;  // the event kind of the name, as the expansion found it
  uint8_t flags = 0;                  // ScriptFlag bits
};

class Script {
 public:
  using Record = std::shared_ptr<const MsgEvent>;

  Script() = default;
  // A script of records taken as they are (null records stay empty entries).
  Script(std::vector<std::shared_ptr<MsgEvent>> records);  // NOLINT: a list of records reads as a script
  Script(std::initializer_list<std::shared_ptr<MsgEvent>> records)
      : Script(std::vector<std::shared_ptr<MsgEvent>>(records)) {}

  size_t size() const { return D().entries.size(); }
  bool empty() const { return D().entries.empty(); }
  void clear();
  void reserve(size_t n) { W().entries.reserve(n); }

  // The record of entry `i` with every text it shows: the source record itself when the entry
  // changes nothing, else a record made now. Null for an empty entry.
  Record operator[](size_t i) const;
  Record at(size_t i) const;

  // Appends a record taken as it is.
  void push_back(std::shared_ptr<MsgEvent> record);

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Record;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Record;
    const_iterator(const Script* script, size_t i) : script_(script), i_(i) {}
    Record operator*() const { return (*script_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }
    bool operator!=(const const_iterator& other) const { return i_ != other.i_; }

   private:
    const Script* script_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // ---- The compact entries, for the expansion, the passes and the writers ----

  // Adds a source record; returns its index.
  uint32_t AddSource(std::shared_ptr<const MsgEvent> record);
  const MsgEvent* Source(uint32_t index) const {
    return index < D().sources.size() ? D().sources[index].get() : nullptr;
  }
  // Adds the ROW and COL texts of a frame shape; returns their index.
  uint32_t AddShape(std::string rowText, std::string columnText);

  std::vector<ScriptEntry>& Entries() { return W().entries; }
  const std::vector<ScriptEntry>& Entries() const { return D().entries; }
  ScriptEntry& Entry(size_t i) { return W().entries[i]; }
  const ScriptEntry& Entry(size_t i) const { return D().entries[i]; }

  // Whether entry `i` has a record (a source).
  bool HasRecord(size_t i) const { return D().entries[i].source != kNoScriptSource; }
  // Texts of entry `i` (which must have a record). Value returns the text of parameter `k`
  // (empty beyond the record's parameters); `scratch` holds a text that is made for the call.
  const std::string& Name(size_t i) const;
  const std::string& Code(size_t i) const;
  int64_t ParameterCount(size_t i) const;
  const std::string& Value(size_t i, size_t k, std::string& scratch) const;
  std::string Value(size_t i, size_t k) const {
    std::string scratch;
    return Value(i, k, scratch);
  }

  // Replaces every source by what `relink` gives for it (a deep copy keeps its script consistent
  // with the records it copied).
  void RelinkSources(const std::function<Record(const Record&)>& relink);

  // True when this script and `other` share their entries (one is a copy of the other that
  // neither has changed since).
  bool SharesEntriesWith(const Script& other) const { return d_ == other.d_; }

 private:
  // A copy shares the entries, sources and shapes of the script it copies until one of the two
  // changes them: the change then works on a copy of its own, so a script of millions of entries
  // is held once however many copies (the live state, a window, a task's snapshot) read it.
  struct Data {
    std::vector<Record> sources;
    std::vector<ScriptEntry> entries;
    std::vector<std::pair<std::string, std::string>> shapes;
  };
  std::shared_ptr<Data> d_;

  // The data read, and the data to change (made this script's own first); both are on the path of
  // every entry the expansion makes, so the common case stays inline.
  const Data& D() const { return d_ ? *d_ : None(); }
  Data& W() {
    if (d_ && d_.use_count() == 1) [[likely]]
      return *d_;
    return Detach();
  }
  static const Data& None();
  Data& Detach();

  const Frame* SubFrameOf(const ScriptEntry& e) const;
};

// The code digit of a code text ("1" to "7"); 0 for any other text.
uint8_t ScriptCodeOf(const std::string& code);

}  // namespace corvalis
