/*
 * Checks the value menus offered for an event parameter. LookupName cuts the abbreviation off a
 * parameter name, and BuildEventListMenu turns the resulting key into entries, each with a text
 * and an enabled flag. Most keys give fixed lists, while "Stream Definition" and "Message Text"
 * are built from the streams in Module1 and the messages in Window1, with disabled entries serving
 * as headings. An unknown key gives an empty menu.
 */
#include "core/events/value_menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

class ValueMenusTest : public test_support::SharedStateTest {
 protected:
  // Drops the enabled flag, so tests that care about headings compare whole entries instead.
  std::vector<std::string> Texts(const std::string& name) {
    std::vector<std::string> texts;
    for (const ValueMenuEntry& entry : BuildEventListMenu(Module1, Window1, name)) texts.push_back(entry.text);
    return texts;
  }

  void AddStreams(int set, const std::vector<std::string>& names) {
    StreamCollection& collection = *Module1.Streams[static_cast<size_t>(set)];
    for (const std::string& name : names) {
      auto stream = std::make_shared<Stream>();
      stream->Name = name;
      collection.DataStream.push_back(stream);
    }
    // The count is kept equal to the vector's size, also when a set is filled in several calls.
    collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
  }
};

// The cut falls at the blank before the parenthesis, so "Channel 3 (Ch3)" keeps its number and a
// single leading character, as in "A (X)", is enough.
TEST(LookupNameTest, CutsBeforeTheBlankAndParenthesis) {
  EXPECT_EQ(LookupName("Device Address (DA)"), "Device Address");
  EXPECT_EQ(LookupName("Channel 3 (Ch3)"), "Channel 3");
  EXPECT_EQ(LookupName("Repeat (CNT)"), "Repeat");
  EXPECT_EQ(LookupName("Stream Definition"), "Stream Definition");
  EXPECT_EQ(LookupName("Message Text"), "Message Text");
  EXPECT_EQ(LookupName("(X)"), "(X)");  // nothing before the parenthesis: the whole name
  EXPECT_EQ(LookupName("A (X)"), "A");
}

// Every key of the table with its entry count, first and last entries.
struct MenuCase {
  const char* name;
  size_t count;
  const char* first;
  const char* last;
};

// Holds the keys whose entries do not depend on shared state; the stream and message menus have
// tests of their own. The last two rows show that a name need only contain "channel", in either
// letter case, to get the activate list. Codes mostly start at 0, but the frequency divider starts
// at 1.
const MenuCase kMenuCases[] = {
    {"Row Control", 32, "0 - 48 rows", "31 - Reserved"},
    {"Column Control", 8, "0 - 2 columns", "7 - 16 columns"},
    {"Data Lane", 7, "0 - Primary Data Lane 0", "6 - Secondary Data Lane 6"},
    {"Data Port", 16, "0 - Data Port 0", "15 - All Data Ports"},
    {"Parity", 2, "Valid", "Invalid"},
    {"Dynamic Sync", 3, "Valid", "Invalid - 2 bit errors"},
    {"Negative Acknowledgment", 2, "0 - No", "1 - Yes"},
    {"Positive Acknowledgment", 2, "0 - No", "1 - Yes"},
    {"Ping Request", 2, "0 - No", "1 - Yes"},
    {"Bus Request", 2, "0 - No", "1 - Yes"},
    {"Bus Release", 2, "0 - No", "1 - Yes"},
    {"Stream Sync Point", 2, "0 - No", "1 - Yes"},
    {"Select PHY", 3, "0 - Basic PHY", "Repeat - previous value"},
    {"Device Address", 16, "0 - Not Enumerated", "15 - Broadcast"},
    {"Group ID", 4, "0 - None", "3 - Reserved"},
    {"Next Invert Bank", 2, "0 - Current Bank", "1 - Invert Bank"},
    {"Port Direction", 2, "0 - Source or Undefined", "1 - Sink"},
    {"Select Bank", 2, "0 - Bank 0", "1 - Bank 1"},
    {"Output Pin", 2, "Trig Out 1", "Trig Out 2"},
    {"Repeat", 1, "Infinite", "Infinite"},
    {"PDM Interface Status", 2, "0 - Disabled", "1 - Enabled"},
    {"Frame Type", 2, "0 - Normal", "1 - Stopping"},
    {"Clock Stop Mode", 2, "0 - ClockStopMode0", "1 - ClockStopMode1"},
    {"Bus Frequency Divider", 4, "1 - Nominal Frequency", "4 - Divide by 4"},
    {"Port Data Mode", 4, "0 - Normal", "3 - Static_1"},
    {"Channel 3", 2, "0 - Deactivate", "1 - Activate"},
    {"my CHANNEL", 2, "0 - Deactivate", "1 - Activate"},
};

