// Checks of the data-port and channel macros: CONFIGURE DATA PORT,
// CONFIGURE CHANNELS and PREPARE CHANNELS.
#include <memory>
#include <stdexcept>
#include <string>

#include "core/checker/check_run.h"
#include "core/events/macro_expansion.h"
#include "core/events/stream_reference.h"
#include "core/model/event_records.h"
#include "core/model/module1.h"
#include "core/model/stream.h"

namespace corvalis::checker {

namespace {

std::string Num(int64_t n) {
  return std::to_string(n);
}

// The sample interval minus 1 that the data-port configuration writes into
// the two sample-control registers of a bank, as one 16-bit value.
int64_t ProgrammedSampleCtrlValue(const Stream& stream) {
  const SampleCtrlBytes bytes = ProgrammedSampleCtrl(stream);
  return bytes.high * 256 + bytes.low;
}

// Parameters of CONFIGURE DATA PORT and CONFIGURE CHANNELS.
constexpr size_t kAddress = 0;
constexpr size_t kPort = 1;
constexpr size_t kBank = 2;
constexpr size_t kStream = 4;
constexpr size_t kInvertBank = 5;
constexpr size_t kFirstChannel = 3;

}  // namespace

void CheckRun::CheckConfigureDataPort(const MsgEvent& event) {
  const int64_t address = IntegerParameter(event, kAddress);
  const int64_t port = IntegerParameter(event, kPort);
  const int64_t bank = IntegerParameter(event, kBank);
  const std::string& reference = event.ParameterValue[kStream];
  // Only a reference that begins with a set letter A to D names a stream;
  // "None" and anything else leave the port as it is.
  if (reference.empty()) return;
  const int64_t set = static_cast<int64_t>(static_cast<unsigned char>(reference[0])) - 65;
  if (set < 0 || set > 3) return;

  TargetCheck(address);
  if (iSlaveTargets.empty()) return;
  if (port < 0 || port >= kCheckerPorts) {
    Error("Error: The data port " + Num(port) + " does not exist. ");
    return;
  }
  if (bank < 0 || bank >= kCheckerBanks) {
    Error("Error: The bank " + Num(bank) + " does not exist. ");
    return;
  }
  std::shared_ptr<Stream> stream;
  try {
    const StreamReference resolved = ResolveStreamStrict(module1, reference);
    if (!resolved.unresolved) stream = ReferencedStream(module1, resolved);
  } catch (const std::out_of_range&) {
    stream = nullptr;
  }
  if (!stream) {
    Error("Error: The stream " + reference.substr(0, 1) + Num(StreamReferenceIndex(reference)) +
          " is not in the stream library. ");
    return;
  }

  const int64_t invertBank = IntegerParameter(event, kInvertBank);
  const int64_t sampleCtrl = ProgrammedSampleCtrlValue(*stream);
  for (const int64_t s : iSlaveTargets) {
    At(iPortKnown, s, port) = 1;
    BuildPortTargets(s, port, iPortKnown, iPortTargets);
    for (const int64_t q : iPortTargets) {
      At(iPortKnown, s, q) = 1;
      At(iPortInvertBank, s, q) = invertBank;
      At(iBankStreamSet, s, q, bank) = set;
      At(iBankSampleCtrl, s, q, bank) = sampleCtrl;
      At(iBankHStart, s, q, bank) = stream->iHStart;
      At(iBankHStop, s, q, bank) = stream->iHStop;
      if (At(iPortBank, s, q) == bank && At(iPortChannelEn, s, q) >= 1) {
        At(iPortInterval, s, q) = WrapAdd(sampleCtrl, 1);
        At(iPortHStart, s, q) = stream->iHStart;
        At(iPortHStop, s, q) = stream->iHStop;
        if (At(iPortInterval, s, q) >= 1) SSPPeriodCheck(s, q, SSPText::Device);
      }
    }
  }
}

void CheckRun::CheckConfigureChannels(const MsgEvent& event) {
  const int64_t address = IntegerParameter(event, kAddress);
  const int64_t port = IntegerParameter(event, kPort);
  const int64_t bank = IntegerParameter(event, kBank);
  TargetCheck(address);
  if (iSlaveTargets.empty()) return;
  if (port < 0 || port >= kCheckerPorts) {
    Error("Error: The data port " + Num(port) + " does not exist. ");
    return;
  }
  if (bank < 0 || bank >= kCheckerBanks) {
    Error("Error: The bank " + Num(bank) + " does not exist. ");
    return;
  }
  // A plain sum of the eight channel values: every check only asks whether
  // the port carries a channel at all.
  int64_t channels = 0;
  for (size_t k = 0; k < 8; ++k) channels = WrapAdd(channels, IntegerParameter(event, kFirstChannel + k));

  for (const int64_t s : iSlaveTargets) {
    At(iPortKnown, s, port) = 1;
    BuildPortTargets(s, port, iPortKnown, iPortTargets);
    for (const int64_t p : iPortTargets) {
      At(iPortKnown, s, p) = 1;
      At(iBankChannelEn, s, p, bank) = channels;
      if (At(iPortBank, s, p) != bank) continue;
      At(iPortChannelEn, s, p) = channels;
      if (channels > 0) {
        Warning("Warning: The channels of Slave " + Num(s) + "/Port " + Num(p) +
                " have been activated outside a bank switch.");
      }
    }
  }
}

void CheckRun::CheckPrepareChannels(const MsgEvent& event) {
  TargetCheck(IntegerParameter(event, kAddress));
}

}  // namespace corvalis::checker
