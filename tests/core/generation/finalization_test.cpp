// The finalization run: expansion, passes, XML script, BRA bit images and
// the hand-over files, with its progress keys.
#include "core/generation/finalization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/bra/bra_blocks.h"
#include "core/events/event_editing.h"
#include "core/events/event_types.h"
#include "core/events/stream_reference_refresh.h"
#include "core/libraries/stream_library_list.h"
#include "core/files/work_folder.h"
#include "core/events/macro_expansion.h"
#include "core/model/task.h"
#include "core/model/text.h"
#include "xml_test_support.h"

namespace corvalis {
namespace {

using namespace xml_test;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::TestData;
using test_support::WriteFileBytes;

// std::any_cast matches the stored type exactly: a value posted as a plain int, not int64_t, would
// come out as key=? and fail the comparison of keys.
std::string KeyText(const std::string& key, const std::any& value) {
  if (const auto* number = std::any_cast<int64_t>(&value)) return key + "=" + std::to_string(*number);
  if (const auto* text = std::any_cast<std::string>(&value)) return key + "=" + *text;
  return key + "=?";
}

// A stream that owns the first `length` slots of every block of `interval` slots.
std::shared_ptr<Stream> LibraryStream(Session& s, const std::string& name, int64_t interval, int64_t length) {
  // Goes into set 0, so the order of the calls decides the reference: the first stream is A0, the
  // second A1.
  auto stream = AddLibraryStream(s, 0, name);
  stream->iSampleInterval = interval;
  stream->iSampleLength = length;
  stream->iHStart = 0;
  stream->iHStop = 15;
  stream->fSampleRate = 48;
  return stream;
}

// Every text of the events of a list, frames included.
std::string EventsText(const MessagesModule& messages) {
  std::ostringstream o;
  for (const auto& event : messages.EventList) {
    o << event->Name << '|' << event->Code << '|' << event->ParameterCount;
    // Goes through every parameter entry, not just the first ParameterCount, so a change to an
    // entry past the count shows up too.
    for (size_t k = 0; k < MsgEvent::kParameterEntries; ++k)
      o << '|' << event->ParameterName[k] << '=' << event->ParameterValue[k] << '/' << event->ParameterEdit[k];
    for (const auto& frame : event->Frames) {
      o << "\n  " << frame->Name;
      for (size_t k = 0; k < Frame::kParameterEntries; ++k) o << '|' << frame->ParameterValue[k];
    }
    o << '\n';
  }
  return o.str();
}

// Every text of a script, entry by entry.
std::string ScriptText(const Script& script) {
  std::ostringstream o;
  for (size_t i = 0; i < script.size(); ++i) {
    // An entry without a record is written as a dash and its fields are not read. The line keeps
    // later entries at their position, so a shifted record counts as a difference.
    if (!script.HasRecord(i)) {
      o << "-\n";
      continue;
    }
    o << script.Name(i) << '|' << script.Code(i);
    for (size_t k = 0; k < MsgEvent::kParameterEntries; ++k) o << '|' << script.Value(i, k);
    o << '\n';
  }
  return o.str();
}

// The ways the user changes events already in the list (on the list that
// BuildFinalizeEventList makes: 0 Frame Start, 1 WRITE, 2 READ, 3 Loop Begin,
// 4 PING, 5 Loop End, 6 Comment, 7 Start Stream of A0).
struct LiveEdit {
  const char* what;
  std::function<void(Session&)> apply;
};

// The edits name events by row, so they depend on the list above and on their own order. The paste
// adds a row, so in a second round the same numbers can hit other events.
const std::vector<LiveEdit>& LiveEdits() {
  static const std::vector<LiveEdit> edits = {
      {"typed value", [](Session& s) { ApplyTypedValue(s, 1, 1, "0x0020", true); }},
      {"chosen stream", [](Session& s) { ApplyChosenValue(s, 7, 0, "A1 - Bulk", true); }},
      {"forced row control", [](Session& s) { SetForcedFlag(s, 0, 1, true); }},
      {"move", [](Session& s) { MoveEvent(s, 1, 2); }},
      {"paste behind the first event",
       [](Session& s) {
         const std::vector<int64_t> read{2};
         CopyEvents(s.Messages, read);
         PasteEvents(s, 0);
       }},
      {"renamed stream",
       [](Session& s) {
         s.Module1.Streams[0]->DataStream[0]->Name = "Music";
         s.Module1.Streams[0]->DataStream[0]->flgWasModified = 1;
         UpdateEventList(s);
       }},
      {"deleted stream", [](Session& s) { RenumberStreamReferences(s, 0, 0); }},
  };
  return edits;
}

// Holds a session with two streams, an audio and a BRA stream row, and a scratch folder that
// stands in for the user's home. SetUp prepares these but no events: a test calls BuildEventList,
// adjusts the session and then calls Run, which collects the progress keys in the order they
// arrive.
class FinalizationTest : public ::testing::Test {
 protected:
  ScratchFolder home;
  Session s = XmlSession();
  // These references bind to members of s, so s must be declared before them. Assigning a new
  // session to s keeps them valid, because the object stays in place.
  MessagesModule& Messages = s.Messages;
  Module1Module& Module1 = s.Module1;
  Window1State& Window1 = s.Window1;
  // Run appends here and does not clear it, so a test that counts the keys of a later run has to
  // empty it first.
  std::vector<std::string> keys;
  std::filesystem::path packets;

