/*
 * Keeps the stream definition editor, the manual stream in ZelParserState and the read-out texts
 * in step. A change goes through SetText or Select, which store the value and then call Run to
 * start that field's handler; the handler updates the manual stream and the read-outs that depend
 * on it. Handlers may set further fields, so the order of calls matters. Port number 0 switches
 * the rate line from sampling rate to BRA bandwidth. RefreshStreamDef fills the editor from a list
 * row by the same route, and the remaining functions handle choosing, removing and resetting
 * streams.
 */
#include "core/capture/stream_definition_editor.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/capture/command_lookup.h"
#include "core/capture/stream_bra_info.h"
#include "core/model/module1.h"
#include "core/model/rate_text.h"
#include "core/model/text.h"

namespace corvalis {
namespace {

std::vector<std::string> Numbers(int64_t from, int64_t to) {
  std::vector<std::string> items;
  for (int64_t n = from; n <= to; ++n) items.push_back(std::to_string(n));
  return items;
}

// A field's or item's text as a whole number; kept to 32 bits so that the
// products the handlers form stay in range.
int64_t NumberOf(const std::string& text) {
  return std::clamp<int64_t>(LeadingInteger(text), std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
}

// Without a capture the count is 0, so HasFrame is false for any frame and thereby also guards the
// uses of s.Capture that follow it.
uint64_t FrameCount(const ZelParserState& s) { return s.Capture ? s.Capture->Frames.CompleteCount() : 0; }

bool HasFrame(const ZelParserState& s, uint32_t frame) { return frame < FrameCount(s); }

// The span read-outs: how many intervals of `interval` slots fill how many frames of `bits` slots.
void SetSpan(StreamDefinitionEditor& editor, int64_t bits, int64_t interval) {
  // For 96 slots per frame and an interval of 64 the divisor is 32, so 96 / 32 = 3 blocks fill 64
  // / 32 = 2 frames. A divisor of 0 stands for input below 1 and shows the placeholder.
  const int64_t span = bits >= 1 && interval >= 1 ? Module1Module::PGCD(bits, interval) : 0;
  editor.L_XBlocks = (span > 0 ? std::to_string(bits / span) : std::string(kNoValueText)) + " blocks";
  editor.L_YFrames = (span > 0 ? std::to_string(interval / span) : std::string(kNoValueText)) + " frames";
}

}  // namespace

// The lists are built once and returned by reference. Position and value can differ: device
// address 1 and group count 1 sit at index 0, while port 0 and sub-frame 0 match their index.
const std::vector<std::string>& PopupItems(EditorPopup popup) {
  static const std::vector<std::string> kDevAddr = Numbers(1, 11);
  static const std::vector<std::string> kPortNbr = Numbers(0, 14);
  static const std::vector<std::string> kPacking = {"Block-per-Port", "Block-per-Channel"};
  static const std::vector<std::string> kGroup = Numbers(1, 4);
  static const std::vector<std::string> kFlow = {"Isochronous", "Push", "Pull", "Asynchronous"};
  static const std::vector<std::string> kChannels = Numbers(1, 8);
  static const std::vector<std::string> kSubFrame = Numbers(0, 15);
  switch (popup) {
    case EditorPopup::PopDevAddr: return kDevAddr;
    case EditorPopup::PopPortNbr: return kPortNbr;
    case EditorPopup::PopBlockPackingMode: return kPacking;
    case EditorPopup::PopBlockGroupCount: return kGroup;
    case EditorPopup::PopPortFlowMode: return kFlow;
    case EditorPopup::PopActiveChannels: return kChannels;
    case EditorPopup::PopHStart:
    case EditorPopup::PopHStop: return kSubFrame;
  }
  return kSubFrame;
}

// Creates the stream on first use, so handlers can take a reference without testing for null.
Stream& ManualStream(ZelParserState& s) {
  if (!s.dumManualStream) s.dumManualStream = std::make_shared<Stream>();
  return *s.dumManualStream;
}

std::string& StreamDefinitionEditor::Text(EditorText field) {
  switch (field) {
    case EditorText::T_StartFrame: return T_StartFrame;
    case EditorText::T_EndFrame: return T_EndFrame;
    case EditorText::T_SampleSize: return T_SampleSize;
    case EditorText::T_SampleInterval: return T_SampleInterval;
    case EditorText::T_BlockOffset: return T_BlockOffset;
    case EditorText::T_SubBlockOffset: return T_SubBlockOffset;
  }
  return T_EndFrame;
}

// The cast only reuses the switch of the other overload, which picks a member and writes nothing.
const std::string& StreamDefinitionEditor::Text(EditorText field) const {
  return const_cast<StreamDefinitionEditor*>(this)->Text(field);
}

int64_t& StreamDefinitionEditor::Selected(EditorPopup popup) {
  switch (popup) {
    case EditorPopup::PopDevAddr: return PopDevAddr;
    case EditorPopup::PopPortNbr: return PopPortNbr;
    case EditorPopup::PopBlockPackingMode: return PopBlockPackingMode;
    case EditorPopup::PopBlockGroupCount: return PopBlockGroupCount;
    case EditorPopup::PopPortFlowMode: return PopPortFlowMode;
    case EditorPopup::PopActiveChannels: return PopActiveChannels;
    case EditorPopup::PopHStart: return PopHStart;
    case EditorPopup::PopHStop: return PopHStop;
  }
  return PopHStop;
}

int64_t StreamDefinitionEditor::Selected(EditorPopup popup) const {
  return const_cast<StreamDefinitionEditor*>(this)->Selected(popup);
}

// For packing and flow mode the index itself is the value, -1 included when nothing is selected.
// The other popups yield the number in the item's text, so index 0 of PopDevAddr gives 1, and no
// selection gives 0.
int64_t StreamDefinitionEditor::PopupNumber(EditorPopup popup) const {
  const int64_t index = Selected(popup);
  if (popup == EditorPopup::PopBlockPackingMode || popup == EditorPopup::PopPortFlowMode) return index;
  const auto& items = PopupItems(popup);
  if (index < 0 || index >= static_cast<int64_t>(items.size())) return 0;
  return NumberOf(items[static_cast<size_t>(index)]);
}

// The text is stored first because the handlers read the field, not an argument. Unlike Select,
// this runs the handler even when the text is unchanged.
void StreamDefinitionEditor::SetText(ZelParserState& s, EditorText field, const std::string& text) {
  Text(field) = text;
  Run(s, field);
}

// An index outside the list becomes -1, no selection. Without `force` an unchanged selection
// returns early and its handler does not run, which keeps handlers that select other popups from
// repeating work.
void StreamDefinitionEditor::Select(ZelParserState& s, EditorPopup popup, int64_t index, bool force) {
  const auto count = static_cast<int64_t>(PopupItems(popup).size());
  const int64_t chosen = (index >= 0 && index < count) ? index : -1;
  if (chosen == Selected(popup) && !force) return;
  Selected(popup) = chosen;
  Run(s, popup);
}

void StreamDefinitionEditor::UserText(ZelParserState& s, EditorText field, const std::string& text) {
  SetText(s, field, text);
}

// A user's pick is forced, so choosing the item already shown still runs its handler.
void StreamDefinitionEditor::UserSelect(ZelParserState& s, EditorPopup popup, int64_t index) {
  Select(s, popup, index, true);
}

void StreamDefinitionEditor::SetMode(bool update) {
  B_CreateNewStream = update ? kUpdateStreamCaption : kCreateStreamCaption;
  PopDevAddrEnabled = !update;
}

// The button caption is the only record of the mode, so the update caption has to contain "Update"
// and the create caption must not.
bool StreamDefinitionEditor::UpdateMode() const { return InStr(B_CreateNewStream, "Update") > 0; }

void StreamDefinitionEditor::Run(ZelParserState& s, EditorText field) {
  switch (field) {
    case EditorText::T_StartFrame: T_StartFrame_TextChange(s); break;
    case EditorText::T_EndFrame: break;  // read by the creation only
    case EditorText::T_SampleSize: T_SampleSize_TextChange(s); break;
    case EditorText::T_SampleInterval: T_SampleInterval_TextChange(s); break;
    case EditorText::T_BlockOffset: T_BlockOffset_TextChange(s); break;
    case EditorText::T_SubBlockOffset: T_SubBlockOffset_TextChange(s); break;
  }
}

void StreamDefinitionEditor::Run(ZelParserState& s, EditorPopup popup) {
  switch (popup) {
    case EditorPopup::PopDevAddr: PopDevAddr_Change(s); break;
    case EditorPopup::PopPortNbr: PopPortNbr_Change(s); break;
    case EditorPopup::PopBlockPackingMode: PopBlockPackingMode_Change(s); break;
    case EditorPopup::PopBlockGroupCount: PopBlockGroupCount_Change(s); break;
    case EditorPopup::PopPortFlowMode: PopPortFlowMode_Change(s); break;
    case EditorPopup::PopActiveChannels: PopActiveChannels_Change(s); break;
    case EditorPopup::PopHStart: PopHStart_Change(s); break;
    case EditorPopup::PopHStop: PopHStop_Change(s); break;
  }
}

// ---- Read-outs ----

void StreamDefinitionEditor::BraDisplayRefresh(ZelParserState& s) {
  // The caption and visibility change before the early returns below, so they fit port 0 even when
  // the numbers stay as they were.
  BraVisible = true;
  L_SR1 = kBraBandwidthCaption;
  const Stream& manual = ManualStream(s);
  // A definition without a repeat period, or whose start frame is not
  // captured, keeps the read-outs it had.
  if (PatternFrames(int64_t{manual.iFrameRows} * manual.iFrameCols, manual.iSampleInterval) == 0) return;
  if (!s.Capture) return;
  if (auto info = ShowBRAInfo(manual, s.Capture->Frames)) {
    L_SampleRate = info->SampleRate;
    L_BRACapacity = info->Capacity;
  }
}

// The sampling-rate state of the rate line: f x 0.002 x g / interval, from
// the bus frequency of the start frame. Without that frame, or with a group
// count or interval below 1, the rate and its text stay.
void StreamDefinitionEditor::SamplingRateLine(ZelParserState& s) {
  BraVisible = false;
  L_SR1 = kSamplingRateCaption;
  Stream& manual = ManualStream(s);
  const int64_t g = manual.iBlockGroupCount;
  if (g < 1 || manual.iSampleInterval < 1 || !HasFrame(s, manual.iStartFrame)) return;
  const double f = s.Capture->Frames.BusFrequency(manual.iStartFrame);
  // The factor 0.002 doubles the frequency and scales it to kHz: 12,288,000 Hz with group count 1
  // and an interval of 512 gives 24,576 / 512 = 48 kHz.
  manual.fSampleRate = f * 0.002 * static_cast<double>(g) / static_cast<double>(manual.iSampleInterval);
  L_SampleRate = RateText(manual.fSampleRate) + " kHz";
}

void StreamDefinitionEditor::RateRefresh(ZelParserState& s) {
  Stream& manual = ManualStream(s);
  const int64_t t = NumberOf(T_SampleInterval);
  // A typed 32 with group count 2 gives 64, and a value below 1 counts as 1. The interval is
  // always derived from the field, so repeated group count changes do not pile up. It must be set
  // before the read-outs below, which use it.
  manual.iSampleInterval = t > 0 ? t * manual.iBlockGroupCount : manual.iBlockGroupCount;
  if (s.iDumPortNbr == 0) {
    BraDisplayRefresh(s);
  } else {
    SamplingRateLine(s);
  }
  PayloadAndSpan(s);
}

// The payload line follows the rate; the span follows the interval and the shape of the start
// frame (kept while the start frame is not captured, as the shape text is).
void StreamDefinitionEditor::PayloadAndSpan(ZelParserState& s) {
  const Stream& manual = ManualStream(s);
  const int64_t g = manual.iBlockGroupCount;
  if (g >= 1) {
    // This divides the rate of the whole group by its blocks, so it has to run after
    // SamplingRateLine has stored fSampleRate.
    L_PayloadRate = RateText(manual.fSampleRate / static_cast<double>(g)) + " kHz (interval=" +
                    std::to_string(manual.iSampleInterval) + ")";
  }
  if (HasFrame(s, manual.iStartFrame)) {
    // A start frame whose record the capture file has lost keeps the span, as it keeps the shape text.
    if (const std::optional<FrameShape> shape = s.Capture->Frames.Shape(manual.iStartFrame)) {
      SetSpan(*this, int64_t{shape->Rows} * shape->Columns, manual.iSampleInterval);
    } else {
      FileShortened = true;
    }
  }
}

// ---- Handlers ----

void StreamDefinitionEditor::T_StartFrame_TextChange(ZelParserState& s) {
  Stream& manual = ManualStream(s);
  // A negative number wraps to a large one: -1 becomes 4,294,967,295, which HasFrame refuses in
  // any shorter capture. The shape then stays as it was.
  manual.iStartFrame = static_cast<uint32_t>(LeadingInteger(T_StartFrame));
  if (HasFrame(s, manual.iStartFrame)) {
    // A start frame whose record the capture file has lost keeps the shape as it was.
    if (const std::optional<FrameShape> shape = s.Capture->Frames.Shape(manual.iStartFrame)) {
      manual.iFrameRows = shape->Rows;
      manual.iFrameCols = shape->Columns;
      L_StartShape = std::to_string(manual.iFrameRows) + " x " + std::to_string(manual.iFrameCols);
    } else {
      FileShortened = true;
    }
  }
  // Needed even when the shape is kept, because the sampling rate depends on the bus frequency of
  // the start frame.
  RateRefresh(s);
}

void StreamDefinitionEditor::PopDevAddr_Change(ZelParserState& s) {
  s.iDumSlaveAddr = PopupNumber(EditorPopup::PopDevAddr);
}

void StreamDefinitionEditor::PopPortNbr_Change(ZelParserState& s) {
  // Stored before the selections below, since the handlers they start test iDumPortNbr to pick
  // their read-out.
  s.iDumPortNbr = PopupNumber(EditorPopup::PopPortNbr);
  if (s.iDumPortNbr == 0) {
    // Port 0 is held to the first item of four popups: Isochronous, Block-per-Port, one channel
    // and group count 1. These calls are not forced, so only popups that really change run their
    // handlers.
    Select(s, EditorPopup::PopPortFlowMode, 0);
    Select(s, EditorPopup::PopBlockPackingMode, 0);
    Select(s, EditorPopup::PopActiveChannels, 0);
    Select(s, EditorPopup::PopBlockGroupCount, 0);
    BraDisplayRefresh(s);
  } else {
    SamplingRateLine(s);
    PayloadAndSpan(s);
  }
}

void StreamDefinitionEditor::PopBlockPackingMode_Change(ZelParserState& s) {
  Stream& manual = ManualStream(s);
  manual.iBlockPackingMode = PopBlockPackingMode;
  if (PopBlockPackingMode > 0) {
    SubBlockVisible = true;
    const int64_t x = manual.iBlockOffset;
    // The offset is split into a high part and a low byte: 4,660 becomes sub-block offset 18 and
    // block offset 52. The other branch joins them again as 18 * 256 + 52.
    const int64_t hi = x / 256;
    const int64_t lo = x & 0xFF;
    // The field is assigned directly, which runs no handler, so the manual stream's sub-block
    // offset is set by hand on the next line.
    T_SubBlockOffset = std::to_string(hi);
    manual.iSubBlockOffset = hi;
    SetText(s, EditorText::T_BlockOffset, std::to_string(lo));
    manual.iBlockOffset = lo;
  } else {
    SubBlockVisible = false;
    manual.iBlockOffset = manual.iSubBlockOffset * 256 + manual.iBlockOffset;
    // Clearing the high part after the join keeps a second run from adding it again.
    manual.iSubBlockOffset = 0;
    SetText(s, EditorText::T_BlockOffset, std::to_string(manual.iBlockOffset));
  }
}

void StreamDefinitionEditor::PopHStart_Change(ZelParserState& s) {
  ManualStream(s).iHStart = PopupNumber(EditorPopup::PopHStart);
  // Only the BRA read-outs are measured from the slots a stream occupies; the sampling rate does
  // not depend on this value.
  if (s.iDumPortNbr == 0) BraDisplayRefresh(s);
}

void StreamDefinitionEditor::PopHStop_Change(ZelParserState& s) {
  ManualStream(s).iHStop = PopupNumber(EditorPopup::PopHStop);
  if (s.iDumPortNbr == 0) BraDisplayRefresh(s);
}

void StreamDefinitionEditor::T_BlockOffset_TextChange(ZelParserState& s) {
  ManualStream(s).iBlockOffset = NumberOf(T_BlockOffset);
  if (s.iDumPortNbr == 0) BraDisplayRefresh(s);
}

// A typed sub-block offset is the definition's sub-block offset, so that
// going back to Block-per-Port joins what the field shows.
void StreamDefinitionEditor::T_SubBlockOffset_TextChange(ZelParserState& s) {
  ManualStream(s).iSubBlockOffset = NumberOf(T_SubBlockOffset);
}

void StreamDefinitionEditor::T_SampleInterval_TextChange(ZelParserState& s) { RateRefresh(s); }

void StreamDefinitionEditor::PopPortFlowMode_Change(ZelParserState& s) {
  // The popup index is stored as the mode, and no read-out is refreshed because none shows it.
  ManualStream(s).iPortFlowMode = PopPortFlowMode;
}

void StreamDefinitionEditor::T_SampleSize_TextChange(ZelParserState& s) {
  const int64_t n = NumberOf(T_SampleSize);
  if (n > 0) {
    ManualStream(s).iSampleLength = n;
  } else {
    ManualStream(s).iSampleLength = 1;
    // This calls the handler again, now with "1", which takes the branch above, so the nesting
    // ends after one level.
    SetText(s, EditorText::T_SampleSize, "1");
  }
  if (s.iDumPortNbr == 0) BraDisplayRefresh(s);
}

void StreamDefinitionEditor::PopBlockGroupCount_Change(ZelParserState& s) {
  ManualStream(s).iBlockGroupCount = PopupNumber(EditorPopup::PopBlockGroupCount);
  RateRefresh(s);
}

void StreamDefinitionEditor::PopActiveChannels_Change(ZelParserState& s) {
  Stream& manual = ManualStream(s);
  const int64_t n = std::clamp<int64_t>(PopupNumber(EditorPopup::PopActiveChannels), 0, 62);
  manual.iNbrOfChannels = n;
  // One bit per channel: 1 channel gives 1 and 8 give 255. With nothing selected n is 0 and the
  // mask is empty.
  manual.iPortEnable = (int64_t{1} << n) - 1;
}

// ---- The fill ----

PortStreamRef RowStream(const ZelParserState& s, const PortRowCells& row) {
  if (!s.Capture) return {};
  return ResolvePortRow(*s.Capture, row.Slv, row.DP, row.Number);
}

// Fills every field through its handler, then writes the read-outs from the stream itself. Failed
// can come back after the manual stream and the start frame field have changed, so the caller
// cannot take it to mean that the editor is untouched.
FillResult RefreshStreamDef(StreamDefinitionEditor& editor, ZelParserState& s, int64_t rowCount,
                            const std::optional<PortRowCells>& row) {
  if (rowCount <= 0) return FillResult::NoRows;
  if (!row || !s.Capture) return FillResult::Failed;
  const PortStreamRef ref = RowStream(s, *row);
  const auto portNumber = static_cast<uint8_t>(LeadingInteger(row->DP));
  const Stream* found = StreamOf(*s.Capture, ref);
  if (found == nullptr) return FillResult::Failed;
  // The list and the handlers below may change the tree: work on a copy.
  const Stream stream = [&] {
    Stream copy;
    copy.CopyFrom(*found);
    return copy;
  }();
  const uint8_t address = s.Capture->CapturedDevices[static_cast<size_t>(ref.Slave)]->Address;

  ManualStream(s).CopyFrom(stream);
  // Its handler also recomputes the interval from the interval field, which still shows the former
  // definition. Writing T_SampleInterval further down puts the manual stream right again.
  editor.SetText(s, EditorText::T_StartFrame, std::to_string(stream.iStartFrame));
  if (!HasFrame(s, stream.iStartFrame)) return FillResult::Failed;
  const std::optional<FrameShape> shape = s.Capture->Frames.Shape(stream.iStartFrame);
  if (!shape) {
    editor.FileShortened = true;
    return FillResult::Failed;
  }
  editor.L_StartShape = std::to_string(shape->Rows) + " x " + std::to_string(shape->Columns);
  editor.SetText(s, EditorText::T_EndFrame, std::to_string(stream.iEndFrame));
  editor.Select(s, EditorPopup::PopDevAddr, int64_t{address} - 1, true);
  // Comes before the popups below because for port 0 its handler sets four of them to their first
  // item; the forced selections that follow bring in the stream's own values.
  editor.Select(s, EditorPopup::PopPortNbr, portNumber, true);
  editor.Select(s, EditorPopup::PopBlockPackingMode, stream.iBlockPackingMode, true);
  // Counts start at 1 and indices at 0, hence the subtraction here and for the channels.
  editor.Select(s, EditorPopup::PopBlockGroupCount, stream.iBlockGroupCount - 1, true);
  editor.Select(s, EditorPopup::PopPortFlowMode, stream.iPortFlowMode, true);
  editor.Select(s, EditorPopup::PopActiveChannels, stream.iNbrOfChannels - 1, true);
  editor.SetText(s, EditorText::T_SampleSize, std::to_string(stream.iSampleLength));
  const int64_t g = stream.iBlockGroupCount;
  // Undoes the group factor: a stored 64 with group count 2 shows as 32, and the handler
  // multiplies it back to 64. The group count must therefore be selected first. A count below 1
  // skips the division.
  editor.SetText(s, EditorText::T_SampleInterval,
                 std::to_string(g >= 1 ? stream.iSampleInterval / g : stream.iSampleInterval));
  editor.Select(s, EditorPopup::PopHStart, stream.iHStart, true);
  editor.Select(s, EditorPopup::PopHStop, stream.iHStop, true);
  // Both offsets are written after the packing mode, whose handler rewrites them: for
  // Block-per-Channel with offset 52 and sub-block offset 18 it leaves a sub-block offset of 0
  // until these two lines restore the values.
  editor.SetText(s, EditorText::T_BlockOffset, std::to_string(stream.iBlockOffset));
  editor.SetText(s, EditorText::T_SubBlockOffset, std::to_string(stream.iSubBlockOffset));

  // The span: how many intervals fill how many frames of the start frame's shape.
  SetSpan(editor, int64_t{shape->Rows} * shape->Columns, stream.iSampleInterval);

  if (portNumber != 0) {
    editor.BraVisible = false;
    editor.L_SR1 = kSamplingRateCaption;
    // Shows the rate stored in the stream, replacing the one the handlers computed from the bus
    // frequency.
    editor.L_SampleRate = RateText(stream.fSampleRate) + " kHz";
  } else {
    editor.BraVisible = true;
    editor.L_SR1 = kBraBandwidthCaption;
    if (auto info = ShowBRAInfo(stream, s.Capture->Frames)) {
      editor.L_SampleRate = info->SampleRate;
      editor.L_BRACapacity = info->Capacity;
    }
  }
  editor.L_PayloadRate = (g >= 1 ? RateText(stream.fSampleRate / static_cast<double>(g)) : std::string(kNoValueText)) +
                         " kHz (interval=" + std::to_string(stream.iSampleInterval) + ")";
  return FillResult::Filled;
}

// ---- The port list ----

void ChooseRow(StreamDefinitionEditor& editor, ZelParserState& s, const PortRowCells& row) {
  const PortStreamRef ref = RowStream(s, row);
  s.iAxSlaveID = ref.Slave;
  s.iAxPortID = ref.Port;
  s.iAxStreamID = ref.StreamIndex;
  // Marker "M" puts the editor in update mode; any other row leaves it creating a new stream.
  editor.SetMode(row.Marker == "M");
}

int64_t ArrowRow(int64_t selected, int64_t rowCount, bool up) {
  int64_t row = up ? selected - 1 : selected + 1;
  if (row < 0) row = 0;
  // Checked after the lower bound, so an empty list gives -1. In a list of 5, moving down from row
  // 4 stays at 4.
  if (row >= rowCount) row = rowCount - 1;
  return row;
}

namespace {

// The chosen stream (slave, port, stream) after stream `removed` of the same
// slave and port left it.
void FollowRemoval(int8_t& slave, int8_t& port, int8_t& stream, const PortStreamRef& removed) {
  if (slave != removed.Slave || port != removed.Port || stream < 0) return;
  if (stream == removed.StreamIndex) {
    slave = -1;
    port = -1;
    stream = -1;
  } else if (stream > removed.StreamIndex) {
    // Erasing shifts the later streams down by one, so after stream 1 is removed a chosen index of
    // 3 must become 2 to mean the same stream.
    --stream;
  }
}

}  // namespace

bool RemoveRowStream(StreamDefinitionEditor& editor, ZelParserState& s, const PortRowCells& row,
                     const std::function<void()>& beforeRemoval) {
  if (row.Marker != "M" || !s.Capture) return false;
  const PortStreamRef ref = RowStream(s, row);
  const Stream* stream = StreamOf(*s.Capture, ref);
  // The row's marker is only text, so the stream itself must also be in Mode 1 before it may be
  // removed.
  if (stream == nullptr || stream->Mode != 1) return false;
  // Runs while the stream is still in the tree and the chosen indices still refer to it.
  if (beforeRemoval) beforeRemoval();
  editor.SetMode(false);
  auto& streams = s.Capture->CapturedDevices[static_cast<size_t>(ref.Slave)]->Ports[static_cast<size_t>(ref.Port)]->Streams;
  streams.erase(streams.begin() + ref.StreamIndex);
  // Two separate selections point into the tree by index, and both have to follow the removal.
  FollowRemoval(s.iAxSlaveID, s.iAxPortID, s.iAxStreamID, ref);
  FollowRemoval(s.iBraSlaveID, s.iBraPortID, s.iBraStreamID, ref);
  return true;
}

void ForgetChosenStream(ZelParserState& s) {
  s.iAxSlaveID = -1;
  s.iAxPortID = -1;
  s.iAxStreamID = -1;
}

void ResetEditorForLoad(StreamDefinitionEditor& editor, ZelParserState& s) {
  ForgetChosenStream(s);
  // Replacing the whole editor runs no handlers, so the manual stream and the numbers they
  // maintain are reset by hand below.
  editor = StreamDefinitionEditor{};
  s.dumManualStream = std::make_shared<Stream>();
  s.iDumSlaveAddr = 0;
  s.iDumPortNbr = 0;
}

std::vector<std::string> PortListMenuItems(const std::optional<PortRowCells>& row) {
  if (!row) return {};
  std::vector<std::string> items{kAddToLibraryItem};
  // The description is compared in upper case, so any spelling of "BRA" in it leaves out the
  // content item.
  if (InStr(Upper(row->Description), "BRA") == 0) items.emplace_back(kShowStreamContentItem);
  return items;
}

// The action is recognised by words in the item's text, whatever their case, so a reworded menu
// item must keep "Show" or "Add".
PortListMenuAction PortListMenuActionOf(const std::string& item) {
  const std::string upper = Upper(item);
  return {InStr(upper, "SHOW") > 0, InStr(upper, "ADD") > 0};
}

}  // namespace corvalis
