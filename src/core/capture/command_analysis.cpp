#include "core/capture/command_analysis.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/capture/access_log.h"
#include "core/capture/command_lookup.h"
#include "core/capture/zel_format.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr uint64_t kStopCheckFrames = 65536;
// How many frames ahead the walk asks for a READ/WRITE's history id.
constexpr size_t kPrefetchSlot = 16;
constexpr uint8_t kGoodStaticSync = 0xB1;

// Error bits of a frame's CommentCode.
enum ErrorBit : int64_t {
  kAnalyserParity = 0,
  kComputedParity = 1,
  kAnalyserStaticSync = 2,
  kStaticSyncWord = 3,
  kAnalyserDynamicSync = 4,
  kDynamicSyncSequence = 5,
  kIncompleteEnumeration = 6,
  kIllegalAddress = 7,
  kAddressTaken = 8,
};

// Command types the walk gives a frame.
constexpr uint8_t kTypeEnumeration = 1;
constexpr uint8_t kTypeFrameControl = 4;
constexpr uint8_t kTypePage = 5;
constexpr uint8_t kTypeDataPort = 16;  // + port number

// Registers the walk follows.
constexpr uint32_t kPageHigh = 0x48;
constexpr uint32_t kPageLow = 0x49;
constexpr uint32_t kAddressAssignment = 0x46;
constexpr uint32_t kDeviceIdFirst = 0x50;
constexpr uint32_t kDeviceIds = 6;
constexpr uint32_t kFrameControlBank0 = 0x60;
constexpr uint32_t kFrameControlBank1 = 0x70;
constexpr uint8_t kChannelEnableBank0 = 0x20;
constexpr uint8_t kChannelEnableBank1 = 0x30;
constexpr uint8_t kHCtrlBank0 = 0x26;
constexpr uint8_t kHCtrlBank1 = 0x36;
constexpr uint8_t kPortControl = 0x02;
constexpr uint8_t kNextInvertBank = 0x10;

void MarkError(FrameStore& frames, size_t i, int64_t bit) {
  frames.SetCommentCode(i, static_cast<uint16_t>(Module1Module::Bit_Set(frames.CommentCode(i), bit, 1)));
  frames.SetError(i, 1);
}

// The shape code Rows + 512 * Columns (16 bits) of a frame, read from its
// record in the file; `limit` is the file length the walk took last.
uint16_t ShapeCode(const MappedFile* file, uint64_t offset, uint64_t limit) {
  if (file == nullptr) return 0;
  uint8_t head[zel::kRows + 4];
  file->ReadAt(offset, std::span<uint8_t>(head, sizeof head), limit);
  const auto rows = static_cast<uint16_t>(zel::U32(head + zel::kRows));
  return static_cast<uint16_t>(rows + 512u * head[zel::kColumns]);
}

struct Shape {
  uint8_t columns = 0;
  uint16_t rows = 0;
  uint32_t busFrequency = 0;
};

// Columns and rows of a frame, read from its record in the file.
Shape FrameShape(const FrameStore& frames, const MappedFile* file, size_t i, uint64_t limit) {
  Shape shape;
  shape.busFrequency = frames.BusFrequency(i);
  if (file == nullptr) return shape;
  uint8_t head[zel::kRows + 4];
  file->ReadAt(frames.Offset(i), std::span<uint8_t>(head, sizeof head), limit);
  shape.rows = static_cast<uint16_t>(zel::U32(head + zel::kRows));
  shape.columns = head[zel::kColumns];
  return shape;
}

// The frame shapes as the walk sees them: from the store's shape runs while
// the file still holds every record they came from, else from the records
// in the file (`limit` being the file length the walk took last).
class ShapeSource {
 public:
  ShapeSource(const FrameStore& frames, const MappedFile* file) : frames_(frames), file_(file) {}