  void SetUp() override {
    // The run writes its script and command file below this folder and does not create the place
    // itself, as the test that removes it shows.
    ASSERT_EQ(EnsureWorkFolder(home.path()), 0);
    StreamCollection& set = *Module1.Streams[0];
    set.iBusFrequency = 12288000;
    set.iFrameRows = 0;     // 48 rows
    set.iFrameColumns = 1;  // 4 columns: 128,000 frames per second
    // A frame has 48 * 4 = 192 slots, so an interval of 192 puts one block of the stream into each
    // frame.
    auto audio = LibraryStream(s, "Audio", 192, 32);
    audio->iPortEnable = 3;
    audio->iBlockPackingMode = 1;
    audio->BuildPayloadDataBlock();
    LibraryStream(s, "Bulk", 192, 128);
    packets = home / "packets.xml";
    // Works on a copy, because the bit image is written next to the packet file and must land in
    // the scratch folder.
    WriteFileBytes(packets, ReadFileBytes(TestData("xml/finalize_packets.txt")));
    // These rows end up at indexes 2 and 3 of ChannelContent; the tests use those numbers
    // directly.
    AddStreamRow(s, "A0 - Audio", "0 - Primary Data Lane 0", {"Sine: 1kHz; -10dBFs", "Sine: 1kHz; -3dBFs"});
    AddStreamRow(s, "A1 - Bulk", "1 - Secondary Data Lane 1", {BraFeedTextFor(packets)});
  }

  static std::string BraFeedTextFor(const std::filesystem::path& file) { return "BRA: File=" + file.string(); }

  // Frame Start, WRITE, READ, a loop of two with a PING, a Comment and a
  // Start Stream of A0 with both channels.
  void BuildEventList() { xml_test::BuildFinalizeEventList(s); }

  FinalizeOutcome Run() {
    FinalizeSettings settings;
    settings.home = home.path();
    settings.decimalSeparator = ".";
    settings.programFolder = "/opt/corvalis";
    settings.pause = std::chrono::milliseconds(0);
    return RunFinalize(s, settings, [this](const std::string& key, const std::any& value) {
      keys.push_back(KeyText(key, value));
    });
  }

