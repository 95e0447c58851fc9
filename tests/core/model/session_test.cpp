// The program state as one value: DeepCopy gives a state that shares no
// record with its source, and two states side by side never reach into each
// other.
#include "core/model/session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/events/macro_expansion.h"
#include "core/model/device.h"
#include "core/model/startup_state.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

using test_support::OpenedSession;

// ---------------------------------------------------------------------------
// A state with something in every part, and its description as text

std::shared_ptr<Stream> NewStream(const std::string& name, int64_t sampleLength, int64_t flowMode) {
  auto stream = std::make_shared<Stream>();
  stream->Name = name;
  stream->iSampleLength = sampleLength;
  stream->iPortFlowMode = flowMode;
  stream->iPortEnable = 0b11;
  stream->iSampleInterval = 64;
  stream->iHStart = 1;
  stream->iHStop = 15;
  stream->fSampleRate = 48;
  stream->BRABlocks.push_back(std::make_shared<BRABlock>());
  // The data block is built last, after sample length, interval and horizontal range are set.
  // ChangeEverything keeps the same order when it changes a length.
  stream->BuildPayloadDataBlock();
  return stream;
}

// Appends a stream to one of the sets and derives the count from the vector, so the two cannot
// drift apart. The set itself must exist: at() rejects a bad index, but a null set, as in a state
// that was not opened, would be dereferenced.
void AddStream(Module1Module& module1, size_t set, std::shared_ptr<Stream> stream) {
  auto& collection = *module1.Streams.at(set);
  collection.DataStream.push_back(std::move(stream));
  collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
}

// Makes a device with one record of each kind, so that a copy has something to duplicate in every
// list. The carried stream is not cloned, which lets several devices and a stream set hold one
// record.
std::shared_ptr<Device> NewDevice(const std::string& name, const std::shared_ptr<Stream>& carried) {
  auto device = std::make_shared<Device>(name);
  device->Logo = name + ".png";
  device->Manufacturer = "Maker";
  device->SCP_DevID_0 = 0x11;
  auto port = std::make_shared<DataPort>();
  port->Name = "DP1";
  port->ID = 1;
  port->Register[0] = 0x0F;
  port->Streams.push_back(carried);  // the same record as in the stream set
  device->Ports.push_back(port);
  auto reg = std::make_shared<Register>();
  reg->Address = 0x102;
  reg->Name = "DP1_PortCtrl";
  reg->RW = "RW";
  // Name, start bit and stop bit are parallel lists: entry 0 describes the field PortFlowMode in
  // bits 0 to 1.
  reg->BitFieldName = {"PortFlowMode"};
  reg->BitFieldStartBit = {0};
  reg->BitFieldStopBit = {1};
  device->Registers.push_back(reg);
  auto range = std::make_shared<RegisterRange>();
  range->StartAddress = 0x100;
  range->EndAddress = 0x1FF;
  range->Name = "DP1";
  device->Ranges.push_back(range);
  device->CapturedRegisters.push_back(std::make_shared<ZELRegister>());
  return device;
}

