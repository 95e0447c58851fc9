/*
 * Loads small message files into a Window1State and checks its tables, header values and line
 * counts. The source number picks the target: 0 fills strQorMsg and 1 fills strUserMsg, and the
 * same number indexes iMsgDevID, iMsgRegID and iNbrMsg. A successful load replaces the header
 * values and the count, but only those table entries that the file's lines name. Loads that fail
 * leave the earlier contents in place.
 */
#include "core/files/message_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

// Line 1: eight characters, then the device; line 2: seventeen, then the register.
const std::string kHeader = "Device: 5\r\nRegister address:0x0040\r\n";

TEST(MessageFilesTest, ReadsHeaderAndMessageLines) {
  ScratchFolder folder;
  // The seven message lines mix valid values with two outside the table, 300 and -1, which must be
  // skipped without ending the load.
  WriteFileBytes(folder / "qor.msg", kHeader +
                                         "0,Boot done\r\n"
                                         "7,\"A, B\"\r\n"
                                         "0x1F,  \"Codec ready\"  \r\n"
                                         "300,beyond the table\r\n"
                                         "-1,negative\r\n"
                                         "256,last entry\r\n"
                                         "no comma here\r\n");
  Window1State w;
  w.strQorMsg[1] = "kept";
  ASSERT_EQ(LoadMessageFile(w, folder / "qor.msg", 0), FileResult::kOk);
  EXPECT_EQ(w.iMsgDevID[0], 5);
  EXPECT_EQ(w.iMsgRegID[0], 0x40);
  EXPECT_EQ(w.iNbrMsg[0], 7) << "every message line counts, also the skipped ones";
  // The comma inside the quotes belongs to the text; only the one after the value separates.
  EXPECT_EQ(w.strQorMsg[7], "A, B");
  // 0x1F is 31, and both the quotes and the blanks around them are dropped.
  EXPECT_EQ(w.strQorMsg[31], "Codec ready");
  EXPECT_EQ(w.strQorMsg[256], "last entry");
  EXPECT_EQ(w.strQorMsg[0], "no comma here") << "a line without a comma reads as value 0";
  EXPECT_EQ(w.strQorMsg[1], "kept");
  // The out-of-range value 300 must not have made the table grow.
  EXPECT_EQ(w.strQorMsg.size(), Window1State::kMessageEntries);
  EXPECT_EQ(w.iNbrMsg[1], 0);
  EXPECT_EQ(w.strUserMsg, std::vector<std::string>(Window1State::kMessageEntries));
}

TEST(MessageFilesTest, LaterLinesAndBlankLinesOverwrite) {
  ScratchFolder folder;
  WriteFileBytes(folder / "user.msg", kHeader + "0,zero\n1,one\n1,uno\n\n");
  Window1State w;
  ASSERT_EQ(LoadMessageFile(w, folder / "user.msg", 1), FileResult::kOk);
  // The lines are "0,zero", "1,one", "1,uno" and a blank one, so four count although they name
  // only two values. The file's final line break does not start a fifth.
  EXPECT_EQ(w.iNbrMsg[1], 4);
  EXPECT_EQ(w.strUserMsg[1], "uno");
  EXPECT_EQ(w.strUserMsg[0], "") << "the blank last line empties value 0";

  // A shorter file later: its values are replaced, the others stay.
  WriteFileBytes(folder / "short.msg", "Device: 9\nRegister address:&h10\n1,eins\n");
  ASSERT_EQ(LoadMessageFile(w, folder / "short.msg", 1), FileResult::kOk);
  // The count is replaced, not added to: it goes from 4 to 1.
  EXPECT_EQ(w.iNbrMsg[1], 1);
  EXPECT_EQ(w.iMsgDevID[1], 9);
  EXPECT_EQ(w.iMsgRegID[1], 16);
  EXPECT_EQ(w.strUserMsg[1], "eins");
}

TEST(MessageFilesTest, ShortAndEmptyFilesGiveZeros) {
  ScratchFolder folder;
  Window1State w;
  // A nonzero start shows that loading an empty file writes the 0 instead of skipping the field.
  w.iMsgDevID[0] = 3;
  WriteFileBytes(folder / "empty.msg", "");
  ASSERT_EQ(LoadMessageFile(w, folder / "empty.msg", 0), FileResult::kOk);
  EXPECT_EQ(w.iMsgDevID[0], 0);
  EXPECT_EQ(w.iMsgRegID[0], 0);
  EXPECT_EQ(w.iNbrMsg[0], 0);

  // The file ends within its first line, so there is no register line either, and the load still
  // succeeds.
  WriteFileBytes(folder / "one.msg", "Device: not a number");
  ASSERT_EQ(LoadMessageFile(w, folder / "one.msg", 0), FileResult::kOk);
  EXPECT_EQ(w.iMsgDevID[0], 0);
}

