/*
 * Tests the state behind the event list: the events, the script, the stream content rows and the
 * template records. The add, insert, remove, set and clear calls change a list together with its
 * count, so callers must not change the vectors directly if the counts matter. The Dum templates
 * are null until BuildTemplates runs; after that new events and frames are made by copying from
 * them. Each MessagesModule owns its lists and templates, so two of them can be used side by side.
 */
#include "core/model/messages.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace corvalis {
namespace {

// A new event-list state of its own for each test.
class MessagesTest : public ::testing::Test {
 protected:
  MessagesModule Messages;
};

// One expected parameter entry: its name, its start value and its edit kind, in the order of the
// record's three parallel arrays.
struct Expected {
  const char* name;
  const char* value;
  int64_t edit;
};

// Compares a Frame or a MsgEvent with the expected entries and also demands that the entries past
// them are blank with edit kind 0, so stray data beyond the count is found. The ASSERT ends only
// this helper; the calling test goes on with its next line.
template <typename Record>
void ExpectParameters(const Record& record, const std::vector<Expected>& want) {
  ASSERT_EQ(record.ParameterCount, static_cast<int64_t>(want.size())) << record.Name;
  for (size_t i = 0; i < record.ParameterName.size(); ++i) {
    if (i < want.size()) {
      EXPECT_EQ(record.ParameterName[i], want[i].name) << record.Name << " " << i;
      EXPECT_EQ(record.ParameterValue[i], want[i].value) << record.Name << " " << i;
      EXPECT_EQ(record.ParameterEdit[i], want[i].edit) << record.Name << " " << i;
    } else {
      EXPECT_EQ(record.ParameterName[i], "") << record.Name << " " << i;
      EXPECT_EQ(record.ParameterValue[i], "") << record.Name << " " << i;
      EXPECT_EQ(record.ParameterEdit[i], 0) << record.Name << " " << i;
    }
  }
}

TEST_F(MessagesTest, Templates) {
  // A template pointer is null before BuildTemplates, so code that copies from one has to run
  // after it.
  EXPECT_EQ(Messages.DumSSP, nullptr);
  Messages.BuildTemplates();
  // The PING frame and the PING event start with the same three parameters, so one table checks
  // both.
  const std::vector<Expected> ping = {{"Stream Sync Point (SSP)", "0 - No", 1},
                                      {"Bus Request (BREQ)", "0 - No", 1},
                                      {"Bus Release (BREL)", "0 - No", 1}};

  // A failed ASSERT stops the test here, before the null pointer would be dereferenced below.
  ASSERT_NE(Messages.DumSSP, nullptr);
  EXPECT_EQ(Messages.DumSSP->Name, "Set SSP");
  ExpectParameters(*Messages.DumSSP, {{"Period (P)", "0", 1}});
  EXPECT_EQ(Messages.DumPause->Name, "Clock Pause");
  ExpectParameters(*Messages.DumPause,
                   {{"Restart Delay in frames (RD)", "1", 1}, {"Stopping Frame (SF)", "1 - Yes", 1}});
  EXPECT_EQ(Messages.DumWrite->Name, "WRITE");
  ExpectParameters(*Messages.DumWrite, {{"Device Address (DA)", "0", 1},
                                        {"Register Address (RA)", "0x0000", 1},
                                        {"Register Data (D)", "0x00", 1}});
  EXPECT_EQ(Messages.DumRead->Name, "READ");
  ExpectParameters(*Messages.DumRead, {{"Device Address (DA)", "0", 1},
                                       {"Register Address (RA)", "0x0000", 1},
                                       {"Clash Data (CD)", "0x00", 1}});
  EXPECT_EQ(Messages.DumPingCmd->Name, "PING");
  ExpectParameters(*Messages.DumPingCmd, ping);
  for (const auto& frame :
       {Messages.DumSSP, Messages.DumPause, Messages.DumWrite, Messages.DumRead, Messages.DumPingCmd}) {
    EXPECT_EQ(frame->Editable, 1) << frame->Name;
  }

  // The PING event is a record of its own beside the PING frame DumPingCmd: it has a code and a
  // frame list, which starts empty.
  EXPECT_EQ(Messages.DumPing->Name, "PING");
  EXPECT_EQ(Messages.DumPing->Code, "1");
  EXPECT_EQ(Messages.DumPing->FrameCount, 0);
  EXPECT_TRUE(Messages.DumPing->Frames.empty());
  ExpectParameters(*Messages.DumPing, ping);

  EXPECT_EQ(Messages.DumFrame->Name, "Frame Start");
  EXPECT_EQ(Messages.DumFrame->Code, "2");
  EXPECT_EQ(Messages.DumFrame->FrameCount, 0);
  ExpectParameters(*Messages.DumFrame, {{"Repeat", "1", 1},
                                        {"Row Control (ROW)", "0 - 48 Rows", 0},
                                        {"Column Control (COL)", "0 - 2 Columns", 0},
                                        {"Ping Request (PREQ)", "0 - No", 0},
                                        {"Static Sync (SS)", "0xB1", 1},
                                        {"Select PHY (PHY)", "Repeat - previous value", 0},
                                        {"Dynamic Sync (DS)", "Valid", 1},
                                        {"Parity (P)", "Valid", 0},
                                        {"Negative Acknowledgment (NAK)", "0 - No", 1},
                                        {"Positive Acknowledgment (ACK)", "0 - No", 1}});
  // The name "Repeat" has no parentheses, so its value stands alone at the start, and "Repeat -
  // previous value" is cut to "Repeat".
  EXPECT_EQ(Messages.DumFrame->Summary(),
            "1, ROW=0, COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0");

  // A Frame Start made from the template carries the template's edit kinds.
  MsgEvent inserted;
  inserted.CopyFrom(*Messages.DumFrame);
  // These are the edit kinds of the ten Frame Start parameters in order, the same as in the table
  // above; a copy that left them at their defaults would fail here.
  const std::array<int64_t, 10> kinds = {1, 0, 0, 0, 1, 0, 1, 0, 1, 1};
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(inserted.ParameterEdit[i], kinds[i]) << i;

  // A new frame copied from a template takes its name.
  Frame frame;
  frame.CopyFrom(*Messages.DumWrite);
  EXPECT_EQ(frame.Name, "WRITE");
}

TEST_F(MessagesTest, CountsFollowTheArrays) {
  const auto a = std::make_shared<MsgEvent>("A");
  const auto b = std::make_shared<MsgEvent>("B");
  const auto c = std::make_shared<MsgEvent>("C");
  // AddEvent returns the index of the new entry, 0 for the first and 1 for the second.
  EXPECT_EQ(Messages.AddEvent(a), 0);
  EXPECT_EQ(Messages.AddEvent(b), 1);
  // Inserting before index 1 turns A, B into A, C, B.
  Messages.InsertEvent(1, c);
  ASSERT_EQ(Messages.EventItemCount, 3);
  EXPECT_EQ(Messages.EventList[1], c);
  // An index past the end still adds the event. The same record may stand in the list twice, and
  // each place counts.
  Messages.InsertEvent(99, c);
  EXPECT_EQ(Messages.EventItemCount, 4);
  // Taking out A leaves three entries with C in front, so the valid indexes are 0 to 2 and the
  // next two calls must do nothing.
  Messages.RemoveEvent(0);
  Messages.RemoveEvent(-1);
  Messages.RemoveEvent(4);
  EXPECT_EQ(Messages.EventItemCount, 3);
  EXPECT_EQ(Messages.EventList[0], c);
  // SetEvents replaces the list, so the count drops from 3 to 1 instead of growing to 4.
  Messages.SetEvents({a});
  EXPECT_EQ(Messages.EventItemCount, 1);
  Messages.ClearEvents();
  EXPECT_EQ(Messages.EventItemCount, 0);
  EXPECT_TRUE(Messages.EventList.empty());

  // The script has its own list and count, and accepts the records already used for events.
  EXPECT_EQ(Messages.AddScriptItem(a), 0);
  EXPECT_EQ(Messages.AddScriptItem(b), 1);
  EXPECT_EQ(Messages.ScriptListCount, 2);
  Messages.SetScript({a, b, c});
  EXPECT_EQ(Messages.ScriptListCount, 3);
  Messages.ClearScript();
  EXPECT_EQ(Messages.ScriptListCount, 0);

  const auto row = std::make_shared<Content>();
  EXPECT_EQ(Messages.AddContent(row), 0);
  // Inserting at index 0 pushes the first row to index 1, where the check below looks for it.
  Messages.InsertContent(0, std::make_shared<Content>());
  EXPECT_EQ(Messages.iStreamCount, 2);
  EXPECT_EQ(Messages.ChannelContent[1], row);
  Messages.RemoveContent(1);
  EXPECT_EQ(Messages.iStreamCount, 1);
  // The same row given three times counts as three entries; duplicates are not merged.
  Messages.SetContent({row, row, row});
  EXPECT_EQ(Messages.iStreamCount, 3);
  Messages.ClearContent();
  EXPECT_EQ(Messages.iStreamCount, 0);
}

TEST_F(MessagesTest, NewStateHasStartValues) {
  EXPECT_TRUE(Messages.EventList.empty());
  EXPECT_EQ(Messages.EventItemCount, 0);
  EXPECT_TRUE(Messages.ScriptList.empty());
  EXPECT_EQ(Messages.ScriptListCount, 0);
  EXPECT_TRUE(Messages.ChannelContent.empty());
  EXPECT_EQ(Messages.iStreamCount, 0);
  EXPECT_TRUE(Messages.CopyList.empty());
  // The braced list works only because these five pointers have the same type; the two event
  // templates are checked separately below.
  for (const auto& frame :
       {Messages.DumSSP, Messages.DumPause, Messages.DumWrite, Messages.DumRead, Messages.DumPingCmd}) {
    EXPECT_EQ(frame, nullptr);
  }
  EXPECT_EQ(Messages.DumPing, nullptr);
  EXPECT_EQ(Messages.DumFrame, nullptr);
}

// Two states: filling one leaves the other as it was.
TEST_F(MessagesTest, StatesAreIndependent) {
  MessagesModule other;
  // Only the fixture's state is filled, in its templates and in each of its lists, before the
  // other one is examined.
  Messages.BuildTemplates();
  Messages.AddEvent(std::make_shared<MsgEvent>("A"));
  Messages.AddScriptItem(std::make_shared<MsgEvent>("A"));
  Messages.AddContent(std::make_shared<Content>());
  Messages.CopyList.push_back(std::make_shared<MsgEvent>("A"));
  EXPECT_TRUE(other.EventList.empty());
  EXPECT_EQ(other.EventItemCount, 0);
  EXPECT_EQ(other.ScriptListCount, 0);
  EXPECT_EQ(other.iStreamCount, 0);
  EXPECT_TRUE(other.CopyList.empty());
  EXPECT_EQ(other.DumWrite, nullptr);

  // Templates built in each state are records of their own.
  other.BuildTemplates();
  // Different pointers alone would not rule out shared contents, so a value is changed in one
  // template and read back from the other.
  EXPECT_NE(other.DumWrite, Messages.DumWrite);
  other.DumWrite->ParameterValue[0] = "7";
  EXPECT_EQ(Messages.DumWrite->ParameterValue[0], "0");
}

}  // namespace
}  // namespace corvalis
