/*
 * Exports one slave's registers to a text file and compares the result with stored files byte for
 * byte. The fixture builds a capture in which the values shown depend on iRegEndFrame, so a test
 * sets that before it saves or asks for the text. The lines must match the cells that RegisterRow
 * gives, in the order of CapturedRegisters. Failed exports must leave no new file and must not
 * damage an old one.
 */
#include "core/capture/register_export.h"

#include <gtest/gtest.h>

#include "core/capture/register_rows.h"
#include "register_tab_support.h"
#include "../test_support.h"

namespace corvalis {
namespace {

using test_regtab::AddDevice;
using test_regtab::AddRegister;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::TestData;
using test_support::UnwritableFolder;
using test_support::WriteFileBytes;

class RegisterExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Takes position 0, so slave 3 is at position 1 and its index differs from its number.
    AddDevice(capture, 12);
    Device& d = AddDevice(capture, 3, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    // Frame 250 lies past the end frames used here, and address 0x40 comes before 0x5, so the list
    // is not in address order.
    AddRegister(d, 0x40).AddCWWrite(0x99, 250);
    ZELRegister& r1 = AddRegister(d, 0x5);
    r1.AddCWWrite(0x11, 100);
    // The end frame decides which write counts: with 150 it is still 0x11 from frame 100.
    r1.AddCWWrite(0x22, 200);
    r1.AddCWRead(10, 5);
    ZELRegister& r2 = AddRegister(d, 0xFFFF);
    r2.AddBRAWrite(0x00, 10, 0);
    r2.AddBRARead(0xFF, 10, 0);
    // 0xFFFF and 0x10000 sit on either side of the 16-bit limit for addresses.
    AddRegister(d, 0x10000).AddCWWrite(0x22, 50);
    ZELRegister& r4 = AddRegister(d, 0x18005);
    r4.AddCWRead(0x0A, 1);
    r4.AddBRAWrite(0x10, 140, 0);
    r4.AddBRARead(0x07, 180, 0);
  }
  Device& Slave() { return *capture.CapturedDevices[1]; }

  ZelCapture capture;
  ScratchFolder folder;
};

TEST_F(RegisterExport, FilesByteForByte) {
  const std::pair<uint32_t, const char*> cases[] = {{150, "slave3_end150.csv"}, {200, "slave3_end200.csv"}};
  for (const auto& [end, fixture] : cases) {
    // The export reads the end frame from the device, so it must be set before saving.
    Slave().iRegEndFrame = end;
    const auto file = folder / "RegisterList.csv";
    EXPECT_EQ(FileSaveRegisters(file, capture, 1), FileResult::kOk);
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(TestData(std::string("capture/register_export/") + fixture)))
        << fixture;
  }
  Slave().iRegEndFrame = 99;
  // Both writes, at frames 100 and 200, lie after 99, so the write cell is empty. The read of 10
  // at frame 5 remains as 0x0A.
  EXPECT_NE(RegisterListText(Slave()).find("\r\n0x0005,,0x0A,,\r\n"), std::string::npos);
}

TEST_F(RegisterExport, FileOrderIsRegisterOrder) {
  // The lines follow CapturedRegisters, whatever the list shows: the same
  // cells as the rows, without "#".
  Slave().iRegEndFrame = 200;
  const std::string text = RegisterListText(Slave());
  size_t at = text.find("// Address");
  for (size_t i = 0; i < Slave().CapturedRegisters.size(); ++i) {
    const auto cells = RegisterRow(Slave(), i).Cells;
    // Cell 0 is the "#" column, which the file leaves out.
    const std::string line = cells[1] + "," + cells[2] + "," + cells[3] + "," + cells[4] + "," + cells[5] + "\r\n";
    // The leading newline ties the match to the start of a line.
    const size_t found = text.find("\n" + line, at);
    ASSERT_NE(found, std::string::npos) << line;
    // Steps past that newline but not past the one ending the line, which the next search needs.
    // Each line must therefore follow the one before.
    at = found + 1;
  }
}

TEST_F(RegisterExport, SlaveWithoutRegisters) {
  Device& d = AddDevice(capture, 11, {0xA0, 0, 0, 0, 0, 0x0F});
  d.iRegEndFrame = 3;
  const auto file = folder / "empty.txt";
  EXPECT_EQ(FileSaveRegisters(file, capture, 2), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(TestData("capture/register_export/slave11_empty.csv")));
}

TEST_F(RegisterExport, Failures) {
  // An empty path gives -1, unlike the -2 of the other failures below.
  EXPECT_EQ(CaptureExportCode(FileSaveRegisters({}, capture, 1)), -1);
  EXPECT_TRUE(folder.Entries().empty());

  // No capture, or a slave index naming no device: -2 and no file.
  ZelCapture none;
  EXPECT_EQ(CaptureExportCode(FileSaveRegisters(folder / "a.csv", none, 0)), -2);
  EXPECT_EQ(CaptureExportCode(FileSaveRegisters(folder / "b.csv", capture, -1)), -2);
  EXPECT_TRUE(folder.Entries().empty());

  // A target that cannot be replaced keeps its old content.
  const auto file = folder / "old.csv";
  WriteFileBytes(file, "old content");
  {
    // The block limits the lock: the folder must be writable again for the last save, which shows
    // that the lock caused the failure.
    UnwritableFolder locked(folder.path());
    // Skipping leaves the test here, so the checks below do not run on such a system.
    if (!locked.Supported()) GTEST_SKIP() << "no way to make a folder unwritable here";
    EXPECT_EQ(CaptureExportCode(FileSaveRegisters(file, capture, 1)), -2);
  }
  EXPECT_EQ(ReadFileBytes(file), "old content");
  EXPECT_EQ(CaptureExportCode(FileSaveRegisters(file, capture, 1)), 0);
}

}  // namespace
}  // namespace corvalis