// Builds the state that the copy tests start from. Streams come first, because the devices carry
// one of them and the data port event refers to one by name.
Session FilledSession() {
  Session s = OpenedSession();
  MessagesModule& m = s.Messages;
  Module1Module& g = s.Module1;
  Window1State& w = s.Window1;

  // Streams in each of the four sets, a BRA block in each.
  const char letters[] = "ABCD";
  for (size_t set = 0; set < 4; ++set) {
    g.Streams[set]->iBusFrequency = 12288000;
    // The names run from A0 to D1. Sample length is 8 + k and flow mode k, so the two streams of a
    // set can be told apart in the text.
    for (int64_t k = 0; k < 2; ++k) {
      AddStream(g, set, NewStream(std::string(1, letters[set]) + std::to_string(k), 8 + k, k));
    }
  }
  // Two devices whose ports carry the first stream of set A.
  const std::shared_ptr<Stream> carried = g.Streams[0]->DataStream[0];
  g.Devices.push_back(NewDevice("Codec", carried));
  g.Devices.push_back(NewDevice("Amp", carried));
  g.BRAPacket.push_back(std::make_shared<BRA>());
  g.BRABlocks.push_back(std::make_shared<BRABlock>());
  g.strAutomator[0] = {"<TAG>", "value", "a tag"};
  g.OpenRecentFileName.push_back("a.lst");
  // Takes one colour so that the used flags differ from those of a state that has handed out none.
  g.GetSlotColor();

  // Events with frames, the script, the copy list and the stream list.
  AddNewEvent(s, EventKind::Comment)->ParameterValue[0] = "first";
  AddNewEvent(s, EventKind::SetPageAddress);
  const auto port = AddNewEvent(s, EventKind::ConfigureDataPort);
  port->ParameterValue[4] = "A0 - " + carried->Name;
  // The event is expanded only after its stream is chosen, and it is the last one in the list,
  // hence count - 1.
  SetMacroParameters(s, m.EventItemCount - 1);
  for (const auto& event : m.EventList) {
    // The script gets copies, so its entries do not depend on the event records they were made
    // from.
    auto copy = std::make_shared<MsgEvent>();
    copy->CopyFrom(*event);
    m.AddScriptItem(copy);
  }
  auto copied = std::make_shared<MsgEvent>();
  // Event 1 is the page address event, which has frames, so the copy list covers frames too.
  copied->CopyFrom(*m.EventList[1]);
  m.CopyList.push_back(copied);
  auto row = std::make_shared<Content>();
  row->Name = "Set TG Stream";
  row->ParameterCount = 1;
  row->ParameterName[0] = "Stream (S)";
  row->ParameterValue[0] = "A1 - A1";
  m.AddContent(row);

  // Settings.
  w.iSWLevel = 1200;
  w.iPCMFreq = 3072000;
  w.strCreator = "Tester";
  w.strScriptDefArray = {"line 1"};
  w.strQorMsg[5] = "Boot done";
  w.iNbrMsg[0] = 5;
  w.FileToSave = "/d/a.lst";
  return s;
}

void DumpFrame(std::ostream& o, const Frame& f) {
  o << "  frame " << f.Name << ' ' << f.ParameterCount << ' ' << f.Editable;
  // Goes over every entry and not just those in use, since a copy must also carry what lies beyond
  // ParameterCount.
  for (size_t i = 0; i < Frame::kParameterEntries; ++i) {
    o << " |" << f.ParameterName[i] << '=' << f.ParameterValue[i] << '/' << f.ParameterEdit[i];
  }
  o << '\n';
}

void DumpEvent(std::ostream& o, const MsgEvent& e) {
  o << " event " << e.Name << ' ' << e.Code << ' ' << e.ParameterCount << ' ' << e.FrameCount;
  for (size_t i = 0; i < MsgEvent::kParameterEntries; ++i) {
    o << " |" << e.ParameterName[i] << '=' << e.ParameterValue[i] << '/' << e.ParameterEdit[i];
  }
  o << '\n';
  // The frames follow their event in list order, so a missing, extra or reordered frame changes
  // the text.
  for (const auto& frame : e.Frames) DumpFrame(o, *frame);
}

// A list of events or a script (whose entries give their records).
template <class Events>
void DumpEvents(std::ostream& o, const char* title, const Events& events) {
  o << title << ' ' << events.size() << '\n';
  for (const auto& event : events) DumpEvent(o, *event);
}

void DumpStream(std::ostream& o, const Stream& st) {
  o << "  stream " << st.Name << ' ' << int(st.ID) << ' ' << st.iSampleLength << ' ' << st.iPortFlowMode
    << ' ' << st.iPortEnable << ' ' << st.iSampleInterval << ' ' << st.fSampleRate << ' ' << st.iBitMapSize
    << ' ' << st.iNbrOfChannels << ' ' << int(st.PortNbr) << " map";
  // Without the conversion a uint8_t would be written as a character instead of a number.
  for (uint8_t code : st.iBitMap) o << ' ' << int(code);
  o << " bra " << st.BRABlocks.size() << '\n';
}

