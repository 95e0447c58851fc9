// The event builder and the event-type table it works from: what a new event
// of each type looks like is computed from the table and the template
// frames, so these tests check what follows from the table (summaries,
// expansions, independence of new events, name look-ups) rather than
// repeating its rows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

using test_support::OpenedSession;

constexpr size_t kKinds = static_cast<size_t>(EventKind::Unknown);

// The one-line summary of a new event of each kind.
const std::map<EventKind, std::string>& ExpectedSummaries() {
  using K = EventKind;
  static const std::map<EventKind, std::string> summaries = {
      {K::Write, "DA=0, RA=0x0000, D=0x00"},
      {K::Read, "DA=0, RA=0x0000, CD=0x00"},
      {K::Ping, "SSP=0, BREQ=0, BREL=0"},
      {K::UserDefined, "CODE=1, RSV1=0, RSV2=0"},
      {K::Comment, ""},
      {K::FrameStart, "1, ROW=0, COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0"},
      {K::LoopBegin, "CNT=1"},
      {K::LoopEnd, ""},
      {K::Reset, "NBC=2048"},
      {K::ClockPause, "RD=1, SF=0"},
      {K::SetSSP, "P=0"},
      {K::DataLineError, "0, 0, 0"},
      {K::StartStream, "None"},
      {K::StopStream, "None"},
      {K::PDMEnable, "PDM=1"},
      {K::SetFrameShape, "DA=15, BSEL=0, ROW=0, COL=0, P=0"},
      {K::ConfigureDataPort, "DA=1, DP=1, BSEL=0, L=0, S=None, INV=0, MODE=0, DIR=0"},
      {K::DeviceEnumeration, "DA=1, GID=0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00"},
      {K::PrepareChannels, "DA=1, DP=1, Ch1=0, Ch2=0, Ch3=0, Ch4=0, Ch5=0, Ch6=0, Ch7=0, Ch8=0"},
      {K::ConfigureChannels, "DA=1, DP=1, BSEL=0, Ch1=0, Ch2=0, Ch3=0, Ch4=0, Ch5=0, Ch6=0, Ch7=0, Ch8=0"},
      {K::SendMessage, ""},
      {K::SetPageAddress, "DA=1, Addr=0x0000"},
      {K::PrepareClockStop, "M=0"},
      {K::ActivateClockStop, ""},
      {K::SetPcmoClock, "S=None, BSEL=0"},
      {K::ChangeClockGear, "CG=1"},
  };
  return summaries;
}

// The frame values of a new macro event once the expansion has run on it:
// per frame the values of its parameters.
using FrameValues = std::vector<std::vector<std::string>>;

const std::map<EventKind, FrameValues>& ExpectedExpansions() {
  using K = EventKind;
  static const std::map<EventKind, FrameValues> expansions = {
      {K::SetFrameShape, {{"15 - Broadcast", "0x0060", "0x00"}, {"0"}}},
      {K::DeviceEnumeration,
       {{"0", "0x0050", "0x00"},
        {"0", "0x0051", "0x00"},
        {"0", "0x0052", "0x00"},
        {"0", "0x0053", "0x00"},
        {"0", "0x0054", "0x00"},
        {"0", "0x0055", "0x00"},
        {"0", "0x0046", "0x01"}}},
      // "None" resolves to no stream: every access becomes the template's.
      {K::ConfigureDataPort, FrameValues(10, {"0", "0x0000", "0x00"})},
      {K::PrepareChannels, {{"1 - Device 1", "0x0105", "0x00"}}},
      {K::ConfigureChannels, {{"1 - Device 1", "0x0120", "0x00"}}},
      // No message file loaded: the empty text is found at value 0 of the empty tables.
      {K::SendMessage, {{"0", "0x0", "0"}}},
      {K::SetPageAddress, {{"1 - Device 1", "0x0048", "0x00"}, {"1 - Device 1", "0x0049", "0x00"}}},
      {K::PrepareClockStop, {{"15 - Broadcast", "0x0045", "0x01"}}},
      {K::ActivateClockStop, {{"15 - Broadcast", "0x0044", "0x02"}, {"0", "1 - Yes"}}},
      // "None" resolves to no stream: every access becomes the template's.
      {K::SetPcmoClock, FrameValues(4, {"0", "0x0000", "0x00"})},
      {K::ChangeClockGear, {{"14", "0x01C4", "0x00"}}},
  };
  return expansions;
}

