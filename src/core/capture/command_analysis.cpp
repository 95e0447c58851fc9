#include "core/capture/command_analysis.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/capture/command_lookup.h"
#include "core/capture/zel_format.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr uint64_t kStopCheckFrames = 65536;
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
  Shape next;              // the next frame's shape (this frame's for the last)
  Shape current;           // this frame's shape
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
  CreateStream(port, static_cast<uint32_t>(a.frame + 1), a.next.columns, a.next.rows, a.next.busFrequency, 0,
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
        const auto hstop = static_cast<uint8_t>(a.current.columns - 1);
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

// The access in the addressed device's history, the counters, the members of
// a group or broadcast address, and the page registers.
void RecordAccess(ZelCapture& c, Access& a) {
  a.slave = FindOrAddSlave(c, a.address);
  Device& device = *c.CapturedDevices.at(static_cast<size_t>(a.slave));
  const int64_t r = FindOrAddRegister(c, a.slave, PagedRegisterAddress(a.reg, device.Page));
  ZELRegister& history = *device.CapturedRegisters.at(static_cast<size_t>(r));
  const auto frame = static_cast<uint32_t>(a.frame);
  if (a.code == CmdEvent::kRead) {
    c.iNbrOfRead += 1;
    if (a.nak != 0) {
      c.iNbrOfReadNak += 1;
    } else if (a.ack == 0) {
      c.iNbrOfReadNore += 1;
    }
    history.AddCWRead(a.data, frame);
    if (a.address > 11) CWReadMultipleSlaves(c, a.address, frame, a.reg, a.data);
    return;
  }
  c.iNbrOfWrite += 1;
  if (a.nak != 0) {
    c.iNbrOfWriteNak += 1;
  } else if (a.ack == 0) {
    c.iNbrOfWriteNore += 1;
  }
  history.AddCWWrite(a.data, frame);
  if (a.address > 11) CWWriteMultipleSlaves(c, a.address, frame, a.reg, a.data);

  if (a.reg != kPageHigh && a.reg != kPageLow) return;
  c.Frames.SetType(a.frame, kTypePage);
  if (a.reg == kPageHigh) c.iNbrOfPageChange += 1;
  if (a.address <= 11) {
    device.Page = WithPageByte(device.Page, a.reg, a.data);
    return;
  }
  // A group or broadcast address pages its members; its own page stays 0.
  for (uint8_t k = 1; k <= 11; ++k) {
    const int8_t s = GetSlaveID(c, k);
    if (s < 0) continue;
    Device& member = *c.CapturedDevices[static_cast<size_t>(s)];
    if (a.address == 15 || member.Group + 11 == a.address) member.Page = WithPageByte(member.Page, a.reg, a.data);
  }
}

// Device-ID reads at address 0 and the address-assignment write that ends an
// enumeration.
void TrackEnumeration(ZelCapture& c, const Access& a) {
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
  int8_t s = GetSlaveID(c, assigned);
  if (s < 0) {
    s = FindOrAddSlave(c, assigned);
  } else {
    MarkError(frames, a.frame, kAddressTaken);
    c.iNbrOfProtocolError += 1;
  }
  Device& target = *c.CapturedDevices.at(static_cast<size_t>(s));
  target.Group = static_cast<uint8_t>((a.data & 0x30) >> 4);
  const int64_t r = FindOrAddRegister(c, s, kAddressAssignment);
  target.CapturedRegisters.at(static_cast<size_t>(r))->AddCWWrite(a.data, static_cast<uint32_t>(a.frame));
  for (size_t n = 0; n < kDeviceIds; ++n) {
    const int64_t id = FindOrAddRegister(c, s, kDeviceIdFirst + static_cast<uint32_t>(n));
    target.CapturedRegisters.at(static_cast<size_t>(id))->AddCWRead(c.TempDevID[n], c.TempFrame[n]);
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
bool Walk(ZelCapture& c, std::stop_token stop, const CommandWalkHooks& hooks) {
  FrameStore& frames = c.Frames;
  const bool checkParity = c.Options.flgCheckParity == 1;
  const bool checkDynSync = c.Options.flgCheckDynSync == 1;
  const MappedFile* file = frames.File().get();
  uint64_t fileLimit = file != nullptr ? file->CurrentSize() : 0;

  uint16_t shape = 0;
  uint16_t previousShape = 0;
  bool preqPending = false;
  uint64_t lastPreqFrame = 0;
  uint8_t previousDynamicSync = 0;
  std::vector<uint64_t> shapeSeen(65536 / 64, 0);
  Shape nextShape;
  size_t shapeFor = SIZE_MAX;

  for (size_t i = 0; i < frames.Size(); ++i) {
    if (i % kStopCheckFrames == 0) {
      if (stop.stop_requested()) return false;
      if (file != nullptr) fileLimit = file->CurrentSize();
    }
    if (hooks.BeforeFrame) hooks.BeforeFrame(i);
    const uint64_t word = frames.iCmd(i);
    CmdEvent cmd;
    cmd.Decode(word);

    previousShape = shape;
    shape = ShapeCode(file, frames.Offset(i), fileLimit);

    if (cmd.PREQ == 1) {
      c.iNbrOfPREQ += 1;
      lastPreqFrame = i;
      preqPending = true;
    }
    if (frames.ParityCheck(i) == 1) {
      MarkError(frames, i, kAnalyserParity);
      if (!checkParity) c.iNbrOfParityError += 1;
    }
    if (checkParity) {
      if (c.iNRZIInit < 0 || c.iNRZIInit > 2) throw std::out_of_range("NRZI start level outside 0..2");
      if (cmd.Parity != frames.ComputedParity(i, static_cast<size_t>(c.iNRZIInit))) {
        MarkError(frames, i, kComputedParity);
        c.iNbrOfParityError += 1;
      }
    }
    if (frames.SSyncCheck(i) == 1) MarkError(frames, i, kAnalyserStaticSync);
    if (cmd.StaticSync != kGoodStaticSync) {
      MarkError(frames, i, kStaticSyncWord);
      c.iNbrOfStaticSyncError += 1;
    }
    if (frames.DSyncCheck(i) == 1) {
      MarkError(frames, i, kAnalyserDynamicSync);
      if (!checkDynSync) c.iNbrOfDynSyncError += 1;
    }
    // Every distinct shape, frame 0's too, in order of first appearance;
    // changes are counted between consecutive frames.
    uint64_t& seenWord = shapeSeen[shape / 64];
    const uint64_t seenBit = uint64_t{1} << (shape % 64);
    if ((seenWord & seenBit) == 0) {
      seenWord |= seenBit;
      c.iShapes.push_back(shape);
    }
    if (i >= 1 && shape != previousShape) c.iNbrOfShapeChange += 1;

    if (i >= 1 && checkDynSync && frames.Error(i - 1) == 0 &&
        cmd.DynamicSync != GetNextDynamicSync(previousDynamicSync)) {
      MarkError(frames, i, kDynamicSyncSequence);
      c.iNbrOfDynSyncError += 1;
    }
    previousDynamicSync = cmd.DynamicSync;

    if (cmd.ACK != 0) c.iNbrOfAck += 1;
    if (cmd.NAK != 0) c.iNbrOfNak += 1;
    if (frames.SSP(i) != 0) {
      c.iNbrOfSSP += 1;
      c.SSPFrames.push_back(static_cast<uint32_t>(i));
    }

    if (cmd.Code == CmdEvent::kPing) {
      c.iNbrOfPing += 1;
      if (preqPending) {
        preqPending = false;
        c.iPREQdelay.push_back(static_cast<uint32_t>(i - lastPreqFrame));
      }
      if (cmd.NAK != 0) c.iNbrOfPingNak += 1;
      if (cmd.ParameterData[0] != 0 && i + 1 < frames.Size()) frames.SetSSP(i + 1, 0xFFFF);
      for (size_t s = 0; s < 12; ++s) {
        const uint32_t status = (cmd.ParameterData[3] >> (2 * s)) & 3;
        if (status >= 2) {
          c.iNbrOfSlaveAlert[s] += 1;
          c.iAlertID.push_back(static_cast<uint32_t>(i));
        }
      }
    } else if (cmd.Code == CmdEvent::kRead || cmd.Code == CmdEvent::kWrite) {
      Access access;
      access.frame = i;
      access.code = cmd.Code;
      access.address = static_cast<uint8_t>(cmd.ParameterData[0] & 0x0F);
      access.reg = cmd.ParameterData[1] & 0xFFFF;
      access.data = static_cast<uint8_t>(cmd.ParameterData[2]);
      access.ack = cmd.ACK;
      access.nak = cmd.NAK;
      // The next frame's shape is kept for the next frame's own steps.
      access.current = shapeFor == i ? nextShape : FrameShape(frames, file, i, fileLimit);
      if (i + 1 < frames.Size()) {
        nextShape = FrameShape(frames, file, i + 1, fileLimit);
        shapeFor = i + 1;
        access.next = nextShape;
      } else {
        access.next = access.current;
      }
      RecordAccess(c, access);
      TrackDataPorts(c, access);
      TrackFrameControl(c, access);
      TrackEnumeration(c, access);
    }

    if (frames.Error(i) != 0) c.iErrorID.push_back(static_cast<uint32_t>(i));
  }
  return true;
}

}  // namespace

static void MoveStreamNotes(ZelCapture& capture);

std::string AnalyzeCmd(ZelCapture& capture, std::stop_token stop, const CommandWalkHooks& hooks) {
  try {
    ResetResults(capture);
    if (!Walk(capture, stop, hooks)) return "";
  } catch (...) {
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
