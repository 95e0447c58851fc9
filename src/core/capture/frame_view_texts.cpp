/*
 * Turns frame contents into panel labels, lamp colours and slot descriptions, and keeps track of
 * the slot under the pointer. PointerMoved, PointerAfterRefresh and MouseWheel lead to MapSlot
 * while a frame is shown; it records the slot, the pitch HSize and flgShowBitSlot in the parser
 * state. HoverFrame and ContextMenuItems only read that record, so they speak of the slot mapped
 * last. Nothing is painted here: the caller gets texts, colours and repaint requests to carry out.
 */
#include "core/capture/frame_view_texts.h"

#include <string>

#include "core/capture/command_lookup.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

using namespace frame_view;

// The three check colours are not set here and keep the black default of FrameInfo.
FrameInfo InitialFrameInfo() {
  FrameInfo info;
  info.TimeStamp = "T = 0.000.000.000 ns";
  info.GPIValue = "GPI = 0b0000000 (0x00)";
  info.FrameShape = "Shape = 48 x 2";
  info.DynamicSync = "Dynamic Sync = 15";
  info.StaticSync = "Static Sync = 0xB1";
  info.PHYSync = "PHY Sync = 0";
  info.Parity = "Parity = 0";
  info.BusFreq = "Bus Frequency = 12.288 MHz";
  return info;
}

std::string TimeStampText(uint64_t t) {
  return Fmt("T = %llu.%03llu.%03llu.%03llu ns", static_cast<unsigned long long>(t / 1000000000ull),
             static_cast<unsigned long long>((t / 1000000ull) % 1000), static_cast<unsigned long long>((t / 1000ull) % 1000),
             static_cast<unsigned long long>(t % 1000));
}

std::string BusFrequencyText(uint32_t hertz) {
  // %g drops trailing zeros, so 12288000 gives 12.288 and 12000000 gives plain 12. Fifteen digits
  // show every 32-bit value in full, as it has at most ten.
  return Fmt("Bus Frequency = %.15g MHz", static_cast<double>(hertz) / 1000000.0);
}

FrameInfo FrameInfoOf(const FrameContent& frame) {
  const CmdEvent& c = frame.Command;
  FrameInfo info;
  info.GPIValue = "GPI = " + Module1Module::CBin(frame.GPI, 7) + " (0x" + Module1Module::CHex(frame.GPI) + ")";
  info.DynamicSyncColor = frame.DSyncCheck == 1 ? kInfoRed : kInfoBlack;
  info.DynamicSync = "Dynamic Sync = " + std::to_string(c.DynamicSync);
  info.StaticSyncColor = frame.SSyncCheck == 1 ? kInfoRed : kInfoBlack;
  info.StaticSync = "Static Sync = 0x" + Module1Module::CHex(c.StaticSync);
  info.PHYSync = "PHY Sync = " + std::to_string(c.PHYSync);
  info.ParityColor = frame.ParityCheck == 1 ? kInfoRed : kInfoBlack;
  info.Parity = "Parity = " + std::to_string(c.Parity);
  info.FrameShape = "Shape = " + std::to_string(frame.Rows) + " x " + std::to_string(frame.Columns);
  info.BusFreq = BusFrequencyText(frame.BusFrequency);
  info.TimeStamp = TimeStampText(frame.TimeStamp);
  return info;
}

std::optional<FrameInfo> FrameInfoFor(const ZelCapture& capture, uint64_t frame, bool* fileShortened) {
  // Cleared before any return, so that an empty result with the flag still false means a frame
  // outside the capture, and one with the flag true means a record that could not be read.
  if (fileShortened != nullptr) *fileShortened = false;
  if (frame >= capture.Frames.Size()) return std::nullopt;
  const std::optional<FrameContent> content = capture.Frames(static_cast<size_t>(frame));
  if (!content) {
    if (fileShortened != nullptr) *fileShortened = true;
    return std::nullopt;
  }
  return FrameInfoOf(*content);
}