  // Called with the walk's new file length before frame `i`.
  void Refresh(uint64_t limit, uint64_t i) {
    limit_ = limit;
    const bool useRuns = file_ != nullptr && frames_.ShapeRunsValid() && !frames_.ShapeRuns().empty() &&
                         frames_.ShapeEnd() <= limit;
    if (useRuns) {
      const auto& runs = frames_.ShapeRuns();
      // The run holding frame i: the last one that starts at or before it.
      const auto after = std::upper_bound(runs.begin(), runs.end(), i,
                                          [](uint64_t f, const FrameStore::ShapeRun& r) { return f < r.First; });
      run_ = after == runs.begin() ? 0 : static_cast<size_t>(after - runs.begin()) - 1;
      runs_ = &runs;
      SetNextStart();
    } else {
      runs_ = nullptr;
    }
  }

  // The shape code Rows + 512 * Columns (16 bits) of frame i; frames are
  // asked in increasing order between two refreshes.
  uint16_t Code(size_t i) {
    if (runs_ == nullptr) return ShapeCode(file_, frames_.Offset(i), limit_);
    while (i >= nextStart_) {
      ++run_;
      SetNextStart();
    }
    const FrameStore::ShapeRun& r = (*runs_)[run_];
    return static_cast<uint16_t>(r.Rows + 512u * r.Columns);
  }

  // Columns, rows and bus frequency of frame i (the current frame, or the
  // one after it).
  Shape At(size_t i) const {
    if (runs_ == nullptr) return FrameShape(frames_, file_, i, limit_);
    Shape shape;
    shape.busFrequency = frames_.BusFrequency(i);
    const FrameStore::ShapeRun& r = i >= nextStart_ ? (*runs_)[run_ + 1] : (*runs_)[run_];
    shape.rows = r.Rows;
    shape.columns = r.Columns;
    return shape;
  }

 private:
  void SetNextStart() {
    nextStart_ = run_ + 1 < runs_->size() ? (*runs_)[run_ + 1].First : UINT64_MAX;
  }

  const FrameStore& frames_;
  const MappedFile* file_;
  uint64_t limit_ = 0;
  const std::vector<FrameStore::ShapeRun>* runs_ = nullptr;
  size_t run_ = 0;
  uint64_t nextStart_ = UINT64_MAX;
};

// What the steps of one READ or WRITE frame share.
struct Access {
  size_t frame = 0;
  uint8_t code = 0;
  uint8_t address = 0;     // device address
  uint32_t reg = 0;        // register address as carried
  uint8_t data = 0;
  uint8_t ack = 0;
  uint8_t nak = 0;
  int8_t slave = -1;       // the addressed device, once recorded
  const ShapeSource* shapes = nullptr;
  uint64_t frameCount = 0;

  // This frame's shape.
  Shape Current() const { return shapes->At(frame); }
  // The next frame's shape (this frame's for the last).
  Shape Next() const { return frame + 1 < frameCount ? shapes->At(frame + 1) : Current(); }
};

// Where the walk finds the captured slaves and the ids of their register
// histories in the access log, in constant time. A bus address names the
// first captured device with that address; only the walk adds devices or
// histories while it runs and it never removes one, so what it has found
// stays valid. Registers as carried (below 0x10000) find their id in a
// direct table by bus address and register, kept as pages of 256 registers
// made when first met; paged addresses, in a hash table. What is not there yet goes through FindOrAddSlave and
// FindOrAddRegister, which keep the capture's own lookups in step.
class RegisterIds {
 public:
  explicit RegisterIds(AccessLogBuilder& log) : log_(log), pages_(kPages) { slaveOf_.fill(-1); }

  // The device at bus address `address`, added when there is none.
  int8_t Slave(ZelCapture& c, uint8_t address) {
    int8_t& known = slaveOf_[address & 0x0F];
    if (known < 0) Learn(c, address & 0x0F, FindOrAddSlave(c, address));
    return known;
  }

  // The device at bus address `address`, or -1 (none is added).
  int8_t Member(const ZelCapture& c, uint8_t address) {
    const int8_t known = slaveOf_[address & 0x0F];
    if (known >= 0) return known;
    const int8_t found = GetSlaveID(c, address);
    if (found >= 0) Learn(c, address & 0x0F, found);
    return found;
  }

  // The device of a bus address that Slave or Member has found.
  Device& DeviceOf(uint8_t address) const { return *deviceOf_[address & 0x0F]; }

