// The command-list row of a captured frame (its nine cells, their colours and
// the bold command cell), the rule that picks the frames of the filtered
// list, and the small sums of the full list and the load progress. Each is
// cheap enough for a list model to call per shown row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/cmd_event.h"
#include "core/capture/command_list_source.h"
#include "core/capture/frame_store.h"

namespace corvalis {

// The columns of both command lists, counted from 0.
enum class CommandListColumn : int {
  kFrameID = 0,
  kGPI = 1,
  kErr = 2,
  kSSP = 3,
  kR = 4,
  kN = 5,
  kA = 6,
  kCMD = 7,
  kParameters = 8,
};
constexpr int kCommandListColumnCount = 9;

// "Frame ID", "GPI", "Err", "SSP", "R", "N", "A", "CMD", "Parameters".
const std::array<std::string, kCommandListColumnCount>& CommandListHeadingTexts();

// Text colours (0xRRGGBB).
constexpr uint32_t kColorErr = 0xCF0000;
constexpr uint32_t kColorSSP = 0xCF00CF;
constexpr uint32_t kColorPREQ = 0x8F8F00;
constexpr uint32_t kColorNAK = 0xCF0000;
constexpr uint32_t kColorACK = 0x00CF00;
constexpr uint32_t kColorRead = 0x000084;
constexpr uint32_t kColorWrite = 0x840084;
constexpr uint32_t kColorPing = 0x007400;
constexpr uint32_t kColorReserved = 0xCF0000;

// The nine cell texts of one row; a blank row has all nine empty.
using CommandListRow = std::array<std::string, kCommandListColumnCount>;

// The command cell of a command code: "PING", "READ", "WRITE", "RSVD" for any other.
std::string CommandListName(uint8_t code);

// The row of frame `frame`: a blank row when the view cannot read that frame.
// Err and SSP are empty until the view holds the analysis. The GPI cell is
// empty when the capture file no longer holds the frame's record (it has
// been shortened since the load): `*fileShortened` is then set.
CommandListRow CommandListRowOf(const CaptureView& view, uint64_t frame, bool* fileShortened = nullptr);
// One cell of that row (column 0..8; other columns give "").
std::string CommandListCell(const CaptureView& view, uint64_t frame, int column, bool* fileShortened = nullptr);

// Appends the parameter text of a command, as CmdEvent::SummaryCMD gives
// it, without allocating: with or without its two parentheses, and in upper
// case ("0X") when asked. For exports and searches over millions of frames.
void AppendSummaryCMD(std::string& out, const CmdEvent& command, bool parentheses, bool upperCase);

// The colour a cell's text is drawn in: none for the list's default colour.
// Columns 2..6 by the column alone, column 7 by its text (any letter case).
std::optional<uint32_t> CommandListTextColor(int column, const std::string& text);
// Only the command cell is bold.
constexpr bool CommandListCellBold(int column) {
  return column == static_cast<int>(CommandListColumn::kCMD);
}

// --- the filtered selection ---

// The bits that tell one command from the one before: all but parity and
// dynamic sync, and for a PING also its SSP bit (42).
constexpr uint64_t kFilterMaskPing = 0xFBFFFFFFFF83ull;
constexpr uint64_t kFilterMaskOther = 0xFFFFFFFFFF83ull;
// The control word that stands before the first frame of a capture.
constexpr uint64_t kNoControlWord = 0xFFFFFFFFFFFFFFFFull;

constexpr uint64_t FilterMask(uint64_t controlWord) {
  return ((controlWord >> 44) & 7) == 0 ? kFilterMaskPing : kFilterMaskOther;
}
// True when a frame of control word `word` after one of `previous` belongs
// to the filtered selection.
constexpr bool CommandChanged(uint64_t word, uint64_t previous) {
  return ((word ^ previous) & FilterMask(word)) != 0;
}

// Where the examination of a capture's frames stands: the next frame to
// examine and the control word of the frame before it.
struct FilterState {
  uint64_t iLastUsedFrame = 0;
  uint64_t iCWOld = kNoControlWord;
};

// Examines frames state.iLastUsedFrame .. end - 1 of `frames` (all of them
// complete) in order, appends each selected frame to `iFilteredID` and
// moves the state on to `end`. Returns the number of frames appended. An end
// at or below the state examines nothing.
uint64_t ExamineFrames(const FrameStore& frames, uint64_t end, FilterState& state,
                       std::vector<uint32_t>& iFilteredID);

// The same over the window's own fields (ZelParserState keeps iCWOld and
// iLastUsedFrame apart; a negative iLastUsedFrame counts as 0).
uint64_t ExamineFrames(const FrameStore& frames, uint64_t end, uint64_t& iCWOld, int64_t& iLastUsedFrame,
                       std::vector<uint32_t>& iFilteredID);

// The filtered selection of the frames below `end`.
std::vector<uint32_t> FilteredSelection(const FrameStore& frames, uint64_t end);

// --- the full list ---

// The rows of a full list of `listHeight` pixels with rows of `rowHeight`:
// n + 1 with n = listHeight / rowHeight - 2, never below 0.
int64_t FullListRowCount(int64_t listHeight, int64_t rowHeight);
// The frame row `row` of the full list shows, or none for a blank row.
std::optional<uint64_t> FullListFrame(int64_t iFullFrameIndex, int64_t row, uint64_t frameCount);
// The first frame after a wheel turn of `delta` frames: kept within
// 0 .. the last frame (0 without frames).
int64_t FullListIndexAfterWheel(int64_t iFullFrameIndex, int64_t delta, uint64_t frameCount);

// --- load progress ---

// A count shown on a progress bar: in units of 256, the remainder dropped.
constexpr int64_t ProgressUnits(int64_t count) {
  return count > 0 ? count / 256 : 0;
}

// Maxima and values of the two load bars.
struct LoadProgress {
  int64_t ImportMaximum = 0;   // the file's size
  int64_t ImportValue = 0;     // the byte position of the record being read
  int64_t RefreshMaximum = 0;  // the last frame index
  int64_t RefreshValue = 0;    // the frames examined
};
LoadProgress LoadProgressOf(int64_t fileSize, int64_t loadPosition, int64_t lastFrame, int64_t examined);

}  // namespace corvalis
