/*
 * Checks the rows built for the slave list of a capture, comparing either whole rows or chosen
 * cell texts. Rows() runs RefreshSlaveListBox with the small manufacturer list from Table(), on
 * devices placed with AddDevice. The expected order is a block of eight rows per listed slave, by
 * rising address, then the section of group 1 and that of group 2. SlaveFieldRows is also called
 * directly, to check how the six device ID bytes are split.
 */
#include "core/capture/slave_rows.h"

#include <gtest/gtest.h>

#include "register_tab_support.h"

namespace corvalis {
namespace {

using test_regtab::AddDevice;

// ID 0102 is listed twice; the tests expect "Quillfen Audio", so the first entry has to win over
// the later one.
ManufacturerTable Table() {
  ManufacturerTable table;
  LoadManID(table, "0102;Quillfen Audio\r0304;Other\r0102;Duplicate\r");
  return table;
}

std::vector<ListRow> Rows(const ZelCapture& capture) {
  std::vector<ListRow> rows;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this helper returns rows.
  EXPECT_TRUE(RefreshSlaveListBox(capture, Table(), rows));
  return rows;
}

ListRow Row(ListCell a, ListCell b) {
  return ListRow{{a, b}};
}
ListCell Right(const std::string& text) {
  return {text, false, CellAlign::kRight, false};
}
ListCell Plain(const std::string& text) {
  return {text};
}

// The first ID byte holds two fields: 0x15 gives version 1 from the high half and unique ID 5 from
// the low half. Bytes 1 and 2 form the manufacturer, 3 and 4 the part, and byte 5 the class.
TEST(SlaveRows, OneSlaveInGroupOne) {
  ZelCapture capture;
  AddDevice(capture, 3, {0x15, 0x01, 0x02, 0xAB, 0xCD, 0x00}, 1);
  const std::vector<ListRow> expected = {
      Row({"Slave 3", true, CellAlign::kLeft, true}, {"Ea=0x150102ABCD00", true, CellAlign::kDefault, true}),
      Row(Right("Manufacturer ID"), Plain("0x0102 (Quillfen Audio)")),
      Row(Right("Part ID"), Plain("0xABCD")),
      Row(Right("Unique ID"), Plain("0x05")),
      Row(Right("Version"), Plain("1 (DododOzer v1.0)")),
      Row(Right("Class"), Plain("0x00 (no device class defined)")),
      Row(Right("Group"), Plain("1")),
      ListRow{},
      Row({"Group 1 Slaves", true, CellAlign::kLeft, true}, {"", false, CellAlign::kDefault, true}),
      Row(Right("Slave 3"), Plain("(Ea=0x150102ABCD00)")),
      ListRow{},
      ListRow{},
  };
  EXPECT_EQ(Rows(capture), expected);
}

TEST(SlaveRows, BlocksAndGroups) {
  ZelCapture none;
  // A group without members still leaves one blank row, so an empty capture gives two.
  EXPECT_EQ(Rows(none), std::vector<ListRow>(2));

  ZelCapture one;
  AddDevice(one, 5);
  const auto rows = Rows(one);
  // Eight rows for the slave plus two blank group rows; the indexing below depends on this size.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[6].Cells[1].Text, "None");
  EXPECT_EQ(rows[8], ListRow{});
  EXPECT_EQ(rows[9], ListRow{});

  // Slaves by address; devices at 0 and 12 only in group sections, in
  // capture order; two in group 2, none in group 1.
  ZelCapture many;
  AddDevice(many, 7, {}, 2);
  AddDevice(many, 12, {}, 2);
  AddDevice(many, 2);
  AddDevice(many, 0, {}, 0);
  AddDevice(many, 4, {}, 3);
  std::vector<std::string> labels;
  for (const ListRow& row : Rows(many)) labels.push_back(row.Cells[0].Text);
  const std::vector<std::string> expected = {
      "Slave 2", "Manufacturer ID", "Part ID", "Unique ID", "Version", "Class", "Group", "",
      "Slave 4", "Manufacturer ID", "Part ID", "Unique ID", "Version", "Class", "Group", "",
      "Slave 7", "Manufacturer ID", "Part ID", "Unique ID", "Version", "Class", "Group", "",
      "",  // group 1, no member
      "Group 2 Slaves", "Slave 7", "Slave 12", ""};
  EXPECT_EQ(labels, expected);
  // Row 14 is the group row of the second block, 8 + 6. Group 3 is shown there although it gets no
  // section of its own.
  EXPECT_EQ(Rows(many)[14].Cells[1].Text, "3");
}

TEST(SlaveRows, DeviceIdFields) {
  struct Case {
    std::array<uint8_t, 6> id;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, {"0x0000 (\?\?\?)", "0x0000", "0x00", "0", "0x00 (no device class defined)"}},
      {{0x2B, 0x03, 0x04, 0x00, 0x01, 0x7F}, {"0x0304 (Other)", "0x0001", "0x0B", "2 (DododOzer v1.1)", "0x7F (Reserved)"}},
      {{0x3B, 0x01, 0x02, 0xFF, 0xFF, 0x80},
       {"0x0102 (Quillfen Audio)", "0xFFFF", "0x0B", "3", "0x80 (Extended device class)"}},
      {{0xF0, 0x09, 0x09, 0, 0, 0x01}, {"0x0909 (\?\?\?)", "0x0000", "0x00", "15", "0x01 (Reserved)"}},
  };
  for (const Case& c : cases) {
    Device d;
    d.SCP_DevID_0 = c.id[0], d.SCP_DevID_1 = c.id[1], d.SCP_DevID_2 = c.id[2];
    d.SCP_DevID_3 = c.id[3], d.SCP_DevID_4 = c.id[4], d.SCP_DevID_5 = c.id[5];
    const auto rows = SlaveFieldRows(d, Table());
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(rows[k].Cells[1].Text, c.values[k]) << c.values[0];
  }
}

TEST(SlaveRows, MissingDeviceStopsWithRowsSoFar) {
  ZelCapture capture;
  AddDevice(capture, 1);
  capture.CapturedDevices.push_back(nullptr);
  std::vector<ListRow> rows;
  EXPECT_FALSE(RefreshSlaveListBox(capture, Table(), rows));
  // The eight rows of slave 1 stay in the output, and no group rows follow once the null device is
  // met.
  EXPECT_EQ(rows.size(), 8u);
}

}  // namespace
}  // namespace corvalis
