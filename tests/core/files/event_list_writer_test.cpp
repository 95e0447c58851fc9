/*
 * Checks the text that an event-list save produces, first section by section and then as a whole
 * file, and what a failing save leaves behind. The section tests change fields of an opened
 * session, write into a LineOutput in memory and compare the result with golden files or with
 * literal lines. The save tests run FileSave into a scratch folder and look at the result code,
 * the bytes on disk, the edited mark and the hooks for messages and recent files. The fixture's
 * Window1, Messages and Module1 are parts of the session s that is saved, so a test with several
 * cases calls Reopen before it sets up the next one.
 */
#include "core/files/event_list_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/fileio/line_reader.h"
#include "core/files/event_list_reader.h"
#include "core/model/stream.h"
#include "core/model/content.h"
#include "core/model/device.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

using test_support::CrLfLines;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::TestData;
using test_support::WriteFileBytes;

// Cuts at CR LF pairs only, so a stray lone CR or LF stays inside its line and makes the
// comparison fail. An empty line is kept: "a\r\n\r\n" gives "a" and "".
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  size_t end;
  while ((end = text.find("\r\n", begin)) != std::string::npos) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  // The loop leaves begin just past the last CR LF, which is the end of the text if the last line
  // was closed. This is an EXPECT because the ASSERT macros return without a value and do not
  // compile in a function that returns one.
  EXPECT_EQ(begin, text.size()) << "text after the last line end";
  return lines;
}

// Builds a row with one parameter per value; no values give a row with count 0. Index j gets the
// ratio j/48 and the frequency 1000 * j, so index 2 is written as " [2/48=2000]" where a ratio
// applies. Nothing here checks the index, so the values must fit into the row's arrays.
std::shared_ptr<Content> MakeContent(const std::string& name, const std::vector<std::string>& values) {
  auto row = std::make_shared<Content>();
  row->Name = name;
  for (size_t j = 0; j < values.size(); ++j) {
    row->ParameterName[j] = "Parameter " + std::to_string(j) + " (P" + std::to_string(j) + ")";
    row->ParameterValue[j] = values[j];
    row->ParameterEdit[j] = static_cast<uint8_t>(j % 2);
    row->M[j] = static_cast<uint32_t>(j);
    row->N[j] = 48;
    row->Frequency[j] = 1000.0 * static_cast<double>(j);
  }
  row->ParameterCount = static_cast<int64_t>(values.size());
  return row;
}

class EventListWriterTest : public test_support::SharedStateTest {
 protected:
  void SetUp() override { Reopen(); }

  // A new state as the program opens it, with the dates that the expected
  // texts carry.
  void Reopen() {
    // The session is replaced first and the dates set afterwards; the other way round the new
    // session would overwrite them. Changes made through Window1, Messages or Module1 before this
    // call are gone.
    s = test_support::OpenedSession();
    Window1.dCreationDate.SetDate(2024, 3, 5);
    Window1.dModificationDate.SetDate(2024, 12, 17);
  }

  // GoogleTest builds a new fixture for each test, so tests do not see one another's files. Reopen
  // leaves the folder alone, and a file therefore lives on between the cases of one test.
  ScratchFolder folder;
};

TEST_F(EventListWriterTest, EventSectionOfOneChangeClockGearEvent) {
  const auto event = AddNewEvent(s, EventKind::ChangeClockGear);
  ASSERT_EQ(event->Code, "5");
  ASSERT_EQ(event->FrameCount, 1);
  // The expansion writes the divider less one (0x00 for the nominal
  // frequency); the example's event holds the data text 0x01.
  event->Frames[0]->ParameterValue[2] = "0x01";
  LineOutput out;
  WriteEventSection(out, Messages);
  EXPECT_EQ(out.Text(), ReadFileBytes(TestData("lst_golden/event_section_change_clock_gear.txt")));
  // One line for the event count, four for the event, two for its frame and three for each of the
  // four parameters that event and frame have together: 1 + 4 + 2 + 12 = 19.
  EXPECT_EQ(out.LineCount(), 19);
}