// Everything that DeepCopy copies, as text.
std::string Describe(const Session& s) {
  std::ostringstream o;
  const MessagesModule& m = s.Messages;
  o << "counts " << m.EventItemCount << ' ' << m.ScriptListCount << ' ' << m.iStreamCount << '\n';
  DumpEvents(o, "events", m.EventList);
  DumpEvents(o, "script", m.ScriptList);
  DumpEvents(o, "copies", m.CopyList);
  o << "templates\n";
  // The templates are dereferenced without a null check, so Describe needs an opened state and
  // cannot be used on a default Session.
  for (const auto& frame : {m.DumSSP, m.DumPause, m.DumWrite, m.DumRead, m.DumPingCmd}) DumpFrame(o, *frame);
  for (const auto& event : {m.DumPing, m.DumFrame}) DumpEvent(o, *event);
  o << "contents " << m.ChannelContent.size() << '\n';
  for (const auto& row : m.ChannelContent) o << ' ' << row->Name << ' ' << row->Summary() << '\n';

  const Module1Module& g = s.Module1;
  for (const auto& set : g.Streams) {
    // A missing set leaves a line of its own, so a null set and an empty one give different texts.
    if (!set) {
      o << "no set\n";
      continue;
    }
    o << "set " << set->iNumberOfStream << ' ' << set->iBusFrequency << '\n';
    for (const auto& stream : set->DataStream) DumpStream(o, *stream);
  }
  test_support::DumpDevices(o, g);
  for (const auto& d : g.Devices) {
    o << " device " << d->Name << ' ' << d->Manufacturer << " captured " << d->CapturedRegisters.size()
      << '\n';
    for (const auto& p : d->Ports) {
      o << "  port " << p->Name << ' ' << int(p->Register[0]) << '\n';
      // Streams are printed again through the ports. A stream of set A that a port carries shows
      // up in both places, so a copy that lost the link would differ as soon as one side changes.
      for (const auto& stream : p->Streams) DumpStream(o, *stream);
    }
    for (const auto& r : d->Ranges)
      o << "  range " << r->Name << ' ' << r->StartAddress << ' ' << r->EndAddress << '\n';
  }
  o << "bra " << g.BRAPacket.size() << ' ' << g.BRABlocks.size() << '\n';
  o << "automator";
  for (const auto& tagRow : g.strAutomator) {
    for (const auto& cell : tagRow) o << '|' << cell;
  }
  // Summing the flags gives the number of colours taken, as long as a used entry is marked with 1.
  int64_t used = 0;
  for (int64_t flag : g.ColorUsed) used += flag;
  o << "\ncolours used " << used << " recent " << g.OpenRecentFileName.size() << " separator "
    << g.strDecimalSeparator << " frame bits " << g.iFrameBits.size() << '\n';

  const Window1State& w = s.Window1;
  o << "settings " << w.iSWLevel << ' ' << w.iPCMFreq << ' ' << w.strCreator << ' '
    << w.strScriptDefArray.size() << ' ' << w.strQorMsg[5] << ' ' << w.iNbrMsg[0] << ' ' << w.FileToSave
    << ' ' << w.flgScriptWasEdited << '\n';
  return o.str();
}

// Every record that a state holds through a shared pointer.
// The event records of a state: the events of the list and of the clipboard
// with their frames, and the template events and frames.
std::set<const void*> EventRecords(const Session& s) {
  // Plain addresses let records of different types share one set. A record reached by two paths is
  // stored once, so the size counts distinct records.
  std::set<const void*> records;
  auto event = [&records](const std::shared_ptr<const MsgEvent>& e) {
    records.insert(e.get());
    for (const auto& frame : e->Frames) records.insert(frame.get());
  };
  const MessagesModule& m = s.Messages;
  for (const auto* list : {&m.EventList, &m.CopyList}) {
    for (const auto& e : *list) event(e);
  }
  for (const auto& frame : {m.DumSSP, m.DumPause, m.DumWrite, m.DumRead, m.DumPingCmd})
    records.insert(frame.get());
  event(m.DumPing);
  event(m.DumFrame);
  return records;
}

