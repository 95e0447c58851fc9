// A test-only player: turns the XML script that FINALIZE wrote into the
// frames the bus would carry and writes them with the test ZEL writer, one
// record per frame. Column 0 carries the control word of the frame's command
// (PING with a zero status word, READ, WRITE or the user-defined word), with
// the static sync, the dynamic-sync cycle and the parity; the frame shape is
// the one the script's frame names (FINALIZE fills it from the boot shape
// and the SET FRAME SHAPE writes); frames repeat their Repeat count and
// loops their count. The data slots of the streams the generator plays are
// filled by the stream feeders (stream_feeds.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../capture/zel_writer.h"
#include "xml_script_reader.h"

namespace corvalis::roundtrip {

// What the script says about one played frame.
struct PlayedFrame {
  uint64_t Word = 0;  // control word without dynamic sync and parity
  uint16_t Rows = 48;
  uint8_t Columns = 2;
  bool Command = false;  // the frame carries a command (else an empty frame: a PING of zeros)
  size_t Step = 0;       // index of its frame in XmlScript::Steps
  int64_t Opcode = 0;
  int64_t Address = 0;   // READ/WRITE device address
  int64_t Register = 0;  // READ/WRITE register address
  int64_t Data = 0;      // READ/WRITE data, PING status (always 0 here)
  bool SSP = false;      // a PING with its stream sync point set
  // A frame played broken: its own dynamic-sync value, bits flipped in it,
  // a wrong parity bit.
  std::optional<uint8_t> DynamicSyncValue;
  uint8_t DynamicSyncFlip = 0;
  bool BadParity = false;
  uint8_t DynamicSync = 0;  // the dynamic-sync field as played
  // Played again: a repetition of a frame of Repeat above 1, or a pass of a
  // loop after its first.
  bool Replayed = false;
};

struct PlayedScript {
  std::vector<PlayedFrame> Frames;
  std::vector<test_zel::ZelFrame> Records;
};

// How often a frame or loop of count "Infinite" is played: the capture
// ends inside it, as a capture of a script that never ends does.
inline constexpr int64_t kInfinitePlays = 3;

// Reads a count as the generator would: decimal digits, or "Infinite" (-1).
inline int64_t PlainCount(const std::string& text) {
  if (text == "Infinite") return -1;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("count \"" + text + "\" is not a plain number");
  }
  return std::stoll(text);
}

inline uint64_t Bits(int64_t value, int high, int low) {
  const uint64_t width = static_cast<uint64_t>(high - low + 1);
  return (static_cast<uint64_t>(value) & ((uint64_t{1} << width) - 1)) << low;
}

// The control word of a frame of the script (dynamic sync and parity left 0).
inline PlayedFrame FrameOf(const ScriptFrame& f, size_t step) {
  PlayedFrame p;
  p.Step = step;
  p.Rows = static_cast<uint16_t>(Number(f.Frame, "rows"));
  p.Columns = static_cast<uint8_t>(Number(f.Frame, "cols"));
  const std::string sync = Text(f.Frame, "DynamicSync");
  if (sync == "Invalid1") {
    p.DynamicSyncFlip = 1;
  } else if (sync == "Invalid2") {
    p.DynamicSyncFlip = 3;
  } else if (sync != "Valid") {
    p.DynamicSyncValue = static_cast<uint8_t>(Number(f.Frame, "DynamicSync") & 0xF);
  }
  p.BadParity = Text(f.Frame, "Parity") != "Valid";
  if (f.Commands.size() > 1) throw std::runtime_error("a frame with more than one command");
  uint64_t word = Bits(Number(f.Frame, "preq"), 47, 47) | Bits(Number(f.Frame, "StaticSync"), 23, 16) |
                  Bits(Number(f.Frame, "nak"), 1, 1) | Bits(Number(f.Frame, "ack"), 0, 0);
  if (!f.Commands.empty()) {
    const ScriptCommand& c = f.Commands.front();
    const Attributes& a = c.Fields;
    p.Command = true;
    p.Opcode = c.Opcode;
    word |= Bits(c.Opcode, 46, 44);
    if (a.count("Reserved1") != 0) {
      // USER DEFINED: its opcode with the two reserved fields, whatever the opcode.
      word |= Bits(Number(a, "Reserved1"), 43, 24) | Bits(Number(a, "Reserved2"), 14, 7);
    } else if (c.Opcode == 2 || c.Opcode == 3) {
      word |= Bits(Number(a, "DeviceAddress"), 43, 40) | Bits(Number(a, "RegisterAddress"), 39, 24) |
              Bits(Number(a, "Data"), 14, 7);
    } else if (c.Opcode == 0) {
      word |=
          Bits(Number(a, "ssp"), 42, 42) | Bits(Number(a, "breq"), 41, 41) | Bits(Number(a, "brel"), 40, 40);
    } else {
      throw std::runtime_error("a control word of opcode " + std::to_string(c.Opcode) +
                               " without its fields");
    }
    // The fields of the bus command the word stands for.
    if (c.Opcode == 2 || c.Opcode == 3) {
      p.Address = static_cast<int64_t>((word >> 40) & 0xF);
      p.Register = static_cast<int64_t>((word >> 24) & 0xFFFF);
      p.Data = static_cast<int64_t>((word >> 7) & 0xFF);
    } else if (c.Opcode == 0) {
      p.SSP = ((word >> 42) & 1) != 0;
    }
  }
  p.Word = word;
  return p;
}

