/*
 * Replays lists of register writes through GetStreamInfo and checks the Stream it rebuilds for one
 * slave and port. Load turns the writes of a table row into Write events, so a write's position in
 * the row, counted from 0, is the iStartFrame the checks expect. Port registers are kept per bank,
 * and a frame-control write to 0x60 or 0x70 makes a snapshot of them. Without a snapshot the
 * result keeps the defaults that ExpectDefault tests.
 */
#include "core/libraries/stream_from_port_writes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/model/event_records.h"

namespace corvalis {
namespace {

// Texts for parameters 0, 1 and 2 of a Write event, in this order. They stay strings because a
// device can read "15 - Broadcast".
struct Write {
  std::string da;
  std::string ra;
  std::string d;
};

// Rows fill the members by position, so a member inserted before check shifts the values of
// existing rows. A row without a check would throw std::bad_function_call.
struct Case {
  const char* what;
  std::vector<Write> writes;
  int64_t slave = 3;
  int64_t port = 1;
  std::string overrides;
  std::function<void(const Stream&)> check;
};

// Channels 0 and 1 of port 1 enabled in bank 0: the least that makes a
// frame-control write take a snapshot.
const Write kEnable{"3", "0x120", "0x03"};

// The empty name is the telling value: a snapshot sets one such as "Slave 3, Port 1", while
// iStartFrame 0 could also mean the first event.
void ExpectDefault(const Stream& st) {
  EXPECT_EQ(st.Name, "");
  EXPECT_EQ(st.iNbrOfChannels, 0);
  EXPECT_EQ(st.iSampleLength, 1);
  EXPECT_EQ(st.iSampleInterval, 1);
  EXPECT_EQ(st.iStartFrame, 0u);
}

class StreamFromPortWritesTest : public test_support::SharedStateTest {
 protected:
  // Clears the list first, so no write of one row reaches the next. Events are added through s and
  // read through Messages, which must therefore be the same list.
  void Load(const std::vector<Write>& writes) {
    Messages.ClearEvents();
    for (const Write& w : writes) {
      MsgEvent& e = *AddNewEvent(s, EventKind::Write);
      e.ParameterValue[0] = w.da;
      e.ParameterValue[1] = w.ra;
      e.ParameterValue[2] = w.d;
    }
  }
};

TEST_F(StreamFromPortWritesTest, ReplayTable) {
  // Interval and word length registers hold the value less one: bytes 0x01 and 0x80 give 256 + 128
  // + 1 = 385, and 0x1F gives 32.
  const std::vector<Case> cases = {
      {"no write for the slave", {{"4", "0x120", "0x03"}, {"4", "0x60", "0x00"}}, 3, 1, "", ExpectDefault},
      {"port writes without a frame-control write",
       {kEnable, {"3", "0x103", "0x00"}},
       3,
       1,
       "",
       ExpectDefault},
      {"frame-control write with mask 0",
       {{"3", "0x120", "0x00"}, {"3", "0x60", "0x00"}},
       3,
       1,
       "",
       ExpectDefault},
      {"bank 1 enabled, bank 0 switched to",
       {{"3", "0x130", "0x03"}, {"3", "0x60", "0x00"}},
       3,
       1,
       "",
       ExpectDefault},
      {"next-invert-bank then 0x60 takes bank 1",
       {{"3", "0x102", "0x10"}, {"3", "0x120", "0x01"}, {"3", "0x130", "0x07"}, {"3", "0x60", "0x00"}},
       3,
       1,
       "",
       [](const Stream& st) {
         // Bit 0x10 in 0x102 makes the 0x60 write take bank 1 with mask 0x07; bank 0 would give
         // one channel.
         EXPECT_EQ(st.iNbrOfChannels, 3);
         EXPECT_EQ(st.iPortEnable, 7);
       }},
      {"broadcast writes count, HCtrl of port 15",
       {{"15 - Broadcast", "0x120", "0x03"}, {"3", "0xF26", "0x32"}, {"15", "0x60", "0x00"}},
       3,
       1,
       "",
       [](const Stream& st) {
         // HCtrl 0x32 splits into start 3 and stop 2. Writes to device 15 count for slave 3, and
         // port 15's register reaches port 1.
         EXPECT_EQ(st.iNbrOfChannels, 2);
         EXPECT_EQ(st.iHStart, 3);
         EXPECT_EQ(st.iHStop, 2);
         EXPECT_EQ(st.iStartFrame, 2u);
       }},
      {"0x1A2 acts as 0x22; 0x128, 0x0FF, 0xFFF ignored",
       {kEnable,
        {"3", "0x1A2", "0x05"},
        {"3", "0x128", "0x07"},
        {"3", "0x0FF", "0x07"},
        {"3", "0xFFF", "0x07"},
        {"3", "0x60", "0x00"}},
       3,
       1,
       "",
       [](const Stream& st) {
         // 0x1A2 less 0x80 is 0x122, so data 0x05 gives 5 + 1 = 6. Mask 0x07 from an ignored
         // address would have given three channels.
         EXPECT_EQ(st.iSampleInterval, 6);
         EXPECT_EQ(st.iNbrOfChannels, 2);
       }},
      {"port 0 only through port 15's registers",
       {{"3", "0x020", "0x03"},
        {"3", "0x60", "0x00"},
        {"3", "0xF20", "0x01"},
        {"3", "0x70", "0x00"},
        {"3", "0x60", "0x00"}},
       3,
       0,
       "",
       [](const Stream& st) {
         // The mask 0x03 at 0x020 has no effect; 0x01 sent through 0xF20 gives the one channel.
         EXPECT_EQ(st.iNbrOfChannels, 1);
         EXPECT_EQ(st.iStartFrame, 4u);
       }},
      {"sample interval from both bytes",
       {kEnable, {"3", "0x123", "0x01"}, {"3", "0x122", "0x80"}, {"3", "0x60", "0x00"}},
       3,
       1,
       "",
       [](const Stream& st) { EXPECT_EQ(st.iSampleInterval, 385); }},
      {"word length 0x1F",
       {kEnable, {"3", "0x103", "0x1F"}, {"3", "0x60", "0"}},
       3,
       1,
       "",
       [](const Stream& st) { EXPECT_EQ(st.iSampleLength, 32); }},
      {"word length 0x3F",
       {kEnable, {"3", "0x103", "0x3F"}, {"3", "0x60", "0"}},
       3,
       1,
       "",
       [](const Stream& st) { EXPECT_EQ(st.iSampleLength, 64); }},
      {"offsets per port",
       {kEnable, {"3", "0x124", "0x10"}, {"3", "0x125", "0x02"}, {"3", "0x60", "0"}},
       3,
       1,
       "",
       [](const Stream& st) {
         // Both bytes join into one offset: 2 * 256 + 16 = 528. In the next case 0x127 set to 1
         // keeps them apart as 16 and 2.
         EXPECT_EQ(st.iBlockOffset, 528);
         EXPECT_EQ(st.iSubBlockOffset, 0);
       }},
      {"offsets per channel",
       {kEnable, {"3", "0x124", "0x10"}, {"3", "0x125", "0x02"}, {"3", "0x127", "0x01"}, {"3", "0x60", "0"}},
       3,
       1,
       "",
       [](const Stream& st) {
         EXPECT_EQ(st.iBlockPackingMode, 1);
         EXPECT_EQ(st.iBlockOffset, 16);
         EXPECT_EQ(st.iSubBlockOffset, 2);
       }},
      {"flow, data mode, group count, frame shape and name",
       {kEnable, {"3", "0x102", "0x0E"}, {"3", "0x121", "0x03"}, {"3", "0x60", "0x0A"}},
       3,
       1,
       "",
       [](const Stream& st) {
         // 0x0E is binary 1110: the low two bits give flow mode 2, the next two data mode 3.
         // Frame-control data 0x0A likewise splits into row code 1 and, in its low three bits,
         // column code 2.
         EXPECT_EQ(st.iPortFlowMode, 2);
         EXPECT_EQ(st.iPortDataMode, 3);
         EXPECT_EQ(st.iBlockGroupCount, 4);
         EXPECT_EQ(st.iFrameRows, 1);
         EXPECT_EQ(st.iFrameCols, 2);
         EXPECT_EQ(st.Name, "Slave 3, Port 1");
         EXPECT_EQ(st.ID, 0);
         EXPECT_EQ(st.Enable, 0);
       }},
      {"name of slave 3, port 2",
       {{"3", "0x230", "0x01"}, {"3", "0x70", "0"}},
       3,
       2,
       "",
       [](const Stream& st) { EXPECT_EQ(st.Name, "Slave 3, Port 2"); }},
      {"override of HCtrl holds at later switches",
       {kEnable, {"3", "0x126", "0x11"}, {"3", "0x60", "0"}, {"3", "0x126", "0x11"}, {"3", "0x60", "0"}},
       3,
       1,
       "0x26;0x26=0x32;",
       [](const Stream& st) {
         // The item without '=' does not stop the one after it, and the second write of 0x11 does
         // not displace the override.
         EXPECT_EQ(st.iHStart, 3);
         EXPECT_EQ(st.iHStop, 2);
       }},
      {"last override item without ';' is not applied",
       {kEnable, {"3", "0x126", "0x11"}, {"3", "0x60", "0"}},
       3,
       1,
       "0x21=3;0x26=0x32",
       [](const Stream& st) {
         // Group count 4 comes from the finished item 0x21=3; start and stop come from the written
         // 0x11.
         EXPECT_EQ(st.iBlockGroupCount, 4);
         EXPECT_EQ(st.iHStart, 1);
         EXPECT_EQ(st.iHStop, 1);
       }},
      {"A, A, B, B gives the third",
       {kEnable,
        {"3", "0x60", "0"},
        {"3", "0x60", "0"},
        {"3", "0x103", "0x01"},
        {"3", "0x60", "0"},
        {"3", "0x60", "0"}},
       3,
       1,
       "",
       [](const Stream& st) { EXPECT_EQ(st.iStartFrame, 4u); }},
      {"A, B, A gives the third",
       {kEnable,
        {"3", "0x60", "0"},
        {"3", "0x103", "0x01"},
        {"3", "0x60", "0"},
        {"3", "0x103", "0x00"},
        {"3", "0x60", "0"}},
       3,
       1,
       "",
       [](const Stream& st) { EXPECT_EQ(st.iStartFrame, 5u); }},
      {"A, A gives the second",
       {kEnable, {"3", "0x60", "0"}, {"3", "0x60", "0"}},
       3,
       1,
       "",
       [](const Stream& st) { EXPECT_EQ(st.iStartFrame, 2u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.writes);
    c.check(GetStreamInfo(Messages, c.slave, c.port, c.overrides));
  }
}

// Data wider than a byte is not cut: 0x1FFFF + 1 = 0x20000. Mask 0x1FF keeps its ninth bit in
// iPortEnable, yet the channel count stops at 8.
TEST_F(StreamFromPortWritesTest, DataIsTakenWhole) {
  Load({{"3", "0x120", "0x1FF"}, {"3", "0x122", "0x1FFFF"}, {"3", "0x60", "0"}});
  const Stream st = GetStreamInfo(Messages, 3, 1, "");
  EXPECT_EQ(st.iPortEnable, 0x1FF);
  EXPECT_EQ(st.iNbrOfChannels, 8);
  EXPECT_EQ(st.iSampleInterval, 0x20000);
}

}  // namespace
}  // namespace corvalis