  // The history id of register `registerAddress` (paged already) of the
  // device at bus address `address`, which Slave or Member has found.
  uint32_t Id(ZelCapture& c, uint8_t address, uint32_t registerAddress) {
    address &= 0x0F;
    if (registerAddress < 0x10000) {
      std::unique_ptr<uint32_t[]>& page = pages_[size_t{address} << 8 | registerAddress >> 8];
      if (!page) page = std::make_unique<uint32_t[]>(kPageSize);
      uint32_t& entry = page[registerAddress & 0xFF];
      if (entry == 0) entry = Add(c, address, registerAddress) + 1;
      return entry - 1;
    }
    const uint64_t key = uint64_t{address} << 32 | registerAddress;
    const auto found = paged_.find(key);
    if (found != paged_.end()) return found->second;
    const uint32_t id = Add(c, address, registerAddress);
    paged_.emplace(key, id);
    return id;
  }

  // A hint for the READ or WRITE of control word `word` some frames ahead:
  // brings its direct-table entry into the cache. Changes nothing.
  void Prefetch(uint64_t word) const {
    const auto code = static_cast<uint8_t>((word >> 44) & 7);
    if (code != CmdEvent::kRead && code != CmdEvent::kWrite) return;
    const auto reg = static_cast<size_t>((word >> 24) & 0xFFFF);
    const uint32_t* page = pages_[((word >> 40) & 0x0F) << 8 | reg >> 8].get();
#if defined(__GNUC__) || defined(__clang__)
    if (page != nullptr) __builtin_prefetch(page + (reg & 0xFF));
#endif
  }

 private:
  static constexpr size_t kPageSize = 256;
  static constexpr size_t kPages = size_t{16} << 8;

  void Learn(const ZelCapture& c, uint8_t address, int8_t slave) {
    slaveOf_[address] = slave;
    deviceOf_[address] = c.CapturedDevices.at(static_cast<size_t>(slave)).get();
  }

  uint32_t Add(ZelCapture& c, uint8_t address, uint32_t registerAddress) {
    const int8_t slave = slaveOf_[address];
    const int64_t r = FindOrAddRegister(c, slave, registerAddress);
    ZELRegister* history = c.CapturedDevices.at(static_cast<size_t>(slave))->CapturedRegisters.at(static_cast<size_t>(r)).get();
    return log_.AddHistory(slave, history);
  }

  AccessLogBuilder& log_;
  std::vector<std::unique_ptr<uint32_t[]>> pages_;  // history id + 1, or 0, by bus address and register
  std::unordered_map<uint64_t, uint32_t> paged_;
  std::array<int8_t, 16> slaveOf_{};
  std::array<Device*, 16> deviceOf_{};
};

// The devices a READ/WRITE to a device address reaches: the addressed one
// for 0..11, else the captured members 1..11 of the group or of all.
template <typename F>
void ForEachReached(ZelCapture& c, const Access& a, F&& apply) {
  if (a.address <= 11) {
    apply(*c.CapturedDevices.at(static_cast<size_t>(a.slave)), a.address);
    return;
  }
  for (uint8_t k = 1; k <= 11; ++k) {
    const int8_t s = GetSlaveID(c, k);
    if (s < 0) continue;
    Device& member = *c.CapturedDevices[static_cast<size_t>(s)];
    if (a.address == 15 || member.Group + 11 == a.address) apply(member, k);
  }
}

void OpenStream(ZelCapture& c, DataPort& port, const Access& a) {
  const Shape next = a.Next();
  CreateStream(port, static_cast<uint32_t>(a.frame + 1), next.columns, next.rows, next.busFrequency, 0,
               c.StreamState);
}