// Checks a new event of `type` as the builder made it.
void ExpectNewEvent(const MsgEvent& event, const EventType& type, const MessagesModule& messages) {
  EXPECT_EQ(event.Name, type.name);
  EXPECT_EQ(event.Code, type.code);
  EXPECT_EQ(event.ParameterCount, type.parameterCount);
  for (size_t i = 0; i < MsgEvent::kParameterEntries; ++i) {
    SCOPED_TRACE("parameter " + std::to_string(i));
    // Every entry the table fills, those beyond the count included; the
    // others stay empty.
    const EventParameter unused{"", "", 0};
    const EventParameter& p = i < type.parameters.size() ? type.parameters[i] : unused;
    EXPECT_EQ(event.ParameterName[i], p.name);
    EXPECT_EQ(event.ParameterValue[i], p.value);
    EXPECT_EQ(event.ParameterEdit[i], p.edit);
  }
  EXPECT_EQ(event.Summary(), ExpectedSummaries().at(type.kind));

  EXPECT_EQ(event.FrameCount, static_cast<int64_t>(type.frames.size()));
  ASSERT_EQ(event.Frames.size(), type.frames.size());
  const auto expansion = ExpectedExpansions().find(type.kind);
  if (type.expand) {
    ASSERT_NE(expansion, ExpectedExpansions().end()) << "no expected expansion";
  }
  for (size_t k = 0; k < type.frames.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    ASSERT_NE(event.Frames[k], nullptr);
    const Frame& frame = *event.Frames[k];
    const Frame& source = TemplateOf(messages, type.frames[k]);
    // Name, count, names, edit kinds and flag are those of the template copied.
    EXPECT_EQ(frame.Name, source.Name);
    EXPECT_EQ(frame.ParameterCount, source.ParameterCount);
    EXPECT_EQ(frame.ParameterName, source.ParameterName);
    EXPECT_EQ(frame.ParameterEdit, source.ParameterEdit);
    EXPECT_EQ(frame.Editable, 1);
    if (!type.expand) {
      // Not expanded: the template's values.
      EXPECT_EQ(frame.ParameterValue, source.ParameterValue);
      continue;
    }
    const std::vector<std::string>& values = expansion->second.at(k);
    ASSERT_EQ(frame.ParameterCount, static_cast<int64_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(frame.ParameterValue[i], values[i]) << "value " << i;
  }
}

// A two-channel stream in each of the sets A to D: a builder that ran the
// macro expansion where its type does not would then change the new event
// (a Start Stream would show the stream's channels).
void StockLibrary(Module1Module& module1) {
  for (size_t set = 0; set < 4; ++set) {
    auto& collection = *module1.Streams[set];
    auto stream = std::make_shared<Stream>();
    stream->iNbrOfChannels = 2;
    stream->fSampleRate = 48;
    collection.DataStream.push_back(stream);
    collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
    collection.iBusFrequency = 12288000;
  }
}

// Copies of the template frames, to show that nothing changed them.
std::vector<Frame> TemplateSnapshot(const MessagesModule& messages) {
  std::vector<Frame> frames;
  for (const auto& frame :
       {messages.DumWrite, messages.DumRead, messages.DumSSP, messages.DumPause, messages.DumPingCmd}) {
    frames.emplace_back();
    frames.back().CopyFrom(*frame);
  }
  return frames;
}

void ExpectSameFrames(const std::vector<Frame>& a, const std::vector<Frame>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Name, b[i].Name);
    EXPECT_EQ(a[i].ParameterCount, b[i].ParameterCount);
    EXPECT_EQ(a[i].ParameterName, b[i].ParameterName);
    EXPECT_EQ(a[i].ParameterValue, b[i].ParameterValue);
    EXPECT_EQ(a[i].ParameterEdit, b[i].ParameterEdit);
  }
}

