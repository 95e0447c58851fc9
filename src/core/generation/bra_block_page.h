// State of the BRA Blocks page of the finalize-script window: the transaction
// rows and the one selected, the stream and block shown, the picture
// geometry, the highlight flags and colours of the block fields, and whether
// test edits were made since the bit image was last written. The window owns
// one; the page's rules take it as a parameter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvalis {

struct Module1Module;
struct Stream;

// The fields of a BRA block, in the order in which they travel.
enum class BraField {
  kHeaderType,
  kTargetDevice,
  kOpcode,
  kNbrOfBytes,
  kStartAddress,
  kHeaderCRC,
  kHeaderResponse,  // eight zero bits; never highlighted
  kDataBytes,
  kDataCRC,
  kFooterResponse,
};

// One row of the transaction list: a generator stream row whose first
// channel carries a BRA packet file. The stream reference and the path are
// kept as data; `text` is only what the list shows.
struct BraTransactionRow {
  std::string text;              // stream definition + " && " + path
  std::string streamDefinition;  // "A0 - Mic"
  std::string streamName;        // "A0", every digit of the reference
  std::string path;              // the packet file, blanks removed at both ends
  int64_t content = -1;          // index of the row in ChannelContent
};

// Highlight colours set when the page opens.
inline constexpr uint32_t kBraBlue = 0x007FFF;
inline constexpr uint32_t kBraViolet = 0xC000FF;
inline constexpr uint32_t kBraBlack = 0x000000;
// Colour of every bit that is not highlighted.
inline constexpr uint32_t kBraGrey = 0x808080;

struct BraBlockPage {
  // Transaction list (PopBRATransaction) and its selection.
  std::vector<BraTransactionRow> rows;
  int64_t selectedRow = -1;
  std::string strBRATransaction;

  int64_t iSet = -1;
  int64_t iStream = -1;
  int64_t iBlockID = -1;
  int64_t flgRefreshControls = 0;
  int64_t HSize = 0;
  int64_t YScroll = 0;
  int64_t flgFrameScrollable = 0;

  int64_t flgShowHeaderType = 0;
  int64_t flgShowTargetDevice = 0;
  int64_t flgShowBRAOpcode = 0;
  int64_t flgShowNbrOfBytes = 0;
  int64_t flgShowStartAddress = 0;
  int64_t flgShowHeaderCRC = 0;
  int64_t flgShowDataBytes = 0;
  int64_t flgShowDataCRC = 0;
  int64_t flgShowFooter = 0;

  uint32_t cHeaderType = 0;
  uint32_t cTargetDevice = 0;
  uint32_t cOpCode = 0;
  uint32_t cNbrOfBytes = 0;
  uint32_t cStartAddress = 0;
  uint32_t cHeaderCRC = 0;
  uint32_t cDataBytes = 0;
  uint32_t cDataCRC = 0;
  uint32_t cFooterResponse = 0;

  // 1 once a test edit changed a block since the blocks were built or the
  // bit image was last written; the page asks before such edits are lost.
  int64_t flgBlocksWereEdited = 0;
};

// The selected transaction row, or null when none is selected.
const BraTransactionRow* SelectedRow(const BraBlockPage& page);

// The library stream of the page (set iSet, stream iStream), or null when
// the page has none or the library no longer holds it.
std::shared_ptr<Stream> PageStream(const BraBlockPage& page, const Module1Module& module1);

// Gives the nine highlight colours their values (when the page opens).
void SetHighlightColours(BraBlockPage& page);

// The display flag and the colour of a field; null for the header response,
// which has neither.
int64_t* HighlightFlag(BraBlockPage& page, BraField field);
const int64_t* HighlightFlag(const BraBlockPage& page, BraField field);
const uint32_t* HighlightColour(const BraBlockPage& page, BraField field);

// How a field's label looks after its highlight box changed.
struct LabelStyle {
  bool bold = false;
  uint32_t colour = kBraBlack;
};

// A highlight box was checked or cleared: sets the field's flag and returns
// its label's style (bold in the field's colour as it is now, or plain
// black). The block is not changed; the caller redraws the block picture.
LabelStyle SetHighlight(BraBlockPage& page, BraField field, bool checked);

}  // namespace corvalis