// Every record of a state other than the event records and the script's.
std::set<const void*> OtherRecords(const Session& s) {
  // Holds rows, stream sets, streams, BRA blocks and packets, and devices with their parts.
  // SnapshotSharingEvents has to duplicate these, while it keeps the records from EventRecords.
  std::set<const void*> records;
  const MessagesModule& m = s.Messages;
  for (const auto& row : m.ChannelContent) records.insert(row.get());

  auto stream = [&records](const std::shared_ptr<Stream>& st) {
    records.insert(st.get());
    for (const auto& block : st->BRABlocks) records.insert(block.get());
  };
  const Module1Module& g = s.Module1;
  for (const auto& set : g.Streams) {
    // Skipping null sets keeps a null address out of the result, which would otherwise look like a
    // record shared by two states.
    if (!set) continue;
    records.insert(set.get());
    for (const auto& st : set->DataStream) stream(st);
  }
  for (const auto& d : g.Devices) {
    records.insert(d.get());
    for (const auto& p : d->Ports) {
      records.insert(p.get());
      // The carried stream is already in the result through set A. If a copy had split it into two
      // records, the set would grow and the size comparison in the tests would fail.
      for (const auto& st : p->Streams) stream(st);
    }
    for (const auto& r : d->Registers) records.insert(r.get());
    for (const auto& r : d->Ranges) records.insert(r.get());
    for (const auto& r : d->CapturedRegisters) records.insert(r.get());
  }
  for (const auto& packet : g.BRAPacket) records.insert(packet.get());
  for (const auto& block : g.BRABlocks) records.insert(block.get());
  return records;
}

// Joins the two groups above and adds the script's records, which neither of them contains.
std::set<const void*> Records(const Session& s) {
  std::set<const void*> records = EventRecords(s);
  const std::set<const void*> others = OtherRecords(s);
  records.insert(others.begin(), others.end());
  for (const auto& e : s.Messages.ScriptList) {
    records.insert(e.get());
    for (const auto& frame : e->Frames) records.insert(frame.get());
  }
  return records;
}

