// The remote command set against a recording window and real files.
#include "core/remote/remote_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>
#include <string>
#include <vector>

#include "../generation/xml_test_support.h"
#include "core/files/automator_file.h"
#include "core/files/event_list_writer.h"
#include "core/files/startup.h"
#include "core/events/event_editing.h"
#include "core/events/event_types.h"
#include "core/generation/finalization.h"
#include "core/events/macro_expansion.h"
#include "core/model/text.h"
#include "remote_test_support.h"

namespace corvalis {
namespace {

using remote_test::RemoteTest;
using test_support::ReadFileBytes;
using test_support::TestData;
using test_support::WriteFileBytes;
using Calls = std::vector<std::string>;
namespace fs = std::filesystem;

fs::path EventListFixture() { return TestData("lst/rev_1_2_21.lst"); }

TEST_F(RemoteTest, VersionNumber) {
  // The three parts of the version are packed as 65536, 256 and 1: 65536 + 512 + 21 = 66069.
  EXPECT_EQ(Exec("X,3,"), 1 * 65536 + 2 * 256 + 21);
  EXPECT_EQ(RemoteVersionNumber(RemoteSettings::ProgramVersion()), 1 * 65536 + 2 * 256 + 21);
  EXPECT_EQ(Window1.flgRemoteCommandRunning, 0);
}

TEST_F(RemoteTest, UnknownCodesDoNothing) {
  // "hello" and the empty line have no readable code and count as 0, and 4.5 is not rounded to the
  // load command. The answer 0 is also that of success, so the empty call list is what shows that
  // nothing ran.
  for (const char* line : {"X,2,", "X,15,", "X,99,abc", "X,4.5,a.lst", "", "hello"}) {
    EXPECT_EQ(Exec(line), 0) << line;
  }
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(RemoteTest, LoadReplacesTheListWithoutAQuestion) {
  AddNewEvent(s, EventKind::Ping);
  // One event and the edited mark make a list with unsaved changes, which the load must replace
  // without asking.
  Window1.flgScriptWasEdited = 1;
  // An empty file name is refused before the window is called, and the list keeps its one event.
  EXPECT_EQ(Exec("X,4,"), -4);
  EXPECT_EQ(Messages.EventItemCount, 1);

  EXPECT_TRUE(window.calls.empty());

  EXPECT_EQ(Exec("X,4," + EventListFixture().string()), 0);
  EXPECT_EQ(Window1.FileToSave, EventListFixture());
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
  EXPECT_NE(Messages.EventItemCount, 1);
  // The number at the end of the recorded call tells the two loads apart: 0 for command 4, which
  // replaces, and 1 for command 6, which appends.
  EXPECT_EQ(window.calls, (Calls{"LoadEventList " + EventListFixture().string() + " 0"}));
  EXPECT_TRUE(window.flagAlwaysSet);
}

TEST_F(RemoteTest, LoadFailuresChangeNothing) {
  AddNewEvent(s, EventKind::Ping);
  WriteFileBytes(home / "bad.lst", "not an event list\r\n");
  // A file that does not exist answers -4 and one that is no event list -2. Unlike an empty name,
  // both do reach the window.
  EXPECT_EQ(Exec("X,4," + (home / "missing.lst").string()), -4);
  EXPECT_EQ(Exec("X,4," + (home / "bad.lst").string()), -2);
  EXPECT_EQ(Exec("X,6," + (home / "bad.lst").string()), -2);
  EXPECT_EQ(Messages.EventItemCount, 1);
  EXPECT_TRUE(Window1.FileToSave.empty());
  EXPECT_EQ(window.calls, (Calls{"LoadEventList " + (home / "missing.lst").string() + " 0",
                                 "LoadEventList " + (home / "bad.lst").string() + " 0",
                                 "LoadEventList " + (home / "bad.lst").string() + " 1"}));
}

TEST_F(RemoteTest, AppendAddsEventsAndKeepsTheCurrentFile) {
  EXPECT_EQ(Exec("X,6,"), -4);
  ASSERT_EQ(Exec("X,4," + EventListFixture().string()), 0);
  const int64_t count = Messages.EventItemCount;
  // Set to a name other than the loaded file's, so an append that took over the file name would be
  // noticed.
  Window1.FileToSave = home / "current.lst";
  EXPECT_EQ(Exec("X,6," + EventListFixture().string()), 0);
  EXPECT_EQ(Messages.EventItemCount, 2 * count);
  EXPECT_EQ(Window1.FileToSave, home / "current.lst");
  EXPECT_EQ(window.calls.back(), "LoadEventList " + EventListFixture().string() + " 1");
}

TEST_F(RemoteTest, SaveToTheCurrentOrAGivenFile) {
  // A new list has no current file, so the saves without a name below have no target and answer
  // -3, however the line leaves the name out.
  EXPECT_EQ(Exec("X,9,"), 0);
  EXPECT_EQ(Exec("X,5,"), -3);
  EXPECT_EQ(Exec("X,5"), -3);
  EXPECT_EQ(Exec("5"), -3);

  const fs::path out = home / "Out.lst";
  AddNewEvent(s, EventKind::Ping);
  Window1.flgScriptWasEdited = 1;
  EXPECT_EQ(Exec("X,5," + out.string()), 0);
  EXPECT_EQ(Window1.FileToSave, out);
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
  const std::string saved = ReadFileBytes(out);
  // rfind with position 0 can match only at the start, so this checks the prefix of the file.
  EXPECT_EQ(saved.rfind("[DododOzer][Corvalis][Rev ", 0), 0u);

  // With the file gone, the save without a name has to write it again, to the file made current by
  // the save before, and with the same bytes.
  fs::remove(out);
  EXPECT_EQ(Exec("X,5,"), 0);
  EXPECT_EQ(ReadFileBytes(out), saved);
}

TEST_F(RemoteTest, FailedSaveKeepsTheCurrentFileAndReportsNoSuccess) {
  const fs::path current = home / "Current.lst";
  // Makes this the current file first, so the failed save has something it could wrongly replace.
  ASSERT_EQ(Exec("X,5," + current.string()), 0);
  window.calls.clear();
  const fs::path out = home / "no_folder" / "Out.lst";
  const int64_t result = Exec("X,5," + out.string());
  EXPECT_NE(result, 0);
  EXPECT_LT(result, 0);
  EXPECT_EQ(Window1.FileToSave, current);
  // Neither the title changes nor the writer's message shows while the command runs.
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(RemoteTest, RegisterImportIsNotAvailable) {
  // The empty file name is refused with -4 before the window is asked to import; with a name, the
  // window's own answer comes back.
  EXPECT_EQ(Exec("X,7,,3"), -4);
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(Exec("X,7,C:\\Regs.csv,3"), kRemoteNotAvailable);
  EXPECT_EQ(window.calls, (Calls{"Import C:\\Regs.csv 3"}));
}

TEST_F(RemoteTest, RegisterImportPassesTheDefaultAddress) {
  // Makes the window accept imports, so that the address it is handed can be checked. The address
  // may be decimal, 0x or &h, so 0x0C arrives as 12 and &hF as 15; an empty or missing one arrives
  // as 0.
  window.importResult = 0;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"X,7,a.csv,3", "Import a.csv 3"},     {"X,7,a.csv,0x0C", "Import a.csv 12"},
      {"X,7,a.csv,&hF", "Import a.csv 15"},  {"X,7,a.csv,", "Import a.csv 0"},
      {"X,7,a.csv", "Import a.csv 0"},
  };
  for (const auto& [line, call] : cases) {
    window.calls.clear();
    EXPECT_EQ(Exec(line), 0) << line;
    EXPECT_EQ(window.calls, (Calls{call})) << line;
  }
  // A failure of the import comes back unchanged as the result of the command.
  window.importResult = -4;
  EXPECT_EQ(Exec("X,7,missing.csv,3"), -4);
}

TEST_F(RemoteTest, NewEventListDiscardsEdits) {
  ASSERT_EQ(Exec("X,4," + EventListFixture().string()), 0);
  window.calls.clear();
  EXPECT_EQ(Exec("X,9,"), 0);
  EXPECT_EQ(Messages.EventItemCount, 0);
  EXPECT_TRUE(Window1.FileToSave.empty());
  EXPECT_EQ(window.calls, (Calls{"NewEventList"}));
}

TEST_F(RemoteTest, PingInsertion) {
  // Arguments are the switch, the interval and the SSP value. Only a switch that reads as 1 turns
  // insertion on, so 1x does and 2 does not. When on, an interval of 1 or none becomes 2, 12abc
  // becomes 12 and a huge number stops at INT64_MAX. When off, iInsertPing is 0 and the field
  // keeps its text as given.
  struct Case {
    std::string line;
    int64_t ping;
    std::string field;
    int64_t ssp;
  };
  // While insertion is on, the field shows the interval taken.
  const std::vector<Case> cases = {
      {"X,12,1,10,0", 10, "10", 0},
      {"X,12,1,1,5", 2, "2", 5},
      {"X,12,1,,7", 2, "2", 7},
      {"X,12,0,10,3", 0, "10", 3},
      {"X,12,2,16,0", 0, "16", 0},
      {"X,12,1x,12abc,4.7", 12, "12", 4},
      {"X,12,1,99999999999999999999,0", INT64_MAX, "9223372036854775807", 0},
      {"X,12,0,12abc,0", 0, "12abc", 0},
      {"X,12,,,", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The cases share one session and each differs from the one before, so each must set the mark
    // again.
    Window1.flgScriptWasEdited = 0;
    window.calls.clear();
    EXPECT_EQ(Exec(c.line), 0);
    EXPECT_EQ(Window1.iInsertPing, c.ping);
    EXPECT_EQ(Window1.strPingFrame, c.field);
    EXPECT_EQ(Window1.iInsertSSP, c.ssp);
    EXPECT_EQ(Window1.flgScriptWasEdited, 1);
    EXPECT_EQ(window.calls, (Calls{"Refresh PingInsertion"}));
  }
  // The same values again change nothing that the file keeps.
  Window1.flgScriptWasEdited = 0;
  EXPECT_EQ(Exec("X,12,,,"), 0);
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
}

TEST_F(RemoteTest, SupportFiles) {
  const fs::path messages = home / "user.msg";
  // The entry numbered 5 must turn up at index 5 of strUserMsg, which shows that the message file
  // is read and not just named.
  WriteFileBytes(messages, "Device: 3\r\nRegister Address: 0x40\r\n5,\"Five\"\r\n");
  // The other three names are stored as given, and the command answers 0 although the test creates
  // no such files.
  EXPECT_EQ(Exec("X,14," + messages.string() + ",b.i2c,c.dll,d.reg"), 0);
  EXPECT_EQ(Window1.fileUserMsg, messages);
  EXPECT_EQ(Window1.fileI2CScript, fs::path("b.i2c"));
  EXPECT_EQ(Window1.fileUserDLL, fs::path("c.dll"));
  EXPECT_EQ(Window1.fileUserRegister, fs::path("d.reg"));
  EXPECT_EQ(Window1.strUserMsg[5], "Five");

  // Empty arguments clear the four files; they do not mean "leave as it is".
  EXPECT_EQ(Exec("X,14,,,,"), 0);
  EXPECT_TRUE(Window1.fileUserMsg.empty());
  EXPECT_TRUE(Window1.fileI2CScript.empty());
  EXPECT_TRUE(Window1.fileUserDLL.empty());
  EXPECT_TRUE(Window1.fileUserRegister.empty());
}

TEST_F(RemoteTest, AutomatorDefinitions) {
  // A marker is saved to a file and then blanked in memory, so it can come back only by loading
  // that file.
  Module1.strAutomator[20][0] = "%MINE";
  const fs::path file = home / "defs.adf";
  ASSERT_EQ(FileDefinitionSave(s, file), FileResult::kOk);
  Module1.strAutomator[20][0] = "";

  // A missing file and an empty name both answer 0 here, unlike the event list load with its -4.
  // The table and the window stay untouched.
  EXPECT_EQ(Exec("X,11," + (home / "Missing.adf").string()), 0);
  EXPECT_EQ(Exec("X,11,"), 0);
  EXPECT_EQ(Module1.strAutomator[20][0], "");
  EXPECT_TRUE(window.calls.empty());

  EXPECT_EQ(Exec("X,11," + file.string()), 0);
  EXPECT_EQ(Module1.strAutomator[20][0], "%MINE");
  EXPECT_EQ(window.calls, (Calls{"LoadAutomator " + file.string()}));
}

TEST_F(RemoteTest, StreamLibrary) {
  // Follows the codes of the event list load: -4 for an empty or missing file, -2 for one that
  // cannot be read as a library.
  EXPECT_EQ(Exec("X,13,"), -4);
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(Exec("X,13," + (home / "missing.ssl").string()), -4);
  WriteFileBytes(home / "bad.ssl", "nothing here\r\n");
  EXPECT_EQ(Exec("X,13," + (home / "bad.ssl").string()), -2);

  const fs::path library = TestData("ssl/sets_2_0_1_0.ssl");
  window.calls.clear();
  EXPECT_EQ(Exec("X,13," + library.string()), 0);
  // The recorded call holds the file name without its folder.
  EXPECT_EQ(window.calls, (Calls{"LoadStreamLibrary sets_2_0_1_0.ssl"}));
  EXPECT_EQ(Module1.Streams[0]->iNumberOfStream, 2);
}

TEST_F(RemoteTest, AFailureInsideACommandClearsTheFlag) {
  // The exception starts inside the window call, in the middle of the command. Exec must turn it
  // into a result and still reset the running flag.
  window.onCall = [] { throw std::runtime_error("window gone"); };
  EXPECT_EQ(Exec("X,9,"), kRemoteFailed);
  EXPECT_EQ(Window1.flgRemoteCommandRunning, 0);
}

// ---- Generating and sending -------------------------------------------------

// The program state of the finalization tests: stream A0 carries audio, A1
// a BRA transaction from a packet file in the scratch folder.
class RemoteGenerateTest : public RemoteTest {
 protected:
  fs::path packets;

  void SetUp() override {
    RemoteTest::SetUp();
    // Replaces the whole session, so it has to come before the stream settings below, which would
    // otherwise be lost.
    s = xml_test::XmlSession();
    StreamCollection& set = *Module1.Streams[0];
    set.iBusFrequency = 12288000;
    set.iFrameRows = 0;
    set.iFrameColumns = 1;
    auto audio = Stream(s, "Audio", 192, 32);
    audio->iPortEnable = 3;
    audio->iBlockPackingMode = 1;
    audio->BuildPayloadDataBlock();
    Stream(s, "Bulk", 192, 128);
    packets = home / "packets.xml";
    // The packet file is copied because the image is written beside it; this keeps the output in
    // the scratch folder and out of the test data.
    WriteFileBytes(packets, ReadFileBytes(TestData("xml/finalize_packets.txt")));
    xml_test::AddStreamRow(s, "A0 - Audio", "0 - Primary Data Lane 0",
                           {"Sine: 1kHz; -10dBFs", "Sine: 1kHz; -3dBFs"});
    BuildEventList();
  }

  // Adds a stream to set 0 with the values shared by both streams here. Inside this class the name
  // hides the type, hence the qualified return type.
  static std::shared_ptr<corvalis::Stream> Stream(Session& s, const std::string& name, int64_t interval,
                                                  int64_t length) {
    auto stream = xml_test::AddLibraryStream(s, 0, name);
    stream->iSampleInterval = interval;
    stream->iSampleLength = length;
    stream->iHStart = 0;
    stream->iHStop = 15;
    stream->fSampleRate = 48;
    return stream;
  }

  // The reference is passed on unchecked, so a test can also name a stream that is not in the
  // library.
  void AddBraRow(const std::string& reference, const fs::path& file) {
    xml_test::AddStreamRow(s, reference, "1 - Secondary Data Lane 1", {"BRA: File=" + file.string()});
  }

  void BuildEventList() { xml_test::BuildFinalizeEventList(s); }

  // The image takes the packet file's name plus the stream: A1 gives packets-A1.bra.
  std::string Image(const std::string& stream) const { return (home / ("packets-" + stream + ".bra")).string(); }
};

TEST_F(RemoteGenerateTest, SendWritesScriptImageAndCommandFile) {
  AddBraRow("A1 - Bulk", packets);
  // A target other than sending, so the check below shows that the command leaves the user's
  // choice as it was.
  Window1.flgGenerationTarget = kTargetView;
  EXPECT_EQ(Exec("X,10,"), 0);
  // The script contains the path of the scratch folder, so that is swapped for a fixed mark before
  // comparing with the stored script.
  const std::string script = ReplaceAll(ReadFileBytes(Tmp("default.xml")), home.path().string(), "@HOME@");
  EXPECT_EQ(script, ReadFileBytes(TestData("xml/finalize_default.xml")));
  EXPECT_EQ(ReadFileBytes(Tmp("__cmd.txt")), "LoadXML,020," + Tmp("default.xml").string());
  EXPECT_EQ(ReadFileBytes(Image("A1")), ReadFileBytes(TestData("xml/finalize_packets-A1.bra")));
  EXPECT_EQ(Window1.flgGenerationTarget, kTargetView);
  EXPECT_EQ(window.calls, (Calls{"BuildScript sending"}));
  EXPECT_TRUE(window.flagAlwaysSet);
}

TEST_F(RemoteGenerateTest, GenerateWritesTheChosenFileAndNoHandOver) {
  AddBraRow("A1 - Bulk", packets);
  // Generating needs a file name and answers -3 without one, where sending uses default.xml.
  EXPECT_EQ(Exec("X,8,"), -3);
  const fs::path out = home / "Out.xml";
  EXPECT_EQ(Exec("X,8," + out.string()), 0);
  const std::string script = ReplaceAll(ReadFileBytes(out), home.path().string(), "@HOME@");
  EXPECT_EQ(script, ReadFileBytes(TestData("xml/finalize_default.xml")));
  EXPECT_EQ(ReadFileBytes(Image("A1")), ReadFileBytes(TestData("xml/finalize_packets-A1.bra")));
  EXPECT_FALSE(fs::exists(Tmp("default.xml")));
  EXPECT_FALSE(fs::exists(Tmp("__cmd.txt")));
}

TEST_F(RemoteGenerateTest, ScriptThatCannotBeWrittenIsAFailure) {
  EXPECT_EQ(Exec("X,8," + (home / "no_folder" / "Out.xml").string()), -1);
  // Takes away the folder the sending command needs, so writing the script fails and no command
  // file may follow.
  fs::remove_all(home / "Qor");
  EXPECT_EQ(Exec("X,10,"), -1);
  EXPECT_FALSE(fs::exists(Tmp("__cmd.txt")));
}

TEST_F(RemoteGenerateTest, BraFailuresGiveNegativeResultsAndNoCommandFile) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> rows;  // reference, packet file name
    // The lowest result of the rows wins, whatever their order: -64 for missing packets stands
    // against a good row after it and against -32 for invalid ones. The unknown stream gives 5 -
    // 16 = -11.
    int64_t result;
  };
  const std::vector<Case> cases = {
      {"missing packets", {{"A1 - Bulk", "missing.xml"}}, -64},
      // The XML writer cannot place the stream either: stage 5 + 16 x -1.
      {"stream not in the library", {{"B3 - Gone", "packets.xml"}}, 5 - 16},
      {"invalid packets", {{"A1 - Bulk", "bad.xml"}}, -32},
      {"worst row counts, not the last", {{"A1 - Bulk", "missing.xml"}, {"A1 - Bulk", "packets.xml"}}, -64},
      {"worst of two failures", {{"A1 - Bulk", "bad.xml"}, {"A1 - Bulk", "missing.xml"}}, -64},
  };
  WriteFileBytes(home / "bad.xml", "<BRA START=\"0x20\" SID=\"99\" NB=\"1\" CMD=\"Write\">\r\n</BRA>\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session fresh = s;
    for (const auto& [reference, file] : c.rows) AddBraRow(reference, home / file);
    for (const char* line : {"X,10,", "X,8,"}) {
      SCOPED_TRACE(line);
      // The third character is the first digit of the code: 8 needs an output file, while the 1 of
      // 10 takes none.
      const std::string command = std::string(line) + (line[2] == '8' ? (home / "Out.xml").string() : "");
      EXPECT_EQ(Exec(command), c.result);
      EXPECT_FALSE(fs::exists(Tmp("__cmd.txt")));
    }
    s = DeepCopy(fresh);
  }
}

TEST_F(RemoteGenerateTest, LoopsThatDoNotPairWriteNoScript) {
  // The list holds Loop Begin (row 3), PING, Loop End (row 5).
  const struct {
    // Rows move up after a deletion. Without row 3 the Loop End goes from row 5 to row 4, which is
    // the row in the message; without row 5 the Loop Begin stays at row 3.
    int64_t deleted;
    const char* why;
  } cases[] = {{3, "The Loop End of row 4 has no Loop Begin before it"},
               {5, "The Loop Begin of row 3 has no Loop End after it"}};
  const fs::path out = home / "Out.xml";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A deep copy, so that deleting events from the session cannot change what is put back at the
    // end of the pass.
    Session fresh = DeepCopy(s);
    const int64_t rows[] = {c.deleted};
    ASSERT_EQ(DeleteEvents(s, rows), 1);
    // Old contents in both targets reveal a command that empties or overwrites the file before it
    // finds the loops unpaired.
    WriteFileBytes(out, "old script");
    WriteFileBytes(Tmp("default.xml"), "old default");
    window.calls.clear();
    EXPECT_EQ(Exec("X,8," + out.string()), kXmlCommandSection);
    EXPECT_EQ(Exec("X,10,"), kXmlCommandSection);
    EXPECT_EQ(ReadFileBytes(out), "old script");
    EXPECT_EQ(ReadFileBytes(Tmp("default.xml")), "old default");
    EXPECT_FALSE(fs::exists(Tmp("__cmd.txt")));
    const std::string message = std::string("ShowMessage The XML script cannot be generated: ") + c.why;
    // One message from each of the two commands.
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), message), 2);
    s = DeepCopy(fresh);
  }
}