// Fills the data columns of one played frame; `frame` is its index in the
// capture.
using SlotFiller = std::function<void(size_t frame, const PlayedFrame& played, test_zel::ZelFrame& record)>;

// Unrolls the steps from `first` up to the matching loop end (or the end).
// `ended` is set once an endless frame or loop has been played.
inline size_t PlaySteps(const XmlScript& script, size_t first, PlayedScript& out, bool nested, bool& ended,
                        bool replayed = false) {
  size_t i = first;
  while (i < script.Steps.size()) {
    const ScriptStep& step = script.Steps[i];
    if (ended) return script.Steps.size();
    switch (step.What) {
      case ScriptStep::kFrame: {
        PlayedFrame played = FrameOf(step.Frame, i);
        played.Replayed = replayed;
        const int64_t repeat = PlainCount(Text(step.Frame.Frame, "Repeat"));
        for (int64_t k = 0; k < (repeat < 0 ? kInfinitePlays : repeat); ++k) {
          out.Frames.push_back(played);
          played.Replayed = true;  // the repetitions play the same frame again
        }
        ended = repeat < 0;
        ++i;
        break;
      }
      case ScriptStep::kLoopBegin: {
        const int64_t count = PlainCount(step.LoopCount);
        size_t end = i + 1;
        if (count == 0) {
          PlayedScript skipped;
          bool skippedEnded = false;
          end = PlaySteps(script, i + 1, skipped, true, skippedEnded);
        }
        for (int64_t k = 0; k < (count < 0 ? kInfinitePlays : count) && !ended; ++k) {
          end = PlaySteps(script, i + 1, out, true, ended, replayed || k > 0);
        }
        ended = ended || count < 0;
        i = end;
        break;
      }
      case ScriptStep::kLoopEnd:
        if (nested) return i + 1;
        throw std::runtime_error("loop end without a loop begin");
      case ScriptStep::kReset:
      case ScriptStep::kClockPause:
        // No frame goes over the bus while it is reset or its clock paused.
        ++i;
        break;
    }
  }
  if (nested && !ended) throw std::runtime_error("loop begin without a loop end");
  return i;
}

// The writer keeps the script's static sync word; it supplies the dynamic
// sync cycle and the parity.
inline test_zel::ZelWriterOptions PlayerOptions() {
  test_zel::ZelWriterOptions options;
  options.StaticSync = false;
  return options;
}

// The played frames and their records (control word only; data columns 0).
inline PlayedScript Play(const XmlScript& script) {
  PlayedScript out;
  bool ended = false;
  PlaySteps(script, 0, out, false, ended);
  out.Records.reserve(out.Frames.size());
  uint8_t cycle = PlayerOptions().FirstDynamicSync;
  for (PlayedFrame& p : out.Frames) {
    p.DynamicSync = static_cast<uint8_t>((p.DynamicSyncValue.value_or(cycle) ^ p.DynamicSyncFlip) & 0xF);
    cycle = test_zel::NextDynamicSync(cycle);
    test_zel::ZelFrame record;
    record.Cmd = p.Word;
    record.Rows = p.Rows;
    record.Columns = p.Columns;
    record.Data.assign(p.Rows, 0);
    record.DynamicSyncValue = p.DynamicSyncValue;
    record.DynamicSyncFlip = p.DynamicSyncFlip;
    record.FlipParity = p.BadParity;
    out.Records.push_back(std::move(record));
  }
  return out;
}

}  // namespace corvalis::roundtrip