TEST_F(EventListWriterTest, EventSectionWritesCountsAndOnlyTheEntriesBelowThem) {
  AddNewEvent(s, EventKind::LoopEnd);
  const auto stop = AddNewEvent(s, EventKind::ActivateClockStop);
  const auto start = AddNewEvent(s, EventKind::StartStream);
  const auto message = AddNewEvent(s, EventKind::SendMessage);
  // Index 5 lies at or above the parameter count of a start-stream event. The text is put there to
  // show that the writer goes by the count and not by which entries are filled.
  start->ParameterValue[5] = "kept above the count";
  LineOutput out;
  WriteEventSection(out, Messages);
  const auto lines = SplitCrLf(out.Text());
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "4");
  // An event without parameters or frames takes four lines: name, code, parameter count and frame
  // count. The next event therefore begins at index 5, with its parameter count at 7 and its frame
  // count at 8.
  EXPECT_EQ((std::vector<std::string>(lines.begin() + 1, lines.begin() + 5)),
            (std::vector<std::string>{"Loop End", "6", "0", "0"}));
  EXPECT_EQ(lines[5], "ACTIVATE CLOCK STOP");
  EXPECT_EQ(lines[7], "0");  // no parameter, straight on to the frame count
  EXPECT_EQ(lines[8], std::to_string(stop->FrameCount));
  EXPECT_EQ(out.Text().find("kept above the count"), std::string::npos);
  // Lines: 1 + per event 4 + 3 x parameters + per frame 2 + 3 x its parameters.
  int64_t expected = 1;
  for (const auto& e : Messages.EventList) {
    expected += 4 + 3 * e->ParameterCount;
    for (const auto& f : e->Frames) expected += 2 + 3 * f->ParameterCount;
  }
  EXPECT_EQ(out.LineCount(), expected);
  EXPECT_NE(message, nullptr);
}

TEST_F(EventListWriterTest, CreatorDatesScriptDefinitionAndDeviceSection) {
  Window1.strCreator = "Lab A";
  Window1.strScriptDefArray = {"Boot test", "Port 1 at 48 kHz"};
  auto device = std::make_shared<Device>("Device_0");
  device->SCP_DevID_0 = 0x10;
  device->SCP_DevID_3 = 0x71;
  device->SCP_DevID_4 = 0x35;
  device->Manufacturer = "not carried";
  auto port = std::make_shared<DataPort>();
  port->Name = "Port Function";
  port->ID = 1;
  port->Type = 2;  // not carried
  device->Ports.push_back(port);
  auto reg = std::make_shared<Register>();
  reg->Name = "Control";
  reg->Address = 0x2000;
  reg->RW = "RW";
  // One name, one start bit and one stop bit describe a single field. The arrays are filled
  // together because the save fails when their lengths differ.
  reg->BitFieldName = {"Gain"};
  reg->BitFieldStartBit = {0};
  reg->BitFieldStopBit = {3};
  device->Registers.push_back(reg);
  device->Ranges.push_back(std::make_shared<RegisterRange>());  // not carried
  Module1.Devices.push_back(device);

  LineOutput out;
  WriteDocumentSection(out, Window1, Module1);
  // The fields marked as not carried are filled in above so that the text would no longer match
  // the golden file if one of them were written.
  EXPECT_EQ(out.Text(), ReadFileBytes(TestData("lst_golden/document_section_tail.txt")));
}

