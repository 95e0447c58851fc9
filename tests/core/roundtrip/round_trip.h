// The round trip: FINALIZE on a program state, the XML script it wrote played
// into a capture, the capture loaded and analysed by the parser's own steps,
// and the checks that hold the capture against the script. Each check gives
// the disagreements it found as texts (the first few), empty when the two
// sides agree; the tests and the long run in bench/ share them.
#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../capture/zel_writer.h"
#include "core/capture/command_analysis.h"
#include "core/capture/command_lookup.h"
#include "core/capture/register_rows.h"
#include "core/capture/zel_reader.h"
#include "core/generation/finalization.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/text.h"
#include "script_player.h"
#include "stream_feeds.h"
#include "xml_script_reader.h"

namespace corvalis::roundtrip {

// Disagreements past this many are counted, not listed.
inline constexpr size_t kListedDifferences = 8;

struct Differences {
  std::vector<std::string> Texts;
  size_t Count = 0;
  void Add(const std::string& text) {
    if (Texts.size() < kListedDifferences) Texts.push_back(text);
    ++Count;
  }
  bool Empty() const { return Count == 0; }
  std::string Joined() const {
    std::string out;
    for (const std::string& t : Texts) out += t + "\n";
    if (Count > Texts.size()) out += "... " + std::to_string(Count - Texts.size()) + " more\n";
    return out;
  }
};

// Runs FINALIZE for the finalize-script window (no hand-over files) with
// `home` as the home of the work folder. Returns the failure text, empty on
// success.
inline std::string Finalize(Session& s, const std::filesystem::path& home) {
  FinalizeSettings settings;
  settings.home = home;
  settings.decimalSeparator = ".";
  settings.programFolder = home;
  settings.pause = std::chrono::milliseconds(0);
  s.Window1.flgGenerationTarget = kTargetView;
  const FinalizeOutcome outcome = RunFinalize(s, settings, [](const std::string&, const std::any&) {});
  return outcome.succeeded ? std::string() : "FINALIZE failed: " + outcome.failure;
}

struct RoundTrip {
  XmlScript Script;
  PlayedScript Played;
  std::unique_ptr<ZelCapture> Capture;
};

// Loads the bytes through the parser's own load, parity pass and command
// analysis, with the parity and dynamic-sync checks on.
inline std::unique_ptr<ZelCapture> LoadAndAnalyse(std::vector<uint8_t> bytes) {
  auto capture = std::make_unique<ZelCapture>();
  capture->Options.flgCheckParity = 1;
  capture->Options.flgCheckDynSync = 1;
  if (FileLoadZelRev2(*capture, MappedFile::FromBytes(std::move(bytes))) != FileResult::kOk) {
    throw std::runtime_error("the played capture does not load");
  }
  const std::string parity = ComputeParity(*capture);
  if (!parity.empty()) throw std::runtime_error(parity);
  const std::string walk = AnalyzeCmd(*capture);
  if (!walk.empty()) throw std::runtime_error(walk);
  return capture;
}

// Plays the finalized state's XML script, its streams in their slots, and
// loads the capture. `change` may alter the records before they are written.
inline RoundTrip PlayAndLoad(const Session& s,
                             const std::function<void(std::vector<test_zel::ZelFrame>&)>& change = {}) {
  RoundTrip rt;
  rt.Script = ReadXmlScript(s.Window1.strXML.Lines());
  rt.Played = Play(rt.Script);
  const SlotFiller fill = StreamFiller(rt.Script, s.Module1);
  for (size_t i = 0; i < rt.Played.Frames.size(); ++i) fill(i, rt.Played.Frames[i], rt.Played.Records[i]);
  if (change) change(rt.Played.Records);
  rt.Capture = LoadAndAnalyse(test_zel::WriteZel(rt.Played.Records, PlayerOptions()));
  return rt;
}

inline std::string FrameText(size_t i) {
  return "frame " + std::to_string(i) + ": ";
}

// The command of every frame, as the parser decodes it, against the script.
inline Differences CompareCommands(const RoundTrip& rt) {
  Differences d;
  const FrameStore& frames = rt.Capture->Frames;
  if (frames.Size() != rt.Played.Frames.size()) {
    d.Add("the capture holds " + std::to_string(frames.Size()) + " frames, the script plays " +
          std::to_string(rt.Played.Frames.size()));
    return d;
  }
  for (size_t i = 0; i < rt.Played.Frames.size(); ++i) {
    const PlayedFrame& p = rt.Played.Frames[i];
    const CmdEvent c = frames.Command(i);
    std::vector<int64_t> want = {p.Opcode}, got = {c.Code};
    if (p.Opcode == 2 || p.Opcode == 3) {
      want.insert(want.end(), {p.Address, p.Register, p.Data});
      got.insert(got.end(), {c.ParameterData[0], c.ParameterData[1], c.ParameterData[2]});
    } else if (p.Opcode == 0) {
      want.insert(want.end(), {p.SSP ? 1 : 0, p.Data});
      got.insert(got.end(), {c.ParameterData[0], c.ParameterData[3]});
    }
    const uint64_t word = frames.iCmd(i);
    const uint64_t fixed = 0xFFFFFFFFFFFBull;  // all but the parity
    const uint64_t played = p.Word | uint64_t{p.DynamicSync} << 3;
    if (want != got || (word & fixed) != (played & fixed)) {
      d.Add(FrameText(i) + "the script plays " + Fmt("0x%012llX", static_cast<unsigned long long>(played)) +
            ", the parser reads " + Fmt("0x%012llX", static_cast<unsigned long long>(word)));
    }
    // The frame's error marks: those of the frames played broken, no other.
    const uint16_t marks = frames.CommentCode(i);
    const bool parityMark = ((marks >> 1) & 1) != 0;
    const bool staticMark = ((marks >> 3) & 1) != 0;
    const bool syncMark = ((marks >> 5) & 1) != 0;
    // The analyser checks the sequence only after a frame without an error,
    // against its own cycle (which also names a successor for 0, no value of
    // the cycle).
    const uint8_t before = i > 0 ? rt.Played.Frames[i - 1].DynamicSync : 0;
    const bool syncBroken = i > 0 && frames.Error(i - 1) == 0 && p.DynamicSync != GetNextDynamicSync(before);
    const bool staticBroken = ((p.Word >> 16) & 0xFF) != 0xB1;
    // A wrong parity in the first frame is what the other start level of
    // the line gives: the analyser takes that level and sees no error.
    const bool parityBroken = p.BadParity && i > 0;
    if ((i > 0 && parityMark != parityBroken) || staticMark != staticBroken || syncMark != syncBroken) {
      std::string played;
      if (parityBroken) played += "a wrong parity, ";
      if (staticBroken) played += "a wrong static sync, ";
      if (syncBroken) played += "a dynamic sync out of sequence, ";
      played = played.empty() ? "a good frame" : played.substr(0, played.size() - 2);
      d.Add(FrameText(i) + Fmt("error marks 0x%04X where the script plays ", unsigned{marks}) + played);
    }
  }
  return d;
}

// The shape of every frame, the list of distinct shapes and the SSP marks.
inline Differences CompareShapesAndSSP(const RoundTrip& rt) {
  Differences d;
  const FrameStore& frames = rt.Capture->Frames;
  std::vector<uint16_t> shapes;
  std::set<size_t> marked;  // frames after a PING with its sync point
  for (size_t i = 0; i < rt.Played.Frames.size() && i < frames.Size(); ++i) {
    const PlayedFrame& p = rt.Played.Frames[i];
    const FrameShape shape = frames.Shape(i).value_or(FrameShape{});
    if (shape.Rows != p.Rows || shape.Columns != p.Columns) {
      d.Add(FrameText(i) + Fmt("the script's shape is %d x %d, the parser's %d x %d", int{p.Rows},
                               int{p.Columns}, int{shape.Rows}, int{shape.Columns}));
    }
    const auto code = static_cast<uint16_t>(p.Rows + 512u * p.Columns);
    if (std::find(shapes.begin(), shapes.end(), code) == shapes.end()) shapes.push_back(code);
    if (p.SSP && i + 1 < frames.Size()) marked.insert(i + 1);
  }
  if (shapes != rt.Capture->iShapes) d.Add("the list of frame shapes differs");
  for (size_t i = 0; i < frames.Size(); ++i) {
    const bool wanted = marked.count(i) != 0;
    const uint16_t mask = frames.SSP(i);
    // A bank switch marks the slaves it reaches; a PING's sync point marks them all.
    const bool afterBankSwitch =
        i > 0 && i - 1 < rt.Played.Frames.size() && rt.Played.Frames[i - 1].Opcode == 3 &&
        (rt.Played.Frames[i - 1].Register == 0x60 || rt.Played.Frames[i - 1].Register == 0x70);
    if (wanted ? mask != 0xFFFF : (mask != 0 && !afterBankSwitch)) {
      d.Add(FrameText(i) + Fmt("SSP mark 0x%04X where the script sets %s", unsigned{mask},
                               wanted ? "a sync point" : "none"));
    }
  }
  return d;
}

// The shapes the script plays against the bus's rule: a frame keeps the
// shape of the frame before it until an accepted write of a frame-control
// register (0x60 or 0x70, to an enumerated slave, a group or all, without
// NAK) gives the frames after it the shape written. The first frame's shape
// is the boot shape.
//
// A loop plays the same frames on every pass, and a frame of Repeat N the
// same frame N times, shapes included, as the shape pass found them on its
// one walk through the script: a loop whose body changes the shape plays
// its later passes in the shapes of the first, a repeated frame-control
// write its repetitions in the shape before it. Differences in frames played
// again go to `replayed` (an expected difference), the others are returned.
inline Differences CompareShapeWrites(const RoundTrip& rt, Differences* replayed = nullptr) {
  Differences d;
  const auto& frames = rt.Played.Frames;
  if (frames.empty()) return d;
  uint16_t rows = frames[0].Rows;
  uint8_t columns = frames[0].Columns;
  for (size_t i = 0; i < frames.size(); ++i) {
    const PlayedFrame& p = frames[i];
    if (p.Rows != rows || p.Columns != columns) {
      (p.Replayed && replayed != nullptr ? *replayed : d)
          .Add(FrameText(i) + Fmt("the script plays %d x %d where the frame-control writes leave %d x %d",
                                  int{p.Rows}, int{p.Columns}, int{rows}, int{columns}));
    }
    const bool nak = ((p.Word >> 1) & 1) != 0;
    if (p.Opcode == 3 && p.Address > 0 && !nak && (p.Register == 0x60 || p.Register == 0x70)) {
      rows = static_cast<uint16_t>(Module1Module::GetRows(p.Data >> 3));
      columns = static_cast<uint8_t>(Module1Module::GetColumns(p.Data & 7));
    }
  }
  return d;
}

// The last control-word write of the script to every register of every
// slave, paged addresses as the slave sees them, against the register
// page's "CW Wr" value at the last frame.
inline Differences CompareRegisters(const RoundTrip& rt) {
  Differences d;
  std::map<int64_t, uint16_t> page;  // per device address
  std::map<int64_t, uint8_t> group;
  std::set<int64_t> seen;  // devices the analysis knows of
  std::map<std::pair<int64_t, uint32_t>, uint8_t> last;
  const auto paged = [&](int64_t device, int64_t reg) -> uint32_t {
    const uint16_t p = page[device];
    return (reg & 0x8000) != 0 && p > 1 ? (uint32_t{p} << 15) + static_cast<uint32_t>(reg & 0x7FFF)
                                        : static_cast<uint32_t>(reg);
  };
  const auto write = [&](int64_t device, int64_t reg, uint8_t data, bool ownPage) {
    last[{device, ownPage ? paged(device, reg) : static_cast<uint32_t>(reg)}] = data;
    if (ownPage && (reg == 0x48 || reg == 0x49)) {
      uint16_t& p = page[device];
      p = reg == 0x48 ? static_cast<uint16_t>((data << 8) | (p & 0xFF))
                      : static_cast<uint16_t>(data | (p & 0xFF00));
    }
  };
  for (const PlayedFrame& p : rt.Played.Frames) {
    if (p.Opcode != 2 && p.Opcode != 3) continue;
    seen.insert(p.Address);
    if (p.Opcode != 3) continue;
    const auto data = static_cast<uint8_t>(p.Data);
    if (p.Address <= 11) {
      write(p.Address, p.Register, data, true);
      if (p.Address == 0 && p.Register == 0x46) {
        // Enumeration: the slave takes the address (and group) written.
        const int64_t assigned = data & 0x0F;
        seen.insert(assigned);
        group[assigned] = static_cast<uint8_t>((data & 0x30) >> 4);
        last[{assigned, 0x46}] = data;
      }
      continue;
    }
    write(p.Address, p.Register, data, false);
    for (int64_t k = 1; k <= 11; ++k) {
      if (seen.count(k) != 0 && (p.Address == 15 || group[k] + 11 == p.Address))
        write(k, p.Register, data, true);
    }
  }
  const ZelCapture& c = *rt.Capture;
  const uint32_t lastFrame = c.Frames.Size() == 0 ? 0 : static_cast<uint32_t>(c.Frames.Size() - 1);
  std::map<std::pair<int64_t, uint32_t>, uint8_t> shown;
  for (const auto& device : c.CapturedDevices) {
    for (const auto& reg : device->CapturedRegisters) {
      const std::optional<uint8_t> v = EndFrameValue(*reg, RegisterHistory::kCWWrite, lastFrame);
      if (v) shown[{device->Address, reg->Address}] = *v;
    }
  }
  for (const auto& [key, value] : last) {
    const auto it = shown.find(key);
    if (it == shown.end()) {
      d.Add(Fmt("slave %lld register 0x%X: the script writes 0x%02X last, the page shows nothing",
                static_cast<long long>(key.first), unsigned{key.second}, unsigned{value}));
    } else if (it->second != value) {
      d.Add(Fmt("slave %lld register 0x%X: the script writes 0x%02X last, the page shows 0x%02X",
                static_cast<long long>(key.first), unsigned{key.second}, unsigned{value},
                unsigned{it->second}));
    }
  }
  for (const auto& [key, value] : shown) {
    if (last.count(key) == 0) {
      d.Add(Fmt("slave %lld register 0x%X: the page shows a write (0x%02X) the script does not make",
                static_cast<long long>(key.first), unsigned{key.second}, unsigned{value}));
    }
  }
  return d;
}

}  // namespace corvalis::roundtrip
