#include "core/capture/bra_capture.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/capture/command_lookup.h"
#include "core/capture/frame_store.h"
#include "core/capture/stream_slot_gather.h"
#include "core/capture/zel_capture.h"
#include "core/model/device.h"
#include "core/model/stream.h"
#include "core/model/task.h"

namespace corvalis {

namespace {

constexpr uint64_t kProgressFrames = 4096;

// The frame's stream bits, one per entry; positions at or past `count` read 0.
struct FrameBits {
  std::array<uint8_t, kBraFrameBits> bits{};
  size_t count = 0;  // bits stored (at most kBraFrameBits)

  uint8_t Byte(size_t position) const {
    uint8_t value = 0;
    for (size_t b = 0; b < 8; ++b) {
      const size_t p = position + b;
      value = static_cast<uint8_t>(value << 1 | (p < count ? bits[p] : 0));
    }
    return value;
  }
};

}  // namespace

std::shared_ptr<BraBlockStore> CutBRABlocksReference(const FrameStore& frames, const CapturedStreamDefinition& def,
                                                     std::stop_token stop, const BraJobProgress& progress,
                                                     bool* fileShortened) {
  auto store = std::make_shared<BraBlockStore>();
  const uint64_t end = std::min<uint64_t>(def.iEndFrame, frames.Size());
  const uint64_t start = def.iStartFrame;
  if (start >= end) return store;
  store->Reserve(static_cast<size_t>(end - start));
  const uint64_t frameSlots = uint64_t{def.iFrameRows} * def.iFrameCols;
  const uint16_t sspBit = def.Address < 16 ? static_cast<uint16_t>(1u << def.Address) : 0;
  FrameBits gathered;
  std::vector<uint16_t> rows;
  std::array<uint8_t, 511> data{};
  uint64_t lastSSP = start;
  // The records, read a block at a time. The file's length is taken as the cut starts and again
  // every 512 frames from its start frame (each look is a system call), as the fast cut takes it:
  // both meet a file shortened meanwhile at the same frame.
  std::optional<RecordWindow> window;
  if (frames.File()) window.emplace(*frames.File());
  uint64_t fileLength = frames.FileLength();
  FrameShape shape;
  for (uint64_t f = start; f < end; ++f) {
    if (((f - start) & 511) == 0) fileLength = frames.FileLength();
    if ((f - start) % kProgressFrames == 0) {
      if (stop.stop_requested()) return nullptr;
      if (progress) progress(f - start, end - start);
    }
    const auto frame = static_cast<size_t>(f);
    // The latest SSP frame of the device from f down to the start: kept
    // while walking forward.
    if ((frames.SSP(frame) & sspBit) != 0) lastSSP = f;
    const uint64_t period = def.iNbrOfFrames == 0 ? 0 : (f - lastSSP) % def.iNbrOfFrames;
    uint64_t k = period * frameSlots;
    if (!frames.RowWords(frame, rows, window ? &*window : nullptr, fileLength, &shape)) {
      if (fileShortened != nullptr) *fileShortened = true;
      return nullptr;
    }
    // The slots the record holds: a stream shape larger than the frame's gathers zero bits past
    // them, which the frame never carried.
    const uint64_t recordSlots = std::min<uint64_t>(shape.SlotCount, uint64_t{shape.Rows} * shape.Columns);
    gathered.count = 0;
    size_t carried = 0;  // gathered bits up to the last one the frame carried
    for (size_t r = 0; r < def.iFrameRows; ++r) {
      const uint16_t word = r < rows.size() ? rows[r] : 0;
      for (size_t c = 0; c < def.iFrameCols; ++c, ++k) {
        if (k >= def.iFrameBits.size() || (def.iFrameBits[static_cast<size_t>(k)] & 0xFFFF) == 0) continue;
        if (gathered.count < kBraFrameBits) {
          gathered.bits[gathered.count++] = c < 16 ? static_cast<uint8_t>((word >> c) & 1) : 0;
          if (c < shape.Columns && r * shape.Columns + c < recordSlots) carried = gathered.count;
        }
      }
    }
    BraBlockRecord record;
    record.Frame = static_cast<uint32_t>(f);
    for (size_t b = 0; b < 6; ++b) record.Header[b] = gathered.Byte(8 * b);
    if (record.Header[0] < 0x40) {
      store->Append(record, {});
      continue;
    }
    const size_t n = size_t{record.Header[0] & 1u} * 256 + record.Header[1];
    record.HeaderCRC = gathered.Byte(48);
    record.HeaderResponse = gathered.Byte(56);
    // The block keeps the data bytes its frame carried, whole or in part, not as many as its
    // header claims: a header over noise would otherwise keep hundreds of zero bytes a frame.
    const size_t kept = carried > 64 ? std::min(n, (carried - 64 + 7) / 8) : 0;
    for (size_t j = 0; j < kept; ++j) data[j] = gathered.Byte(64 + 8 * j);
    record.DataCRC = gathered.Byte(64 + 8 * n);
    record.FooterResponse = gathered.Byte(72 + 8 * n);
    store->Append(record, std::span<const uint8_t>(data.data(), kept));
  }
  if (progress) progress(end - start, end - start);
  return store;
}

namespace {

// Each byte of x with its bits in reverse order: the stream's first bit of a
// byte is its most significant.
inline uint64_t ReverseBitsInBytes(uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
  x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
  return ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
}

inline uint8_t ByteAt(const StreamSlotGather& bits, size_t position) {
  return static_cast<uint8_t>(ReverseBitsInBytes(bits.Take(position, 8)));
}

}  // namespace

std::shared_ptr<BraBlockStore> CutBRABlocks(const FrameStore& frames, const CapturedStreamDefinition& def,
                                            std::stop_token stop, const BraJobProgress& progress,
                                            bool* fileShortened) {
  auto store = std::make_shared<BraBlockStore>();
  const uint64_t end = std::min<uint64_t>(def.iEndFrame, frames.Size());
  const uint64_t start = def.iStartFrame;
  if (start >= end) return store;
  store->Reserve(static_cast<size_t>(end - start));
  const uint16_t sspBit = def.Address < 16 ? static_cast<uint16_t>(1u << def.Address) : 0;
  const uint64_t period = def.iNbrOfFrames;
  // The frame's stream bits straight from its record: bits past the 4,096th
  // are dropped, descriptors past the map are unused.
  StreamSlotGather gather(frames, def, StreamSlotGather::Mode::kBlocks);
  std::array<uint8_t, 512 + 8> data{};
  uint64_t lastSSP = start;
  uint64_t k = 0;
  for (uint64_t f = start; f < end; ++f) {
    // The file's length is looked at again every 512 frames: each look is a system call.
    if (((f - start) & 511) == 0) gather.TakeFileLength();
    if ((f - start) % kProgressFrames == 0) {
      if (stop.stop_requested()) return nullptr;
      if (progress) progress(f - start, end - start);
    }
    // The period index counts from the latest SSP frame of the device.
    if ((frames.SSP(static_cast<size_t>(f)) & sspBit) != 0) lastSSP = f;
    k = f == lastSSP || k + 1 >= period ? 0 : k + 1;
    if (gather.Gather(f, k) == StreamSlotGather::Status::kFileShortened) {
      if (fileShortened != nullptr) *fileShortened = true;
      return nullptr;
    }
    BraBlockRecord record;
    record.Frame = static_cast<uint32_t>(f);
    const uint64_t head = ReverseBitsInBytes(gather.Take(0, 64));
    for (size_t b = 0; b < 6; ++b) record.Header[b] = static_cast<uint8_t>(head >> (8 * b));
    if (record.Header[0] < 0x40) {
      store->Append(record, {});
      continue;
    }
    const size_t n = size_t{record.Header[0] & 1u} * 256 + record.Header[1];
    record.HeaderCRC = static_cast<uint8_t>(head >> 48);
    record.HeaderResponse = static_cast<uint8_t>(head >> 56);
    // The block keeps the data bytes its frame carried, whole or in part, not as many as its
    // header claims.
    const size_t carried = gather.Carried();
    const size_t kept = carried > 64 ? std::min(n, (carried - 64 + 7) / 8) : 0;
    for (size_t j = 0; j < kept; j += 8) {
      const uint64_t eight = ReverseBitsInBytes(gather.Take(64 + 8 * j, 64));
      for (size_t b = 0; b < 8; ++b) data[j + b] = static_cast<uint8_t>(eight >> (8 * b));
    }
    record.DataCRC = ByteAt(gather, 64 + 8 * n);
    record.FooterResponse = ByteAt(gather, 72 + 8 * n);
    store->Append(record, std::span<const uint8_t>(data.data(), kept));
  }
  if (progress) progress(end - start, end - start);
  return store;
}

bool BraExtractionRequest::Empty() const {
  return !Registers && std::none_of(Streams.begin(), Streams.end(), [](const Item& item) { return item.Cut; });
}

BraExtractionRequest PrepareBraExtraction(const ZelCapture& capture, int8_t slave, int8_t port, int8_t stream) {
  BraExtractionRequest request;
  const Device* device = CapturedDeviceAt(capture, slave);
  if (device == nullptr || port < 0 || static_cast<size_t>(port) >= device->Ports.size() ||
      !device->Ports[static_cast<size_t>(port)]) {
    return request;
  }
  const DataPort& chosenPort = *device->Ports[static_cast<size_t>(port)];
  if (stream < 0 || static_cast<size_t>(stream) >= chosenPort.Streams.size() ||
      !chosenPort.Streams[static_cast<size_t>(stream)]) {
    return request;
  }
  request.Slave = slave;
  request.Port = port;
  request.StreamIndex = stream;
  request.Owner = capture.CapturedDevices[static_cast<size_t>(slave)];
  request.Address = device->Address;
  request.Group = device->Group;
  request.Registers = device->flgBRAExtracted == 0;
  // The registers are read from the slave's first port numbered 0.
  const int8_t port0 = GetDataPortID(capture, slave, 0);
  const bool isPort0 = port0 == port;
  for (size_t j = 0; j < chosenPort.Streams.size(); ++j) {
    BraExtractionRequest::Item item;
    item.Target = chosenPort.Streams[j];
    if (item.Target) {
      const bool wanted = j == static_cast<size_t>(stream) || (request.Registers && isPort0);
      item.Cut = wanted && item.Target->flgBRA == 0;
      if (item.Cut) item.Definition = CapturedStreamDefinitionOf(*device, *item.Target);
      item.Existing = item.Target->CapturedBRABlocks;
    }
    request.Streams.push_back(std::move(item));
  }
  if (!isPort0 && request.Registers) {
    // The chosen port is not the one the registers come from: they wait for
    // a choice on that port.
    request.Registers = false;
  }
  return request;
}

BraExtractionResult RunBraExtraction(const FrameStore& frames, const BraExtractionRequest& request,
                                     std::stop_token stop, const BraJobProgress& progress) {
  BraExtractionResult result;
  uint64_t total = 0;
  for (const auto& item : request.Streams) {
    if (item.Cut && item.Definition.iEndFrame > item.Definition.iStartFrame) {
      total += item.Definition.iEndFrame - item.Definition.iStartFrame;
    }
  }
  uint64_t before = 0;
  std::vector<std::shared_ptr<const BraBlockStore>> blocks;
  for (const auto& item : request.Streams) {
    if (!item.Cut) {
      blocks.push_back(item.Existing);
      continue;
    }
    const auto frameProgress = [&](uint64_t done, uint64_t) {
      if (progress) progress(before + done, total);
    };
    std::shared_ptr<BraBlockStore> store =
        CutBRABlocks(frames, item.Definition, stop, frameProgress, &result.FileShortened);
    if (!store) return result;
    if (item.Definition.iEndFrame > item.Definition.iStartFrame) {
      before += item.Definition.iEndFrame - item.Definition.iStartFrame;
    }
    BraExtractionResult::CutStream cut;
    cut.Target = item.Target;
    cut.Categories = ClassifyBRABlocks(*store);
    cut.Blocks = std::move(store);
    blocks.push_back(cut.Blocks);
    result.Cut.push_back(std::move(cut));
  }
  if (request.Registers) {
    result.Registers = true;
    result.Accesses = CollectBRARegisters(request.Address, request.Group, blocks, stop);
  }
  if (stop.stop_requested()) return result;
  result.Complete = true;
  return result;
}

bool ApplyBraExtraction(ZelCapture& capture, const BraExtractionRequest& request, BraExtractionResult&& result) {
  if (!result.Complete || request.Slave < 0) return false;
  const size_t s = static_cast<size_t>(request.Slave);
  if (s >= capture.CapturedDevices.size() || capture.CapturedDevices[s] != request.Owner) return false;
  for (auto& cut : result.Cut) {
    if (!cut.Target || cut.Target->flgBRA != 0) continue;
    cut.Target->CapturedBRABlocks = std::move(cut.Blocks);
    SetBRACategories(*cut.Target, std::move(cut.Categories));
    cut.Target->flgBRA = 1;
  }
  if (result.Registers && capture.CapturedDevices[s]->flgBRAExtracted == 0) {
    ApplyBRARegisters(capture, request.Slave, result.Accesses);
  }
  return true;
}

void ExtractBRABlocks(ZelCapture& capture, int8_t slave, int8_t port, int8_t stream) {
  const BraExtractionRequest request = PrepareBraExtraction(capture, slave, port, stream);
  if (request.Slave < 0) return;
  ApplyBraExtraction(capture, request, RunBraExtraction(capture.Frames, request));
}

void SetBraExtractionJob(Task& task, const FrameStore& frames, BraExtractionRequest request,
                         std::shared_ptr<BraExtractionResult> result) {
  task.OnRun = [&task, &frames, request = std::move(request), result](std::stop_token stop) {
    uint64_t lastPosted = 0;
    bool posted = false;
    const auto progress = [&](uint64_t done, uint64_t total) {
      // About a hundred updates over the whole job.
      if (posted && total > 0 && (done - lastPosted) * 100 < total && done != total) return;
      posted = true;
      lastPosted = done;
      task.UpdateUI({{kBraJobDone, static_cast<int64_t>(done)}, {kBraJobTotal, static_cast<int64_t>(total)}});
    };
    *result = RunBraExtraction(frames, request, stop, progress);
    Task::CheckKilled(stop);
  };
}

}  // namespace corvalis
