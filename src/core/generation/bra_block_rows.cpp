/*
 * Carries a BRA transaction from the generator list to a written bit image. The list is filtered
 * into rows, a selection says whether a build should start, and RunBraBlockBuild then takes the
 * row's stream, loads its packets and has the blocks cut. RegenerateBRAFile later writes those
 * blocks, with any test edits, using the stream and frame pattern that SelectStream left in the
 * page and in module1. The flag flgBlocksWereEdited is cleared only where a build or a write
 * reports success.
 */
#include "core/generation/bra_block_rows.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "core/bra/bra_blocks.h"
#include "core/bra/bra_image.h"
#include "core/bra/bra_packets.h"
#include "core/events/feed_text.h"
#include "core/events/stream_reference.h"
#include "core/model/content.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

int64_t SaturatedProduct(int64_t a, int64_t b) {
  int64_t product = 0;
  // Overflow gives the largest integer whatever the signs, so the function suits factors that are
  // not negative.
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<int64_t>::max();
  return product;
}

}  // namespace

std::vector<BraTransactionRow> TransactionRows(const MessagesModule& messages) {
  std::vector<BraTransactionRow> rows;
  for (size_t i = 0; i < messages.ChannelContent.size(); ++i) {
    const std::shared_ptr<Content>& content = messages.ChannelContent[i];
    // The third value holds the feed read below, so shorter rows are skipped before it is
    // accessed.
    if (!content || content->ParameterCount < 3) continue;
    const FeedText feed = ParseFeedText(content->ParameterValue[2]);
    if (feed.kind != FeedKind::Bra) continue;
    BraTransactionRow row;
    row.streamDefinition = content->ParameterValue[0];
    row.streamName = StreamName(row.streamDefinition);
    row.path = feed.path;
    row.text = row.streamDefinition + " && " + row.path;
    // Skipped entries make the list row and the ChannelContent index differ: if entries 1 and 4
    // are BRA feeds, rows 0 and 1 hold content 1 and 4.
    row.content = static_cast<int64_t>(i);
    rows.push_back(std::move(row));
  }
  return rows;
}

TransactionSelection SelectTransaction(BraBlockPage& page, int64_t index) {
  page.selectedRow = (index >= 0 && index < static_cast<int64_t>(page.rows.size())) ? index : -1;
  const BraTransactionRow* row = SelectedRow(page);
  page.strBRATransaction = row ? row->text : std::string();
  TransactionSelection selection;
  if (page.strBRATransaction.empty()) return selection;
  selection.enableControls = true;
  // A nonzero flgRefreshControls still enables the controls but holds back the build.
  selection.startBuild = page.flgRefreshControls == 0;
  return selection;
}

TransactionSelection RefreshTransactionList(BraBlockPage& page, const MessagesModule& messages) {
  page.rows = TransactionRows(messages);
  // An empty list passes -1, which clears the selection and leaves the controls disabled.
  return SelectTransaction(page, static_cast<int64_t>(page.rows.size()) - 1);
}

SelectStreamResult SelectStream(BraBlockPage& page, Module1Module& module1, const std::string& reference) {
  SelectStreamResult result;
  if (reference.empty() || Upper(reference) == "NONE") {
    page.iSet = -1;
    page.iStream = -1;
    return result;
  }
  // From here on each early return reports kUnchanged, and the page and module1 are written only
  // after the last check has passed.
  result.selection = StreamSelection::kUnchanged;
  StreamReference resolved;
  try {
    resolved = ResolveStreamStrict(module1, reference);
  } catch (const std::out_of_range&) {
    return result;
  }
  if (resolved.unresolved) return result;
  const auto& set = module1.Streams[static_cast<size_t>(resolved.set)];
  if (!set || resolved.index >= static_cast<int64_t>(set->DataStream.size())) return result;
  const std::shared_ptr<Stream>& stream = set->DataStream[static_cast<size_t>(resolved.index)];
  if (!stream) return result;

  page.iSet = resolved.set;
  page.iStream = resolved.index;
  const int64_t rows = Module1Module::GetRows(set->iFrameRows);
  const int64_t columns = Module1Module::GetColumns(set->iFrameColumns);
  module1.iFrameRows = rows;
  module1.iFrameCols = columns;
  const int64_t slots = rows * columns;
  const int64_t interval = stream->iSampleInterval;
  const int64_t divisor = (slots > 0 && interval > 0) ? Module1Module::PGCD(slots, interval) : 0;
  // The pattern repeats once whole frames hold a whole number of intervals. With 48 x 2 = 96 slots
  // and an interval of 64, the gcd is 32 and the period 64 / 32 = 2 frames: 192 slots, or three
  // intervals.
  module1.iMaxNbFrames = divisor > 0 ? interval / divisor : 1;
  // Descriptors placed for the previous stream or shape no longer match; RegenerateBRAFile fills
  // the buffer again.
  module1.iFrameBits.clear();
  result.selection = StreamSelection::kSelected;
  result.descriptors = SaturatedProduct(module1.iMaxNbFrames, slots);
  return result;
}