// The last byte written to every register of a data port, and the stream
// a channel-enable write of the port's bank opens.
void TrackDataPorts(ZelCapture& c, const Access& a) {
  if (a.code != CmdEvent::kWrite) return;
  if ((a.reg & 0xC0) >= 0x40 || a.reg >= 0x0FFF) return;
  const auto portNumber = static_cast<uint8_t>((a.reg & 0x0F00) / 256);
  const auto offset = static_cast<uint8_t>(a.reg & 0xFF);
  c.Frames.SetType(a.frame, static_cast<uint8_t>(kTypeDataPort + portNumber));
  const bool shared = a.address > 11;
  const auto apply = [&](DataPort& port) {
    port.Register.at(offset) = a.data;
    if ((offset == kChannelEnableBank0 && port.Bank == 0) || (offset == kChannelEnableBank1 && port.Bank == 1)) {
      OpenStream(c, port, a);
    }
  };
  ForEachReached(c, a, [&](Device& device, uint8_t) {
    DataPort* record = nullptr;
    for (const auto& port : device.Ports) {
      if (port->Number == portNumber) {
        record = port.get();
        break;
      }
    }
    if (record == nullptr) {
      auto created = std::make_shared<DataPort>();
      created->Number = portNumber;
      if (shared) {
        const auto hstop = static_cast<uint8_t>(a.Current().columns - 1);
        created->Register[kHCtrlBank0] = hstop;
        created->Register[kHCtrlBank1] = hstop;
      }
      created->Bank = device.Bank;
      record = created.get();
      device.Ports.push_back(std::move(created));
    }
    if (portNumber < 15) {
      apply(*record);
      return;
    }
    for (uint8_t k = 1; k <= 14; ++k) {
      for (const auto& port : device.Ports) {
        if (port->Number == k) {
          apply(*port);
          break;
        }
      }
    }
  });
}

// A write of a frame-control register switches the bank of the slaves
// reached, marks the next frame as their synchronisation point and
// rebuilds the streams of their ports.
void TrackFrameControl(ZelCapture& c, const Access& a) {
  if (a.code != CmdEvent::kWrite) return;
  if (a.reg != kFrameControlBank0 && a.reg != kFrameControlBank1) return;
  const uint8_t bank = a.reg == kFrameControlBank0 ? 0 : 1;
  FrameStore& frames = c.Frames;
  frames.SetType(a.frame, kTypeFrameControl);
  if (bank == 0) {
    c.iNbrOfBank0Select += 1;
  } else {
    c.iNbrOfBank1Select += 1;
  }
  const bool hasNext = a.frame + 1 < frames.Size();
  ForEachReached(c, a, [&](Device& device, uint8_t n) {
    if (hasNext) frames.SetSSP(a.frame + 1, static_cast<uint16_t>(frames.SSP(a.frame + 1) | (1u << n)));
    device.Bank = bank;
    for (size_t p = 0; p < device.Ports.size(); ++p) {
      DataPort& port = *device.Ports[p];
      const bool invert = (port.Register[kPortControl] & kNextInvertBank) != 0;
      port.Bank = invert ? static_cast<uint8_t>(1 - bank) : bank;
      OpenStream(c, port, a);
    }
  });
}

// New page of a device after a write of a page register.
uint16_t WithPageByte(uint16_t page, uint32_t reg, uint8_t data) {
  return reg == kPageHigh ? static_cast<uint16_t>((data << 8) | (page & 0x00FF))
                          : static_cast<uint16_t>(data | (page & 0xFF00));
}

// The register address under which a device of page `page` records an
// access to `reg`.
uint32_t Paged(uint32_t reg, uint16_t page) {
  return (reg & 0x8000) != 0 && page > 1 ? (uint32_t{page} << 15) + (reg & 0x7FFF) : reg;
}

