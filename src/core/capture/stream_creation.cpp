/*
 * Writes the editor's definition into the captured device tree and copies chosen streams to the
 * stream library. B_CreateNewStream_Action runs in two phases: it builds a separate definition and
 * tests target, pattern and room, and only then changes the editor fields, the manual stream and
 * the tree. The target's slot map is rebuilt last, from the period worked out in the first phase.
 * For the library, PrepareLibraryAdd picks a set by bus frequency and frame shape, and
 * AddDefinitionToStreamLibrary appends the stream to it.
 */
#include "core/capture/stream_creation.h"

#include <algorithm>

#include "core/capture/command_lookup.h"
#include "core/capture/stream_bra_info.h"
#include "core/libraries/stream_library_add.h"
#include "core/libraries/stream_library_form.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {
namespace {

// Devices, ports and streams are found by signed 8-bit indices.
constexpr size_t kMaxIndexed = 128;

// The 32-bit clamp keeps later products, such as interval times group count, within 64 bits.
int64_t NumberOf(const std::string& text) {
  return std::clamp<int64_t>(LeadingInteger(text), INT32_MIN, INT32_MAX);
}

Stream* ChosenStream(const ZelParserState& s) {
  if (!s.Capture) return nullptr;
  return StreamOf(*s.Capture, {s.iAxSlaveID, s.iAxPortID, s.iAxStreamID});
}

}  // namespace

// A capture must be loaded, as s.Capture is dereferenced at once. A refusal returns before any
// field, stream or device is touched, so new checks belong above the beforeUpdate call.
CreateStreamResult B_CreateNewStream_Action(StreamDefinitionEditor& editor, ZelParserState& s, Module1Module& module1,
                                            const std::function<void()>& beforeUpdate) {
  CreateStreamResult result;
  const bool update = editor.UpdateMode();
  ZelCapture& capture = *s.Capture;
  const uint64_t frameCount = capture.Frames.CompleteCount();

  // The definition, read into a copy: nothing changes until the target passed.
  const int64_t address = editor.PopupNumber(EditorPopup::PopDevAddr);
  const int64_t portNumber = editor.PopupNumber(EditorPopup::PopPortNbr);
  Stream definition;
  // The copy brings along what is not read from a field below, notably the frame rows and columns
  // that the start frame handler stored.
  definition.CopyFrom(ManualStream(s));
  definition.iStartFrame = static_cast<uint32_t>(NumberOf(editor.T_StartFrame));
  const int64_t end = NumberOf(editor.T_EndFrame);
  // In a capture of 1,000 frames, typed values of 0, -5 and 1,200 all become 1,000, while 1,000
  // itself is kept.
  definition.iEndFrame = (end <= 0 || static_cast<uint64_t>(end) > frameCount) ? static_cast<uint32_t>(frameCount)
                                                                                 : static_cast<uint32_t>(end);
  if (portNumber != 0) {
    definition.iPortFlowMode = editor.PopupNumber(EditorPopup::PopPortFlowMode);
    definition.iBlockPackingMode = editor.PopupNumber(EditorPopup::PopBlockPackingMode);
    definition.iBlockGroupCount = editor.PopupNumber(EditorPopup::PopBlockGroupCount);
    // The upper limit of 62 keeps the shift below defined and the mask positive. Three channels
    // give (1 << 3) - 1 = 7, one bit per channel.
    const int64_t channels = std::clamp<int64_t>(editor.PopupNumber(EditorPopup::PopActiveChannels), 0, 62);
    definition.iNbrOfChannels = channels;
    definition.iPortEnable = (int64_t{1} << channels) - 1;
  } else {
    definition.iPortFlowMode = 0;
    definition.iBlockPackingMode = 0;
    definition.iBlockGroupCount = 1;
    definition.iPortEnable = 1;
    definition.iNbrOfChannels = 1;
  }
  const int64_t typedInterval = NumberOf(editor.T_SampleInterval);
  // The field holds the interval of a single block; the stream stores it times the group count, so
  // a typed 32 with group count 2 is stored as 64.
  definition.iSampleInterval = std::max<int64_t>(typedInterval, 1) * definition.iBlockGroupCount;
  const int64_t typedSize = NumberOf(editor.T_SampleSize);
  definition.iSampleLength = std::max<int64_t>(typedSize, 1);
  definition.iHStart = editor.PopupNumber(EditorPopup::PopHStart);
  definition.iHStop = editor.PopupNumber(EditorPopup::PopHStop);
  definition.iBlockOffset = NumberOf(editor.T_BlockOffset);
  definition.iSubBlockOffset = NumberOf(editor.T_SubBlockOffset);

  // The target and the pattern, checked first.
  const int64_t slots = int64_t{definition.iFrameRows} * definition.iFrameCols;
  const int64_t period = PatternFrames(slots, definition.iSampleInterval);
  Stream* chosen = ChosenStream(s);
  if (update && (chosen == nullptr || chosen->Mode != 1)) {
    result.refusal = CreateRefusal::kNoChosenStream;
    return result;
  }
  // Tested before PatternFits, which also returns false for a period of 0 and would have this case
  // reported as too long.
  if (period == 0) {
    result.refusal = CreateRefusal::kNoPattern;
    return result;
  }
  if (!PatternFits(period, slots)) {
    result.refusal = CreateRefusal::kPatternTooLong;
    return result;
  }
  int8_t d = -1;
  int8_t p = -1;
  if (update) {
    d = s.iAxSlaveID;
    p = s.iAxPortID;
  } else {
    d = GetSlaveID(capture, static_cast<uint8_t>(address));
    // Indices are int8_t, so 127 is the last usable one. A list already holding 128 entries would
    // give the next one an index that does not fit.
    if (d < 0 && capture.CapturedDevices.size() >= kMaxIndexed) {
      result.refusal = CreateRefusal::kNoRoom;
      return result;
    }
    if (d >= 0) {
      p = GetDataPortID(capture, d, static_cast<uint8_t>(portNumber));
      const Device& device = *capture.CapturedDevices[static_cast<size_t>(d)];
      // A missing port will need a place in the device's port list; an existing port needs one in
      // its stream list.
      const bool full = p < 0 ? device.Ports.size() >= kMaxIndexed
                              : device.Ports[static_cast<size_t>(p)]->Streams.size() >= kMaxIndexed;
      if (full) {
        result.refusal = CreateRefusal::kNoRoom;
        return result;
      }
    }
  }

  // Passed: the fields, the manual stream and the tree change.
  if (update && beforeUpdate) beforeUpdate();
  if (typedInterval < 1) editor.T_SampleInterval = "1";
  if (typedSize < 1) editor.T_SampleSize = "1";
  s.iDumSlaveAddr = address;
  s.iDumPortNbr = portNumber;
  Stream& manual = ManualStream(s);
  manual.CopyFrom(definition);
  // `chosen` may be null in create mode and is read only for an update, where no list has grown
  // since it was looked up.
  manual.SlotColor = update ? chosen->SlotColor : module1.GetSlotColor();
  manual.Mode = 1;
  manual.Enable = 1;

  int8_t index = -1;
  if (update) {
    index = s.iAxStreamID;
  } else {
    // Device, port and stream are made in this order because each is appended to a list of the one
    // before. The index is taken from the list size right after each append.
    if (d < 0) {
      auto device = std::make_shared<Device>(std::string());
      device->Address = static_cast<uint8_t>(address);
      capture.CapturedDevices.push_back(device);
      d = static_cast<int8_t>(capture.CapturedDevices.size() - 1);
    }
    Device& device = *capture.CapturedDevices[static_cast<size_t>(d)];
    if (p < 0) {
      auto port = std::make_shared<DataPort>();
      port->Number = static_cast<uint8_t>(portNumber);
      device.Ports.push_back(port);
      p = static_cast<int8_t>(device.Ports.size() - 1);
    }
    auto& streams = device.Ports[static_cast<size_t>(p)]->Streams;
    streams.push_back(std::make_shared<Stream>());
    index = static_cast<int8_t>(streams.size() - 1);
  }
  Stream& target = *StreamOf(capture, {d, p, index});
  target.CopyFrom(manual);
  // PatternFits has bounded this size to 4,194,304 entries. For 48 x 2 slots and an interval of 64
  // the period is 2, so 192 entries are laid out as 96 rows of 2 columns.
  target.iFrameBits.assign(static_cast<size_t>(period * slots), 0);
  target.BuildChannel(target.iFrameBits, target.iFrameCols, int64_t{target.iFrameRows} * period);
  // The cast loses nothing, since PatternFits allows at most 65,535 frames.
  target.iNbrOfFrames = static_cast<uint16_t>(period);
  target.flgPCM = 0;
  target.iSamplesPCM.clear();
  target.flgPDM = 0;
  target.iSamplesPDM.clear();

  result.slave = d;
  result.port = p;
  result.stream = index;
  return result;
}