TEST_F(ValueMenusTest, EveryKeyHasItsEntries) {
  for (const MenuCase& c : kMenuCases) {
    const std::vector<ValueMenuEntry> entries = BuildEventListMenu(Module1, Window1, c.name);
    // Stops the test on a wrong count, because front() and back() on an empty vector are
    // undefined.
    ASSERT_EQ(entries.size(), c.count) << c.name;
    EXPECT_EQ(entries.front().text, c.first) << c.name;
    EXPECT_EQ(entries.back().text, c.last) << c.name;
    for (const ValueMenuEntry& entry : entries) EXPECT_TRUE(entry.enabled) << c.name << " " << entry.text;
  }
}

// Covers the middle entries, which the first-and-last check above cannot see.
TEST_F(ValueMenusTest, NumberedListsInFull) {
  const std::vector<std::string> rows = Texts("Row Control");
  // The codes do not follow the number of rows: 7 is 147 rows but 8 is 96. The order therefore has
  // to stay as listed, as the position is the code.
  const std::vector<std::string> rowsExpected = {
      "0 - 48 rows",   "1 - 50 rows",   "2 - 60 rows",   "3 - 64 rows",   "4 - 75 rows",   "5 - 80 rows",
      "6 - 125 rows",  "7 - 147 rows",  "8 - 96 rows",   "9 - 100 rows",  "10 - 120 rows", "11 - 128 rows",
      "12 - 150 rows", "13 - 160 rows", "14 - 250 rows", "15 - Reserved", "16 - 192 rows", "17 - 200 rows",
      "18 - 240 rows", "19 - 256 rows", "20 - 72 rows",  "21 - 144 rows", "22 - 90 rows",  "23 - 180 rows",
      "24 - Reserved", "25 - Reserved", "26 - Reserved", "27 - Reserved", "28 - Reserved", "29 - Reserved",
      "30 - Reserved", "31 - Reserved"};
  EXPECT_EQ(rows, rowsExpected);
  const std::vector<std::string> columns = {"0 - 2 columns",  "1 - 4 columns",  "2 - 6 columns",
                                            "3 - 8 columns",  "4 - 10 columns", "5 - 12 columns",
                                            "6 - 14 columns", "7 - 16 columns"};
  EXPECT_EQ(Texts("Column Control"), columns);
  const std::vector<std::string> lanes = {"0 - Primary Data Lane 0",   "1 - Secondary Data Lane 1",
                                          "2 - Secondary Data Lane 2", "3 - Secondary Data Lane 3",
                                          "4 - Secondary Data Lane 4", "5 - Secondary Data Lane 5",
                                          "6 - Secondary Data Lane 6"};
  EXPECT_EQ(Texts("Data Lane"), lanes);
  const std::vector<std::string> ports = Texts("Data Port");
  EXPECT_EQ(ports[9], "9 - Data Port 9");
  EXPECT_EQ(ports[14], "14 - Data Port 14");
  const std::vector<std::string> devices = Texts("Device Address");
  EXPECT_EQ(devices[1], "1 - Device 1");
  EXPECT_EQ(devices[11], "11 - Device 11");
  // Addresses 12 and 13 double as groups 1 and 2, and 14 is the master, so the plain "Device n"
  // pattern ends at 11.
  EXPECT_EQ(devices[12], "12 - Group 1 or Device 12");
  EXPECT_EQ(devices[13], "13 - Group 2 or Device 13");
  EXPECT_EQ(devices[14], "14 - Master");
  // One error takes the singular, unlike the "2 bit errors" of the last entry.
  EXPECT_EQ(Texts("Dynamic Sync")[1], "Invalid - 1 bit error");
}