  std::filesystem::path DefaultXml() const { return home.path() / "Qor/DododOzer/tmp/default.xml"; }
  std::filesystem::path CommandTxt() const { return home.path() / "Qor/DododOzer/tmp/__cmd.txt"; }
  std::string ImagePath() const { return (home / "packets-A1.bra").string(); }
};

TEST_F(FinalizationTest, SendToGeneratorEndToEnd) {
  BuildEventList();
  Window1.flgGenerationTarget = kTargetSendToGenerator;
  const FinalizeOutcome outcome = Run();
  ASSERT_TRUE(outcome.succeeded) << outcome.failure;
  // The order matters as much as the keys: event list, script and BRA rows come before TaskOver,
  // and CloseFinalize ends the run.
  EXPECT_EQ(keys, (std::vector<std::string>{"EventListOK=0", "XMLScriptOK=0", "BRA_NewTransaction=1",
                                            "BRA_XMLParsing=" + packets.string(), "BRA_BlockGeneration=0",
                                            "BRA_FileGeneration=" + ImagePath(), "BRATransactionOK=0", "TaskOver=0",
                                            "CloseFinalize=0"}));
  // The script, with the scratch folder written as @HOME@.
  const std::string script = ReplaceAll(ReadFileBytes(DefaultXml()), home.path().string(), "@HOME@");
  EXPECT_EQ(script, ReadFileBytes(TestData("xml/finalize_default.xml")));
  EXPECT_EQ(ReadFileBytes(CommandTxt()), "LoadXML,020," + DefaultXml().string());
  EXPECT_EQ(ReadFileBytes(ImagePath()), ReadFileBytes(TestData("xml/finalize_packets-A1.bra")));
  EXPECT_EQ(Messages.ChannelContent[3]->flgFileIsGenerated, 1);
  EXPECT_EQ(Window1.CmdFolderItem, CommandTxt());
}

TEST_F(FinalizationTest, BitImageCarriesTheFirstBlockHeader) {
  BuildEventList();
  ASSERT_TRUE(Run().succeeded);
  const std::string image = ReadFileBytes(ImagePath());
  ASSERT_EQ(image.size() % (48 * 2), 0u);
  // Read the slots that the stream owns, frame 0, row by row, column 0 first.
  std::vector<uint8_t> bits;
  for (size_t row = 0; row < 48; ++row) {
    // Words are stored low byte first. The casts to uint8_t come before the shift, since a char
    // may be signed and would spread its sign bit over the word.
    const uint16_t word = static_cast<uint16_t>(static_cast<uint8_t>(image[2 * row]) |
                                                (static_cast<uint8_t>(image[2 * row + 1]) << 8));
    for (size_t col = 0; col < 4; ++col) {
      // After the run iFrameBits still marks the slots of the BRA stream, four entries to a row.
      // Column 0 sits in bit 15 of the word.
      if (Module1.iFrameBits[row * 4 + col] != 0) bits.push_back(static_cast<uint8_t>((word >> (15 - col)) & 1));
    }
  }
  ASSERT_GE(bits.size(), 56u);
  std::vector<uint8_t> header(7, 0);
  // Seven bytes of eight bits make 56, rebuilt here highest bit first. The first six are the
  // header and the seventh its CRC, so a wrong slot or bit order would break the check below.
  for (size_t i = 0; i < 56; ++i) header[i / 8] = static_cast<uint8_t>((header[i / 8] << 1) | bits[i]);
  EXPECT_EQ(GetCRC(std::span<const uint8_t>(header.data(), 6)), header[6]);
  EXPECT_NE(header[0], 0);  // a write block, not an idle one
}

TEST_F(FinalizationTest, ViewTargetTouchesNoHandOverFile) {
  BuildEventList();
  // The view target keeps the script in Window1.strXML and writes no script or command file, but
  // the BRA image is still produced.
  Window1.flgGenerationTarget = kTargetView;
  ASSERT_TRUE(Run().succeeded);
  EXPECT_EQ(keys.back(), "OpenScriptView=0");
  EXPECT_FALSE(std::filesystem::exists(DefaultXml()));
  EXPECT_FALSE(std::filesystem::exists(CommandTxt()));
  EXPECT_EQ(Window1.strXML.back(), "</Generate>");
  EXPECT_TRUE(std::filesystem::exists(ImagePath()));
}

TEST_F(FinalizationTest, AnyFailedBraRowFailsTheRun) {
  BuildEventList();
  // A first row whose packet file is missing, before the good one.
  Messages.InsertContent(2, std::make_shared<Content>(*Messages.ChannelContent[3]));
  Messages.ChannelContent[2]->ParameterValue[2] = BraFeedTextFor(home / "missing.xml");
  FinalizeOutcome outcome = Run();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_TRUE(outcome.braFailed);
  // Exactly one error, from the missing file; the good row behind it cannot turn the step into a
  // success. The script exists all the same, because it is written before the BRA rows run.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "BRA_XMLParsingError=0"), 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "BRATransactionOK=0"), 0);
  EXPECT_FALSE(std::filesystem::exists(CommandTxt()));
  EXPECT_TRUE(std::filesystem::exists(DefaultXml()));
}

TEST_F(FinalizationTest, PacketFileWithAControlCharacterFailsItsRowAtTheLine) {
  BuildEventList();
  std::string text = ReadFileBytes(packets);
  // Without a line break find returns npos, and adding 1 wraps to 0, which the assertion catches.
  const size_t secondLine = text.find('\n') + 1;
  ASSERT_NE(secondLine, 0u);
  // The length is given because a string made from the plain literal would end at the zero
  // character and insert nothing.
  text.insert(secondLine, std::string("\0", 1));
  WriteFileBytes(packets, text);
  const FinalizeOutcome outcome = Run();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_TRUE(outcome.braFailed);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "BRA_XMLParsingError=0"), 1);
  EXPECT_EQ(outcome.failure,
            "BRA row 3: the packet file " + packets.string() + " cannot be read (Invalid File Format, line 2)");
  EXPECT_FALSE(std::filesystem::exists(ImagePath()));
}

