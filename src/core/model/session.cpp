#include "core/model/session.h"

#include <memory>
#include <unordered_map>

#include "core/model/capture_records.h"
#include "core/model/content.h"
#include "core/model/device.h"
#include "core/model/event_records.h"
#include "core/model/stream.h"

namespace corvalis {

namespace {

// Copies records, each one once: a record met a second time gives the copy
// made the first time, so sharing inside the state is kept.
class Cloner {
 public:
  template <typename T>
  std::shared_ptr<T> operator()(const std::shared_ptr<T>& record) {
    if (!record) return nullptr;
    const auto found = copies_.find(record.get());
    if (found != copies_.end()) return std::static_pointer_cast<T>(found->second);
    auto copy = std::make_shared<T>(*record);
    copies_.emplace(record.get(), copy);
    Relink(*copy);
    return copy;
  }

  template <typename T>
  void All(std::vector<std::shared_ptr<T>>& records) {
    for (auto& record : records) record = (*this)(record);
  }
  template <typename T, size_t N>
  void All(std::array<std::shared_ptr<T>, N>& records) {
    for (auto& record : records) record = (*this)(record);
  }

 private:
  // The member-wise copy of a record still points at the records of the
  // source; these replace them by copies of their own.
  void Relink(MsgEvent& event) { All(event.Frames); }
  void Relink(Stream& stream) { All(stream.BRABlocks); }
  void Relink(StreamCollection& set) { All(set.DataStream); }
  void Relink(DataPort& port) { All(port.Streams); }
  void Relink(Device& device) {
    All(device.Ports);
    All(device.Registers);
    All(device.Ranges);
    All(device.CapturedRegisters);
  }
  // Records that hold no other record.
  void Relink(Frame&) {}
  void Relink(Content&) {}
  void Relink(Register&) {}
  void Relink(RegisterRange&) {}
  void Relink(ZELRegister&) {}
  void Relink(BRABlock&) {}
  void Relink(BRA&) {}

  std::unordered_map<const void*, std::shared_ptr<void>> copies_;
};

}  // namespace

namespace {

// Copies the records of `copy` (a member-wise copy) that are not event
// records.
void CopyRecordsOtherThanEvents(Session& copy, Cloner& clone) {
  MessagesModule& m = copy.Messages;
  clone.All(m.ChannelContent);
  Module1Module& g = copy.Module1;
  clone.All(g.Streams);
  clone.All(g.Devices);
  clone.All(g.BRAPacket);
  clone.All(g.BRABlocks);
}

}  // namespace

Session DeepCopy(const Session& source) {
  Session copy = source;
  Cloner clone;

  MessagesModule& m = copy.Messages;
  clone.All(m.EventList);
  // The script's records are those of the event list (or templates) it was
  // expanded from: the copy's script names the copies.
  m.ScriptList.RelinkSources([&clone](const Script::Record& record) -> Script::Record {
    return clone(std::const_pointer_cast<MsgEvent>(record));
  });
  clone.All(m.CopyList);
  m.DumSSP = clone(m.DumSSP);
  m.DumPause = clone(m.DumPause);
  m.DumWrite = clone(m.DumWrite);
  m.DumRead = clone(m.DumRead);
  m.DumPingCmd = clone(m.DumPingCmd);
  m.DumPing = clone(m.DumPing);
  m.DumFrame = clone(m.DumFrame);
  CopyRecordsOtherThanEvents(copy, clone);
  return copy;
}

Session SnapshotSharingEvents(const Session& source) {
  // The clipboard and the templates are never changed in place (they are
  // replaced whole): only the list's records need the mark.
  for (const auto& event : source.Messages.EventList) {
    if (event) event->readElsewhere.Set();
  }
  Session copy = source;
  Cloner clone;
  CopyRecordsOtherThanEvents(copy, clone);
  return copy;
}

}  // namespace corvalis