TEST_F(EventListWriterTest, DocumentSectionEdgeCases) {
  auto device = std::make_shared<Device>("Bare");
  device->SCP_DevID_5 = 0xFF;
  auto reg = std::make_shared<Register>();
  reg->Name = "Top";
  reg->Address = 0xFFFFFFFF;
  device->Registers.push_back(reg);
  Module1.Devices.push_back(device);
  Window1.dCreationDate.SetDate(2025, 1, 1);

  LineOutput out;
  WriteDocumentSection(out, Window1, Module1);
  // The script definition, devices, ports, registers and bit fields are preceded by their last
  // index, not their number: -1 stands for none and 0 for one. So "-1", "0", "Bare" means no
  // script line and one device. The six numbers after the empty line are the device ID bytes, with
  // 0xFF as 255. Dates are day first without leading zeros.
  EXPECT_EQ(out.Text(), CrLfLines({"", "1/1/2025", "17/12/2024", "-1", "0", "Bare", "", "0", "0", "0", "0",
                                   "0", "255", "-1", "0", "Top", "4294967295", "", "-1"}));

  Module1.Devices.clear();
  LineOutput empty;
  WriteDocumentSection(empty, Window1, Module1);
  EXPECT_EQ(empty.Text(), CrLfLines({"", "1/1/2025", "17/12/2024", "-1", "-1"}));
}

TEST(SplitScriptDefinition, CutsAtCrLfCrAndLfAlike) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* text;
    Lines pieces;
  };
  // A text with n line ends gives n + 1 pieces, so "a\r" ends in an empty piece; the empty text is
  // the exception and gives none. CR LF counts as one line end: in "a\n\r\nb" the LF is the first
  // cut and the CR LF the second, which leaves one empty piece between them.
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\rb", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r", {"a", ""}},
      {"\r", {"", ""}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitScriptDefinition(c.text), c.pieces) << c.text;
}

TEST_F(EventListWriterTest, ScriptDefinitionWithOtherLineEndsIsWrittenLineByLine) {
  // The description "a" CR LF "b" LF "c", held split at its carriage returns.
  Window1.strScriptDefArray = {"a", "\nb\nc"};
  LineOutput out;
  WriteDocumentSection(out, Window1, Module1);
  const auto lines = SplitCrLf(out.Text());
  EXPECT_EQ((std::vector<std::string>(lines.begin() + 3, lines.begin() + 7)),
            (std::vector<std::string>{"2", "a", "b", "c"}));
}

TEST_F(EventListWriterTest, HeaderAndSettingLines) {
  Window1.iSWLevel = 1200;
  Window1.iClockOutput = 1;
  Window1.iAuxFreq = 4294967295u;
  Window1.iPDMSetup = 4;
  Window1.iBootRows = 15;
  Window1.iNbrOfIgnoredSyncLoss = 7;
  Window1.iRestartDelay = -1;
  LineOutput out;
  WriteHeaderAndSettings(out, Window1);
  EXPECT_EQ(out.Text(), CrLfLines({"[DododOzer][Corvalis][Rev 1.2.21] Event List",
                                   "1200",
                                   "1800",
                                   "3300",
                                   "1",
                                   "0",
                                   "0",
                                   "1",
                                   "1",
                                   "12288000",
                                   "0",
                                   "15",
                                   "4",
                                   "4294967295",
                                   "7",
                                   "0",
                                   "2",
                                   "3",
                                   "0",
                                   "1",
                                   "1",
                                   "0",
                                   "-1"}));
  // Writing leaves the setting in the session as it was.
  EXPECT_EQ(Window1.iNbrOfIgnoredSyncLoss, 7);

  // A menu or check-box setting outside its choices is not written: the reader would refuse it.
  Window1.iBootRows = 23;
  LineOutput refused;
  // A try block instead of EXPECT_THROW, because the code inside the exception is checked too.
  try {
    WriteHeaderAndSettings(refused, Window1);
    ADD_FAILURE() << "written";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.code, FileResult::kInternalError);
  }
  // The boot rows have their place on the twelfth line, yet nothing at all was written: the
  // settings are checked before the header line goes out.
  EXPECT_TRUE(refused.Text().empty());
}

TEST_F(EventListWriterTest, PostProcessingLines) {
  // The ping frame text is expected in the output even with the insertion switched off, and it is
  // free text, not a number. The fourth line is a constant 0 that belongs to no field set here.
  Window1.iInsertPing = 0;
  Window1.strPingFrame = "every 3";
  Window1.iInsertSSP = 9;
  LineOutput out;
  WritePostProcessing(out, Window1);
  EXPECT_EQ(out.Text(), CrLfLines({"0", "every 3", "9", "0"}));
}

