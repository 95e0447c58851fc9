// The texts and colours around the frame picture: the frame information
// panel and the slave-status lamps, the names of the control-word bits, the
// hover text of L_BitSlot, the pointer, wheel and scroll-bar handling of the
// canvas and the items of its context menu.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/capture/frame_store.h"
#include "core/capture/frame_view_geometry.h"
#include "core/capture/parser_state.h"

namespace corvalis {

// ---- Frame information panel ----

inline constexpr uint32_t kInfoRed = 0xFF0000;
inline constexpr uint32_t kInfoBlack = 0x000000;

// The eight labels of one frame. The three check colours are those of
// L_DynamicSync, L_StaticSync and L_Parity; the other labels keep theirs.
struct FrameInfo {
  std::string TimeStamp;    // L_TimeStamp
  std::string GPIValue;     // L_GPIValue
  std::string FrameShape;   // L_FrameShape
  std::string DynamicSync;  // L_DynamicSync
  std::string StaticSync;   // L_StaticSync
  std::string PHYSync;      // L_PHYSync
  std::string Parity;       // L_Parity
  std::string BusFreq;      // L_BusFreq
  uint32_t DynamicSyncColor = kInfoBlack;
  uint32_t StaticSyncColor = kInfoBlack;
  uint32_t ParityColor = kInfoBlack;
};

// The labels before the first frame.
FrameInfo InitialFrameInfo();

// "T = " seconds "." ms "." us "." ns " ns", the last three groups of three
// digits.
std::string TimeStampText(uint64_t nanoseconds);

// "Bus Frequency = " frequency / 1,000,000 " MHz".
std::string BusFrequencyText(uint32_t hertz);

// The labels of a frame.
FrameInfo FrameInfoOf(const FrameContent& frame);

// RefreshFrameInfo: the labels of frame `frame` of the capture, or nothing
// (the window then shows kFrameInfoError and changes no label and no lamp)
// when the frame is not in the capture, or when the capture file no longer
// holds its record (it has been shortened since the load: `*fileShortened`
// is then set, and the message names the file).
inline constexpr const char* kFrameInfoError = "Error in RefreshFrameInfo";
inline constexpr const char* kSlaveStatusError = "Error in RefreshSlaveStatus";
std::optional<FrameInfo> FrameInfoFor(const ZelCapture& capture, uint64_t frame, bool* fileShortened = nullptr);

// ---- Slave-status lamps O_Dev(0) .. O_Dev(11) ----

struct LampColors {
  uint32_t Fill = 0xFFFFFF;
  uint32_t Border = 0xC0C0C0;
  bool operator==(const LampColors&) const = default;
};
inline constexpr int kSlaveLamps = 12;
inline constexpr LampColors kLampAbsent{0xFFFFFF, 0xC0C0C0};
inline constexpr LampColors kLampOk{0x00FF00, 0x00C000};
inline constexpr LampColors kLampAlert{0xFF0000, 0xC00000};

// RefreshSlaveStatus: the new colours of each lamp for a frame; an empty
// entry leaves the lamp as it is (every entry for a frame that is not a
// PING, and a slave status of 3).
std::array<std::optional<LampColors>, kSlaveLamps> SlaveLampChanges(const CmdEvent& command);

// ---- Control-word bits ----

// One field of the control word: rows First..Last of column 0. A field that
// ends in "[" is followed by the bit's index in it, Last - row, and "]".
struct ControlWordField {
  int First = 0;
  int Last = 0;
  const char* Text = "";
};
// The fields of a PING and of a READ or WRITE, in row order.
const std::vector<ControlWordField>& PingFields();
const std::vector<ControlWordField>& ReadWriteFields();

// The meaning of control-word row `row` in a frame of opcode `opcode`: ""
// for an opcode other than 0, 2 or 3 and for a row outside 0..47, else
// ", " and the field's name (with the bit index of a field of several bits).
std::string GetBitSlotFunction(int64_t opcode, int64_t row);

// ---- The canvas ----

// The text of L_BitSlot for the slot (row, column) of a frame whose command
// has opcode `opcode`: "BitSlot(r,c)" and what the slot carries; the owner
// count is read from the maps of `state` (0 outside them).
std::string BitSlotText(const ZelParserState& state, int64_t opcode, int64_t row, int64_t column);

// What a pointer event asks of the window.
struct PointerUpdate {
  bool Changed = false;  // false: nothing to do (same slot as before, or no frames)
  std::string Label;     // the new text of L_BitSlot when Changed
  bool Repaint = false;  // repaint the canvas at once (erasing first)
};

// The slot mapping of a pointer movement at (x, y) on the canvas: sets HSize,
// iShowRow/iShowCol (and the Old pair), flgShowBitSlot. Reads the shown frame
// iFrameID of the capture; a capture without frames, or an iFrameID outside
// it, gives no change.
PointerUpdate PointerMoved(ZelParserState& state, int64_t canvasWidth, int64_t x, int64_t y);

// The label and highlight after the view has shown a frame (another frame, or the first of a new
// capture): the slot under the pointer is described for the frame now shown, as if the pointer
// had just entered it. `pointer`: the pointer's position on the canvas, none when it is not over
// the canvas. Off the slots, or with no pointer, the label empties and the highlight goes; then
// the next slot the pointer enters is described whichever it is. With no frame shown the label
// empties too.
PointerUpdate PointerAfterRefresh(ZelParserState& state, int64_t canvasWidth,
                                  std::optional<std::pair<int64_t, int64_t>> pointer);

// The scroll bar's value changed: YScroll := - value. The canvas repaints.
void ScrollValueChanged(ZelParserState& state, int64_t value);

// The mouse wheel: nothing unless flgFrameScrollable is 1; else YScroll
// moves by `delta` within the picture, the scroll bar takes ScrollValue
// (with or without frames), and the slot mapping follows for the pointer
// (x, y) when a frame is shown.
struct WheelUpdate {
  bool Scrolled = false;
  PointerUpdate Pointer;
  int64_t ScrollValue = 0;  // the scroll bar's value once Scrolled
};
WheelUpdate MouseWheel(ZelParserState& state, CanvasSize canvas, int64_t pictureHeight, int64_t x, int64_t y,
                       int64_t delta);

// The hover frame the paint draws over pFrame while flgShowBitSlot is 1.
std::optional<PaintOp> HoverFrame(const ZelParserState& state);

// The items of the canvas's context menu for the slot last highlighted
// (iShowRow, iShowCol): none for a control-word slot or with no slot
// highlighted; else "BitSlot(r,c) in frame F is used by n data ports", the
// separator "-" and one item per owner. An owner whose address names no
// captured slave, or a highlight outside the maps of the frame shown, gives
// no owner item. The items have no action.
std::vector<std::string> ContextMenuItems(const ZelParserState& state);

}  // namespace corvalis
