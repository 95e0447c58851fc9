/*
 * Checks how a session is set up at opening, reset for a new event list and saved at closing,
 * using scratch folders as home and working folder. OpenSequence fills a Session from the
 * automator, configuration, recent-file and message files of the work folder, and SaveOnClose
 * writes the first two back to the places the opening reads. Module1.flgAutomatorToSave links the
 * two calls: the opening leaves it false when the automator file exists but cannot be read, and
 * closing then leaves that file alone. Without a work folder bare file names are used, so such
 * tests switch the working folder first.
 */
#include "core/files/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../test_support.h"
#include "core/files/automator_file.h"
#include "core/files/work_folder.h"
#include "core/model/content.h"
#include "core/model/device.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::PlatformLines;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WorkingFolder;
using test_support::WriteFileBytes;

// Tuples compare from left to right, so with the year first and the second last their order is the
// order in time: 2017-12-31 comes before 2018-1-1 although its month and day are larger.
std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, int64_t> AsTuple(const DateTime& d) {
  return {d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second};
}

// The automator definition file with the 14 built-in tags, as closing
// writes it when no file could be loaded.
std::string DefaultAutomatorFile() {
  // The whole table is written, empty rows included, one line per cell and row by row. Four more
  // lines follow it, the same ending that AutomatorFileOf uses.
  std::vector<std::string> lines;
  Module1Module tags;
  SetDefaultAutomatorTags(tags);
  for (const auto& row : tags.strAutomator) lines.insert(lines.end(), row.begin(), row.end());
  lines.insert(lines.end(), {"0", " ", " ", "0"});
  return PlatformLines(lines);
}

// An automator definition file whose table begins with `cells` (the rest
// empty), with no flags and no folders.
std::string AutomatorFileOf(const std::vector<std::string>& cells) {
  // Cells fill the table row by row, three to a row, so {"%MINE", "mine", "my tag"} is row 0.
  // Padding to kAutomatorRows * 3 gives 153 lines, and the four closing ones bring the file to
  // 157.
  std::vector<std::string> lines = cells;
  lines.resize(kAutomatorRows * 3);
  lines.insert(lines.end(), {"0", " ", " ", "0"});
  return PlatformLines(lines);
}

// The opening sequence starts from a state that nothing has set up yet: it
// builds the sets, templates and colour table itself.
class StartupTest : public ::testing::Test {
 protected:
  // Declared first because the references below bind to its members. Tests can write through
  // either name and see the same state.
  Session s;
  MessagesModule& Messages = s.Messages;
  Module1Module& Module1 = s.Module1;
  Window1State& w = s.Window1;
};