TEST_F(FinalizationTest, RowsThatAreNoBraFeeds) {
  BuildEventList();
  // A file feed whose path holds "bra" is no BRA row.
  Messages.ChannelContent[3]->ParameterValue[2] = "File: /data/library/bra.txt";
  ASSERT_TRUE(Run().succeeded);
  // Tests for a prefix: rfind from position 0 can match at the start alone. BRATransactionOK lacks
  // the underscore and is not counted.
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string& k) { return k.rfind("BRA_", 0) == 0; }), 0);
}

TEST_F(FinalizationTest, StreamErrorAndGeneratedRows) {
  BuildEventList();
  Messages.ChannelContent[3]->ParameterValue[0] = "E0 - nowhere";
  FinalizeOutcome outcome = Run();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_NE(std::find(keys.begin(), keys.end(), "BRA_StreamError=0"), keys.end());

  const auto written = [this] {
    return std::count_if(keys.begin(), keys.end(),
                         [](const std::string& k) { return k.rfind("BRA_FileGeneration", 0) == 0; });
  };
  // A row whose image was written before from the same feed and stream is counted but not written again.
  Messages.ChannelContent[3]->ParameterValue[0] = "A1 - Bulk";
  // The first run writes the image and sets the row's flag; the second finds both and skips the
  // writing. Keys are cleared between them so the count covers the second run alone.
  ASSERT_TRUE(Run().succeeded);
  ASSERT_TRUE(std::filesystem::exists(ImagePath()));
  keys.clear();
  outcome = Run();
  EXPECT_TRUE(outcome.succeeded) << outcome.failure;
  EXPECT_EQ(outcome.braTransactions, 1);
  EXPECT_EQ(written(), 0);

  // A flag without the image it stands for: the image is written.
  std::filesystem::remove(ImagePath());
  keys.clear();
  EXPECT_TRUE(Run().succeeded);
  EXPECT_EQ(written(), 1);
  EXPECT_TRUE(std::filesystem::exists(ImagePath()));
}

TEST_F(FinalizationTest, XmlFailureEndsTheRunWithoutCommandFile) {
  BuildEventList();
  // The script cannot be written without its folder, while the image goes next to the packet file
  // and is unaffected.
  std::filesystem::remove_all(home.path() / "Qor/DododOzer/tmp");
  const FinalizeOutcome outcome = Run();
  EXPECT_EQ(outcome.xmlResult, kXmlFileError);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "XMLScriptOK=0"), 0);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "TaskOver=0"), 0);
  // The BRA rows still ran.
  EXPECT_TRUE(std::filesystem::exists(ImagePath()));
}