std::array<std::optional<LampColors>, kSlaveLamps> SlaveLampChanges(const CmdEvent& command) {
  std::array<std::optional<LampColors>, kSlaveLamps> lamps{};
  if (command.Code != CmdEvent::kPing) return lamps;
  for (int i = 0; i < kSlaveLamps; ++i) {
    // Each lamp takes two bits, lamp 0 the lowest pair. With 0x24 (binary 100100), lamp 0 reads 0
    // and becomes absent, lamp 1 reads 1 and becomes ok, lamp 2 reads 2 and becomes alert.
    switch ((command.ParameterData[3] >> (2 * i)) & 3) {
      case 0: lamps[static_cast<size_t>(i)] = kLampAbsent; break;
      case 1: lamps[static_cast<size_t>(i)] = kLampOk; break;
      case 2: lamps[static_cast<size_t>(i)] = kLampAlert; break;
      default: break;
    }
  }
  return lamps;
}

// ---- Control-word bits ----

const std::vector<ControlWordField>& PingFields() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The entries cover rows 0 to 47 without gap or overlap; GetBitSlotFunction takes the
  // first match, so an overlapping entry would hide a later one. The slave states run downwards in
  // two blocks, 11 to 4 before Static Sync and 3 to 0 after PHY Sync.
  static const std::vector<ControlWordField> fields = {
      {0, 0, ", Ping REQ"},         {1, 3, ", Opcode["},          {4, 4, ", Reserved"},
      {5, 5, ", SSP"},              {6, 6, ", Bus REQ"},          {7, 7, ", Bus REL"},
      {8, 9, ", SlvStat_11["},      {10, 11, ", SlvStat_10["},    {12, 13, ", SlvStat_9["},
      {14, 15, ", SlvStat_8["},     {16, 17, ", SlvStat_7["},     {18, 19, ", SlvStat_6["},
      {20, 21, ", SlvStat_5["},     {22, 23, ", SlvStat_4["},     {24, 31, ", Static Sync["},
      {32, 32, ", PHY Sync"},       {33, 34, ", SlvStat_3["},     {35, 36, ", SlvStat_2["},
      {37, 38, ", SlvStat_1["},     {39, 40, ", SlvStat_0["},     {41, 44, ", Dynamic Sync["},
      {45, 45, ", Parity"},         {46, 46, ", NAK"},            {47, 47, ", ACK"},
  };
  return fields;
}

const std::vector<ControlWordField>& ReadWriteFields() {
  static const std::vector<ControlWordField> fields = {
      {0, 0, ", Ping REQ"},   {1, 3, ", Opcode["},          {4, 7, ", DevAddr["}, {8, 23, ", RegAddr["},
      {24, 31, ", Static Sync["}, {32, 32, ", PHY Sync"},   {33, 40, ", RegData["}, {41, 44, ", Dynamic Sync["},
      {45, 45, ", Parity"},   {46, 46, ", NAK"},            {47, 47, ", ACK"},
  };
  return fields;
}

std::string GetBitSlotFunction(int64_t opcode, int64_t row) {
  const std::vector<ControlWordField>* fields = nullptr;
  if (opcode == CmdEvent::kPing) {
    fields = &PingFields();
  } else if (opcode == CmdEvent::kRead || opcode == CmdEvent::kWrite) {
    fields = &ReadWriteFields();
  } else {
    return "";
  }
  for (const ControlWordField& field : *fields) {
    if (row < field.First || row > field.Last) continue;
    std::string text = field.Text;
    // The index counts down to 0 at the field's last row: row 10 of a READ lies in 8..23 and gives
    // ", RegAddr[13]". Fields of one row have no "[" and stay as they are.
    if (!text.empty() && text.back() == '[') text += std::to_string(field.Last - row) + "]";
    return text;
  }
  return "";
}

// ---- The canvas ----