// The access in the addressed device's history, the counters, the members of
// a group or broadcast address, and the page registers.
void RecordAccess(ZelCapture& c, Access& a, RegisterIds& ids, AccessLogBuilder& log) {
  a.slave = ids.Slave(c, a.address);
  Device& device = ids.DeviceOf(a.address);
  const bool write = a.code == CmdEvent::kWrite;
  const auto frame = static_cast<uint32_t>(a.frame);
  log.AddCW(ids.Id(c, a.address, Paged(a.reg, device.Page)), write, a.data, frame);
  if (write) {
    c.iNbrOfWrite += 1;
    c.iNbrOfWriteNak += a.nak;
    c.iNbrOfWriteNore += a.nak == 0 && a.ack == 0;
  } else {
    c.iNbrOfRead += 1;
    c.iNbrOfReadNak += a.nak;
    c.iNbrOfReadNore += a.nak == 0 && a.ack == 0;
  }
  if (a.address > 11) {
    // Every captured member the group or broadcast address reaches records
    // it too, under its own page.
    for (uint8_t k = 1; k <= 11; ++k) {
      if (ids.Member(c, k) < 0) continue;
      const Device& member = ids.DeviceOf(k);
      if (a.address != 15 && member.Group + 11 != a.address) continue;
      log.AddCW(ids.Id(c, k, Paged(a.reg, member.Page)), write, a.data, frame);
    }
  }
  if (!write || (a.reg != kPageHigh && a.reg != kPageLow)) return;
  c.Frames.SetType(a.frame, kTypePage);
  if (a.reg == kPageHigh) c.iNbrOfPageChange += 1;
  if (a.address <= 11) {
    device.Page = WithPageByte(device.Page, a.reg, a.data);
    return;
  }
  // A group or broadcast address pages its members; its own page stays 0.
  for (uint8_t k = 1; k <= 11; ++k) {
    if (ids.Member(c, k) < 0) continue;
    Device& member = ids.DeviceOf(k);
    if (a.address == 15 || member.Group + 11 == a.address) member.Page = WithPageByte(member.Page, a.reg, a.data);
  }
}

// Device-ID reads at address 0 and the address-assignment write that ends an
// enumeration.
void TrackEnumeration(ZelCapture& c, const Access& a, RegisterIds& ids, AccessLogBuilder& log) {
  if (a.address != 0) return;
  if (a.code == CmdEvent::kRead) {
    if (a.reg < kDeviceIdFirst || a.reg >= kDeviceIdFirst + kDeviceIds) return;
    const size_t n = a.reg - kDeviceIdFirst;
    c.flgAccessDevID[n] = 1;
    c.TempDevID[n] = a.data;
    c.TempFrame[n] = static_cast<uint32_t>(a.frame);
    c.Frames.SetType(a.frame, kTypeEnumeration);
    return;
  }
  if (a.reg != kAddressAssignment) return;
  FrameStore& frames = c.Frames;
  frames.SetType(a.frame, kTypeEnumeration);
  int reads = 0;
  for (uint8_t flag : c.flgAccessDevID) reads += flag;
  if (reads < static_cast<int>(kDeviceIds)) {
    MarkError(frames, a.frame, kIncompleteEnumeration);
    c.iNbrOfProtocolError += 1;
  }
  const auto assigned = static_cast<uint8_t>(a.data & 0x0F);
  if (assigned == 0 || assigned > 11) {
    MarkError(frames, a.frame, kIllegalAddress);
    c.iNbrOfProtocolError += 1;
  }
  if (ids.Member(c, assigned) < 0) {
    ids.Slave(c, assigned);
  } else {
    MarkError(frames, a.frame, kAddressTaken);
    c.iNbrOfProtocolError += 1;
  }
  Device& target = ids.DeviceOf(assigned);
  target.Group = static_cast<uint8_t>((a.data & 0x30) >> 4);
  log.AddCW(ids.Id(c, assigned, kAddressAssignment), true, a.data, static_cast<uint32_t>(a.frame));
  for (size_t n = 0; n < kDeviceIds; ++n) {
    log.AddCW(ids.Id(c, assigned, kDeviceIdFirst + static_cast<uint32_t>(n)), false, c.TempDevID[n], c.TempFrame[n]);
  }
  target.SCP_DevID_0 = c.TempDevID[0];
  target.SCP_DevID_1 = c.TempDevID[1];
  target.SCP_DevID_2 = c.TempDevID[2];
  target.SCP_DevID_3 = c.TempDevID[3];
  target.SCP_DevID_4 = c.TempDevID[4];
  target.SCP_DevID_5 = c.TempDevID[5];
  c.flgAccessDevID.fill(0);
  c.TempFrame.fill(0);
  c.TempDevID.fill(0);
}