TEST_F(StartupTest, OpeningWithoutAnyFileKeepsTheDefaultsAndCreatesNothing) {
  ScratchFolder home;
  ScratchFolder cwd;  // where bare file names resolve
  WorkingFolder inside(cwd.path());
  // Set beforehand so that the later check for 0 shows the opening clearing it, not just a default
  // value.
  w.flgEnableVCD = 1;

  // The second argument is the decimal separator. The thousand separator follows from it: ","
  // gives "." here, and "." gives "," in the next test.
  const OpenSequenceResult result = OpenSequence(s, {home.path(), ","});

  EXPECT_EQ(result.automatorResult, FileResult::kFileNotFound);
  EXPECT_EQ(result.configResult, FileResult::kFileNotFound);
  EXPECT_EQ(result.recentFilesResult, FileResult::kFileNotFound);
  EXPECT_TRUE(home.Tree().empty());
  EXPECT_TRUE(cwd.Tree().empty());

  EXPECT_EQ(Module1.strDecimalSeparator, ",");
  EXPECT_EQ(Module1.strThousandSeparator, ".");
  for (size_t i = 0; i < 4; ++i) {
    // Must be an ASSERT, since the next line dereferences the pointer.
    ASSERT_TRUE(Module1.Streams[i]) << i;
    EXPECT_EQ(Module1.Streams[i]->iNumberOfStream, 0);
  }
  EXPECT_TRUE(Messages.DumFrame);
  EXPECT_EQ(Module1.ColorSet[24], 0xFB37DFu);

  EXPECT_EQ(Module1.strAutomator[0][0], "%DA1");
  EXPECT_EQ(Module1.strAutomator[13][2], "Frame row code  2");
  EXPECT_EQ(Module1.strAutomator[14][0], "");
  EXPECT_TRUE(Module1.flgAutomatorToSave) << "closing creates the missing file";

  EXPECT_EQ(w.flgFileReload, 0);
  EXPECT_TRUE(w.fileUserMsg.empty());
  // With no file found the bare name is kept as the path, while the message counts stay at 0.
  EXPECT_EQ(w.fileQorMsg, fs::path("qor.msg"));
  EXPECT_EQ(w.iNbrMsg, (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(w.flgEnableVCD, 0);
  EXPECT_TRUE(Module1.OpenRecentFileName.empty());

  EXPECT_TRUE(w.dModificationDate.isSet);
  EXPECT_TRUE(w.dCreationDate.isSet);
  // Equal times pass too, as both dates may fall within the same second.
  EXPECT_LE(AsTuple(w.dModificationDate), AsTuple(w.dCreationDate));

  ASSERT_EQ(Messages.ChannelContent.size(), 2u);
  EXPECT_EQ(Messages.ChannelContent[0]->Name, "Set PDM Input Port");
  EXPECT_EQ(Messages.ChannelContent[1]->Name, "Set PDM Output Port");
  EXPECT_EQ(Messages.iStreamCount, 2);

  EXPECT_EQ(w.iAuxFreq, 3072000u);
  // Positions in the menus, not values: rate position 2 stands for 48 kHz, which is 48 * 64000 =
  // 3072000, and divider position 3 stands for 4.
  EXPECT_EQ(w.iPCMSampleRate, 2);
  EXPECT_EQ(w.iPCMFreq, 3072000) << "the menu shows 48 kHz";
  EXPECT_EQ(w.iPCMClockDiv, 3);
  EXPECT_EQ(w.iPCMDivider, 4) << "the menu shows 4";
}

TEST_F(StartupTest, OpeningReadsTheFilesOfTheWorkFolder) {
  ScratchFolder home;
  // Creates the folders that the files below are written into; 0 means success.
  ASSERT_EQ(EnsureWorkFolder(home.path()), 0);
  const fs::path tmp = WorkFolder(home.path()) / "tmp";
  const fs::path project = WorkFolder(home.path()) / "project";
  WriteFileBytes(home / "user.msg", "Device: 3\nRegister address:0x20\n0,hello\n");
  // Five lines: the reload flag, the user message file, then three more of which the second names
  // the user DLL. A "-" stands for a path that is not set.
  WriteFileBytes(tmp / kConfigFileName,
                 PlatformLines({"1", (home / "user.msg").string(), "-", "/x.dll", "-"}));
  // A full-length file of 157 lines in which only the first cell has text, so a built-in tag
  // showing up in row 1 could not have come from the file.
  std::vector<std::string> automator(157, "");
  automator[0] = "%MINE";
  WriteFileBytes(tmp / kAutomatorFileName, PlatformLines(automator));
  WriteFileBytes(tmp / kRecentFilesFileName, PlatformLines({"a.lst", "/a.lst", "0"}));
  WriteFileBytes(project / kQorMsgFileName, "Device: 1\nRegister address:0x10\n0,maker\n1,two\n");
  // Taken after all files are in place, so the comparison below shows that opening neither adds
  // nor removes an entry.
  const std::vector<std::string> before = home.Tree();

  const OpenSequenceResult result = OpenSequence(s, {home.path(), "."});

  EXPECT_EQ(result.automatorResult, FileResult::kOk);
  EXPECT_EQ(result.configResult, FileResult::kOk);
  EXPECT_EQ(result.recentFilesResult, FileResult::kOk);
  EXPECT_EQ(home.Tree(), before);
  EXPECT_EQ(Module1.strThousandSeparator, ",");
  EXPECT_EQ(Module1.strAutomator[0][0], "%MINE");
  EXPECT_EQ(Module1.strAutomator[1][0], "") << "no built-in tag is written over a loaded file";
  EXPECT_TRUE(Module1.flgAutomatorToSave);
  EXPECT_EQ(w.flgFileReload, 1);
  EXPECT_EQ(w.fileUserDLL, fs::path("/x.dll"));
  // The maker's messages come from the project folder, unlike the user's, whose path is read from
  // the configuration file.
  EXPECT_EQ(w.fileQorMsg, project / kQorMsgFileName);
  EXPECT_EQ(w.strQorMsg[1], "two");
  EXPECT_EQ(w.iNbrMsg[0], 2);
  EXPECT_EQ(w.strUserMsg[0], "hello");
  // Index 0 belongs to the maker's file and index 1 to the user's, whose header says "Device: 3".
  EXPECT_EQ(w.iMsgDevID[1], 3);
  EXPECT_EQ(Module1.OpenRecentFileName, std::vector<std::string>{"a.lst"});
}

TEST_F(StartupTest, PCMValuesFollowTheMenuPositions) {
  struct Case {
    int64_t position;
    int64_t freq;     // -1: outside the sample-rate menu
    int64_t divider;  // -1: outside the divider menu
  };
  // The two menus differ in length: position 17 still has a rate but no divider, and 18 and -1 lie
  // outside both.
  const std::vector<Case> cases = {
      {0, 768000, 1},    {2, 3072000, 3},    {3, 6144000, 4},    {5, 24576000, 8}, {12, 705600, 50},
      {14, 2822400, 96}, {15, 5644800, 100}, {17, 22579200, -1}, {18, -1, -1},     {-1, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PCMFreqOfPosition(c.position), c.freq) << c.position;
    EXPECT_EQ(PCMDividerOfPosition(c.position), c.divider) << c.position;
    Window1State settings;
    // Values that no menu entry yields. For a position outside a menu DerivePCMClockValues must
    // leave the field alone, so at position 17 the rate becomes 22579200 while the divider stays
    // 222.
    settings.iPCMFreq = 111;
    settings.iPCMDivider = 222;
    settings.iPCMSampleRate = c.position;
    settings.iPCMClockDiv = c.position;
    DerivePCMClockValues(settings);
    EXPECT_EQ(settings.iPCMFreq, c.freq < 0 ? 111 : c.freq) << c.position;
    EXPECT_EQ(settings.iPCMDivider, c.divider < 0 ? 222 : c.divider) << c.position;
  }
  // The tables agree with the menu texts.
  for (size_t i = 0; i < kPCMSampleRateItems.size(); ++i) {
    // The menu texts are in kHz, and the frequency is the text times 64000: 705600 belongs to
    // 11.025. The tolerance absorbs the rounding of such fractions in a double.
    EXPECT_NEAR(std::stod(kPCMSampleRateItems[i]) * 64000, PCMFreqOfPosition(static_cast<int64_t>(i)), 1e-3);
  }
  for (size_t i = 0; i < kPCMDividerItems.size(); ++i) {
    EXPECT_EQ(std::stoll(kPCMDividerItems[i]), PCMDividerOfPosition(static_cast<int64_t>(i)));
  }
}

TEST_F(StartupTest, ConnectorPortRowsHoldTheirDefaults) {
  const std::shared_ptr<Content> in = ConnectorPortContent(true);
  const std::shared_ptr<Content> out = ConnectorPortContent(false);
  EXPECT_EQ(in->ParameterCount, 14);
  EXPECT_EQ(in->ParameterName[10], "SDI1 Setup (SDI1)");
  EXPECT_EQ(in->ParameterValue[13], "0 - Ch7=SDI4.A & Ch8=SDI4.B");
  EXPECT_EQ(out->ParameterValue[11], "0 - Ch3 & Ch4 DDR");
  // Lists the 14 values in entry order, two general ones, eight channels and four SDO setups.
  // Entry 11, "0 - Ch3 & Ch4 DDR", appears as SDO2=0, without its description.
  EXPECT_EQ(
      out->Summary(),
      "S=None, L=0, Ch1=0, Ch2=0, Ch3=0, Ch4=0, Ch5=0, Ch6=0, Ch7=0, Ch8=0, SDO1=0, SDO2=0, SDO3=0, SDO4=0");
  // Only the 14 entries in use can be edited; the rest of the fixed-size arrays stay at 0 and
  // without a name.
  for (size_t i = 0; i < Content::kParameterEntries; ++i) {
    EXPECT_EQ(in->ParameterEdit[i], i < 14 ? 1 : 0) << i;
  }
  EXPECT_EQ(in->ParameterName[14], "");
}

TEST_F(StartupTest, NewEventListResetsListsAndSettingsOnly) {
  ScratchFolder home;
  ScratchFolder cwd;
  WorkingFolder inside(cwd.path());
  // Needed first, because it creates the streams and the two port rows that the lines below change
  // or add to.
  OpenSequence(s, {home.path(), "."});
  Messages.AddEvent(std::make_shared<MsgEvent>("WRITE"));
  Messages.AddScriptItem(std::make_shared<MsgEvent>("WRITE"));
  Messages.AddContent(std::make_shared<Content>());
  Module1.Devices.push_back(std::make_shared<Device>());
  // From here on the state is moved away from its defaults, so each check after the reset can tell
  // a reset field from an untouched one.
  Module1.Streams[1]->iNumberOfStream = 3;
  w.FileToSave = "/lists/My List.lst";
  w.StreamLibFileToSave = "/lists/lib.ssl";
  Module1.flgLibraryWasEdited = 1;
  w.flgScriptWasEdited = 1;
  w.strCreator = "me";
  w.iClockOutput = 1;
  w.iInsertPing = 10;
  w.iSWLevel = 1200;
  w.iPCMSampleRate = 5;
  w.iPCMFreq = 24576000;
  // The title shows the file name without its folder, and the blank in it is kept.
  EXPECT_EQ(MainWindowTitleText(w), "Qor DododOzer Corvalis - My List.lst");

  NewEventList(s);

  EXPECT_TRUE(Messages.EventList.empty());
  EXPECT_EQ(Messages.EventItemCount, 0);
  EXPECT_EQ(Messages.ScriptListCount, 0);
  EXPECT_TRUE(Module1.Devices.empty());
  EXPECT_EQ(Module1.Streams[1]->iNumberOfStream, 0);
  // The added row is gone and the two port rows are back, so the reset restores the opening's
  // state instead of leaving the list empty.
  ASSERT_EQ(Messages.ChannelContent.size(), 2u);
  EXPECT_EQ(Messages.ChannelContent[1]->Name, "Set PDM Output Port");
  EXPECT_EQ(Messages.iStreamCount, 2);
  EXPECT_TRUE(w.FileToSave.empty());
  EXPECT_EQ(MainWindowTitleText(w), "Qor DododOzer Corvalis");
  EXPECT_EQ(w.iSWLevel, 1800);
  EXPECT_EQ(w.iPCMSampleRate, 2);
  EXPECT_EQ(w.iPCMFreq, 3072000);
  // The emptied sets belong to no library file, so no later save overwrites it with them.
  EXPECT_TRUE(w.StreamLibFileToSave.empty());
  EXPECT_EQ(Module1.flgLibraryWasEdited, 0);
  // Left as they were.
  EXPECT_EQ(w.flgScriptWasEdited, 1);
  EXPECT_EQ(w.strCreator, "me");
  EXPECT_EQ(w.iClockOutput, 1);
  EXPECT_EQ(w.iInsertPing, 10);
}

TEST_F(StartupTest, ClosingWritesBothFilesWhereTheOpeningReadsThem) {
  ScratchFolder home;
  ScratchFolder cwd;
  WorkingFolder inside(cwd.path());
  w.flgFileReload = 1;
  w.fileUserMsg = "/m.msg";
  SetDefaultAutomatorTags(Module1);

  // Without a work folder both go under their bare names.
  CloseResult closed = SaveOnClose(s, home.path());
  // No opening has run in this test, so closing writes the automator file without needing one.
  EXPECT_EQ(closed.automatorResult, FileResult::kOk);
  EXPECT_EQ(closed.configResult, FileResult::kOk);
  EXPECT_EQ(closed.automatorFile, fs::path(kAutomatorFileName));
  EXPECT_EQ(closed.configFile, fs::path(kConfigFileName));
  EXPECT_EQ(cwd.Tree(), (std::vector<std::string>{kAutomatorFileName, kConfigFileName}));
  EXPECT_EQ(ReadFileBytes(cwd / kAutomatorFileName), DefaultAutomatorFile());
  EXPECT_TRUE(home.Tree().empty());

  // Once the work folder exists, the same call moves both targets from the working folder to
  // "tmp".
  ASSERT_EQ(EnsureWorkFolder(home.path()), 0);
  closed = SaveOnClose(s, home.path());
  EXPECT_EQ(closed.automatorResult, FileResult::kOk);
  EXPECT_EQ(closed.configResult, FileResult::kOk);
  const fs::path tmp = WorkFolder(home.path()) / "tmp";
  EXPECT_EQ(closed.automatorFile, tmp / kAutomatorFileName);
  EXPECT_EQ(closed.configFile, tmp / kConfigFileName);
  EXPECT_EQ(ReadFileBytes(tmp / kConfigFileName), PlatformLines({"1", "/m.msg", "-", "-", "-"}));
  EXPECT_EQ(ReadFileBytes(tmp / kAutomatorFileName), ReadFileBytes(cwd / kAutomatorFileName));

  // A failure of the first file does not keep the second from being written.
  fs::remove(tmp / kAutomatorFileName);
  // A folder that is not empty now holds the file's name, so the file can be neither opened for
  // writing nor put in its place.
  fs::create_directories(tmp / kAutomatorFileName / "blocked");
  // Changed so that the configuration file must differ from the one saved before; the leading "0"
  // below proves that it was written again.
  w.flgFileReload = 0;
  closed = SaveOnClose(s, home.path());
  EXPECT_NE(closed.automatorResult, FileResult::kOk);
  EXPECT_EQ(closed.configResult, FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(tmp / kConfigFileName), PlatformLines({"0", "/m.msg", "-", "-", "-"}));
}

// What closing does with the automator definition file, after an opening
// that found it missing, readable or unreadable.
class AutomatorFileAtCloseTest : public StartupTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureWorkFolder(home_.path()), 0);
    w.flgFileReload = 1;
  }
  fs::path Tmp() const { return WorkFolder(home_.path()) / "tmp"; }
  fs::path AutomatorFile() const { return Tmp() / kAutomatorFileName; }
  fs::path ConfigFile() const { return Tmp() / kConfigFileName; }
  // Opening and closing take the same home folder, so the file that one reads is the file that the
  // other writes.
  OpenSequenceResult Open() { return OpenSequence(s, {home_.path(), "."}); }
  CloseResult Close() { return SaveOnClose(s, home_.path()); }

  ScratchFolder home_;
};