// Changes every part of a state: values, frames, lists, streams, devices
// and settings.
void ChangeEverything(Session& s) {
  MessagesModule& m = s.Messages;
  // (The script's records are changed through the records it was made of.)
  for (const auto* list : {&m.EventList, &m.CopyList}) {
    for (const auto& event : *list) {
      event->ParameterValue[0] = "changed";
      event->Code = "9";
      for (const auto& frame : event->Frames) {
        frame->ParameterValue[0] = "changed";
        frame->Name = "READ";
      }
      // The removal waits until the loop over the frames has ended, as erasing inside it would
      // invalidate the iterator.
      if (!event->Frames.empty()) event->RemoveFrame(0);
    }
  }
  AddNewEvent(s, EventKind::Write);
  AddNewEvent(s, EventKind::SetFrameShape);
  // Inserting in front shifts every event that was already there, so a shared list would show it
  // at once.
  m.InsertEvent(0, std::make_shared<MsgEvent>("Comment"));
  m.AddScriptItem(std::make_shared<MsgEvent>("WRITE"));
  m.CopyList.push_back(std::make_shared<MsgEvent>("READ"));
  // Index 0 is used without a check here and for ports, registers and ranges below, so the state
  // must be filled the way FilledSession does it.
  m.ChannelContent[0]->ParameterValue[0] = "B0 - B0";
  m.AddContent(std::make_shared<Content>());
  for (const auto& frame : {m.DumSSP, m.DumPause, m.DumWrite, m.DumRead, m.DumPingCmd}) {
    frame->ParameterValue[0] = "7";
  }
  m.DumFrame->ParameterValue[0] = "5";
  m.DumPing->ParameterValue[0] = "1 - Yes";

  Module1Module& g = s.Module1;
  for (size_t set = 0; set < 4; ++set) {
    g.Streams[set]->iBusFrequency = 24576000;
    for (const auto& stream : g.Streams[set]->DataStream) {
      stream->Name += "x";
      stream->iSampleLength = 24;
      stream->BuildPayloadDataBlock();
      stream->BRABlocks.push_back(std::make_shared<BRABlock>());
    }
    // The new stream is added after the loop over the same vector, because growing it during the
    // loop could move its elements.
    AddStream(g, set, NewStream("new", 4, 0));
  }
  for (const auto& device : g.Devices) {
    device->Name = "Renamed";
    device->Manufacturer = "Other";
    device->CapturedRegisters.push_back(std::make_shared<ZELRegister>());
    device->Ports[0]->Name = "DP9";
    device->Ports[0]->Register[0] = 0;
    device->Registers[0]->Name = "Other";
    // The three bit field lists grow together so that their entries still match.
    device->Registers[0]->BitFieldName.push_back("More");
    device->Registers[0]->BitFieldStartBit.push_back(2);
    device->Registers[0]->BitFieldStopBit.push_back(3);
    device->Ranges[0]->Name = "Other";
  }
  // Through the port: the copy's own stream in set A changes with it.
  g.Devices[0]->Ports[0]->Streams[0]->iPortFlowMode = 3;
  // Added after the device loop for the same reason as the streams, and also because this device
  // has no port at index 0.
  g.Devices.push_back(std::make_shared<Device>("New"));
  g.BRAPacket.push_back(std::make_shared<BRA>());
  g.BRABlocks.push_back(std::make_shared<BRABlock>());
  g.strAutomator[0][1] = "changed";
  // FilledSession writes only row 0 of the table, so this reaches a row that was untouched before.
  g.strAutomator[50][0] = "<NEW>";
  g.GetSlotColor();
  g.OpenRecentFileName.push_back("b.lst");
  g.strDecimalSeparator = ";";
  // Describe prints just the size of this vector; a change of its values alone would not show
  // there.
  g.iFrameBits.assign(8, 1);

  Window1State& w = s.Window1;
  w.iSWLevel = 3300;
  w.iPCMFreq = 12288000;
  w.strCreator = "Someone else";
  w.strScriptDefArray.push_back("line 2");
  w.strQorMsg[5] = "changed";
  w.iNbrMsg[0] = 9;
  w.FileToSave = "/d/b.lst";
  w.flgScriptWasEdited = 1;
}

// ---------------------------------------------------------------------------
// DeepCopy

TEST(SessionDeepCopy, CopyEqualsTheSourceAndSharesNoRecord) {
  // Equal text shows that the contents came across, and disjoint address sets show that they came
  // across as new records. Either check alone could pass with a faulty copy.
  const Session original = FilledSession();
  const Session copy = DeepCopy(original);
  EXPECT_EQ(Describe(copy), Describe(original));

  const std::set<const void*> mine = Records(original);
  const std::set<const void*> theirs = Records(copy);
  // A lower bound keeps the test from passing with nearly empty sets, which would be disjoint
  // without proving much.
  EXPECT_GT(mine.size(), 40u);
  // Equal sizes mean that no record was split in two or merged on the way.
  EXPECT_EQ(theirs.size(), mine.size());
  for (const void* record : theirs) EXPECT_EQ(mine.count(record), 0u) << "record shared with the source";
}

