/*
 * Builds BRA blocks on private data and reports progress and results through a callback.
 * MakeBraBuildSnapshot copies the streams and events, so RunBraBuildJob can load packets and build
 * blocks in its own Module1Module. The job selects the stream, loads the packet file and cuts the
 * blocks in that order, and a failure in any of these still leads to the closing updates.
 * BraPageCopy makes a related copy that also carries over existing packets and blocks.
 */
#include "gui/scriptview/bra_block_task.h"

#include <filesystem>
#include <system_error>

#include "core/bra/bra_blocks.h"
#include "core/bra/bra_packets.h"
#include "core/model/bra_records.h"
#include "core/generation/bra_block_rows.h"
#include "core/model/event_records.h"
#include "core/model/stream.h"

namespace corvalis {

namespace {

// The stream-library sets of `module1` and its frame pattern, into `copy`; each set and each stream
// a copy of its own.
void CopyLibraryAndPattern(const Module1Module& module1, Module1Module& copy) {
  for (size_t set = 0; set < module1.Streams.size(); ++set) {
    const std::shared_ptr<StreamCollection>& source = module1.Streams[set];
    if (!source) continue;
    // Copying the collection copies only its pointers, so the loop below gives each entry a Stream
    // of its own. Null entries stay null, which keeps stream indexes unchanged.
    auto collection = std::make_shared<StreamCollection>(*source);
    for (std::shared_ptr<Stream>& stream : collection->DataStream)
      if (stream) stream = std::make_shared<Stream>(*stream);
    copy.Streams[set] = std::move(collection);
  }
  copy.iFrameRows = module1.iFrameRows;
  copy.iFrameCols = module1.iFrameCols;
  copy.iMaxNbFrames = module1.iMaxNbFrames;
}

}  // namespace

Module1Module BraPageCopy(const Module1Module& module1) {
  Module1Module copy;
  CopyLibraryAndPattern(module1, copy);
  copy.iFrameBits = module1.iFrameBits;
  // These assignments copy the vectors but share the packet and block objects they point to.
  copy.BRAPacket = module1.BRAPacket;
  copy.BRABlocks = module1.BRABlocks;
  copy.iCapacity = module1.iCapacity;
  return copy;
}

std::shared_ptr<BraBuildSnapshot> MakeBraBuildSnapshot(const BraTransactionRow& row, const Module1Module& module1,
                                                       const MessagesModule& messages) {
  auto snapshot = std::make_shared<BraBuildSnapshot>();
  snapshot->row = row;
  Module1Module& copy = snapshot->module1;
  CopyLibraryAndPattern(module1, copy);
  copy.BRAPacket.clear();
  copy.BRABlocks.clear();

  // Null events are kept as null, so each event has the same position as in the source list.
  std::vector<std::shared_ptr<MsgEvent>> events;
  events.reserve(messages.EventList.size());
  for (const std::shared_ptr<MsgEvent>& event : messages.EventList)
    events.push_back(event ? std::make_shared<MsgEvent>(*event) : nullptr);
  snapshot->messages.SetEvents(std::move(events));
  return snapshot;
}

void RunBraBuildJob(BraBuildSnapshot& snapshot, const BraJobPost& post, const std::function<void()>& pause) {
  BraBlockPage& page = snapshot.page;
  Module1Module& module1 = snapshot.module1;
  const BraTransactionRow& row = snapshot.row;
  post(kBraStartProcess, int64_t{0});

  // The page starts with no stream chosen; the shape takes its indexes from the page after
  // SelectStream has run.
  page.iBlockID = 0;
  page.iSet = -1;
  page.iStream = -1;
  auto outcome = std::make_shared<BraBuildOutcome>();
  BraFrameShape& shape = outcome->shape;
  shape.streamSelected = SelectStream(page, module1, row.streamDefinition).selection == StreamSelection::kSelected;
  shape.iSet = page.iSet;
  shape.iStream = page.iStream;
  shape.rows = module1.iFrameRows;
  shape.columns = module1.iFrameCols;
  shape.maxNbFrames = module1.iMaxNbFrames;
  // The std::any holds a copy of the shape. It is posted even when no stream was selected.
  post(kBraDrawFrame, shape);

  if (!shape.streamSelected) {
    outcome->message = "The stream \"" + row.streamDefinition +
                       "\" of this BRA transaction is not in the stream library: no BRA blocks were built.";
  } else {
    std::error_code error;
    const std::filesystem::path file =
        row.path.empty() ? std::filesystem::path() : std::filesystem::absolute(row.path, error);
    // `error` from absolute() is tested before exists() overwrites it. The overloads with an error
    // code report failures here instead of throwing.
    if (file.empty() || error || !std::filesystem::exists(file, error)) {
      outcome->message = "The BRA packet file " + row.path + " does not exist: no BRA blocks were built.";
    } else if (LoadBRAPackets(module1, file) != FileResult::kOk) {
      outcome->message = "The BRA packet file " + row.path + " cannot be read: no BRA blocks were built.";
    } else {
      post(kBraLoadPackets, int64_t{0});
      // Set before the blocks are cut, so the packets reach the receiver even if cutting them
      // fails.
      outcome->packetsRead = true;
      outcome->packets = module1.BRAPacket;
      const int64_t slave = GetSlaveAddress(snapshot.messages, row.streamName);
      // Only the low byte of the address is passed on: 0x103 would become 0x03.
      if (BuildBRABlocks(module1, row.streamName, static_cast<uint8_t>(slave & 0xFF)) == BRABuildResult::kOk) {
        outcome->blocks = module1.BRABlocks;
        outcome->capacity = module1.iCapacity;
      } else {
        outcome->message = "The packets of " + row.path + " cannot be cut into BRA blocks for the stream " +
                           row.streamName + ": no BRA blocks were built.";
      }
    }
  }
  // The conversion to a pointer to const matters: std::any_cast needs the exact stored type, so
  // posting `outcome` itself would not match a receiver that asks for the const form.
  post(kBraBuildBlocks, std::shared_ptr<const BraBuildOutcome>(outcome));
  if (pause) pause();
  post(kBraEndProcess, int64_t{0});
}

}  // namespace corvalis