TEST_F(FinalizationTest, FramesNoScriptCanHoldStopTheXmlStepAtTheCommandSection) {
  BuildEventList();
  // Under a sync-point period a Frame Start is unrolled into one frame per repeat.
  AddNewEvent(s, EventKind::SetSSP)->ParameterValue[0] = "1";
  // This is the largest int64_t, so the count has to be refused before unrolling: adding to it
  // would overflow, and no memory could hold that many frames.
  AddNewEvent(s, EventKind::FrameStart)->ParameterValue[0] = "9223372036854775807";
  WriteFileBytes(DefaultXml(), "old script");
  const std::string why =
      "The Frame Start of row 9 repeats 9223372036854775807 times, more frames than a script can hold";
  const FinalizeOutcome outcome = Run();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.xmlResult, kXmlCommandSection);
  EXPECT_EQ(outcome.failure, "XML script: " + why);
  EXPECT_EQ(Window1.strXMLFailure, why);
  EXPECT_TRUE(Window1.strXML.empty());
  EXPECT_EQ(Messages.ScriptListCount, 0);
  // No expansion to report; the BRA rows still run, and nothing is handed over.
  EXPECT_EQ(keys, (std::vector<std::string>{"XMLScriptError=" + why, "BRA_NewTransaction=1",
                                            "BRA_XMLParsing=" + packets.string(), "BRA_BlockGeneration=0",
                                            "BRA_FileGeneration=" + ImagePath()}));
  EXPECT_EQ(ReadFileBytes(DefaultXml()), "old script");
  EXPECT_FALSE(std::filesystem::exists(CommandTxt()));
}

TEST_F(FinalizationTest, CommandFileFailureIsReported) {
  BuildEventList();
  std::filesystem::create_directory(CommandTxt());  // a folder where the file should go
  const FinalizeOutcome outcome = Run();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_NE(outcome.commandFileResult, FileResult::kOk);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back().rfind("CommandFileError=", 0), 0u);
}

TEST_F(FinalizationTest, TargetIsReadOnceAndSendingTwiceReplacesTheCommandFile) {
  BuildEventList();
  // Longer than the new text, so a file that was overwritten without being cut would keep a tail
  // and fail the comparison.
  WriteFileBytes(CommandTxt(), "an older and longer command text\r\n");
  ASSERT_TRUE(Run().succeeded);
  ASSERT_TRUE(Run().succeeded);
  EXPECT_EQ(ReadFileBytes(CommandTxt()), "LoadXML,020," + DefaultXml().string());
}

TEST_F(FinalizationTest, TaskRunsOnASnapshotAndHandsTheResultBack) {
  BuildEventList();
  auto job = std::make_shared<FinalizeJob>();
  job->snapshot = DeepCopy(s);
  job->settings.home = home.path();
  job->settings.decimalSeparator = ".";
  job->settings.pause = std::chrono::milliseconds(0);
  Task task;
  std::vector<std::string> posted;
  bool finished = false;
  task.OnUpdateUI = [&](const Dictionary& update) {
    for (const auto& [key, value] : update) posted.push_back(KeyText(key, value));
  };
  task.OnFinished = [&] { finished = true; };
  PrepareFinalizeTask(task, job);
  ASSERT_TRUE(task.Run());
  // The worker fills the outcome, so Join comes before anything reads it; the updates and the
  // finish call are checked after Poll.
  task.Join();
  task.Poll();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(job->outcome.succeeded) << job->outcome.failure;
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.front(), "EventListOK=0");
  EXPECT_EQ(posted.back(), "CloseFinalize=0");
  // The live state is untouched until the result is applied.
  EXPECT_EQ(Messages.ScriptListCount, 0);
  EXPECT_TRUE(Window1.strXML.empty());
  ApplyFinalizeResult(s, job->snapshot);
  EXPECT_GT(Messages.ScriptListCount, 0);
  EXPECT_EQ(Window1.strXML.back(), "</Generate>");
  // 128000 frames per second / 1000 Hz = 128. Index 2 belongs to the first feed, because 0 and 1
  // hold the stream definition and the lane.
  EXPECT_EQ(Messages.ChannelContent[2]->N[2], 128u);
  EXPECT_EQ(Messages.ChannelContent[3]->flgFileIsGenerated, 1);
}