namespace {

// Row and column are each tested against the map's real size, because the maps can be empty or
// smaller than the slot asked for. Such a slot counts as having no owner.
uint8_t UsageAt(const ZelParserState& state, int64_t row, int64_t column) {
  if (row < 0 || column < 0) return 0;
  const auto r = static_cast<size_t>(row);
  const auto c = static_cast<size_t>(column);
  if (r >= state.iBitUsage.size() || c >= state.iBitUsage[r].size()) return 0;
  return state.iBitUsage[r][c];
}

// Steps 2 to 8 of the slot mapping; `capture` holds frame iFrameID.
PointerUpdate MapSlot(ZelParserState& state, const ZelCapture& capture, int64_t canvasWidth, int64_t x, int64_t y) {
  PointerUpdate update;
  // The pitch is refreshed before the hit test and stored, because HoverFrame later places its
  // outline with the same HSize.
  state.HSize = SlotPitch(canvasWidth);
  const SlotHit hit = HitSlot(state.HSize, state.YScroll, x, y);
  if (hit.Valid) {
    state.iShowCol = hit.Column;
    state.iShowRow = hit.Row;
    // Still on the slot entered last: Changed stays false, so the caller keeps the label and the
    // highlight without repainting.
    if (state.iShowCol == state.iShowColOld && state.iShowRow == state.iShowRowOld) return update;
    state.iShowColOld = state.iShowCol;
    state.iShowRowOld = state.iShowRow;
  }
  update.Changed = true;
  // A frame whose record the capture file no longer holds has no slots to describe.
  const std::optional<FrameShape> shape = capture.Frames.Shape(state.iFrameID);
  // HitSlot knows nothing of the frame's size, so a valid hit can still lie beyond its rows or
  // columns. iShowRow and iShowCol then hold a slot the frame lacks, which is why flgShowBitSlot,
  // not the pair, tells whether a slot is highlighted.
  if (shape && OnSlot(hit, shape->Rows, shape->Columns)) {
    update.Label = BitSlotText(state, capture.Frames.Command(state.iFrameID).Code, hit.Row, hit.Column);
    state.flgShowBitSlot = 1;
    update.Repaint = true;
    return update;
  }
  update.Label.clear();
  // A repaint is asked for only when there is a highlight to remove, so moving about off the slots
  // does not repaint each time.
  if (state.flgShowBitSlot == 1) {
    state.flgShowBitSlot = 0;
    update.Repaint = true;
  }
  return update;
}

}  // namespace

std::string BitSlotText(const ZelParserState& state, int64_t opcode, int64_t row, int64_t column) {
  std::string text = "BitSlot(" + std::to_string(row) + "," + std::to_string(column) + ")";
  // Tested before the owner count, so a control-word slot is named by its field whatever the maps
  // hold for it.
  if (IsControlWordSlot(row, column)) return text + " belongs to the Control Word" + GetBitSlotFunction(opcode, row);
  const uint8_t n = UsageAt(state, row, column);
  if (n == 0) return text + " belongs to the data space and is not used";
  return text + " belongs to the data space and has " + std::to_string(n) + " owner(s)";
}

PointerUpdate PointerMoved(ZelParserState& state, int64_t canvasWidth, int64_t x, int64_t y) {
  // The local shared pointer keeps the capture alive until the mapping is done.
  const std::shared_ptr<const ZelCapture> capture = state.Capture;
  if (!capture || capture->Frames.Size() == 0 || state.iFrameID >= capture->Frames.Size()) return {};
  return MapSlot(state, *capture, canvasWidth, x, y);
}

// Both Old values go to -1 before MapSlot runs. Otherwise a pointer resting on the same slot would
// take the early return there and keep the text of the previous frame.
PointerUpdate PointerAfterRefresh(ZelParserState& state, int64_t canvasWidth,
                                  std::optional<std::pair<int64_t, int64_t>> pointer) {
  // The slot entered last was described for a frame no longer shown.
  state.iShowRowOld = -1;
  state.iShowColOld = -1;
  const std::shared_ptr<const ZelCapture> capture = state.Capture;
  if (pointer && capture && state.iFrameID < capture->Frames.Size())
    return MapSlot(state, *capture, canvasWidth, pointer->first, pointer->second);
  PointerUpdate update;
  update.Changed = true;
  // Read before the flag is cleared on the next line; the other way round, the old highlight would
  // never be erased. Label stays empty, and Changed makes the caller show it so.
  update.Repaint = state.flgShowBitSlot == 1;
  state.flgShowBitSlot = 0;
  return update;
}

void ScrollValueChanged(ZelParserState& state, int64_t value) { state.YScroll = -value; }

