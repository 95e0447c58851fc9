// The job of the BRA Blocks page's block-building task. It runs on the task's worker thread on a
// snapshot taken on the user-interface thread when the build starts (the transaction row, copies of
// the stream-library sets and of the event list), so it never reads or writes the page or the
// session. It hands what it made to the page in its "DrawFrame" and "BuildBlocks" updates; the page
// puts it into the session on the user-interface thread.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/generation/bra_block_page.h"
#include "core/model/messages.h"
#include "core/model/module1.h"

namespace corvalis {

struct BRA;
struct BRABlock;

// What the build works on: taken once, when it starts.
struct BraBuildSnapshot {
  BraTransactionRow row;
  BraBlockPage page;      // no stream selected yet
  Module1Module module1;  // the library sets and the frame pattern; no packets, no blocks
  MessagesModule messages;  // the event list (for the device address of the stream)
};

// The BRA Blocks page's own copy of what it shows, taken when the finalize-script window opens:
// the stream-library sets (each stream a copy of its own), the frame pattern, and the packets, block
// records and capacities of the last build (shared: only the page changes them). The page reads and
// writes this copy alone, so a library loaded or emptied later changes neither its picture nor the
// bit image it writes.
Module1Module BraPageCopy(const Module1Module& module1);

// Copies of what the build reads; nothing of the copy is shared with the session.
std::shared_ptr<BraBuildSnapshot> MakeBraBuildSnapshot(const BraTransactionRow& row, const Module1Module& module1,
                                                       const MessagesModule& messages);

// Value of the "DrawFrame" update: the stream and the frame shape that the grid is drawn for.
struct BraFrameShape {
  bool streamSelected = false;
  int64_t iSet = -1;
  int64_t iStream = -1;
  int64_t rows = 0;
  int64_t columns = 0;
  int64_t maxNbFrames = 1;
};

// Value of the "BuildBlocks" update: the result of the build.
struct BraBuildOutcome {
  BraFrameShape shape;
  bool packetsRead = false;  // `packets` replaces the packets held
  std::vector<std::shared_ptr<BRA>> packets;
  std::vector<std::shared_ptr<BRABlock>> blocks;  // empty when the build failed
  std::vector<uint16_t> capacity;
  std::string message;  // why no blocks were built; empty after a build
};

using BraJobPost = std::function<void(const std::string& key, const std::any& value)>;

// The build: posts "StartProcess" (value 0), "DrawFrame" (BraFrameShape), "LoadPackets" (0, only
// when the packet file was read), "BuildBlocks" (shared_ptr<const BraBuildOutcome>), then runs
// `pause` and posts "EndProcess" (0). A row naming no library stream, a missing or unreadable packet
// file, or packets that cannot be cut for the stream end the build with no blocks and a message.
void RunBraBuildJob(BraBuildSnapshot& snapshot, const BraJobPost& post, const std::function<void()>& pause);

}  // namespace corvalis