void ResetResults(ZelCapture& c) {
  for (int64_t* counter :
       {&c.iNbrOfPREQ, &c.iNbrOfParityError, &c.iNbrOfDynSyncError, &c.iNbrOfStaticSyncError, &c.iNbrOfAck,
        &c.iNbrOfNak, &c.iNbrOfRead, &c.iNbrOfWrite, &c.iNbrOfWriteNak, &c.iNbrOfReadNak, &c.iNbrOfPing,
        &c.iNbrOfPingNak, &c.iNbrOfSSP, &c.iNbrOfSSPError, &c.iNbrOfBank0Select, &c.iNbrOfShapeChange,
        &c.iNbrOfBank1Select, &c.iNbrOfWriteNore, &c.iNbrOfReadNore, &c.iNbrOfProtocolError, &c.iNbrOfPageChange}) {
    *counter = 0;
  }
  c.iShapes.clear();
  c.SSPFrames.clear();
  CaptureStreamState& streams = c.StreamState;
  streams.ColorUsed.fill(0);
  streams.StreamsOpened = 0;
  streams.LimitNoted = false;
  streams.Notes.clear();
  c.RegisterLookups.clear();  // rebuilt from the histories as the walk needs them
  if (c.iNbrOfSlaveAlert.size() < 13) c.iNbrOfSlaveAlert.resize(13, 0);
  for (size_t s = 0; s < 12; ++s) c.iNbrOfSlaveAlert[s] = 0;
  // The enumeration buffers belong to this capture alone.
  c.flgAccessDevID.fill(0);
  c.TempDevID.fill(0);
  c.TempFrame.fill(0);
}