TEST_F(EventListWriterTest, ChannelFeedsOfGeneratorStreamsCarryTheWaveformRatio) {
  // MakeContent gives this row ratios as well, but the expected text shows none: connector rows
  // are written with their plain values. In the generator row the suffix starts at index 2, after
  // the stream definition and the lane, and an empty feed still gets one, with its leading blank.
  Messages.AddContent(MakeContent("Set PDM Input Port", {"a", "b", "c"}));
  Messages.AddContent(MakeContent("Set PDM Output Port", {}));
  Messages.AddContent(MakeContent("Set TG Stream", {"A1 - Stream 1", "0 - Primary Data Lane 0", "",
                                                    "Sine: 1kHz", "Sine: 1kHz; -10dBFs"}));
  // A frequency that does not follow from the ratio shows that the stored number is written, not
  // one computed from M and N. Index 4 is changed from 4/48=4000 to 1/48=1000 below.
  Messages.ChannelContent[2]->Frequency[3] = 1000.5;
  Messages.ChannelContent[2]->M[4] = 1;
  Messages.ChannelContent[2]->Frequency[4] = 1000.0;
  LineOutput out;
  WriteChannelContentSection(out, Messages);
  EXPECT_EQ(out.Text(), CrLfLines({"3",
                                   "Set PDM Input Port",
                                   "3",
                                   "Parameter 0 (P0)",
                                   "a",
                                   "0",
                                   "Parameter 1 (P1)",
                                   "b",
                                   "1",
                                   "Parameter 2 (P2)",
                                   "c",
                                   "0",
                                   "Set PDM Output Port",
                                   "0",
                                   "Set TG Stream",
                                   "5",
                                   "Parameter 0 (P0)",
                                   "A1 - Stream 1",
                                   "0",
                                   "Parameter 1 (P1)",
                                   "0 - Primary Data Lane 0",
                                   "1",
                                   "Parameter 2 (P2)",
                                   " [2/48=2000]",
                                   "0",
                                   "Parameter 3 (P3)",
                                   "Sine: 1kHz [3/48=1000.5]",
                                   "1",
                                   "Parameter 4 (P4)",
                                   "Sine: 1kHz; -10dBFs [1/48=1000]",
                                   "0"}));
}

// A locale whose decimal separator is ",".
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of three digits: a stream using this locale would print 1234567.25 as "1.234.567,25",
  // which makes both the separator and the grouping visible.
  std::string do_grouping() const override { return "\3"; }
};

TEST(DecimalText, UsesADotWhateverTheLocale) {
  // The locale object takes ownership of the facet, so there is no delete. The global locale is
  // shared by the whole process, hence the copy of the old one for the end of the test.
  const std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  EXPECT_EQ(DecimalText(1000.5), "1000.5");
  EXPECT_EQ(DecimalText(1234567.25), "1234567.25");
  // The shortest text that stands for the value is expected, not the 0.10000000000000001 that 17
  // fixed digits would give.
  EXPECT_EQ(DecimalText(0.1), "0.1");
  EXPECT_EQ(WaveformRatioSuffix(1, 48, 1000), " [1/48=1000]");
  // The checks above are EXPECTs, so a failing one still gets here. An ASSERT would return early
  // and leave the comma locale to the tests that follow.
  std::locale::global(old);
}

