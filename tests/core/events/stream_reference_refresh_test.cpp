/*
 * Exercises UpdateEventList, which rewrites the stream reference held in an event so that it shows
 * the stream's present name. A reference such as "A1 - Left" is a set letter, an index into that
 * set and a name, and it is the letter and index that find the stream. The fixture fills sets A
 * and B in the shared Module1, the tests add events, change a stream, run the update and read the
 * same events back. StartStream events also react to a stream's flgWasModified.
 */
#include "core/events/stream_reference_refresh.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

class StreamReferenceRefreshTest : public test_support::SharedStateTest {
 protected:
  void SetUp() override {
    AddStreams(0, {"Speaker", "Left", "Right"});
    AddStreams(1, {"B-zero", "B-one", "B-two", "B-three"});
  }

  // Appends to the set, then takes iNumberOfStream from the vector's size so that the count and
  // the list agree.
  void AddStreams(int set, const std::vector<std::string>& names) {
    StreamCollection& collection = *Module1.Streams[static_cast<size_t>(set)];
    for (const std::string& name : names) {
      auto stream = std::make_shared<Stream>();
      stream->Name = name;
      collection.DataStream.push_back(stream);
    }
    collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
  }

  Stream& StreamAt(int set, int index) {
    return *Module1.Streams[static_cast<size_t>(set)]->DataStream[static_cast<size_t>(index)];
  }

  // A new event of `kind` whose reference reads `reference`.
  MsgEvent& Referring(EventKind kind, const std::string& reference) {
    // Tests keep this reference while they add more events, so an event has to stay at its address
    // as the list grows.
    MsgEvent& event = *AddNewEvent(s, kind);
    // ConfigureDataPort holds its stream reference in value 4, the other kinds used here in value
    // 0.
    event.ParameterValue[kind == EventKind::ConfigureDataPort ? 4 : 0] = reference;
    return event;
  }
};

TEST_F(StreamReferenceRefreshTest, RenamedStreamFollowsInEveryVisitedEvent) {
  MsgEvent& start = Referring(EventKind::StartStream, "A0 - Speaker");
  MsgEvent& stop = Referring(EventKind::StopStream, "A0 - Speaker");
  MsgEvent& port = Referring(EventKind::ConfigureDataPort, "A0 - Speaker");
  MsgEvent& pcmo = Referring(EventKind::SetPcmoClock, "A0 - Speaker");
  // Taken before the rename: the update changes the parameter value but is expected to leave the
  // summary text as it was.
  const std::string startSummary = start.Summary();
  StreamAt(0, 0).Name = "Mic";
  Window1.flgScriptWasEdited = 0;
  UpdateEventList(s);
  EXPECT_EQ(start.ParameterValue[0], "A0 - Mic");
  EXPECT_EQ(stop.ParameterValue[0], "A0 - Mic");
  EXPECT_EQ(port.ParameterValue[4], "A0 - Mic");
  // SetPcmoClock is not among the visited kinds, so its old text stays.
  EXPECT_EQ(pcmo.ParameterValue[0], "A0 - Speaker");
  EXPECT_EQ(start.Summary(), startSummary);
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
}

TEST_F(StreamReferenceRefreshTest, UnresolvedReferencesStay) {
  // The set letter must be upper case, B4 is one past B's last index of 3, and '@' is the
  // character just before 'A'.
  for (const char* reference : {"None", "none", "", "a0 - Speaker", "E0 - x", "B4 - old", "@0 - x"}) {
    MsgEvent& event = Referring(EventKind::StopStream, reference);
    UpdateEventList(s);
    EXPECT_EQ(event.ParameterValue[0], reference);
  }
}

TEST_F(StreamReferenceRefreshTest, BareStreamNameGetsTheName) {
  MsgEvent& event = Referring(EventKind::StopStream, "B1");
  UpdateEventList(s);
  EXPECT_EQ(event.ParameterValue[0], "B1 - B-one");
}

TEST_F(StreamReferenceRefreshTest, IndexWithSeveralDigitsIsReadWhole) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("C" + std::to_string(i));
  AddStreams(2, names);
  // Reading a single digit would find C1 instead and give "C1 - C1".
  MsgEvent& event = Referring(EventKind::StopStream, "C11 - old");
  UpdateEventList(s);
  EXPECT_EQ(event.ParameterValue[0], "C11 - C11");
}

