// Records of the event list: an event and the bus commands (frames) it
// stands for. Both keep their parameters as three parallel arrays of names,
// value texts and edit kinds.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace corvalis {

// The one-line summary of the first `parameterCount` parameters: per
// parameter the abbreviation between "(" and ")" of its name followed by "="
// (nothing when the name has none), then the value cut before the blank that
// precedes its first "-", the items joined by ", ". Shared by every record
// with parameters (events, frames, stream-list rows).
std::string ParameterSummary(int64_t parameterCount, std::span<const std::string> names,
                             std::span<const std::string> values);

// The parameter names of an event. The events of one kind carry the same
// names, so the names are kept once and shared by the events that have them
// until one event changes one of its names (which gives it names of its own).
class ParameterNames {
 public:
  static constexpr size_t kEntries = 16;
  using Texts = std::array<std::string, kEntries>;

  ParameterNames() = default;  // every name empty
  explicit ParameterNames(Texts texts);

  const std::string& operator[](size_t i) const { return Get()[i]; }
  const std::string& at(size_t i) const { return Get().at(i); }
  static constexpr size_t size() { return kEntries; }
  const std::string* data() const { return Get().data(); }
  const std::string* begin() const { return data(); }
  const std::string* end() const { return data() + kEntries; }

  // Changes name `i` (std::out_of_range beyond the entries); the events that
  // shared the names with this one keep theirs.
  void Set(size_t i, std::string text);
  // Shares the names of `other` when they are the same texts as these.
  void ShareWith(const ParameterNames& other);

  friend bool operator==(const ParameterNames& a, const ParameterNames& b) { return a.Get() == b.Get(); }

 private:
  const Texts& Get() const;

  std::shared_ptr<Texts> texts_;  // null: every name empty
};

// One bus command inside an event ("WRITE", "READ", "PING", "Set SSP",
// "Clock Pause").
struct Frame {
  static constexpr size_t kParameterEntries = 9;

  std::string Name;
  int64_t ParameterCount = 0;
  std::array<std::string, kParameterEntries> ParameterName{};
  std::array<std::string, kParameterEntries> ParameterValue{};
  std::array<int64_t, kParameterEntries> ParameterEdit{};  // 1 typed, 0 chosen from a list
  int64_t Editable = 1;

  Frame() = default;
  explicit Frame(const std::string& name) { Constructor(name); }

  void Constructor(const std::string& name);
  std::string Summary() const;
  // Makes this frame a copy of `source`: name, counts, flag and every entry.
  void CopyFrom(const Frame& source);
};

// Set on an event record once something besides its list reads it (a
// finalization run's snapshot, possibly on another thread, and the script the
// run makes from it); the list then changes a copy of the record instead of
// the record (MessagesModule::EditEvent). A copy of a record starts unmarked.
class ReadElsewhereMark {
 public:
  ReadElsewhereMark() = default;
  ReadElsewhereMark(const ReadElsewhereMark&) noexcept {}
  ReadElsewhereMark& operator=(const ReadElsewhereMark&) noexcept { return *this; }

  void Set() const { marked_.store(true, std::memory_order_relaxed); }
  bool IsSet() const { return marked_.load(std::memory_order_relaxed); }

 private:
  mutable std::atomic<bool> marked_{false};
};

// One event of the event list.
struct MsgEvent {
  static constexpr size_t kParameterEntries = 16;

  std::string Name;
  int64_t ParameterCount = 0;
  int64_t FrameCount = 0;
  std::vector<std::shared_ptr<Frame>> Frames;
  ParameterNames ParameterName;  // shared with the other events of the kind
  std::array<std::string, kParameterEntries> ParameterValue{};
  std::string Code;
  std::array<int16_t, kParameterEntries> ParameterEdit{};  // 1 typed, 0 chosen from a list
  ReadElsewhereMark readElsewhere;

  MsgEvent() = default;
  explicit MsgEvent(const std::string& name) { Constructor(name); }

  void Constructor(const std::string& name);
  std::string Summary() const;
  // Makes this event a deep copy of `source`; the frames become new records.
  void CopyFrom(const MsgEvent& source);

  // Appends a frame and keeps FrameCount in step.
  void AddFrame(std::shared_ptr<Frame> frame);
  // Removes frame `index` (ignored when out of range) and keeps FrameCount in step.
  void RemoveFrame(int64_t index);
};

}  // namespace corvalis