TEST_F(EventListWriterTest, SaveWritesTheSectionsInOrderAndClearsTheEditedMark) {
  Messages.AddContent(MakeContent("Set PDM Input Port", {}));
  AddNewEvent(s, EventKind::LoopEnd);
  Window1.flgScriptWasEdited = 1;
  Window1.strCreator = "me";
  // A text that is no real separator, so that the check below can tell that the save refreshed it.
  Module1.strDecimalSeparator = "?";
  std::vector<std::pair<std::string, int64_t>> recent;
  FileHooks hooks;
  hooks.SetOpenRecent = [&](const std::filesystem::path& f, int64_t type) {
    recent.emplace_back(f.string(), type);
  };
  const auto file = folder / "list.lst";
  WriteFileBytes(file, std::string(20000, 'o'));  // a longer old file goes entirely

  ASSERT_EQ(FileSave(s, file, hooks), FileResult::kOk);
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
  EXPECT_EQ(Module1.strDecimalSeparator, Module1Module::GetDecimalSeparator());
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0], std::make_pair(file.string(), int64_t{0}));
  // The saved list is the one entry in the folder, so the save leaves no helper file beside it.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"list.lst"});

  // The expected text is put together from the section writers in file order. The separate tests
  // vouch for the content of most sections; this one shows that the save calls them in this order
  // and adds nothing between them.
  LineOutput expected;
  WriteHeaderAndSettings(expected, Window1);
  WriteChannelContentSection(expected, Messages);
  WriteStreamSets(expected, Module1);
  WritePostProcessing(expected, Window1);
  WriteEventSection(expected, Messages);
  WriteDocumentSection(expected, Window1, Module1);
  const std::string text = ReadFileBytes(file);
  EXPECT_EQ(text, expected.Text());
  const auto lines = SplitCrLf(text);
  // 23 header and setting lines, 4 content lines, the 16 lines of four empty
  // sets, 4 post-processing lines, 5 event lines, 4 + 1 closing lines.
  ASSERT_EQ(lines.size(), 23u + 3 + 16 + 4 + 5 + 5);
  EXPECT_EQ(lines[23], "1");
  EXPECT_EQ(lines[26], "0");  // set A count
  EXPECT_EQ(lines[42], "0");  // PING insertion
  EXPECT_EQ(lines[43], "32");
  EXPECT_EQ(lines[45], "0");  // reserved
  EXPECT_EQ(lines[46], "1");  // event count
  EXPECT_EQ(lines[51], "me");
  EXPECT_EQ(lines.back(), "-1");
}