TEST_F(StreamReferenceRefreshTest, UpdatedStreamResetsTheFirstStartStreamOnly) {
  // The Comment events put the two StartStream events at positions 2 and 5, neither at the front
  // nor side by side.
  Referring(EventKind::Comment, "");
  Referring(EventKind::Comment, "");
  MsgEvent& first = Referring(EventKind::StartStream, "A1 - Left");
  // Values 1 to 8 are the channels, so channel n is at n - 1 here. A bare "1" is completed to "1 -
  // Activate", while "" and "Activate", which lack the leading 1, become "0 - Deactivate".
  const std::vector<std::string> before = {"1 - Activate", "0 - Deactivate", "1", "", "Activate",
                                           "1 - Activate", "1 - Activate", "1 - Activate"};
  for (size_t n = 1; n <= 8; ++n) {
    first.ParameterValue[n] = before[n - 1];
    first.ParameterName.Set(n, "x");
    first.ParameterEdit[n] = 0;
  }
  Referring(EventKind::Comment, "");
  Referring(EventKind::Comment, "");
  MsgEvent& second = Referring(EventKind::StartStream, "A1 - Left");
  second.ParameterValue[2] = "5";
  second.ParameterName.Set(2, "kept");
  StreamAt(0, 1).Name = "Both";
  // The first StartStream event that refers to the stream uses up this flag, so the second gets
  // the new name but keeps its channel values.
  StreamAt(0, 1).flgWasModified = 1;

  UpdateEventList(s);
  const std::vector<std::string> after = {"1 - Activate",   "0 - Deactivate", "1 - Activate", "0 - Deactivate",
                                          "0 - Deactivate", "1 - Activate",   "1 - Activate", "1 - Activate"};
  for (size_t n = 1; n <= 8; ++n) {
    EXPECT_EQ(first.ParameterValue[n], after[n - 1]) << n;
    EXPECT_EQ(first.ParameterName[n], "Channel " + std::to_string(n) + " (Ch" + std::to_string(n) + ")");
    EXPECT_EQ(first.ParameterEdit[n], 1);
  }
  EXPECT_EQ(second.ParameterValue[2], "5");
  EXPECT_EQ(second.ParameterName[2], "kept");
  EXPECT_EQ(first.ParameterValue[0], "A1 - Both");
  EXPECT_EQ(second.ParameterValue[0], "A1 - Both");
  EXPECT_EQ(StreamAt(0, 1).flgWasModified, 0);
}

TEST_F(StreamReferenceRefreshTest, StopStreamLeavesTheModifiedFlag) {
  MsgEvent& stop = Referring(EventKind::StopStream, "A1 - Left");
  StreamAt(0, 1).flgWasModified = 1;
  UpdateEventList(s);
  EXPECT_EQ(stop.ParameterValue[0], "A1 - Left");
  // The flag is still set, so the StartStream event added next gets its channels reset and clears
  // it.
  EXPECT_EQ(StreamAt(0, 1).flgWasModified, 1);
  MsgEvent& start = Referring(EventKind::StartStream, "A1 - Left");
  start.ParameterValue[1] = "0";
  UpdateEventList(s);
  EXPECT_EQ(start.ParameterValue[1], "0 - Deactivate");
  EXPECT_EQ(StreamAt(0, 1).flgWasModified, 0);
}

TEST_F(StreamReferenceRefreshTest, DeletedStreamIsFollowedByPosition) {
  MsgEvent& event = Referring(EventKind::StopStream, "A1 - Left");
  auto& streams = Module1.Streams[0]->DataStream;
  streams.erase(streams.begin() + 1);
  // Erasing from the vector does not change the count, so it is set by hand. Right moves from
  // index 2 to 1, where the event's A1 now finds it.
  Module1.Streams[0]->iNumberOfStream = 2;
  UpdateEventList(s);
  EXPECT_EQ(event.ParameterValue[0], "A1 - Right");
}

TEST_F(StreamReferenceRefreshTest, EmptyListDoesNothing) {
  UpdateEventList(s);
  EXPECT_TRUE(Messages.EventList.empty());
}

}  // namespace
}  // namespace corvalis
