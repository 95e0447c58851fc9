// Event lists made at random from the 26 event types, with values a user
// could give: list values chosen from the parameter's value menu and typed
// values within their ranges, applied through the editor's own rules (so
// that macros expand as they do when a user edits them). Loops are kept
// balanced. A few frames have a broken sync or parity.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../generation/xml_test_support.h"
#include "core/events/event_editing.h"
#include "core/events/event_types.h"
#include "core/events/value_menus.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis::roundtrip {

class RandomListMaker {
 public:
  explicit RandomListMaker(uint64_t seed) : rng_(seed) {}

  // A new program state holding an event list of about `events` events, a
  // boot shape, the post-processing settings and streams of library set A
  // in the stream list, fed with PRBS, static levels and sines.
  Session Make(int events) {
    Session s = xml_test::XmlSession();
    Window1State& w = s.Window1;
    w.iBootRows = Pick(4) == 0 ? Between(0, 22) : 0;
    w.iBootCols = Pick(4) == 0 ? Between(0, 7) : 0;
    w.iInsertPing = Pick(3) == 0 ? Between(2, 8) : 0;
    w.flgAckAllFrames = Pick(2);
    AddStreams(s);
    int depth = 0;
    for (int n = 0; n < events; ++n) {
      auto kind = static_cast<EventKind>(Pick(static_cast<int>(EventKind::Unknown)));
      if (kind == EventKind::LoopBegin && depth >= 2) kind = EventKind::Write;
      if (kind == EventKind::LoopEnd) {
        if (depth == 0)
          kind = EventKind::Read;
        else
          --depth;
      }
      if (kind == EventKind::LoopBegin) ++depth;
      Add(s, kind);
    }
    for (; depth > 0; --depth) Add(s, EventKind::LoopEnd);
    return s;
  }

  // The list as "NAME(values) ..." for the failure message.
  static std::string Describe(const Session& s) {
    std::string out;
    for (int64_t i = 0; i < s.Messages.EventItemCount; ++i) {
      const MsgEvent& e = *s.Messages.EventList[static_cast<size_t>(i)];
      out += e.Name + "(";
      for (int64_t k = 0; k < e.ParameterCount; ++k)
        out += (k ? "|" : "") + e.ParameterValue[static_cast<size_t>(k)];
      out += ") ";
    }
    return out;
  }