// A record by record copy could easily give each device its own clone of the carried stream. The
// copy must keep the links: both ports point to the copy's stream in set A and not to the
// source's.
TEST(SessionDeepCopy, RecordHeldTwiceStaysOneRecordInTheCopy) {
  const Session original = FilledSession();
  const Session copy = DeepCopy(original);
  const auto& setA = copy.Module1.Streams[0]->DataStream;
  ASSERT_EQ(copy.Module1.Devices.size(), 2u);
  for (const auto& device : copy.Module1.Devices) {
    SCOPED_TRACE(device->Name);
    ASSERT_EQ(device->Ports[0]->Streams.size(), 1u);
    EXPECT_EQ(device->Ports[0]->Streams[0], setA[0]);
    EXPECT_NE(device->Ports[0]->Streams[0], original.Module1.Streams[0]->DataStream[0]);
  }
  // So is its BRA block.
  EXPECT_EQ(copy.Module1.Devices[0]->Ports[0]->Streams[0]->BRABlocks[0], setA[0]->BRABlocks[0]);
}

TEST(SessionDeepCopy, ChangingTheCopyLeavesTheSourceUnchanged) {
  const Session original = FilledSession();
  // The text is taken before the change, because a later one could already contain a leaked edit.
  const std::string before = Describe(original);
  Session copy = DeepCopy(original);

  ChangeEverything(copy);

  // Makes sure that the changes are visible in the text at all; otherwise the next check would
  // prove nothing.
  EXPECT_NE(Describe(copy), before);
  EXPECT_EQ(Describe(original), before);
  // The change made through a device's port reached the copy's set A only.
  EXPECT_EQ(copy.Module1.Streams[0]->DataStream[0]->iPortFlowMode, 3);
  EXPECT_EQ(original.Module1.Streams[0]->DataStream[0]->iPortFlowMode, 0);
  // The source's own link between port and stream set is intact too.
  EXPECT_EQ(original.Module1.Devices[0]->Ports[0]->Streams[0], original.Module1.Streams[0]->DataStream[0]);
}

TEST(SessionDeepCopy, ChangingTheSourceLeavesTheCopyUnchanged) {
  Session original = FilledSession();
  const Session copy = DeepCopy(original);
  const std::string before = Describe(copy);

  ChangeEverything(original);
  // Resetting comes on top of the edits, so the copy must also outlive the clearing of the
  // source's lists.
  ResetAllArray(original);

  EXPECT_EQ(Describe(copy), before);
}

TEST(SessionSnapshotSharingEvents, SharesTheEventRecordsAndCopiesEveryOther) {
  const Session original = FilledSession();
  const Session copy = SnapshotSharingEvents(original);
  EXPECT_EQ(Describe(copy), Describe(original));
  // Equal address sets mean the same record objects, templates included, not merely equal
  // contents.
  EXPECT_EQ(EventRecords(copy), EventRecords(original));

  const std::set<const void*> mine = OtherRecords(original);
  const std::set<const void*> theirs = OtherRecords(copy);
  // FilledSession alone adds 29 such records: 8 streams with 8 BRA blocks, 2 devices with 4 parts
  // each, a packet, a block and a row.
  EXPECT_GT(mine.size(), 20u);
  EXPECT_EQ(theirs.size(), mine.size());
  for (const void* record : theirs) EXPECT_EQ(mine.count(record), 0u) << "record shared with the source";
  // A record held twice stays one record in the copy.
  EXPECT_EQ(copy.Module1.Devices[0]->Ports[0]->Streams[0], copy.Module1.Streams[0]->DataStream[0]);
}

TEST(SessionSnapshotSharingEvents, AnEditOfTheSourceChangesACopyOfTheSharedRecord) {
  Session original = FilledSession();
  const Session copy = SnapshotSharingEvents(original);
  const std::string before = Describe(copy);
  MessagesModule& messages = original.Messages;
  // Event 1 is a macro event with frames.
  const std::shared_ptr<MsgEvent> shared = messages.EventList[1];
  ASSERT_FALSE(shared->Frames.empty());

  // EditEvent is the way to change an event once a snapshot exists: it puts a copy into the list
  // and returns that. Writing through a pointer obtained earlier would change what the snapshot
  // reads.
  MsgEvent* edited = messages.EditEvent(1);
  ASSERT_NE(edited, nullptr);
  EXPECT_NE(edited, shared.get());
  edited->ParameterValue[0] = "edited";
  // The frames must have been copied along with the event, or this write would reach the
  // snapshot's frame.
  edited->Frames[0]->ParameterValue[0] = "edited";
  edited->ParameterName.Set(0, "edited");
  EXPECT_EQ(Describe(copy), before);
  EXPECT_EQ(copy.Messages.EventList[1], shared);
  // The copy is the list's own: a second edit changes it in place.
  EXPECT_EQ(messages.EditEvent(1), edited);
}