std::optional<LibraryTarget> PrepareLibraryAdd(Module1Module& module1, const ZelParserState& s) {
  const Stream* stream = ChosenStream(s);
  if (stream == nullptr || stream->iStartFrame >= s.Capture->Frames.CompleteCount()) return std::nullopt;
  const uint32_t f = s.Capture->Frames.BusFrequency(stream->iStartFrame);
  const int64_t r = stream->iFrameRows;
  const int64_t c = stream->iFrameCols;
  int64_t matched = -1;
  int64_t empty = -1;
  // The search goes on past an empty set, so a matching set further along is preferred to an empty
  // one found earlier.
  for (int64_t set = 0; set < 4; ++set) {
    const auto& collection = module1.Streams[static_cast<size_t>(set)];
    if (!collection) continue;
    // The collection stores control values, not sizes: a column control of 7 stands for 2 * 7 + 2
    // = 16 columns. Taking over an empty set does the reverse, 16 * 0.5 - 1 = 7.
    const bool matches = static_cast<uint32_t>(collection->iBusFrequency) == f &&
                         Module1Module::GetRows(collection->iFrameRows) == r &&
                         ((2 * collection->iFrameColumns + 2) & 0xFF) == c;
    if (matches) {
      matched = set;
      break;
    }
    if (collection->DataStream.empty() && empty < 0) empty = set;
  }
  if (matched < 0) {
    if (empty < 0) return std::nullopt;
    StreamCollection& collection = *module1.Streams[static_cast<size_t>(empty)];
    collection.iBusFrequency = f;
    collection.iFrameRows = Module1Module::GetRowCtrl(r);
    collection.iFrameColumns = static_cast<int64_t>(static_cast<double>(c) * 0.5 - 1.0);
    matched = empty;
  } else if (static_cast<int64_t>(module1.Streams[static_cast<size_t>(matched)]->DataStream.size()) >=
             kMaxLibraryStreams) {
    // A full matching set ends the attempt; no empty set is tried in its place.
    return std::nullopt;
  }
  // The pointer is borrowed from the capture's tree, so it has to be used before that stream is
  // removed.
  return LibraryTarget{matched, stream};
}

int64_t AddDefinitionToStreamLibrary(Session& session, const ZelParserState& s) {
  Module1Module& module1 = session.Module1;
  const auto target = PrepareLibraryAdd(module1, s);
  if (!target) return -1;
  if (AddStreamToSet(session, target->set, *target->stream, nullptr) != AddToSetResult::kAdded) return -1;
  return target->set;
}

}  // namespace corvalis