// False when a stop ended the walk early.
//
// The walk goes over the store chunk by chunk, reading and setting the
// per-frame fields in the chunk's arrays, and decodes the control word in
// place; only READ and WRITE frames reach the slave and register steps.
bool Walk(ZelCapture& c, std::stop_token stop, const CommandWalkHooks& hooks, AccessLogBuilder& log) {
  FrameStore& frames = c.Frames;
  const uint64_t count = frames.Size();
  const bool checkParity = c.Options.flgCheckParity == 1;
  const bool checkDynSync = c.Options.flgCheckDynSync == 1;
  const bool hasHook = static_cast<bool>(hooks.BeforeFrame);
  const MappedFile* file = frames.File().get();
  uint64_t fileLimit = file != nullptr ? file->CurrentSize() : 0;
  ShapeSource shapes(frames, file);
  RegisterIds ids(log);
  // Room for an access in every frame: only what is written becomes
  // resident, and a capture with more grows the log as it goes.
  log.Reserve(count);

  // The dynamic-sync value that must follow each 4-bit value.
  std::array<uint8_t, 16> nextDynamicSync{};
  for (uint8_t v = 0; v < 16; ++v) nextDynamicSync[v] = GetNextDynamicSync(v);

  uint16_t shape = 0;
  uint16_t previousShape = 0;
  bool preqPending = false;
  uint64_t lastPreqFrame = 0;
  uint8_t previousDynamicSync = 0;
  uint8_t previousError = 0;
  std::vector<uint64_t> shapeSeen(65536 / 64, 0);

  for (size_t chunk = 0; chunk < frames.ChunkCount(); ++chunk) {
    const FrameStore::ChunkView v = frames.View(chunk);
    for (size_t s = 0; s < v.Count; ++s) {
      const size_t i = v.First + s;
      if (i % kStopCheckFrames == 0) {
        if (stop.stop_requested()) return false;
        if (file != nullptr) fileLimit = file->CurrentSize();
        shapes.Refresh(fileLimit, i);
      }
      if (hasHook) hooks.BeforeFrame(i);
      // The register ids of the READs and WRITEs ahead wait on memory: ask
      // for them early.
      if (s + kPrefetchSlot < v.Count) {
        ids.Prefetch(uint64_t{v.CmdHigh[s + kPrefetchSlot]} << 32 | v.CmdLow[s + kPrefetchSlot]);
      }
      const uint64_t word = uint64_t{v.CmdHigh[s]} << 32 | v.CmdLow[s];
      const auto code = static_cast<uint8_t>((word >> 44) & 7);
      const auto ack = static_cast<uint8_t>(word & 1);
      const auto nak = static_cast<uint8_t>((word >> 1) & 1);
      const uint8_t readerFlags = v.ReaderFlags[s];
      uint16_t comment = v.CommentCode[s];
      uint8_t error = v.Analysis[s] & FrameStore::kErrorMask;
      const auto mark = [&](int64_t bit) {
        comment = static_cast<uint16_t>(comment | (1u << bit));
        error = 1;
      };

      previousShape = shape;
      shape = shapes.Code(i);

      if ((word >> 47) & 1) {
        c.iNbrOfPREQ += 1;
        lastPreqFrame = i;
        preqPending = true;
      }
      if (readerFlags & 1) {
        mark(kAnalyserParity);
        if (!checkParity) c.iNbrOfParityError += 1;
      }
      if (checkParity) {
        if (c.iNRZIInit < 0 || c.iNRZIInit > 2) {
          v.CommentCode[s] = comment;
          v.Analysis[s] = static_cast<uint8_t>(v.Analysis[s] | error);
          throw std::out_of_range("NRZI start level outside 0..2");
        }
        const uint8_t computed =
            c.iNRZIInit == 2 ? 0 : (v.Analysis[s] >> (FrameStore::kComputedParityBit + c.iNRZIInit)) & 1;
        if (((word >> 2) & 1) != computed) {
          mark(kComputedParity);
          c.iNbrOfParityError += 1;
        }
      }
      if ((readerFlags >> 2) & 1) mark(kAnalyserStaticSync);
      if (((word >> 16) & 0xFF) != kGoodStaticSync) {
        mark(kStaticSyncWord);
        c.iNbrOfStaticSyncError += 1;
      }
      if ((readerFlags >> 1) & 1) {
        mark(kAnalyserDynamicSync);
        if (!checkDynSync) c.iNbrOfDynSyncError += 1;
      }
      // Every distinct shape, frame 0's too, in order of first appearance;
      // changes are counted between consecutive frames.
      if (i == 0 || shape != previousShape) {
        uint64_t& seenWord = shapeSeen[shape / 64];
        const uint64_t seenBit = uint64_t{1} << (shape % 64);
        if ((seenWord & seenBit) == 0) {
          seenWord |= seenBit;
          c.iShapes.push_back(shape);
        }
        if (i >= 1) c.iNbrOfShapeChange += 1;
      }

      const auto dynamicSync = static_cast<uint8_t>((word >> 3) & 0xF);
      if (i >= 1 && checkDynSync && previousError == 0 && dynamicSync != nextDynamicSync[previousDynamicSync]) {
        mark(kDynamicSyncSequence);
        c.iNbrOfDynSyncError += 1;
      }
      previousDynamicSync = dynamicSync;
      // The common steps are done: the frame's marks go to the store before
      // the command's own steps, which may mark it too.
      v.CommentCode[s] = comment;
      v.Analysis[s] = static_cast<uint8_t>(v.Analysis[s] | error);

      c.iNbrOfAck += ack;
      c.iNbrOfNak += nak;
      if (v.SSP[s] != 0) {
        c.iNbrOfSSP += 1;
        c.SSPFrames.push_back(static_cast<uint32_t>(i));
      }

      if (code == CmdEvent::kPing) {
        c.iNbrOfPing += 1;
        if (preqPending) {
          preqPending = false;
          c.iPREQdelay.push_back(static_cast<uint32_t>(i - lastPreqFrame));
        }
        if (nak != 0) c.iNbrOfPingNak += 1;
        if (((word >> 42) & 1) != 0 && i + 1 < count) frames.SetSSP(i + 1, 0xFFFF);
        const auto status = static_cast<uint32_t>(((word >> 32) & 0xFF) << 16 | ((word >> 24) & 0xFF) << 8 |
                                                  ((word >> 7) & 0xFF));
        if ((status & 0xAAAAAA) != 0) {
          for (size_t n = 0; n < 12; ++n) {
            if (((status >> (2 * n)) & 3) >= 2) {
              c.iNbrOfSlaveAlert[n] += 1;
              c.iAlertID.push_back(static_cast<uint32_t>(i));
            }
          }
        }
      } else if (code == CmdEvent::kRead || code == CmdEvent::kWrite) {
        Access access;
        access.frame = i;
        access.code = code;
        access.address = static_cast<uint8_t>((word >> 40) & 0x0F);
        access.reg = static_cast<uint32_t>((word >> 24) & 0xFFFF);
        access.data = static_cast<uint8_t>((word >> 7) & 0xFF);
        access.ack = ack;
        access.nak = nak;
        access.shapes = &shapes;
        access.frameCount = count;
        RecordAccess(c, access, ids, log);
        if (code == CmdEvent::kWrite) {
          TrackDataPorts(c, access);
          TrackFrameControl(c, access);
        }
        if (access.address == 0) TrackEnumeration(c, access, ids, log);
      }

      previousError = v.Analysis[s] & FrameStore::kErrorMask;
      if (previousError != 0) c.iErrorID.push_back(static_cast<uint32_t>(i));
    }
  }
  return true;
}

}  // namespace