TEST_F(ValueMenusTest, KeysIgnoreLetterCaseButNotTheAbbreviation) {
  EXPECT_EQ(Texts("device address").size(), 16u);
  // The menu builder does not strip the abbreviation itself, so a full parameter name has to go
  // through LookupName first.
  EXPECT_TRUE(Texts("Device Address (DA)").empty());
  EXPECT_TRUE(Texts("Number of clock cycles").empty());
  EXPECT_TRUE(Texts("").empty());
}

TEST_F(ValueMenusTest, StreamMenuSkipsEmptySetsAndDisablesTheirLabels) {
  // Set A is left without streams, so neither a label nor an entry for it may appear.
  AddStreams(1, {"Left", "Right"});
  StreamCollection& b = *Module1.Streams[1];
  // The label shows the frequency in MHz, 12288000 becoming 12.288, and turns the frame codes into
  // sizes: row code 0 is 48 rows and column code 7 is 16 columns, as in the row and column menus.
  b.iBusFrequency = 12288000;
  b.iFrameRows = 0;
  b.iFrameColumns = 7;
  const std::vector<ValueMenuEntry> expected = {
      {"Set B - 12.288 MHz, 48 x 16", false}, {"B0 - Left", true}, {"B1 - Right", true}};
  EXPECT_EQ(BuildEventListMenu(Module1, Window1, "Stream Definition"), expected);
}

TEST_F(ValueMenusTest, StreamIndexHasNoLeadingZerosAndLabelsClampCodes) {
  std::vector<std::string> names;
  for (int i = 0; i < 11; ++i) names.push_back("S" + std::to_string(i));
  AddStreams(0, names);
  // Row code 15 is a reserved one and is labelled with 48 rows. Column code 9 lies past the last
  // code, 7, and is labelled with 0 columns.
  Module1.Streams[0]->iFrameRows = 15;
  Module1.Streams[0]->iFrameColumns = 9;
  Module1.Streams[0]->iBusFrequency = 24576000;
  const std::vector<std::string> texts = Texts("stream definition");
  // One label plus eleven streams; the last has index 10 and so reads "A10".
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts.front(), "Set A - 24.576 MHz, 48 x 0");
  EXPECT_EQ(texts.back(), "A10 - S10");
}

TEST_F(ValueMenusTest, MessageMenuHeadingsAndTexts) {
  // With no messages of either kind the headings are left out too.
  EXPECT_TRUE(Texts("Message Text").empty());
  // Element 1 counts the user messages in strUserMsg and element 0 the default ones in strQorMsg.
  // A group appears with its heading once its count is above zero.
  Window1.iNbrMsg[1] = 2;
  Window1.strUserMsg[0] = "Hello";
  Window1.strUserMsg[1] = "Bye";
  std::vector<ValueMenuEntry> expected = {
      {"--- User defined debug messages ---", false}, {"Hello", true}, {"Bye", true}};
  EXPECT_EQ(BuildEventListMenu(Module1, Window1, "Message Text"), expected);

  Window1.iNbrMsg[0] = 1;
  Window1.strQorMsg[0] = "Start";
  // The default group goes ahead of the user group, although it was filled later in this test.
  expected.insert(expected.begin(), {{"--- Default debug messages ---", false}, {"Start", true}});
  EXPECT_EQ(BuildEventListMenu(Module1, Window1, "message text"), expected);
}

}  // namespace
}  // namespace corvalis
