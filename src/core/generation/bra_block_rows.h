// The transaction list of the BRA Blocks page, the choice of the carrying
// library stream and its frame pattern, the block build that a choice starts,
// and the regeneration of the BRA bit image with the page's test edits.
#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/generation/bra_block_page.h"

namespace corvalis {

struct MessagesModule;
struct Module1Module;

// The rows of the transaction list: every generator stream row with at least
// three values whose first channel's feed is a BRA feed, in list order.
std::vector<BraTransactionRow> TransactionRows(const MessagesModule& messages);

// What the page does after its selection changed.
struct TransactionSelection {
  bool enableControls = false;  // GroupBoxBRAData and B_Regenerate
  bool startBuild = false;      // start the build when no build is running
};

// Selects row `index` (none for an index outside the rows): records the row's
// text in strBRATransaction (empty for none). A selection starts a build only
// outside the page's opening steps.
TransactionSelection SelectTransaction(BraBlockPage& page, int64_t index);

// Refills the rows from the generator stream list and selects the last one.
TransactionSelection RefreshTransactionList(BraBlockPage& page, const MessagesModule& messages);

enum class StreamSelection {
  kNone,       // no stream reference: iSet and iStream are -1
  kUnchanged,  // the reference names no library stream: nothing changed
  kSelected,   // the stream and its frame pattern were taken
};

struct SelectStreamResult {
  StreamSelection selection = StreamSelection::kNone;
  // Slot descriptors of the repeat period (iMaxNbFrames x rows x columns,
  // held at the largest integer); none are stored.
  int64_t descriptors = 0;
};

// Takes the library stream of a stream reference ("A12 - Far" names stream
// 12 of set A) as the page's stream: iSet, iStream, and the frame pattern of
// module1 (iFrameRows, iFrameCols from the set's codes; iMaxNbFrames = the
// interval / gcd(rows x columns, interval), 1 when the interval is 0 or below
// or the frame has no slot). An empty reference or "None" (letter case
// ignored) clears iSet and iStream. Nothing is allocated by the period:
// iFrameBits is emptied, the pictures place the stream in the one frame they
// show (BlockFrameSlots) and the regeneration fills the frames that the
// blocks use.
SelectStreamResult SelectStream(BraBlockPage& page, Module1Module& module1, const std::string& reference);

// The progress keys of a build, in their order.
inline constexpr const char* kBraStartProcess = "StartProcess";
inline constexpr const char* kBraDrawFrame = "DrawFrame";
inline constexpr const char* kBraLoadPackets = "LoadPackets";
inline constexpr const char* kBraBuildBlocks = "BuildBlocks";
inline constexpr const char* kBraEndProcess = "EndProcess";

using BraBuildPost = std::function<void(const std::string& key, const std::any& value)>;

// The block build of one transaction row: block 0 shown, the row's stream
// selected, its packet file read when it exists, the blocks cut for the
// stream (with the device address that the event list configures for it);
// a build that replaced the blocks clears the page's edited flag. Posts the
// keys above with the value 0, "LoadPackets" only when a packet file was
// read. `pause` runs between "BuildBlocks" and "EndProcess" (the task sleeps
// there). The caller runs it on a snapshot or while nothing else reads the
// page and the blocks.
void RunBraBlockBuild(BraBlockPage& page, Module1Module& module1, const MessagesModule& messages,
                      const BraTransactionRow& row, const BraBuildPost& post,
                      const std::function<void()>& pause = {});

// "Block " id + 1 " / " count.
std::string BlockCounterText(int64_t blockID, int64_t count);

// Writes the bit image of the blocks as they stand (test edits included) for
// the selected row to its image file (BraImagePath of the packet path and
// the stream name). The slot descriptors of the frames that the blocks use
// are placed first. A successful write clears the edited flag. Results:
// kFileNotFound when no row is selected, else SaveBRAFile's.
struct RegenerateResult {
  FileResult result = FileResult::kFileNotFound;
  std::filesystem::path file;
};
RegenerateResult RegenerateBRAFile(BraBlockPage& page, Module1Module& module1);

}  // namespace corvalis