TEST_F(FinalizationTest, EditsDuringARunNeverReachItsSnapshot) {
  BuildEventList();
  auto job = std::make_shared<FinalizeJob>();
  // Unlike the deep copy, this snapshot shares events with the live list, so an edit that changed
  // a shared event in place would reach the run.
  job->snapshot = SnapshotSharingEvents(s);
  job->settings.home = home.path();
  job->settings.decimalSeparator = ".";
  job->settings.programFolder = "/opt/corvalis";
  job->settings.pause = std::chrono::milliseconds(0);
  const std::string events = EventsText(Messages);
  // Each edit once before the run starts, then again and again while it runs.
  for (const LiveEdit& edit : LiveEdits()) edit.apply(s);
  // Proves that the edits change the live list; otherwise the comparison with the snapshot would
  // pass for nothing.
  ASSERT_NE(EventsText(Messages), events);
  Task task;
  bool finished = false;
  task.OnFinished = [&] { finished = true; };
  PrepareFinalizeTask(task, job);
  ASSERT_TRUE(task.Run());
  // Stops early when the run is over; the limit of 20 keeps the list from growing without end, as
  // each round pastes another event.
  for (int round = 0; round < 20 && task.IsRunning(); ++round) {
    for (const LiveEdit& edit : LiveEdits()) edit.apply(s);
  }
  task.Join();
  task.Poll();
  ASSERT_TRUE(finished);
  ASSERT_TRUE(job->outcome.succeeded) << job->outcome.failure;
  EXPECT_EQ(EventsText(job->snapshot.Messages), events);
  const std::string script = ReplaceAll(ReadFileBytes(DefaultXml()), home.path().string(), "@HOME@");
  EXPECT_EQ(script, ReadFileBytes(TestData("xml/finalize_default.xml")));
}

TEST_F(FinalizationTest, EditsAfterARunNeverReachItsScript) {
  for (const LiveEdit& edit : LiveEdits()) {
    SCOPED_TRACE(edit.what);
    // Every edit starts from a new session, since the edits would otherwise build up. SetUp has to
    // be called by hand to fill it; the scratch folder stays the same.
    s = XmlSession();
    SetUp();
    BuildEventList();
    auto job = std::make_shared<FinalizeJob>();
    job->snapshot = SnapshotSharingEvents(s);
    job->settings.home = home.path();
    job->settings.decimalSeparator = ".";
    job->settings.pause = std::chrono::milliseconds(0);
    Task task;
    PrepareFinalizeTask(task, job);
    ASSERT_TRUE(task.Run());
    task.Join();
    task.Poll();
    ASSERT_TRUE(job->outcome.succeeded) << job->outcome.failure;
    ApplyFinalizeResult(s, job->snapshot);
    // Drops the test's own hold on the snapshot before the edit, so the script has to live on
    // through the session.
    job.reset();
    const std::string script = ScriptText(Messages.ScriptList);
    const std::string events = EventsText(Messages);
    edit.apply(s);
    EXPECT_NE(EventsText(Messages), events);
    EXPECT_EQ(ScriptText(Messages.ScriptList), script);
  }
}

TEST(FinalizationPaths, CommandText) {
  EXPECT_EQ(LoadCommandText("/home/u/Qor/DododOzer/tmp/default.xml"),
            "LoadXML,020,/home/u/Qor/DododOzer/tmp/default.xml");
  // Both files sit in the same fixed folder below the home folder, the one the fixture's
  // DefaultXml and CommandTxt spell out by hand.
  EXPECT_EQ(DefaultScriptFile("/home/u"), std::filesystem::path("/home/u/Qor/DododOzer/tmp/default.xml"));
  EXPECT_EQ(CommandFile("/home/u"), std::filesystem::path("/home/u/Qor/DododOzer/tmp/__cmd.txt"));
}

}  // namespace
}  // namespace corvalis