static void MoveStreamNotes(ZelCapture& capture);

std::string AnalyzeCmd(ZelCapture& capture, std::stop_token stop, const CommandWalkHooks& hooks) {
  AccessLogBuilder log;
  try {
    ResetResults(capture);
    const bool done = Walk(capture, stop, hooks, log);
    // The histories get what was recorded, however the walk ended.
    log.Finish(capture.Accesses);
    if (!done) return "";
  } catch (...) {
    try {
      log.Finish(capture.Accesses);
    } catch (...) {
      // Out of memory for the sort: the histories stay without this walk's accesses.
    }
    MoveStreamNotes(capture);
    return kAnalyzeCmdError;
  }
  // The streams still open at the end of the capture end with it.
  const std::string ends = CheckStreamEnds(capture);
  MoveStreamNotes(capture);
  return ends;
}

static void MoveStreamNotes(ZelCapture& capture) {
  for (const auto& [text, frame] : capture.StreamState.Notes) {
    const uint64_t offset = frame < capture.Frames.Size() ? capture.Frames.Offset(frame) : 0;
    capture.LoadNotes.push_back(LoadNote{text, offset});
  }
  capture.StreamState.Notes.clear();
}

std::string CheckStreamEnds(ZelCapture& capture) {
  try {
    const auto n = static_cast<uint32_t>(capture.Frames.Size());
    for (const auto& device : capture.CapturedDevices) {
      for (const auto& port : device->Ports) TerminateStreams(*port, n);
    }
  } catch (...) {
    return kCheckStreamEndsError;
  }
  return "";
}

void IndexSSPMarks(ZelCapture& capture) {
  capture.SSPFrames.clear();
  for (size_t f = 0; f < capture.Frames.Size(); ++f) {
    if (capture.Frames.SSP(f) != 0) capture.SSPFrames.push_back(static_cast<uint32_t>(f));
  }
}

void AnalyzeSSP(ZelCapture& capture) {
  FrameStore& frames = capture.Frames;
  const std::vector<uint32_t>& marks = capture.SSPFrames;
  const uint64_t frameCount = frames.Size();
  for (const auto& device : capture.CapturedDevices) {
    const uint8_t a = device->Address;
    for (const auto& port : device->Ports) {
      for (const auto& stream : port->Streams) {
        const uint64_t start = stream->iStartFrame;
        const uint64_t end = std::min<uint64_t>(stream->iEndFrame, frameCount);
        const uint64_t period = stream->iNbrOfFrames;
        if (end <= start || period == 0) continue;
        uint64_t reference = start;
        for (auto it = std::lower_bound(marks.begin(), marks.end(), start); it != marks.end() && *it < end; ++it) {
          const uint64_t f = *it;
          const uint16_t mask = frames.SSP(f);
          if (mask == 0 || ((mask >> a) & 1) == 0) continue;
          if ((f - reference) % period == 0) continue;
          capture.iNbrOfSSPError += 1;
          frames.SetError(f, 1);
          frames.SetCommentCode(f, static_cast<uint16_t>(Module1Module::Bit_Set(frames.CommentCode(f), 9, 1)));
          capture.strError.push_back(Fmt("Misplaced SSP event for Slave %d, Port %d", int{a}, int{port->Number}));
          capture.iErrorFrameID.push_back(static_cast<int64_t>(f));
          reference = f;
        }
      }
    }
  }
}

}  // namespace corvalis
