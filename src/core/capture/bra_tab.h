// The BRA-block tab of the capture parser as pure functions: the rows of
// the stream selector and their parsing, the category rows and their keys,
// the browser's range, the decoded texts of a block and the step of the
// block scroll bar. The window only puts the results into its controls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/bra_block_store.h"

namespace corvalis {

struct Stream;
struct ZelCapture;

// One row of the stream selector: its text and the stream it names.
struct Dp0Row {
  std::string Text;  // "Slave a (Ea=0x…), Stream k"
  int8_t Slave = -1;
  int8_t Port = -1;
  int8_t StreamIndex = -1;
};

// One row per stream of every port numbered 0 of every captured slave, in
// slave, port and stream order. Only the first 128 of each can be named by
// an index.
std::vector<Dp0Row> DP0ListRows(const ZelCapture& capture);

// The slave address and stream index a row text names; none when the text
// holds no "Slave", "(" after it, or "Stream".
struct Dp0Name {
  uint8_t Address = 0;
  int8_t StreamIndex = 0;
};
std::optional<Dp0Name> ParseDP0Row(const std::string& text);

// The stream shown on the tab, as indices; all -1 while none is chosen.
struct BraSelection {
  int8_t iBraSlaveID = -1;
  int8_t iBraPortID = -1;
  int8_t iBraStreamID = -1;
};

// The stream a row names in this capture: its slave by address, the
// slave's port numbered 0, the stream by index. None when any is missing.
std::optional<BraSelection> ResolveDP0Row(const ZelCapture& capture, const std::string& text);

// The stream that a selection names, or null.
const Stream* BraSelectedStream(const ZelCapture& capture, const BraSelection& selection);
Stream* BraSelectedStream(ZelCapture& capture, const BraSelection& selection);

// The eight field labels of the decoding view.
struct BraFieldTexts {
  std::string L_TargetDevice;
  std::string L_OpCode;
  std::string L_NbrOfBytes;
  std::string L_StartAddress;
  std::string L_HeaderCRC;
  std::string L_HeaderResponse;
  std::string L_DataCRC;
  std::string L_FooterResponse;
};

// The "n/a" texts ("Header CRC n/a" without a colon).
BraFieldTexts NotApplicableFieldTexts();

// What the tab reset writes: the counter, the frame label and the field
// labels (the header-type label keeps its text).
struct BraClearedTexts {
  std::string L_FrameID;   // ""
  std::string L_BlockCnt;  // "0/1"
  BraFieldTexts Fields;
};
BraClearedTexts ClearBRAControls();

// The decoded view of one block.
struct BraBlockTexts {
  std::string L_FrameID;
  std::string L_HeaderType;
  BraFieldTexts Fields;
  // ListboxDataBytes: eight cells a row, "" after the last byte.
  std::vector<std::array<std::string, 8>> DataRows;
};
// The flag text after a response byte's digits (" (ACK + NAK)", " " ...);
// bit 5 is NotReady in a header response and Result in a footer response.
std::string BraResponseFlags(uint8_t response, bool footer);
BraBlockTexts ShowBRABlock(const BraBlockView& block, uint32_t blockIndex);
BraBlockTexts ShowBRABlock(const BRABlock& block, uint32_t blockIndex);

// Category codes of iBraShow.
enum BraCategory : uint8_t {
  kBraAll = 0,
  kBraIdle = 1,
  kBraWrite = 2,
  kBraRead = 3,
  kBraWriteBad = 4,
  kBraReadBad = 5,
};

// Rows of the category popup: "All (n)" always, the five others only when
// their list is not empty.
std::vector<std::string> BRAStatsRows(const Stream& stream);
// The category a row text names by its upper-cased keys; none for a text
// with no key ("Write", "").
std::optional<uint8_t> BraCategoryOfRow(const std::string& text);

// Blocks in a category, and the block index at a position of it (none past
// the end or for a code above 5).
size_t BraCategoryCount(const Stream& stream, uint8_t code);
std::optional<uint64_t> BraCategoryBlock(const Stream& stream, uint8_t code, uint64_t position);

// What choosing a category does: the scroll bar's maximum and enabling, the
// counter and the block to show. A category without blocks shows no block:
// counter "0/0", scroll bar disabled at 0, the reset texts.
struct BraBrowse {
  uint8_t iBraShow = 0;
  int64_t Maximum = 0;
  bool Enabled = false;
  std::string L_BlockCnt;
  std::optional<uint64_t> BlockIndex;
};
BraBrowse PopBRAStatsChange(const Stream& stream, uint8_t code);

// What moving the block scroll bar to `value` shows: the counter "v+1/n",
// the block's texts and its frame. None when no stream is chosen, the
// indices name no stream, or the value names no block of the category.
struct BraScrollStep {
  std::string L_BlockCnt;
  uint64_t BlockIndex = 0;
  BraBlockTexts Block;
  uint32_t iFrameID = 0;
};
std::optional<BraScrollStep> ScrollBarBlockCntStep(const ZelCapture& capture, const BraSelection& selection,
                                                   uint8_t iBraShow, int64_t value);

}  // namespace corvalis
