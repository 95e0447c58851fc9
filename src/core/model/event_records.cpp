/*
 * Turns parameter lists into one-line summaries and keeps event records consistent while they are
 * copied and edited. Parameter names sit in a reference-counted array that several events can
 * hold; a change copies the array first if another holder exists. Values and edit kinds belong to
 * each record. The MsgEvent methods here that change Frames set FrameCount from the list's length
 * afterwards, so code that edits Frames directly must do the same.
 */
#include "core/model/event_records.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "core/model/text.h"

namespace corvalis {

std::string ParameterSummary(int64_t parameterCount, std::span<const std::string> names,
                             std::span<const std::string> values) {
  // Limited to the shorter span, so a count above the array size reads nothing past the end; zero
  // or a negative count gives an empty string.
  const int64_t count =
      std::min<int64_t>(parameterCount, static_cast<int64_t>(std::min(names.size(), values.size())));
  std::string result;
  for (int64_t i = 0; i < count; ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    const std::string& value = values[static_cast<size_t>(i)];

    std::string label;
    // Positions count from 1, and 0 means not found: "Period (P)" has "(" at 8 and ")" at 10, so
    // one character from position 9 gives "P=".
    const int64_t p = InStr(name, "(");
    if (p > 0) {
      // A "(" with no ")" after it gives no label.
      const int64_t q = InStr(p + 1, name, ")");
      if (q > 0) label = Mid(name, p + 1, q - p - 1) + "=";
    }

    std::string shown = value;
    // In "0 - No" the "-" is at 3, so the first 3 - 2 = 1 characters remain: "0".
    const int64_t d = InStr(value, "-");
    // A value that starts with "-" (a typed negative number) shows whole.
    if (d > 1) shown = Left(value, d - 2);

    result += label;
    result += shown;
    if (i != count - 1) result += ", ";
  }
  return result;
}

ParameterNames::ParameterNames(Texts texts) : texts_(std::make_shared<Texts>(std::move(texts))) {}

const ParameterNames::Texts& ParameterNames::Get() const {
  static const Texts kNone{};
  return texts_ ? *texts_ : kNone;
}

void ParameterNames::Set(size_t i, std::string text) {
  if (i >= kEntries) throw std::out_of_range("parameter name beyond the entries");
  if (!texts_) {
    texts_ = std::make_shared<Texts>();
  } else if (texts_.use_count() > 1) {
    texts_ = std::make_shared<Texts>(*texts_);
  } else {
    // The only holder: whatever released the names before is done with them.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  (*texts_)[i] = std::move(text);
}

void ParameterNames::ShareWith(const ParameterNames& other) {
  // Comparing pointers first skips the text comparison when the array is already shared.
  if (texts_ != other.texts_ && Get() == other.Get()) texts_ = other.texts_;
}

void Frame::Constructor(const std::string& name) {
  Name = name;
}

std::string Frame::Summary() const {
  return ParameterSummary(ParameterCount, ParameterName, ParameterValue);
}

void Frame::CopyFrom(const Frame& source) {
  if (&source == this) return;
  Name = source.Name;
  ParameterCount = source.ParameterCount;
  Editable = source.Editable;
  ParameterName = source.ParameterName;
  ParameterValue = source.ParameterValue;
  ParameterEdit = source.ParameterEdit;
}

void MsgEvent::Constructor(const std::string& name) {
  Name = name;
}

std::string MsgEvent::Summary() const {
  return ParameterSummary(ParameterCount, std::span<const std::string>(ParameterName.data(), ParameterName.size()),
                          ParameterValue);
}

void MsgEvent::CopyFrom(const MsgEvent& source) {
  // Without this return, clearing Frames below would empty the source as well.
  if (&source == this) return;
  Code = source.Code;
  Name = source.Name;
  ParameterCount = source.ParameterCount;
  ParameterName = source.ParameterName;
  ParameterValue = source.ParameterValue;
  ParameterEdit = source.ParameterEdit;
  Frames.clear();
  Frames.reserve(source.Frames.size());
  for (const auto& frame : source.Frames) {
    auto copy = std::make_shared<Frame>();
    // An empty source slot becomes a default Frame, so frame indexes match the source.
    if (frame) copy->CopyFrom(*frame);
    Frames.push_back(std::move(copy));
  }
  FrameCount = static_cast<int64_t>(Frames.size());
}

void MsgEvent::AddFrame(std::shared_ptr<Frame> frame) {
  Frames.push_back(std::move(frame));
  FrameCount = static_cast<int64_t>(Frames.size());
}

void MsgEvent::RemoveFrame(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(Frames.size())) return;
  Frames.erase(Frames.begin() + index);
  FrameCount = static_cast<int64_t>(Frames.size());
}

}  // namespace corvalis
