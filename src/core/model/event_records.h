// Records of the event list: an event and the bus commands (frames) it
// stands for. Both keep their parameters as three parallel arrays of names,
// value texts and edit kinds.
#pragma once

#include <array>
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

// One event of the event list.
struct MsgEvent {
  static constexpr size_t kParameterEntries = 16;

  std::string Name;
  int64_t ParameterCount = 0;
  int64_t FrameCount = 0;
  std::vector<std::shared_ptr<Frame>> Frames;
  std::array<std::string, kParameterEntries> ParameterName{};
  std::array<std::string, kParameterEntries> ParameterValue{};
  std::string Code;
  std::array<int64_t, kParameterEntries> ParameterEdit{};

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