WheelUpdate MouseWheel(ZelParserState& state, CanvasSize canvas, int64_t pictureHeight, int64_t x, int64_t y,
                       int64_t delta) {
  WheelUpdate update;
  if (state.flgFrameScrollable != 1) return update;
  update.Scrolled = true;
  // YScroll must move before MapSlot runs: the pointer stands still, but another slot of the
  // picture may now lie under it.
  state.YScroll = WheelScroll(state.YScroll, delta, pictureHeight, canvas.Height);
  // The scroll bar follows the picture, the empty grid of a capture without frames included; only
  // a frame shown has slots under the pointer.
  update.ScrollValue = -state.YScroll;
  const std::shared_ptr<const ZelCapture> capture = state.Capture;
  // An empty capture fails this test too, since no index is below a size of 0; Pointer then keeps
  // Changed false.
  if (capture && state.iFrameID < capture->Frames.Size())
    update.Pointer = MapSlot(state, *capture, canvas.Width, x, y);
  return update;
}

std::optional<PaintOp> HoverFrame(const ZelParserState& state) {
  // The outline is scaled by HSize, so nothing is drawn until a mapping has set a positive pitch.
  if (state.flgShowBitSlot != 1 || state.HSize <= 0) return std::nullopt;
  return HoverOutline(state.HSize, state.YScroll, state.iShowRow, state.iShowCol);
}

std::vector<std::string> ContextMenuItems(const ZelParserState& state) {
  std::vector<std::string> items;
  const int64_t row = state.iShowRow;
  const int64_t column = state.iShowCol;
  if (column == 0 && row <= 47) return items;
  if (state.flgShowBitSlot != 1 || row < 0 || column < 0) return items;
  const auto r = static_cast<size_t>(row);
  const auto c = static_cast<size_t>(column);
  // The two maps are checked separately because both are indexed without a test below.
  if (r >= state.iBitUsage.size() || c >= state.iBitUsage[r].size() || r >= state.iBitOwner.size() ||
      c >= state.iBitOwner[r].size()) {
    return items;
  }
  const uint8_t n = state.iBitUsage[r][c];
  items.push_back("BitSlot(" + std::to_string(row) + "," + std::to_string(column) + ") in frame " +
                  std::to_string(state.iFrameID) + " is used by " + std::to_string(n) + " data ports");
  items.emplace_back("-");
  const std::shared_ptr<const ZelCapture> capture = state.Capture;
  const std::vector<uint16_t>& owners = state.iBitOwner[r][c];
  // Bounded by the count and by the list, so a count larger than the stored owners reads nothing
  // past the end.
  for (size_t k = 0; k < n && k < owners.size(); ++k) {
    // One owner is packed into 16 bits: address in bits 0 to 3, port in 4 to 7, stream in 8 to 15.
    // For example 0x0523 is address 3, port 2, stream 5.
    const uint16_t w = owners[k];
    const auto address = static_cast<uint8_t>(w & 0xF);
    const unsigned port = (w >> 4) & 0xF;
    const unsigned stream = (w >> 8) & 0xFF;
    if (!capture) continue;
    const int8_t slave = GetSlaveID(*capture, address);
    // The sign is tested first, as a negative index would turn into a huge one when cast. An owner
    // without a device is skipped, so the menu can list fewer owners than its first line counts.
    if (slave < 0 || static_cast<size_t>(slave) >= capture->CapturedDevices.size() ||
        !capture->CapturedDevices[static_cast<size_t>(slave)]) {
      continue;
    }
    const Device& d = *capture->CapturedDevices[static_cast<size_t>(slave)];
    const std::string id = "0x" + Module1Module::CHex(d.SCP_DevID_0) + Module1Module::CHex(d.SCP_DevID_1) +
                           Module1Module::CHex(d.SCP_DevID_2) + Module1Module::CHex(d.SCP_DevID_3) +
                           Module1Module::CHex(d.SCP_DevID_4) + Module1Module::CHex(d.SCP_DevID_5);
    items.push_back("Slave " + std::to_string(address) + " (" + id + ") " + ", Data Port " + std::to_string(port) +
                    ", Stream " + std::to_string(stream));
  }
  return items;
}

}  // namespace corvalis