TEST(MessageFilesTest, DeviceIsTheLeadingIntegerAndRegisterAValue) {
  struct Case {
    std::string header;
    int64_t device;
    // The trailing underscore is needed because register is a reserved word in C++.
    int64_t register_;
  };
  // The register takes hex prefixes; the device only decimal digits.
  const std::vector<Case> cases = {
      {"Device: 7.9\nRegister address:&h10\n", 7, 16},
      {"Device: 1e2\nRegister address:0x20\n", 1, 32},
      {"Device: &h10\nRegister address:12\n", 0, 12},
      {"Device: -3\nRegister address:\n", -3, 0},
  };
  // The device stops at the first character that is no digit: "7.9" gives 7, "1e2" gives 1, and
  // "&h10" has no leading digit and gives 0. The register reads "&h10" as 16 and "0x20" as 32, and
  // an empty text as 0.
  for (const Case& c : cases) {
    ScratchFolder folder;
    WriteFileBytes(folder / "h.msg", c.header);
    Window1State w;
    ASSERT_EQ(LoadMessageFile(w, folder / "h.msg", 1), FileResult::kOk) << c.header;
    EXPECT_EQ(w.iMsgDevID[1], c.device) << c.header;
    EXPECT_EQ(w.iMsgRegID[1], c.register_) << c.header;
  }
}

TEST(MessageFilesTest, MissingOrUnreadableFilesLeaveTheirSource) {
  ScratchFolder folder;
  Window1State w;
  // Both values must survive every failed load below; they are checked once at the end.
  w.strUserMsg[4] = "old";
  w.iNbrMsg[1] = 5;
  EXPECT_EQ(LoadMessageFile(w, folder / "missing.msg", 1), FileResult::kFileNotFound);
  EXPECT_EQ(LoadMessageFile(w, fs::path(), 1), FileResult::kFileNotFound);
  fs::create_directory(folder / "dir.msg");
  // A folder of that name exists, so the result differs from that of a missing file.
  EXPECT_EQ(LoadMessageFile(w, folder / "dir.msg", 1), FileResult::kInvalidFormat);
  // The line breaks alone fill the size limit, so with the header the file is over it.
  WriteFileBytes(folder / "huge.msg", kHeader + std::string(kMaxSupportFileBytes, '\n'));
  EXPECT_EQ(LoadMessageFile(w, folder / "huge.msg", 1), FileResult::kInvalidFormat);
  WriteFileBytes(folder / "ok.msg", kHeader + "4,new\n");
  // The file itself is valid; the source number 2 causes the refusal, as only 0 and 1 are sources.
  EXPECT_EQ(LoadMessageFile(w, folder / "ok.msg", 2), FileResult::kNoFileGiven);
  EXPECT_EQ(w.strUserMsg[4], "old");
  EXPECT_EQ(w.iNbrMsg[1], 5);
}

TEST(MessageFilesTest, LoadSupportFilesReadsBothSourcesWhenPresent) {
  ScratchFolder folder;
  WriteFileBytes(folder / "qor.msg", kHeader + "0,maker\n");
  WriteFileBytes(folder / "user.msg", "Device: 2\nRegister address:0x10\n0,user\n1,more\n");
  Window1State w;
  w.fileQorMsg = folder / "qor.msg";
  w.fileUserMsg = folder / "user.msg";
  // LoadSupportFiles takes both paths from the state, so they must be set before the call.
  LoadSupportFiles(w);
  EXPECT_EQ(w.strQorMsg[0], "maker");
  EXPECT_EQ(w.strUserMsg[1], "more");
  EXPECT_EQ((std::vector<int64_t>{w.iNbrMsg[0], w.iNbrMsg[1]}), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(w.iMsgDevID[1], 2);
  EXPECT_EQ(w.iMsgRegID[1], 16);

  // The user's file removed: its messages stay until the next run.
  w.fileUserMsg.clear();
  // One path is now empty and the other names no file; neither case may clear the messages loaded
  // before.
  w.fileQorMsg = folder / "gone.msg";
  LoadSupportFiles(w);
  EXPECT_EQ(w.strQorMsg[0], "maker");
  EXPECT_EQ(w.strUserMsg[1], "more");
}

}  // namespace
}  // namespace corvalis