TEST(EventTypeTable, InEventKindOrderWithDistinctNames) {
  const auto types = EventTypes();
  ASSERT_EQ(types.size(), kKinds);
  ASSERT_EQ(kKinds, 26u);
  std::set<std::string> names, builders, buttons;
  for (size_t i = 0; i < types.size(); ++i) {
    const EventType& type = types[i];
    SCOPED_TRACE(type.name);
    EXPECT_EQ(type.kind, static_cast<EventKind>(i));
    EXPECT_EQ(&EventTypeOf(type.kind), &type);
    EXPECT_FALSE(type.name.empty());
    EXPECT_FALSE(type.builder.empty());
    EXPECT_FALSE(type.insertButton.empty());
    EXPECT_TRUE(names.insert(Upper(type.name)).second) << "name used twice (ignoring case)";
    EXPECT_TRUE(builders.insert(type.builder).second) << "builder name used twice";
    EXPECT_TRUE(buttons.insert(type.insertButton).second) << "insert button used twice";
    // Every default has a parameter entry of the event to go to.
    EXPECT_LE(type.parameters.size(), MsgEvent::kParameterEntries);
    EXPECT_LE(type.parameterCount, static_cast<int64_t>(MsgEvent::kParameterEntries));
  }
  EXPECT_THROW(EventTypeOf(EventKind::Unknown), std::out_of_range);
  // The expected tables above cover every kind and only macro kinds expand.
  EXPECT_EQ(ExpectedSummaries().size(), kKinds);
  for (const auto& [kind, values] : ExpectedExpansions()) EXPECT_TRUE(EventTypeOf(kind).expand);
}

TEST(EventTypeTable, KindOfEveryNameExactOrIgnoringCase) {
  for (const EventType& type : EventTypes()) {
    SCOPED_TRACE(type.name);
    EXPECT_EQ(EventKindOf(type.name), type.kind);
    EXPECT_EQ(EventKindOfFileName(type.name), type.kind);
    EXPECT_EQ(EventKindOfFileName(Upper(type.name)), type.kind);
    EXPECT_EQ(EventKindOfFileName(Lower(type.name)), type.kind);
    // The exact form knows the name only as the table spells it.
    for (const std::string& other : {Upper(type.name), Lower(type.name)}) {
      EXPECT_EQ(EventKindOf(other), other == type.name ? type.kind : EventKind::Unknown) << other;
    }
    for (const std::string& other : {type.name + " ", " " + type.name, type.name + "x"}) {
      EXPECT_EQ(EventKindOf(other), EventKind::Unknown) << '"' << other << '"';
      EXPECT_EQ(EventKindOfFileName(other), EventKind::Unknown) << '"' << other << '"';
    }
  }
  struct Case {
    const char* name;
    EventKind exact;
    EventKind file;
  };
  const Case cases[] = {
      {"WRITE", EventKind::Write, EventKind::Write},
      {"write", EventKind::Unknown, EventKind::Write},
      {"Write", EventKind::Unknown, EventKind::Write},
      {"comment", EventKind::Unknown, EventKind::Comment},
      {"Configure Data Port", EventKind::Unknown, EventKind::ConfigureDataPort},
      {"", EventKind::Unknown, EventKind::Unknown},
      {"NO SUCH EVENT", EventKind::Unknown, EventKind::Unknown},
      {"F_Write", EventKind::Unknown, EventKind::Unknown},  // a builder's name is no event name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventKindOf(c.name), c.exact) << c.name;
    EXPECT_EQ(EventKindOfFileName(c.name), c.file) << c.name;
  }
}

