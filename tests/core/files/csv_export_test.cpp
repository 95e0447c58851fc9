/*
 * Checks the CSV export of a project: connector and stream contents, stream sets, settings and
 * events. WriteCSVList makes the text and FileExportCSVList puts it in a file, replacing an old
 * one only when everything succeeded. A fixed example file is compared byte by byte, and hooks
 * given to the export record which messages and recent-file calls it makes.
 */
#include "core/files/csv_export.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/model/content.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::TestData;
using test_support::WriteFileBytes;

// Builds one content row from name and value pairs and sets the count to match; the pairs go into
// the first entries in the order given.
std::shared_ptr<Content> Row(const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& params) {
  auto row = std::make_shared<Content>();
  row->Name = name;
  for (size_t j = 0; j < params.size(); ++j) {
    row->ParameterName[j] = params[j].first;
    row->ParameterValue[j] = params[j].second;
  }
  row->ParameterCount = static_cast<int64_t>(params.size());
  return row;
}

class CsvExportTest : public test_support::SharedStateTest {
 protected:
  void SetUp() override { Window1.iAuxFreq = 3072000; }

  ScratchFolder folder;
};

TEST_F(CsvExportTest, WorkedExample) {
  Messages.AddContent(Row("Set PDM Input Port", {{"Channel 1 (C1)", "PRBS"}}));
  Messages.AddContent(Row("Set PDM Output Port", {}));
  Messages.AddContent(Row("Set TG Stream",
                          {{"Stream Definition (S)", "None"}, {"Data Lane (L)", "0 - Primary Data Lane 0"}}));
  auto& setA = *Module1.Streams[0];
  setA.iBusFrequency = 12288000;
  auto stream = std::make_shared<Stream>();
  stream->Name = "Stream 0";
  stream->iSampleLength = 16;
  stream->iSampleInterval = 64;
  setA.DataStream.push_back(stream);
  setA.iNumberOfStream = 1;
  AddNewEvent(s, EventKind::LoopBegin);
  AddNewEvent(s, EventKind::Write);
  AddNewEvent(s, EventKind::LoopEnd);
  // Set before the export and still 1 after it: an export is not a save, so the project still
  // counts as edited. For the same reason the recent-file hook must not be called.
  Window1.flgScriptWasEdited = 1;

  int recentCalls = 0;
  FileHooks hooks;
  hooks.SetOpenRecent = [&](const std::filesystem::path&, int64_t) { ++recentCalls; };
  const auto file = folder / "EventList.csv";
  // Old content that has to disappear completely, or the comparison with the example fails.
  WriteFileBytes(file, std::string(5000, 'z'));
  ASSERT_EQ(FileExportCSVList(s, file, hooks), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(TestData("csv/event_list_example.csv")));
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  EXPECT_EQ(recentCalls, 0);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"EventList.csv"});
}

TEST_F(CsvExportTest, EmptyListsAndFrameShapeCodes) {
  // The set keeps its frame shape as codes, and the export writes the codes 7 and 19 as they
  // stand, without turning them into column and row numbers.
  Module1.Streams[3]->iFrameColumns = 7;
  Module1.Streams[3]->iFrameRows = 19;
  LineOutput out;
  WriteCSVList(out, s);
  const std::string text = out.Text();
  // Line 18 and the line after the (empty) stream list are both empty; the
  // file ends with the empty line behind the stream sets.
  EXPECT_NE(text.find("PCM clock divider,3\r\n\r\n\r\nStream set 0,"), std::string::npos);
  EXPECT_NE(text.find("Stream set 3, columns=7, rows=19, Frequency=0\r\n\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 5), "0\r\n\r\n");
  EXPECT_EQ(out.LineCount(), 24);
}

TEST_F(CsvExportTest, NoFileAndFailures) {
  EXPECT_EQ(FileExportCSVList(s, {}), FileResult::kFileNotFound);
  EXPECT_TRUE(folder.Entries().empty());

  const auto file = folder / "out.csv";
  WriteFileBytes(file, "old\r\n");
  Messages.EventItemCount = 2;  // events announced and not held
  std::vector<std::string> messages;
  FileHooks hooks;
  hooks.ShowMessage = [&](const std::string& text) { messages.push_back(text); };
  const FileResult code = FileExportCSVList(s, file, hooks);
  EXPECT_TRUE(IsSystemError(code)) << code;
  EXPECT_EQ(messages, std::vector<std::string>{"File Access Error : " + std::to_string(ResultCode(code))});
  EXPECT_EQ(ReadFileBytes(file), "old\r\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.csv"});

  // While a remote command runs, the failure is reported by the return code alone and no message
  // is shown.
  Window1.flgRemoteCommandRunning = 1;
  messages.clear();
  EXPECT_EQ(FileExportCSVList(s, file, hooks), code);
  EXPECT_TRUE(messages.empty());

  // With the count back at 0, the export text can be made again, so the next failure comes from
  // the folder alone. The existing file may still be writable, but the replacement cannot be
  // created beside it.
  Messages.EventItemCount = 0;
  test_support::UnwritableFolder guard(folder.path());
  if (!guard.Supported()) GTEST_SKIP() << "cannot make a folder unwritable here";
  EXPECT_EQ(FileExportCSVList(s, file, hooks), FileResult::kNotCreated);
  EXPECT_EQ(ReadFileBytes(file), "old\r\n");
}

}  // namespace
}  // namespace corvalis