TEST(SessionSnapshotSharingEvents, ARecordNoSnapshotReadsIsChangedInPlace) {
  // Callers keep the record AddNewEvent returns and change it after other
  // edits of the list.
  Session s = OpenedSession();
  const std::shared_ptr<MsgEvent> held = AddNewEvent(s, EventKind::Write);
  MessagesModule& messages = s.Messages;
  // The caller holds the record as well, yet no copy is made. Being held elsewhere is not what
  // triggers one, so the kept pointer stays the list's own record.
  EXPECT_EQ(messages.EditEvent(0), held.get());
  // The list has one event, so index 1 is just past its end; both bad indexes give null, which
  // callers have to check.
  EXPECT_EQ(messages.EditEvent(1), nullptr);
  EXPECT_EQ(messages.EditEvent(-1), nullptr);
}

TEST(SessionDeepCopy, EmptyStateCopies) {
  // This state was never opened, so its templates and stream sets are null and DeepCopy has to
  // carry the nulls over. Describe would dereference them, which is why single fields are
  // compared.
  const Session empty;
  const Session copy = DeepCopy(empty);
  EXPECT_TRUE(copy.Messages.EventList.empty());
  EXPECT_EQ(copy.Messages.DumWrite, nullptr);
  for (const auto& set : copy.Module1.Streams) EXPECT_EQ(set, nullptr);
  EXPECT_TRUE(copy.Module1.Devices.empty());
  EXPECT_EQ(copy.Window1.iSWLevel, empty.Window1.iSWLevel);
}

// ---------------------------------------------------------------------------
// Two states side by side

// A CONFIGURE DATA PORT event on stream "A0" of `s`, expanded; its frames.
std::vector<std::string> ConfigureDataPortOnA0(Session& s) {
  const auto event = AddNewEvent(s, EventKind::ConfigureDataPort);
  // Parameter 4 selects the stream, and it must be set before the expansion below reads it.
  event->ParameterValue[4] = "A0 - first";
  SetMacroParameters(s, s.Messages.EventItemCount - 1);
  std::vector<std::string> frames;
  // The returned pointer still refers to the event in the list, so its frames are there after the
  // expansion.
  for (const auto& frame : event->Frames) frames.push_back(frame->Summary());
  return frames;
}

TEST(TwoSessions, EachExpandsWithItsOwnStreamLibrary) {
  Session a = OpenedSession();
  Session b = OpenedSession();
  // Both states have a stream A0 with the same name but different lengths and flow modes, so a
  // lookup in the wrong library shows up in the frame data.
  AddStream(a.Module1, 0, NewStream("first", 16, 1));
  AddStream(b.Module1, 0, NewStream("first", 24, 2));

  const std::vector<std::string> inA = ConfigureDataPortOnA0(a);
  ASSERT_EQ(inA.size(), 10u);
  // Flow mode and sample length less one, each from the state's own stream.
  EXPECT_EQ(inA[0], "DA=1, RA=0x0102, D=0x01");
  // The sample length is 16, and 16 - 1 = 15 is written as 0x0F.
  EXPECT_EQ(inA[1], "DA=1, RA=0x0103, D=0x0F");
  EXPECT_EQ(b.Messages.EventItemCount, 0);

  const std::vector<std::string> inB = ConfigureDataPortOnA0(b);
  ASSERT_EQ(inB.size(), 10u);
  EXPECT_EQ(inB[0], "DA=1, RA=0x0102, D=0x02");
  // Here the length is 24, and 24 - 1 = 23 is 0x17.
  EXPECT_EQ(inB[1], "DA=1, RA=0x0103, D=0x17");
  EXPECT_NE(inA, inB);

  // Working on b leaves a as it was: its event, its count, its expansion.
  const std::string aBefore = Describe(a);
  AddNewEvent(b, EventKind::Write);
  AddNewEvent(b, EventKind::DeviceEnumeration);
  // Changes the stream that b's first event refers to, then expands that event again, so b's
  // frames are rewritten while a is being watched.
  b.Module1.Streams[0]->DataStream[0]->iSampleLength = 32;
  SetMacroParameters(b, 0);
  ResetAllArray(b);
  b.Window1.iSWLevel = 3300;
  EXPECT_EQ(Describe(a), aBefore);
  // Expanding a's event once more must give the same text, which shows that it still finds its own
  // stream after b was reset.
  SetMacroParameters(a, 0);
  EXPECT_EQ(Describe(a), aBefore);
  EXPECT_EQ(b.Messages.EventItemCount, 0);
}