TEST_F(AutomatorFileAtCloseTest, MissingFileIsCreatedWithTheBuiltInTags) {
  // A missing file counts as one to save, unlike an unreadable one: there is no content that
  // writing could destroy.
  EXPECT_EQ(Open().automatorResult, FileResult::kFileNotFound);
  const CloseResult closed = Close();
  EXPECT_EQ(closed.automatorFile, AutomatorFile());
  EXPECT_EQ(closed.automatorResult, FileResult::kOk);
  EXPECT_EQ(closed.configResult, FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(AutomatorFile()), DefaultAutomatorFile());
}

TEST_F(AutomatorFileAtCloseTest, ReadableFileIsRewritten) {
  // A short file in another line end: closing writes all 157 lines.
  WriteFileBytes(AutomatorFile(), "%MINE\r\nmine\r\nmy tag\r\n");
  // Three lines are enough for a successful load; the cells that the file does not reach stay
  // empty and get no built-in tags.
  EXPECT_EQ(Open().automatorResult, FileResult::kOk);
  EXPECT_EQ(Close().automatorResult, FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(AutomatorFile()), AutomatorFileOf({"%MINE", "mine", "my tag"}));
}

TEST_F(AutomatorFileAtCloseTest, UnreadableFileIsKeptByteForByte) {
  // Larger than the readers accept: it exists but cannot be read.
  const std::string content = "%BIG\nkept\n" + std::string(kMaxSupportFileBytes, 'x') + "\n";
  WriteFileBytes(AutomatorFile(), content);
  EXPECT_EQ(Open().automatorResult, FileResult::kInvalidFormat);
  EXPECT_EQ(Module1.strAutomator[0][0], "%DA1") << "the built-in tags stand in for it";
  // This is what protects the file: the table now holds the built-in tags, and writing them would
  // replace content the user may still want.
  EXPECT_FALSE(Module1.flgAutomatorToSave);

  const CloseResult closed = Close();
  EXPECT_EQ(closed.automatorFile, AutomatorFile());
  // Leaving the file alone on purpose counts as success, so the result does not tell whether
  // anything was written; the byte comparison does.
  EXPECT_EQ(closed.automatorResult, FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(AutomatorFile()), content);
  EXPECT_EQ(closed.configResult, FileResult::kOk) << "the configuration file is written all the same";
  EXPECT_EQ(ReadFileBytes(ConfigFile()), PlatformLines({"1", "-", "-", "-", "-"}));

  // A second run finds it unchanged and keeps it again.
  Session next;
  // A fresh session has no memory of the first run, so the decision has to come from the file
  // again.
  EXPECT_EQ(OpenSequence(next, {home_.path(), "."}).automatorResult, FileResult::kInvalidFormat);
  EXPECT_EQ(SaveOnClose(next, home_.path()).automatorResult, FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(AutomatorFile()), content);
}

TEST_F(AutomatorFileAtCloseTest, DefinitionsLoadedAfterAnUnreadableStartAreWritten) {
  // One byte above the limit is enough to be refused.
  WriteFileBytes(AutomatorFile(), std::string(kMaxSupportFileBytes + 1, 'x'));
  EXPECT_EQ(Open().automatorResult, FileResult::kInvalidFormat);
  WriteFileBytes(home_ / "other.txt", "%OTHER\n");
  ASSERT_EQ(FileDefinitionLoad(s, home_ / "other.txt"), FileResult::kOk);
  EXPECT_EQ(Close().automatorResult, FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(AutomatorFile()), AutomatorFileOf({"%OTHER"}));
}

}  // namespace
}  // namespace corvalis