void RunBraBlockBuild(BraBlockPage& page, Module1Module& module1, const MessagesModule& messages,
                      const BraTransactionRow& row, const BraBuildPost& post,
                      const std::function<void()>& pause) {
  const auto step = [&](const char* key) {
    if (post) post(key, int64_t{0});
  };
  step(kBraStartProcess);
  page.iBlockID = 0;
  // The stream has to be selected before DrawFrame is posted and before the blocks are cut, since
  // both steps follow the choice of stream.
  SelectStream(page, module1, row.streamDefinition);
  step(kBraDrawFrame);

  std::error_code error;
  const std::filesystem::path file =
      row.path.empty() ? std::filesystem::path() : std::filesystem::absolute(row.path, error);
  // The overloads with an error code report a bad path without throwing, so such a path merely
  // skips the load and its progress key.
  if (!file.empty() && !error && std::filesystem::exists(file, error)) {
    LoadBRAPackets(module1, file);
    step(kBraLoadPackets);
  }

  const int64_t slave = GetSlaveAddress(messages, row.streamName);
  // Only the low 8 bits of the address are passed on. Any result other than kOk leaves the edited
  // flag as it was.
  if (BuildBRABlocks(module1, row.streamName, static_cast<uint8_t>(slave & 0xFF)) == BRABuildResult::kOk) {
    page.flgBlocksWereEdited = 0;  // the edited blocks are gone
  }
  step(kBraBuildBlocks);
  if (pause) pause();
  step(kBraEndProcess);
}

std::string BlockCounterText(int64_t blockID, int64_t count) {
  // Block numbers start at 0 inside the program and at 1 on screen: block 0 of 12 reads "Block 1 /
  // 12".
  return "Block " + std::to_string(blockID + 1) + " / " + std::to_string(count);
}

RegenerateResult RegenerateBRAFile(BraBlockPage& page, Module1Module& module1) {
  RegenerateResult outcome;
  const BraTransactionRow* row = SelectedRow(page);
  if (row == nullptr) return outcome;
  outcome.file = BraImagePath(row->path, row->streamName);

  // The descriptors of the pattern frames that the blocks travel in.
  const std::shared_ptr<Stream> stream = PageStream(page, module1);
  const int64_t rows = module1.iFrameRows;
  const int64_t columns = module1.iFrameCols;
  if (stream && rows > 0 && columns > 0 && !module1.BRABlocks.empty()) {
    const int64_t period = module1.iMaxNbFrames > 0 ? module1.iMaxNbFrames : 1;
    // Blocks beyond the period reuse earlier frames: a period of 4 needs 4 frames for 10 blocks,
    // but only 3 frames for 3 blocks.
    const int64_t frames = std::min<int64_t>(period, static_cast<int64_t>(module1.BRABlocks.size()));
    // Dividing the limit avoids the overflow that multiplying three counts could cause before the
    // comparison. The divisor is positive because of the test above.
    if (frames <= kMaxCapacitySlots / (rows * columns)) {
      module1.iFrameBits.assign(static_cast<size_t>(frames * rows * columns), 0);
      // The frames are laid out as one tall frame of frames * rows rows, so the stream's pattern
      // runs on across frame borders.
      stream->BuildChannel(module1.iFrameBits, columns, frames * rows);
    }
  }
  outcome.result = SaveBRAFile(module1, outcome.file);
  // After a failed write the flag stays set, so the page still knows that there are edits to lose.
  if (outcome.result == FileResult::kOk) page.flgBlocksWereEdited = 0;
  return outcome;
}

}  // namespace corvalis