TEST(TwoSessions, EachSendsMessagesFromItsOwnTables) {
  Session a = OpenedSession();
  Session b = OpenedSession();
  // Only a gets a message table; b keeps what a newly opened state has.
  a.Window1.strQorMsg[3] = "Boot done";
  a.Window1.iNbrMsg[0] = 3;
  a.Window1.iMsgDevID[0] = 14;
  a.Window1.iMsgRegID[0] = 0x1C0;

  for (Session* s : {&a, &b}) {
    const auto event = AddNewEvent(*s, EventKind::SendMessage);
    // The text is in capitals while the entry in a's table is "Boot done", and a's frame still
    // gets D=3, so the match ignores case.
    event->ParameterValue[0] = "BOOT DONE";
    SetMacroParameters(*s, s->Messages.EventItemCount - 1);
  }
  EXPECT_EQ(a.Messages.EventList[0]->Frames[0]->Summary(), "DA=14, RA=0x1C0, D=3");
  // Without a matching entry the data is -1, and device and register stay at zero.
  EXPECT_EQ(b.Messages.EventList[0]->Frames[0]->Summary(), "DA=0, RA=0x0, D=-1");
  EXPECT_EQ(b.Window1.strQorMsg[3], "");
}

TEST(TwoSessions, TemplatesAndStartUpAreTheirOwn) {
  Session a = OpenedSession();
  Session b = OpenedSession();
  // The expansion of a new macro rewrites the values of its frames; their names stay the template's.
  a.Messages.DumWrite->ParameterName[1] = "Changed (RA)";
  // The frame takes its parameter names from the WRITE template of its own state, so the changed
  // name may appear in a's event but not in b's.
  const auto fromA = AddNewEvent(a, EventKind::ConfigureChannels);
  const auto fromB = AddNewEvent(b, EventKind::ConfigureChannels);
  EXPECT_EQ(fromA->Frames[0]->ParameterName[1], "Changed (RA)");
  EXPECT_EQ(fromB->Frames[0]->ParameterName[1], b.Messages.DumWrite->ParameterName[1]);
  // Rules out that the change had reached b's template as well, in which case the comparison above
  // would still pass.
  EXPECT_NE(b.Messages.DumWrite->ParameterName[1], "Changed (RA)");

  // Opening one state again leaves the other's sets and templates alone.
  const auto setOfB = b.Module1.Streams[0];
  const auto writeOfB = b.Messages.DumWrite;
  // Runs the start-up again on a state in use, this time with a comma as separator, so that a
  // value shared by both states would change in b too.
  InitSharedState(a, ",");
  EXPECT_EQ(b.Module1.Streams[0], setOfB);
  EXPECT_EQ(b.Messages.DumWrite, writeOfB);
  EXPECT_EQ(b.Module1.strDecimalSeparator, ".");
  EXPECT_EQ(a.Module1.strDecimalSeparator, ",");
}

}  // namespace
}  // namespace corvalis
