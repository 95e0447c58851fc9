// Cutting a captured data-port-0 stream into BRA blocks, one per frame, and
// the extraction job that the BRA-block tab runs on a worker: it cuts the
// streams it was given, sorts their blocks and collects the device's BRA
// register accesses, all aside; the window applies the result in one step
// when the job completes, so a stopped or failed job leaves nothing behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "core/capture/bra_block_store.h"
#include "core/capture/bra_registers.h"
#include "core/capture/captured_stream_definition.h"

namespace corvalis {

class FrameStore;
class Task;
struct Device;
struct Stream;
struct ZelCapture;

// The bits of one frame that a block is read from: 4,096 positions; every
// position past the gathered bits reads 0.
inline constexpr size_t kBraFrameBits = 4096;

// Progress of a job: frames (or blocks) done out of a total.
using BraJobProgress = std::function<void(uint64_t done, uint64_t total)>;

// One block per frame from iStartFrame up to (not including) iEndFrame and
// the end of the capture, from the stream's bits in slot order; the period
// index counts from the last SSP frame of the device (or iStartFrame). The
// slot index is not wrapped: descriptors past iFrameBits read as unused.
// A block keeps the data bytes its frame carried (at least one bit of each),
// at most as many as its header counts; bits past the carried ones read 0.
// The records are read through the file, never through its mapping.
// Returns null when stopped, and when the file no longer holds the record of
// a frame whole (it has been shortened since the load): `*fileShortened` is
// then set.
std::shared_ptr<BraBlockStore> CutBRABlocks(const FrameStore& frames, const CapturedStreamDefinition& def,
                                            std::stop_token stop = {}, const BraJobProgress& progress = {},
                                            bool* fileShortened = nullptr);
// The same cut done the plain way, frame by frame through the store's row
// words and one stream bit at a time; CutBRABlocks gives the same blocks and
// is checked against it.
std::shared_ptr<BraBlockStore> CutBRABlocksReference(const FrameStore& frames, const CapturedStreamDefinition& def,
                                                     std::stop_token stop = {}, const BraJobProgress& progress = {},
                                                     bool* fileShortened = nullptr);

// The extraction a choice of stream asks for, made on the window's thread.
struct BraExtractionRequest {
  int8_t Slave = -1;
  int8_t Port = -1;
  int8_t StreamIndex = -1;
  std::shared_ptr<const Device> Owner;  // the device, to know the capture is still the same
  uint8_t Address = 0;
  uint8_t Group = 0;
  // Streams of the port, in order; Cut says whether the job cuts it.
  struct Item {
    std::shared_ptr<Stream> Target;
    bool Cut = false;
    CapturedStreamDefinition Definition;
    std::shared_ptr<const BraBlockStore> Existing;  // blocks it holds already
  };
  std::vector<Item> Streams;
  bool Registers = false;  // the device's BRA registers are still to be extracted
  // Nothing to do: the stream is cut and the registers are done.
  bool Empty() const;
};

// The request for stream `stream` of port `port` of slave `slave`: that
// stream when it is not cut yet, and, while the slave's registers are not
// extracted, every port-0 stream of the slave not cut yet with them, so that
// the registers see every stream. Indices naming nothing give a request
// with Slave -1.
BraExtractionRequest PrepareBraExtraction(const ZelCapture& capture, int8_t slave, int8_t port, int8_t stream);

struct BraExtractionResult {
  bool Complete = false;
  // A cut ended on a file shortened since the load: the result is incomplete.
  bool FileShortened = false;
  struct CutStream {
    std::shared_ptr<Stream> Target;
    std::shared_ptr<const BraBlockStore> Blocks;
    BraCategories Categories;
  };
  std::vector<CutStream> Cut;
  bool Registers = false;
  std::vector<BraRegisterAccess> Accesses;
};

// The job: pure, reads only the frames and the request. Incomplete when
// stopped or when the capture file was found shortened (FileShortened).
BraExtractionResult RunBraExtraction(const FrameStore& frames, const BraExtractionRequest& request,
                                     std::stop_token stop = {}, const BraJobProgress& progress = {});

// Puts a complete result into the capture: blocks, lists and flgBRA of each
// stream cut, then the register accesses. Nothing when the result is
// incomplete or the slave index no longer names the request's device
// (false).
bool ApplyBraExtraction(ZelCapture& capture, const BraExtractionRequest& request, BraExtractionResult&& result);

// The same, at once on the calling thread (the tests' and the fuzz target's
// road): cut, sort and extract, then apply.
void ExtractBRABlocks(ZelCapture& capture, int8_t slave, int8_t port, int8_t stream);

// Keys of the updates the job posts.
inline constexpr const char* kBraJobDone = "BraDone";    // int64_t
inline constexpr const char* kBraJobTotal = "BraTotal";  // int64_t

// Makes `task` run the request over `frames` on its worker: progress posted
// as updates with the two keys above (at most about a hundred), the result
// stored in `*result` when the job ends. The owner applies it on Finished
// (never on Killed or Failed) and keeps the frames alive until the task has
// ended.
void SetBraExtractionJob(Task& task, const FrameStore& frames, BraExtractionRequest request,
                         std::shared_ptr<BraExtractionResult> result);

}  // namespace corvalis