TEST(EventBuilders, EveryKindMakesItsEventAsTheLastOne) {
  for (const bool stocked : {false, true}) {
    for (const EventType& type : EventTypes()) {
      SCOPED_TRACE(type.builder);
      SCOPED_TRACE(stocked ? "stocked stream library" : "empty stream library");
      Session s = OpenedSession();  // empty stream sets, templates
      if (stocked) StockLibrary(s.Module1);
      MessagesModule& messages = s.Messages;
      const std::vector<Frame> templates = TemplateSnapshot(messages);

      // The builder returns the new event, complete (and expanded), as the
      // last element: what the main window shows and places.
      const std::shared_ptr<MsgEvent> first = AddNewEvent(s, type.kind);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(messages.EventItemCount, 1);
      ASSERT_EQ(messages.EventList.size(), 1u);
      EXPECT_EQ(messages.EventList.back(), first);
      const std::shared_ptr<MsgEvent> second = AddNewEvent(s, type.kind);
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(messages.EventItemCount, 2);
      ASSERT_EQ(messages.EventList.size(), 2u);
      EXPECT_EQ(messages.EventList[0], first);
      EXPECT_EQ(messages.EventList.back(), second);
      {
        SCOPED_TRACE("first");
        ExpectNewEvent(*first, type, messages);
      }
      {
        SCOPED_TRACE("second");
        ExpectNewEvent(*second, type, messages);
      }

      // Two events of a type are independent of each other and of the templates.
      ASSERT_NE(first, second);
      first->ParameterValue[0] = "changed";
      EXPECT_NE(second->ParameterValue[0], "changed");
      ASSERT_EQ(first->Frames.size(), second->Frames.size());
      for (size_t k = 0; k < first->Frames.size(); ++k) {
        const auto& frame = first->Frames[k];
        EXPECT_NE(frame, second->Frames[k]);
        for (const auto* tpl : {messages.DumWrite.get(), messages.DumRead.get(), messages.DumSSP.get(),
                                messages.DumPause.get(), messages.DumPingCmd.get()}) {
          EXPECT_NE(frame.get(), tpl);
        }
        frame->ParameterValue[0] = "changed";
        EXPECT_NE(second->Frames[k]->ParameterValue[0], "changed");
      }
      {
        SCOPED_TRACE("second after changing the first");
        MsgEvent unchanged;
        unchanged.CopyFrom(*second);
        ExpectNewEvent(unchanged, type, messages);
      }
      ExpectSameFrames(TemplateSnapshot(messages), templates);

      // Builders leave the edited flag to the insertion behind the selection.
      EXPECT_EQ(s.Window1.flgScriptWasEdited, 0);
    }
  }
}

TEST(EventBuilders, BuildsMissingTemplates) {
  Session s = OpenedSession();
  s.Messages.DumRead = nullptr;
  const auto event = AddNewEvent(s, EventKind::DeviceEnumeration);
  ASSERT_NE(s.Messages.DumRead, nullptr);
  EXPECT_EQ(s.Messages.EventList.back(), event);
  ExpectNewEvent(*event, EventTypeOf(EventKind::DeviceEnumeration), s.Messages);
}

TEST(EventBuilders, FailedExpansionLeavesListUnchanged) {
  Session s;  // no stream-library sets: the expansion cannot resolve "None"
  s.Messages.BuildTemplates();
  AddNewEvent(s, EventKind::Write);
  EXPECT_THROW(AddNewEvent(s, EventKind::SetPcmoClock), std::out_of_range);
  EXPECT_EQ(s.Messages.EventItemCount, 1);
  ASSERT_EQ(s.Messages.EventList.size(), 1u);
  EXPECT_EQ(s.Messages.EventList[0]->Name, "WRITE");

  // A kind without a type adds nothing either.
  EXPECT_THROW(AddNewEvent(s, EventKind::Unknown), std::out_of_range);
  EXPECT_EQ(s.Messages.EventItemCount, 1);
  EXPECT_EQ(s.Messages.EventList.size(), 1u);
}

}  // namespace
}  // namespace corvalis
