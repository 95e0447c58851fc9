/*
 * Builds captures by hand or by a real walk and checks the label and value rows that
 * RefreshStatistics makes from them. Rows fetches the whole list and expects success, and Value
 * then finds a row by its label, so the checks on texts do not hang on row positions. Row numbers
 * and the list size are used where the layout itself is tested. One test feeds counters from an
 * analysed capture, and the last one follows the path where the refresh gives up halfway.
 */
#include "core/capture/capture_statistics.h"

#include <gtest/gtest.h>

#include "command_walk_support.h"
#include "register_tab_support.h"

namespace corvalis {
namespace {

using test_regtab::AddDevice;

std::vector<ListRow> Rows(const ZelCapture& capture) {
  std::vector<ListRow> rows;
  EXPECT_TRUE(RefreshStatistics(capture, rows));
  return rows;
}

// The value of the row labelled `label`, or "(none)".
std::string Value(const std::vector<ListRow>& rows, const std::string& label) {
  // The first match wins, so the repeated empty labels of the spacer rows cannot be told apart
  // here.
  for (const ListRow& row : rows) {
    if (row.Cells[0].Text == label) return row.Cells[1].Text;
  }
  return "(none)";
}

TEST(CaptureStatistics, ValueTexts) {
  ZelCapture c;
  c.iNbrOfPing = 152;
  c.iNbrOfPingNak = 3;
  c.iNbrOfRead = 40;
  c.iNbrOfReadNore = 2;
  c.iNbrOfWrite = 7;
  c.iNbrOfWriteNak = 1;
  c.iNbrOfShapeChange = 3;
  c.iShapes = {1, 2};
  c.iNbrOfSlaveAlert[3] = 4;
  c.iNbrOfSlaveAlert[12] = 9;
  // The sum is 30 over 5 delays, which gives the average of 6 expected below.
  c.iPREQdelay = {2, 17, 5, 2, 4};
  // Of these four addresses only 3 counts as a detected slave, so the expected number is 1.
  for (uint8_t a : {0, 3, 12, 15}) AddDevice(c, a);
  auto port = std::make_shared<DataPort>();
  port->Streams.resize(2);
  // Ports sit on two devices with 2 and 1 streams; the activation row adds streams, not ports,
  // hence 3.
  c.CapturedDevices[2]->Ports.push_back(port);
  c.CapturedDevices[0]->Ports.push_back(std::make_shared<DataPort>());
  c.CapturedDevices[0]->Ports.back()->Streams.resize(1);

  const auto rows = Rows(c);
  // One more than the 36 rows of an empty capture: the delay row appears only once there are
  // delays to report.
  ASSERT_EQ(rows.size(), 37u);
  EXPECT_EQ(Value(rows, "PING"), "152 (3 got a NAK)");
  EXPECT_EQ(Value(rows, "READ"), "40 (0 got a NAK and 2 got a NORE)");
  EXPECT_EQ(Value(rows, "WRITE"), "7 (1 got a NAK and 0 got a NORE)");
  EXPECT_EQ(Value(rows, "PREQ service delay"), "Min : 2, Avg : 6, Max : 17");
  EXPECT_EQ(Value(rows, "Frame shape change"), "3 (2 different shapes detected)");
  EXPECT_EQ(Value(rows, "Detected slaves"), "1");
  EXPECT_EQ(Value(rows, "Slave 3 alert"), "4");
  EXPECT_EQ(Value(rows, "Slave 12 alert"), "(none)");
  EXPECT_EQ(Value(rows, "Data port activation"), "3");
  EXPECT_EQ(rows[0].Cells[0], (ListCell{"General", true, CellAlign::kLeft, false}));
  EXPECT_EQ(rows[1].Cells[0], (ListCell{"Frames", false, CellAlign::kRight, false}));
  EXPECT_EQ(rows[1].Cells[1], (ListCell{"0"}));

  // The average drops its fraction: 3 / 2 gives 1, not 2.
  EXPECT_EQ(PREQDelayText({1, 2}), "Min : 1, Avg : 1, Max : 2");
  EXPECT_EQ(PREQDelayText({0}), "Min : 0, Avg : 0, Max : 0");
  EXPECT_EQ(PREQDelayText({}), "");
}

TEST(CaptureStatistics, EmptyCaptureHasThirtySixRows) {
  const std::vector<std::string> labels = {
      "General", "Frames", "Detected slaves", "", "Commands", "PING", "READ", "WRITE", "", "Events",
      "Slave 0 alert", "Slave 1 alert", "Slave 2 alert", "Slave 3 alert", "Slave 4 alert", "Slave 5 alert",
      "Slave 6 alert", "Slave 7 alert", "Slave 8 alert", "Slave 9 alert", "Slave 10 alert", "Slave 11 alert",
      "SSP (PING or SCP_FrameCtrl)", "Ping Requests (PREQ)", "Bank 0 selection", "Bank 1 selection",
      "Frame shape change", "Memory page change", "Data port activation", "", "Errors", "Parity",
      "Dynamic Sync", "Static Sync", "Misplaced SSP", "Protocol"};
  ZelCapture empty;
  const auto rows = Rows(empty);
  ASSERT_EQ(rows.size(), labels.size());
  // Comparing by position also fixes the order and the places of the blank rows, which a lookup by
  // label would miss.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].Cells[0].Text, labels[i]) << i;
  EXPECT_EQ(Value(rows, "READ"), "0 (0 got a NAK and 0 got a NORE)");
  EXPECT_EQ(Value(rows, "Frame shape change"), "0 (0 different shapes detected)");
  EXPECT_EQ(Value(rows, "Slave 11 alert"), "0");
}

TEST(CaptureStatistics, FromAnalysedCaptures) {
  using namespace test_walk;
  // A PREQ served by a PING in its own frame; two frames of one shape.
  const auto frames = Frames({Ping(0, false, kPreq), Write(1, 0x20, 5)});
  const auto first = Walked(frames);
  const auto rows = Rows(*first);
  // A delay of zero frames still counts as a measured delay, so the row is present.
  EXPECT_EQ(Value(rows, "PREQ service delay"), "Min : 0, Avg : 0, Max : 0");
  EXPECT_EQ(Value(rows, "Frame shape change"), "0 (1 different shapes detected)");
  EXPECT_EQ(Value(rows, "Frames"), "2");
  EXPECT_EQ(Rows(*Walked(frames)), rows);  // the same capture loaded again
}

TEST(CaptureStatistics, MissingPortStopsAfterItsLabel) {
  ZelCapture c;
  AddDevice(c, 1).Ports.push_back(nullptr);
  std::vector<ListRow> rows;
  // Rows cannot be used here because it expects success. On failure the rows made so far stay in
  // the list, ending with the label whose value could not be worked out.
  EXPECT_FALSE(RefreshStatistics(c, rows));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().Cells[0].Text, "Data port activation");
  EXPECT_EQ(rows.back().Cells[1].Text, "");
}

}  // namespace
}  // namespace corvalis