// While a finalization run of the user goes, the commands that would replace, extend or build again
// what it reads answer busy and call nothing; the others run.
TEST_F(RemoteTest, CommandsThatChangeWhatARunReadsAnswerBusyWhileItRuns) {
  AddNewEvent(s, EventKind::Ping);
  window.finalizing = true;
  const std::string list = EventListFixture().string();
  const std::string library = TestData("ssl/sets_2_0_1_0.ssl").string();
  const struct {
    std::string line;
    bool busy;
  } cases[] = {
      {"X,4," + list, true},     {"X,6," + list, true},         {"X,7,C:\\Regs.csv,3", true},
      {"X,9,", true},            {"X,13," + library, true},     {"X,10,", true},
      {"X,8," + (home / "Out.xml").string(), true},             {"X,3,", false},
      {"X,5," + (home / "Saved.lst").string(), false},          {"X,11,", false},
      {"X,12,1,5,0", false},     {"X,14,,,,", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    window.calls.clear();
    const int64_t result = Exec(c.line);
    if (c.busy) {
      EXPECT_EQ(result, kRemoteBusy);
      // The refusal must come before the window is called at all.
      EXPECT_TRUE(window.calls.empty());
    } else {
      // Only the absence of the busy answer counts here; whether the command succeeds is left to
      // its own test.
      EXPECT_NE(result, kRemoteBusy);
    }
  }
  // The refused loads and the refused new list would have changed this count, while the save below
  // did run and set the current file.
  EXPECT_EQ(Messages.EventItemCount, 1);
  EXPECT_EQ(Window1.FileToSave, home / "Saved.lst");
  EXPECT_TRUE(fs::exists(home / "Saved.lst"));
}

TEST_F(RemoteGenerateTest, BusyWhileAFinalizationRuns) {
  window.finalizing = true;
  EXPECT_EQ(Exec("X,10,"), kRemoteBusy);
  EXPECT_EQ(Exec("X,8," + (home / "Out.xml").string()), kRemoteBusy);
  EXPECT_FALSE(fs::exists(Tmp("default.xml")));
  EXPECT_FALSE(fs::exists(home / "Out.xml"));
  // The refusal comes before the script is built, so none is left in memory either.
  EXPECT_EQ(Messages.ScriptListCount, 0);
}

}  // namespace
}  // namespace corvalis
