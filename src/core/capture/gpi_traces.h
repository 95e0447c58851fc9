// The trace model of the GPI logic analyser: per captured frame the seven GPI
// lines, the GPI byte and the register signals, each signal the value of one
// register of one captured slave followed through the control-word READs and
// WRITEs of the capture and reduced by a bit mask.
//
// The model is compact: the GPI byte of every frame is kept once (one byte a
// frame) with an AND/OR pyramid over it, and each register signal as the list
// of frames at which its value changes. LogicTraces(frame, trace) gives the
// value of any trace at any frame; Constant() tells whether a trace keeps one
// value over a range of frames, so that a drawing visits one summary per
// pixel column, whatever the number of frames in it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/capture/zel_capture.h"
#include "core/model/module1.h"

namespace corvalis {

// One register signal as the signal tables of Module1 give it.
struct GpiSignal {
  int64_t Slave = 0;   // bus address; only its low 8 bits are looked up
  int64_t Reg = 0;     // register address, taken as unsigned 32 bits
  int64_t Mask = 255;  // bits 0 to 7 count
};

// The register signals of Module1: entry k from iGPISlave(k), iGPIReg(k) and
// iGPIMask(k), as many as iGPISlave holds (the rows of the signal list).
std::vector<GpiSignal> GpiSignalsOf(const Module1Module& module1);

class GpiTraces {
 public:
  static constexpr int64_t kGpiTraces = 8;  // traces 0 to 6 the GPI lines, 7 the GPI byte

  // The frame at which a register signal takes a new value; the value holds
  // until the next change. Before the first change the signal is 0.
  struct Change {
    uint32_t Frame = 0;
    uint8_t Value = 0;
    bool operator==(const Change&) const = default;
  };

  uint64_t FrameCount() const { return gpi_.size(); }
  // Index of the last frame; -1 without frames.
  int64_t LastFrame() const { return static_cast<int64_t>(gpi_.size()) - 1; }
  // 8 + the number of register signals.
  int64_t TraceCount() const { return kGpiTraces + static_cast<int64_t>(signals_.size()); }

  // The value of `trace` at `frame`: 0 or 1 for traces 0 to 6, the GPI byte
  // for trace 7, the signal's value for 8 + k. 0 outside the model.
  uint8_t LogicTraces(int64_t frame, int64_t trace) const;
  // True when `trace` has one value over every frame first..last (first <=
  // last, both frames of the model).
  bool Constant(int64_t trace, int64_t first, int64_t last) const;
  // AND and OR of the GPI bytes of frames first..last.
  void GpiAndOr(int64_t first, int64_t last, uint8_t& andBits, uint8_t& orBits) const;
  // The changes of register signal k, in frame order.
  const std::vector<Change>& Changes(int64_t k) const { return signals_.at(static_cast<size_t>(k)); }

  // Bytes the model holds.
  uint64_t ResidentBytes() const;
  // The capture file no longer held every frame's record when the model was
  // built (it has been shortened since the load): the model ends before the
  // first frame whose record it lost.
  bool FileShortened() const { return fileShortened_; }

 private:
  friend std::shared_ptr<const GpiTraces> BuildTraces(const ZelCapture& capture,
                                                      const std::vector<GpiSignal>& definitions);
  static constexpr size_t kFanOut = 16;  // frames (or blocks) per block of the next level

  std::vector<uint8_t> gpi_;
  // Level L (0 = blocks of 16 frames, 1 = blocks of 256, ...): AND and OR of
  // the GPI bytes of each whole block.
  std::vector<std::vector<uint8_t>> and_;
  std::vector<std::vector<uint8_t>> or_;
  std::vector<std::vector<Change>> signals_;
  bool fileShortened_ = false;
};

// The trace model of `capture` for `definitions`. The GPI traces come from the
// frame store's GPI byte; a capture file shortened since the load ends the
// model, every trace, before the first frame whose record it lost
// (FileShortened). A register signal walks the read and write
// histories of its register in frame order, holding the last value seen: a
// READ sets it from its own frame on, a WRITE from the frame after it, both
// in one frame leave the written value; at most one entry of each history
// is taken per frame, and an entry that lies before the frame the walk has
// reached stops that history. The value shown is (mask AND value) shifted
// right to the mask's lowest bit among bits 0 to 7. A slave address that no
// captured slave has, or a register that the slave never saw, gives a signal
// of zeros. Only the control-word histories count.
std::shared_ptr<const GpiTraces> BuildTraces(const ZelCapture& capture, const std::vector<GpiSignal>& definitions);

// The five cells of each row of the signal list, in table order: the slave
// in decimal, "0x" and the register in 8 hexadecimal digits, "0x" and the
// mask's CHex digits, the label and the search text.
std::vector<std::array<std::string, 5>> SignalListRows(const Module1Module& module1);

}  // namespace corvalis
