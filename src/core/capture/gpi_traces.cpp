/*
 * Turns a loaded capture into the trace model and answers queries on the finished model.
 * BuildTraces copies one GPI byte per frame, stacks AND/OR summaries on the bytes, then resolves
 * each definition to a captured register and passes its history to WalkRegister. The GPI pass
 * comes first because a shortened file lowers the frame count that bounds the register walks.
 * Queries use the bytes and pyramid for traces 0 to 7, and a binary search in the change lists for
 * the rest.
 */
#include "core/capture/gpi_traces.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "core/capture/command_lookup.h"

namespace corvalis {

namespace {

// iGPISlave sets the number of signals, so a shorter companion table yields `missing` here instead
// of being read past its end.
template <class T>
T At(const std::vector<T>& table, size_t k, T missing) {
  return k < table.size() ? table[k] : missing;
}

// Where the mask's lowest set bit among bits 0 to 7 lies; 0 when none is set
// (the masked value is then 0 whatever the shift).
int LowestMaskBit(int64_t mask) {
  // Mask 0x0C gives 2; mask 0x100 has no bit in this range and gives 0.
  for (int bit = 0; bit < 8; ++bit) {
    if (((mask >> bit) & 1) != 0) return bit;
  }
  return 0;
}

// The changes of one register signal: the sample-and-hold walk over the
// register's control-word histories, visiting only the frames at which an
// entry can be taken.
std::vector<GpiTraces::Change> WalkRegister(const ZELRegister& history, uint64_t frames, int64_t mask) {
  // Marks a history with nothing left to take. Frame numbers have 32 bits, so this value loses to
  // any real frame and, when both histories have it, ends the loop at the test against `frames`.
  constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
  const HistoryColumn<uint32_t> readFrames = history.CWReadFrame();
  const HistoryColumn<uint8_t> readValues = history.CWReadValue();
  const HistoryColumn<uint32_t> writeFrames = history.CWWriteFrame();
  const HistoryColumn<uint8_t> writeValues = history.CWWriteValue();
  // An entry needs both its frame and its value, so the shorter column sets the count.
  const size_t reads = std::min(readFrames.size(), readValues.size());
  const size_t writes = std::min(writeFrames.size(), writeValues.size());
  const int shift = LowestMaskBit(mask);
  std::vector<GpiTraces::Change> changes;
  size_t r = 0;
  size_t w = 0;
  uint64_t next = 0;  // first frame not yet walked
  // `held` is the raw register byte and `shown` the masked value last recorded. Both start at 0,
  // so a first entry that masks to 0 adds no change.
  uint8_t held = 0;
  uint8_t shown = 0;
  for (;;) {
    // An entry whose frame the walk has passed is never taken, nor any after it.
    uint64_t readFrame = r < reads ? readFrames[r] : kNever;
    // A write in frame 5 counts from frame 6. Widening before the addition keeps the highest
    // 32-bit frame from wrapping to 0.
    uint64_t writeFrame = w < writes ? uint64_t{writeFrames[w]} + 1 : kNever;
    // The index stays on a stale entry and `next` only grows, so the history remains stopped. With
    // reads at frames 4, 4 and 9, the second is stale once `next` is 5, and the one at 9 is not
    // reached.
    if (readFrame < next) readFrame = kNever;
    if (writeFrame < next) writeFrame = kNever;
    const uint64_t frame = std::min(readFrame, writeFrame);
    if (frame >= frames) break;
    if (readFrame == frame) held = readValues[r++];
    // Applied after the read, so the write wins when both fall on this frame, as with a read in
    // frame 6 and a write in frame 5.
    if (writeFrame == frame) held = writeValues[w++];
    // Mask 0xF0 on a held 0xA5 leaves 0xA0, which the shift by 4 turns into 0x0A.
    const auto value = static_cast<uint8_t>(((mask & held) >> shift) & 0xFF);
    if (value != shown) {
      changes.push_back({static_cast<uint32_t>(frame), value});
      shown = value;
    }
    // Moving past the frame keeps the recorded frames strictly increasing, which the binary
    // searches in LogicTraces and Constant rely on.
    next = frame + 1;
  }
  return changes;
}

}  // namespace

std::vector<GpiSignal> GpiSignalsOf(const Module1Module& module1) {
  std::vector<GpiSignal> definitions(module1.iGPISlave.size());
  for (size_t k = 0; k < definitions.size(); ++k) {
    definitions[k].Slave = module1.iGPISlave[k];
    definitions[k].Reg = At<int64_t>(module1.iGPIReg, k, 0);
    definitions[k].Mask = At<int64_t>(module1.iGPIMask, k, 255);
  }
  return definitions;
}

uint8_t GpiTraces::LogicTraces(int64_t frame, int64_t trace) const {
  if (frame < 0 || static_cast<uint64_t>(frame) >= gpi_.size() || trace < 0 || trace >= TraceCount()) return 0;
  const uint8_t gpi = gpi_[static_cast<size_t>(frame)];
  if (trace < 7) return static_cast<uint8_t>((gpi >> trace) & 1);
  if (trace == 7) return gpi;
  const std::vector<Change>& changes = signals_[static_cast<size_t>(trace - kGpiTraces)];
  // Finds the first change after `frame`; the one before it is in force. With changes at 10 and
  // 20, frame 15 takes the value set at 10, frame 20 the one set at 20, and frame 9 gives 0.
  const auto after = std::upper_bound(changes.begin(), changes.end(), static_cast<uint64_t>(frame),
                                      [](uint64_t f, const Change& c) { return f < c.Frame; });
  return after == changes.begin() ? 0 : std::prev(after)->Value;
}

void GpiTraces::GpiAndOr(int64_t first, int64_t last, uint8_t& andBits, uint8_t& orBits) const {
  // The neutral values of AND and OR, which the caller gets back when the clipped range is empty.
  andBits = 0xFF;
  orBits = 0;
  if (first < 0) first = 0;
  if (last >= LastFrame()) last = LastFrame();
  if (first > last) return;
  // Half-open range [lo, hi) on each level: loose ends taken one by one, whole
  // blocks from the level above.
  uint64_t lo = static_cast<uint64_t>(first);
  uint64_t hi = static_cast<uint64_t>(last) + 1;
  const auto take = [&](size_t level, uint64_t i) {
    if (level == 0) {
      andBits &= gpi_[i];
      orBits |= gpi_[i];
    } else {
      andBits &= and_[level - 1][i];
      orBits |= or_[level - 1][i];
    }
  };
  // For frames 5 to 99, level 0 takes 5 to 15 and 96 to 99 singly; the rest becomes blocks 1 to 5
  // of the next level, so 20 steps cover 95 frames. A range shorter than two blocks, or one at the
  // top level, is finished where it is.
  for (size_t level = 0;; ++level) {
    if (level == and_.size() || hi - lo < 2 * kFanOut) {
      for (uint64_t i = lo; i < hi; ++i) take(level, i);
      return;
    }
    while (lo < hi && lo % kFanOut != 0) take(level, lo++);
    while (lo < hi && hi % kFanOut != 0) take(level, --hi);
    lo /= kFanOut;
    hi /= kFanOut;
  }
}

bool GpiTraces::Constant(int64_t trace, int64_t first, int64_t last) const {
  if (first >= last) return true;
  if (trace < 8) {
    uint8_t andBits = 0;
    uint8_t orBits = 0;
    GpiAndOr(first, last, andBits, orBits);
    const uint8_t differ = andBits ^ orBits;
    return trace == 7 ? differ == 0 : ((differ >> trace) & 1) == 0;
  }
  if (trace >= TraceCount()) return true;
  // No change in first + 1 .. last.
  const std::vector<Change>& changes = signals_[static_cast<size_t>(trace - kGpiTraces)];
  // A change at `first` itself only sets the starting value. With a change at 20, frames 20 to 30
  // can be constant but 19 to 20 are not.
  const auto from = std::upper_bound(changes.begin(), changes.end(), static_cast<uint64_t>(first),
                                     [](uint64_t f, const Change& c) { return f < c.Frame; });
  return from == changes.end() || from->Frame > static_cast<uint64_t>(last);
}

uint64_t GpiTraces::ResidentBytes() const {
  uint64_t bytes = gpi_.capacity();
  for (size_t level = 0; level < and_.size(); ++level) bytes += and_[level].capacity() + or_[level].capacity();
  for (const std::vector<Change>& changes : signals_) bytes += changes.capacity() * sizeof(Change);
  return bytes;
}

std::shared_ptr<const GpiTraces> BuildTraces(const ZelCapture& capture, const std::vector<GpiSignal>& definitions) {
  auto traces = std::make_shared<GpiTraces>();
  const FrameStore& store = capture.Frames;
  uint64_t frames = store.Size();

  // GPI bytes and their pyramid.
  traces->gpi_.resize(static_cast<size_t>(frames));
  // The records are read a block at a time, in order, and only as far as the file still holds them:
  // a file shortened since the load ends the model at the first frame whose record it lost.
  std::optional<RecordWindow> window;
  if (store.File()) window.emplace(*store.File());
  const uint64_t limit = store.FileLength();
  for (uint64_t i = 0; i < frames; ++i) {
    const std::optional<uint8_t> gpi = store.GPI(static_cast<size_t>(i), window ? &*window : nullptr, limit);
    if (!gpi) {
      // The register walks below use this lowered count too, so no signal changes beyond the last
      // GPI byte.
      frames = i;
      traces->gpi_.resize(static_cast<size_t>(frames));
      traces->fileShortened_ = true;
      break;
    }
    traces->gpi_[static_cast<size_t>(i)] = *gpi;
  }
  const std::vector<uint8_t>* andBelow = &traces->gpi_;
  const std::vector<uint8_t>* orBelow = &traces->gpi_;
  // Only whole blocks are summarised: 600 frames give 37 blocks, then 2. GpiAndOr takes the
  // uncovered tail from the level below.
  while (andBelow->size() >= 2 * GpiTraces::kFanOut) {
    const size_t blocks = andBelow->size() / GpiTraces::kFanOut;
    std::vector<uint8_t> andLevel(blocks, 0xFF);
    std::vector<uint8_t> orLevel(blocks, 0);
    for (size_t b = 0; b < blocks; ++b) {
      uint8_t a = 0xFF;
      uint8_t o = 0;
      for (size_t i = b * GpiTraces::kFanOut; i < (b + 1) * GpiTraces::kFanOut; ++i) {
        a &= (*andBelow)[i];
        o |= (*orBelow)[i];
      }
      andLevel[b] = a;
      orLevel[b] = o;
    }
    traces->and_.push_back(std::move(andLevel));
    traces->or_.push_back(std::move(orLevel));
    // The push may have moved the level vectors, so both pointers are taken again before the next
    // pass reads through them.
    andBelow = &traces->and_.back();
    orBelow = &traces->or_.back();
  }

  // Register definitions.
  traces->signals_.resize(definitions.size());
  for (size_t k = 0; k < definitions.size(); ++k) {
    // Address 259 looks up slave 3, its low 8 bits.
    const int8_t slave = GetSlaveID(capture, static_cast<uint8_t>(definitions[k].Slave & 0xFF));
    if (slave < 0) continue;
    const int64_t reg = GetRegisterID(capture, slave, static_cast<uint32_t>(definitions[k].Reg));
    if (reg < 0) continue;
    const Device* device = CapturedDeviceAt(capture, slave);
    if (device == nullptr || static_cast<uint64_t>(reg) >= device->CapturedRegisters.size()) continue;
    const std::shared_ptr<ZELRegister>& history = device->CapturedRegisters[static_cast<size_t>(reg)];
    if (history) traces->signals_[k] = WalkRegister(*history, frames, definitions[k].Mask);
  }
  return traces;
}

// Gaps in shorter tables get the same register 0 and mask 255 as in GpiSignalsOf, so the list
// shows what the model uses.
std::vector<std::array<std::string, 5>> SignalListRows(const Module1Module& module1) {
  std::vector<std::array<std::string, 5>> rows(module1.iGPISlave.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    rows[k] = {std::to_string(module1.iGPISlave[k]), "0x" + Module1Module::CHex32(At<int64_t>(module1.iGPIReg, k, 0)),
               "0x" + Module1Module::CHex(At<int64_t>(module1.iGPIMask, k, 255)),
               At<std::string>(module1.strGPILabel, k, ""), At<std::string>(module1.strGPISearchValue, k, "")};
  }
  return rows;
}

}  // namespace corvalis
