/*
 * Checks how manufacturer records of the form "hex ID;name" are read into a table and looked up
 * again. EntriesOf loads a text into a fresh table and returns its two parallel arrays as pairs,
 * which a list of cases compares with the expected entries. The later tests load into one table
 * and query it by 16-bit code, since loading adds entries without removing or merging earlier
 * ones.
 */
#include "core/libraries/device_editor_manufacturers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvalis {
namespace {

using Entries = std::vector<std::pair<uint16_t, std::string>>;

Entries EntriesOf(const std::string& text) {
  ManufacturerTable table;
  LoadManID(table, text);
  // An ID and its name share an index, so the loop below relies on both arrays having the same
  // length.
  EXPECT_EQ(table.ManufacturerID.size(), table.ManufacturerName.size());
  Entries entries;
  for (size_t i = 0; i < table.ManufacturerID.size(); ++i)
    entries.emplace_back(table.ManufacturerID[i], table.ManufacturerName[i]);
  return entries;
}

struct TableCase {
  const char* what;
  std::string text;
  Entries expected;
};

// A record counts once a CR or LF ends it. "12345" keeps its first four digits and becomes 0x1234,
// while " 001" is skipped because the blank is no hex digit.
TEST(ManufacturerTableTest, RecordsBecomeEntriesInOrder) {
  const TableCase cases[] = {
      {"two records", "0105;Alpha\r01FA;Beta\r", {{0x0105, "Alpha"}, {0x01FA, "Beta"}}},
      {"long ID cut to four characters", "12345;Gamma\r", {{0x1234, "Gamma"}}},
      {"short ID taken whole", "1A;Delta\r", {{0x001A, "Delta"}}},
      {"lower-case digits", "01fa;beta\r", {{0x01FA, "beta"}}},
      {"third field ignored", "0042;Epsilon;more text\r", {{0x0042, "Epsilon"}}},
      {"empty name kept", "0042;\r", {{0x0042, ""}}},
      {"leading blank of a name kept", "0001; Lead\r", {{0x0001, " Lead"}}},
      {"ID 0", "0;Zero\r", {{0, "Zero"}}},
      {"last record without a line end dropped", "0105;Alpha\r01FA;Beta", {{0x0105, "Alpha"}}},
      {"LF line ends", "0105;Alpha\n01FA;Beta\n", {{0x0105, "Alpha"}, {0x01FA, "Beta"}}},
      {"CR LF line ends", "0105;Alpha\r\n01FA;Beta\r\n", {{0x0105, "Alpha"}, {0x01FA, "Beta"}}},
      {"mixed line ends",
       "0105;Alpha\r\n01FA;Beta\r0042;Eta\n",
       {{0x0105, "Alpha"}, {0x01FA, "Beta"}, {0x42, "Eta"}}},
      {"record without a semicolon skipped", "NoSemicolon\r0105;Alpha\r", {{0x0105, "Alpha"}}},
      {"empty lines skipped", "\r\r\n\n0105;Alpha\r", {{0x0105, "Alpha"}}},
      {"non-hexadecimal ID skipped",
       "0x12;Bad\rG001;Bad\r 001;Bad\r;Empty\r0105;Alpha\r",
       {{0x0105, "Alpha"}}},
      {"empty text", "", {}},
  };
  for (const TableCase& c : cases) EXPECT_EQ(c.expected, EntriesOf(c.text)) << c.what;
}

// Loading the same ID twice keeps both entries, and the lookup still answers with the earlier one.
TEST(ManufacturerTableTest, LoadingAppendsToWhatTheTableHolds) {
  ManufacturerTable table;
  LoadManID(table, "0105;Alpha\r");
  LoadManID(table, "0105;Again\r");
  ASSERT_EQ(2u, table.ManufacturerID.size());
  EXPECT_EQ("Alpha", GetManufacturerName(table, 0x0105));
}

TEST(ManufacturerTableTest, LookupGivesTheFirstEntryOrNothing) {
  ManufacturerTable table;
  // An unknown code gives an empty name, also on an empty table.
  EXPECT_EQ("", GetManufacturerName(table, 0));
  LoadManID(table, "0042;Zeta\r0042;Eta\r0043;\r0;Zero\r");
  EXPECT_EQ("Zeta", GetManufacturerName(table, 0x0042));
  EXPECT_EQ("", GetManufacturerName(table, 0x0043));  // an empty name counts as absent
  EXPECT_EQ("Zero", GetManufacturerName(table, 0));
  EXPECT_EQ("", GetManufacturerName(table, 0x4200));  // all 16 bits compared
  // The first argument is the high byte: 0x01 and 0x02 give 0x0102.
  EXPECT_EQ(0x0102, ManufacturerCode(0x01, 0x02));
  EXPECT_EQ(0xFFFF, ManufacturerCode(0xFF, 0xFF));
}

}  // namespace
}  // namespace corvalis