 private:
  int Pick(int count) { return static_cast<int>(std::uniform_int_distribution<int>(0, count - 1)(rng_)); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  std::string Hex(int value, int digits) {
    return "0x" + Fmt(("%0" + std::to_string(digits) + "X").c_str(), static_cast<unsigned>(value));
  }

  // A register address: mostly plain ones below 0x80, some data-port and
  // paged ones.
  std::string RegisterAddress() {
    switch (Pick(4)) {
      case 0:
        return Hex(Between(0, 0x7F), 4);
      case 1:
        return Hex(Between(0, 0x0F) * 0x100 + Between(0, 0x3F), 4);
      case 2:
        return Hex(0x8000 + Between(0, 0x7FFF), 4);
      default:
        return Hex(Between(0, 0xFFFF), 4);
    }
  }

  // A typed value for a parameter without a menu, by its lookup name.
  std::string Typed(const std::string& name) {
    if (name == "Register Address") return RegisterAddress();
    if (name == "Static Sync") return Hex(Between(0xB0, 0xB2), 2);
    if (name == "Dynamic Sync") return std::to_string(Between(0, 15));
    if (name == "Page Address") return Hex(Between(0, 0xFFFF), 4);
    if (name == "Register Data" || name == "Clash Data" || name.rfind("DevID", 0) == 0)
      return Hex(Between(0, 255), 2);
    if (name == "Repeat") return std::to_string(Between(1, 3));
    if (name == "Period") return std::to_string(Between(0, 4));
    if (name == "Opcode")
      return std::to_string(std::vector<int>{1, 4, 5, 6, 7}[static_cast<size_t>(Pick(5))]);
    if (name == "Reserved 1") return std::to_string(Between(0, 0xFFFFF));
    if (name == "Reserved 2") return std::to_string(Between(0, 0xFF));
    if (name == "Number of clock cycles") return std::to_string(Between(1, 4096));
    if (name == "Restart Delay in frames") return std::to_string(Between(0, 20));
    if (name == "From BitSlot" || name == "To BitSlot") return std::to_string(Between(0, 95));
    if (name == "BitSlot Value") return std::to_string(Pick(2));
    if (name == "Text") return "note " + std::to_string(Pick(100));
    return {};
  }

  // Streams of one or two 8- to 24-bit channels in the first columns of set
  // A's shape (48 rows, 2 or 4 columns), of either packing, with or without
  // flow control, each in the stream list with a feed per channel.
  void AddStreams(Session& s) {
    StreamCollection& set = *s.Module1.Streams[0];
    set.iBusFrequency = 12288000;
    set.iFrameRows = 0;
    set.iFrameColumns = Pick(2);
    const char* feeds[] = {"PRBS", "Static0", "Static1", "Sine: 1kHz; -10dBFs", "Sine: 3kHz; -3dBFs"};
    const int count = Pick(3);
    for (int k = 0; k < count; ++k) {
      auto stream = xml_test::AddLibraryStream(s, 0, "S" + std::to_string(k));
      const int64_t channels = Between(1, 2);
      stream->iSampleLength = Between(8, 24);
      stream->iSampleInterval = 96 * Between(1, 2);
      stream->iHStart = 1;
      stream->iHStop = set.iFrameColumns == 0 ? 1 : Between(1, 3);
      stream->iBlockPackingMode = Pick(2);
      stream->iBlockGroupCount = stream->iBlockPackingMode == 0 ? Between(1, 2) : 1;
      stream->iSubBlockOffset = stream->iBlockPackingMode == 0 ? 0 : Between(0, 2);
      stream->iPortFlowMode = Pick(4);
      stream->iBlockOffset = Between(0, 8) * 2;
      stream->iPortEnable = (int64_t{1} << channels) - 1;
      stream->fSampleRate = 48;
      stream->BuildPayloadDataBlock();
      const std::string reference = "A" + std::to_string(k) + " - S" + std::to_string(k);
      if (channels == 1) {
        xml_test::AddStreamRow(s, reference, "0 - Primary Data Lane 0", {feeds[Pick(5)]});
      } else {
        xml_test::AddStreamRow(s, reference, "0 - Primary Data Lane 0", {feeds[Pick(5)], feeds[Pick(5)]});
      }
    }
  }

  // A menu entry; most devices and streams chosen are a few, so that pages,
  // writes and streams meet each other.
  std::string Choose(const std::string& name, const std::vector<std::string>& menu) {
    std::vector<std::string> favourites;
    for (const std::string& entry : menu) {
      if (name == "Device Address" && (entry.rfind("1 -", 0) == 0 || entry.rfind("2 -", 0) == 0)) {
        favourites.push_back(entry);
      }
      if (name == "Stream Definition" && entry.rfind("A", 0) == 0) favourites.push_back(entry);
    }
    const auto& from = !favourites.empty() && Pick(3) != 0 ? favourites : menu;
    return from[static_cast<size_t>(Pick(static_cast<int>(from.size())))];
  }

  void Add(Session& s, EventKind kind) {
    AddNewEvent(s, kind);
    const int64_t index = s.Messages.EventItemCount - 1;
    // Parameters may grow while values are applied (a stream chosen).
    for (int64_t k = 0; k < s.Messages.EventList[static_cast<size_t>(index)]->ParameterCount; ++k) {
      const MsgEvent& e = *s.Messages.EventList[static_cast<size_t>(index)];
      const std::string name = LookupName(e.ParameterName[static_cast<size_t>(k)]);
      // Now and then a frame with a broken sync or parity.
      if ((name == "Dynamic Sync" || name == "Parity" || name == "Static Sync") && Pick(10) != 0) continue;
      // The forced ROW and COL of a Frame Start are left to the shape pass.
      if (kind == EventKind::FrameStart && (name == "Row Control" || name == "Column Control")) continue;
      if (Pick(3) == 0) continue;  // keep the default now and then
      std::vector<std::string> menu;
      for (const ValueMenuEntry& entry : BuildEventListMenu(s.Module1, s.Window1.MessageFiles(), name)) {
        if (entry.enabled) menu.push_back(entry.text);
      }
      // The value column offers a Frame Start's repeat no entries: "Infinite" is a loop's count.
      if (kind == EventKind::FrameStart && name == "Repeat") menu.clear();
      // A typed value where there is one, now and then a menu entry beside it
      // ("Infinite" for a repeat count).
      const std::string typed = Typed(name);
      if (!menu.empty() && (typed.empty() || Pick(8) == 0)) {
        ApplyChosenValue(s, index, k, Choose(name, menu), false);
      } else if (!typed.empty()) {
        ApplyTypedValue(s, index, k, typed, true);
      }
    }
  }

  std::mt19937_64 rng_;
};

}  // namespace corvalis::roundtrip