TEST_F(EventListWriterTest, SaveWithoutFile) {
  Window1.flgScriptWasEdited = 1;
  Module1.strDecimalSeparator = "?";
  EXPECT_EQ(FileSave(s, {}), FileResult::kFileNotFound);
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  // The separator is refreshed even though there is no file to write, so that step comes before
  // the path is looked at. The edited mark stays, since nothing was saved.
  EXPECT_EQ(Module1.strDecimalSeparator, Module1Module::GetDecimalSeparator());
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(EventListWriterTest, FailedSaveReportsAndKeepsTheOldFile) {
  const auto file = folder / "list.lst";
  WriteFileBytes(file, "old\r\n");
  Window1.flgScriptWasEdited = 1;
  std::vector<std::string> messages;
  int recentCalls = 0;
  FileHooks hooks;
  hooks.ShowMessage = [&](const std::string& text) { messages.push_back(text); };
  hooks.SetOpenRecent = [&](const std::filesystem::path&, int64_t) { ++recentCalls; };

  // Each case makes the session inconsistent in one place, for instance a count of 1 with an empty
  // event list, or a register with a bit-field name but no start and stop bits. The lambdas act on
  // the fixture's session, so they run after Reopen.
  struct Case {
    const char* what;
    std::function<void()> breakState;
  };
  const Case cases[] = {
      {"event missing below the count", [this] { Messages.EventItemCount = 1; }},
      {"frame missing below the frame count", [this] { AddNewEvent(s, EventKind::LoopEnd)->FrameCount = 2; }},
      {"content missing", [this] { Messages.iStreamCount = 3; }},
      {"parameter count beyond the entries",
       [this] { AddNewEvent(s, EventKind::LoopEnd)->ParameterCount = 17; }},
      {"bit-field arrays of unequal length",
       [this] {
         auto device = std::make_shared<Device>("D");
         auto reg = std::make_shared<Register>();
         reg->BitFieldName = {"x"};
         device->Registers.push_back(reg);
         Module1.Devices.push_back(device);
       }},
      {"missing date", [this] { Window1.dModificationDate = DateTime(); }},
      {"missing stream set", [this] { Module1.Streams[2].reset(); }},
  };
  for (const Case& c : cases) {
    Reopen();
    // Reopen has replaced the session, so the mark is set again for each case; otherwise the check
    // that a failed save keeps it would prove nothing.
    Window1.flgScriptWasEdited = 1;
    messages.clear();
    c.breakState();
    const FileResult code = FileSave(s, file, hooks);
    EXPECT_TRUE(IsSystemError(code)) << c.what << ": " << code;
    EXPECT_EQ(ReadFileBytes(file), "old\r\n") << c.what;
    // A save that fails halfway must not leave a partly written file next to the old one.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"list.lst"}) << c.what;
    EXPECT_EQ(Window1.flgScriptWasEdited, 1) << c.what;
    EXPECT_EQ(messages, std::vector<std::string>{"File Access Error : " + std::to_string(ResultCode(code))})
        << c.what;
  }
  // The counter is not reset between cases, so this covers the whole table: a failed save does not
  // enter the file in the recent list.
  EXPECT_EQ(recentCalls, 0);

  // While a remote command runs there is no message; the code still comes back.
  Reopen();
  Messages.EventItemCount = 1;
  Window1.flgRemoteCommandRunning = 1;
  messages.clear();
  EXPECT_TRUE(IsSystemError(FileSave(s, file, hooks)));
  EXPECT_TRUE(messages.empty());

  // A failing recent-files list: the file is complete, the mark cleared, and the failure reported.
  Reopen();
  Window1.flgRemoteCommandRunning = 0;
  Window1.flgScriptWasEdited = 1;
  // The hook throws after the file is in place and the mark is cleared. The result is then an
  // error although the new file is complete, so a caller cannot conclude from an error code alone
  // that the old file is still there.
  hooks.SetOpenRecent = [](const std::filesystem::path&, int64_t) {
    throw std::runtime_error("list file locked");
  };
  EXPECT_TRUE(IsSystemError(FileSave(s, file, hooks)));
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
  EXPECT_NE(ReadFileBytes(file), "old\r\n");
}

// Each kind of text that goes on a line of its own, at the reader's line limit and one byte past
// it: the first is saved and read back alike, the second refused with a message that names it,
// nothing written, the old file and the edited mark kept.
TEST_F(EventListWriterTest, ALineBeyondTheReadersLimitIsRefusedAndOneAtTheLimitReadsBack) {
  constexpr size_t kLimit = TextLineReader::kMaxLineLength;
  // MakeContent gives index 3 the ratio 3/48 and the frequency 3000, so the suffix is "
  // [3/48=3000]", 12 characters. The longest feed that fits is that much shorter than the limit.
  const std::string feedSuffix = WaveformRatioSuffix(3, 48, 3000);
  // A long name as the message shows it.
  const std::string shown = " (" + std::string(40, 'x') + "...)";
  struct Case {
    std::string what;  // in the message
    size_t added;      // what the writer adds to the text on its line
    std::function<void(Session&, const std::string&)> put;
    std::function<std::string(const Session&)> get;
  };
  // The messages count events, parameters, generator rows, script lines and devices from 1, so
  // index 3 is "parameter 4". A stream is named by the letter of its set and its index from 0: the
  // first stream of set 1 is "B0".
  const Case cases[] = {
      {"the value of parameter 1 (Text) of event 1 (Comment)", 0,
       [](Session& t, const std::string& text) { AddNewEvent(t, EventKind::Comment)->ParameterValue[0] = text; },
       [](const Session& t) { return t.Messages.EventList.at(0)->ParameterValue[0]; }},
      {"the value of parameter 4 (Parameter 3 (P3)) of generator stream 3 (Set TG Stream) (with its waveform "
       "ratio)",
       feedSuffix.size(),
       [](Session& t, const std::string& text) {
         t.Messages.AddContent(MakeContent("Set PDM Input Port", {}));
         t.Messages.AddContent(MakeContent("Set PDM Output Port", {}));
         t.Messages.AddContent(MakeContent("Set TG Stream", {"A1 - Stream 1", "0", "", text}));
       },
       [](const Session& t) { return t.Messages.ChannelContent.at(2)->ParameterValue[3]; }},
      {"the name of stream B0" + shown, 0,
       [](Session& t, const std::string& text) {
         auto stream = std::make_shared<Stream>();
         stream->Name = text;
         t.Module1.Streams[1]->DataStream = {stream};
         t.Module1.Streams[1]->iNumberOfStream = 1;
       },
       [](const Session& t) { return t.Module1.Streams[1]->DataStream.at(0)->Name; }},
      {"line 2 of the script definition", 0,
       [](Session& t, const std::string& text) { t.Window1.strScriptDefArray = {"first", text}; },
       [](const Session& t) { return t.Window1.strScriptDefArray.at(1); }},
      {"the name of device 1" + shown, 0,
       [](Session& t, const std::string& text) { t.Module1.Devices = {std::make_shared<Device>(text)}; },
       [](const Session& t) { return t.Module1.Devices.at(0)->Name; }},
  };
  const auto file = folder / "list.lst";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // At the limit: saved, and read back alike.
    Reopen();
    // The limit applies to the whole line, so what the writer adds is taken off the text first.
    // For the cases with nothing added the text alone fills the line.
    const std::string fits(kLimit - c.added, 'x');
    c.put(s, fits);
    ASSERT_EQ(FileSave(s, file), FileResult::kOk);
    Session back = test_support::OpenedSession();
    ASSERT_EQ(FileLoad(back, file, 0).code, FileResult::kOk);
    EXPECT_EQ(c.get(back), fits);

    // One byte more: refused, the file as it was.
    Reopen();
    // The same text with one more byte, so the two halves differ in nothing but the length of the
    // line.
    c.put(s, fits + "x");
    Window1.flgScriptWasEdited = 1;
    WriteFileBytes(file, "old\r\n");
    std::vector<std::string> messages;
    int recentCalls = 0;
    FileHooks hooks;
    hooks.ShowMessage = [&](const std::string& text) { messages.push_back(text); };
    hooks.SetOpenRecent = [&](const std::filesystem::path&, int64_t) { ++recentCalls; };
    // A text that is too long gives a result code of its own kind, unlike the system errors of an
    // inconsistent session, and a message that says what to shorten.
    EXPECT_EQ(FileSave(s, file, hooks), FileResult::kInvalidFormat);
    EXPECT_EQ(ReadFileBytes(file), "old\r\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"list.lst"});
    EXPECT_EQ(Window1.flgScriptWasEdited, 1);
    EXPECT_EQ(recentCalls, 0);
    ASSERT_EQ(messages.size(), 1u);
    // The length in the message is that of the finished line, ratio suffix included: kLimit + 1 in
    // each case, though the feed itself is shorter.
    EXPECT_EQ(messages[0], std::string(kFileNotSavedText) + c.what + " would be a line of " +
                               std::to_string(kLimit + 1) + " characters, more than the " +
                               std::to_string(kLimit) + " a line of the file may hold");

    // While a remote command runs: the same code, no message.
    Window1.flgRemoteCommandRunning = 1;
    messages.clear();
    EXPECT_EQ(FileSave(s, file, hooks), FileResult::kInvalidFormat);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFileBytes(file), "old\r\n");
  }
}

TEST_F(EventListWriterTest, UnwritableFolderLeavesTheOldFile) {
  const auto file = folder / "list.lst";
  WriteFileBytes(file, "old\r\n");
  Window1.flgScriptWasEdited = 1;
  // The guard comes after the old file is written, since the folder has to accept files until
  // then. As a local object it goes out of scope before the fixture's folder does.
  test_support::UnwritableFolder guard(folder.path());
  if (!guard.Supported()) GTEST_SKIP() << "cannot make a folder unwritable here";
  // The save stops where it would create its output, before the old file is touched, so the old
  // bytes and the edited mark are both still there.
  EXPECT_EQ(FileSave(s, file), FileResult::kNotCreated);
  EXPECT_EQ(ReadFileBytes(file), "old\r\n");
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
}

}  // namespace
}  // namespace corvalis
