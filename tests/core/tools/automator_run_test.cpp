/*
 * Checks the Automator from its text functions up to whole runs: tag replacement, naming rules,
 * the layout of the index Automator.xmp, and runs that copy templates into a target folder and, in
 * XML mode, add scripts and the index. The first tests feed small case tables to single functions.
 * The run tests put templates in one scratch folder, record both folders and the item count in the
 * shared state, and only then make a job from it and run it. They judge a run by its outcome, the
 * files in the target folder and the key and text pairs it posts.
 */
#include "core/tools/automator_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/automator_file.h"
#include "core/events/event_types.h"
#include "core/files/event_list_reader.h"
#include "core/files/event_list_writer.h"
#include "core/files/startup.h"
#include "core/generation/script_expansion.h"
#include "core/generation/xml_writer.h"
#include "core/model/task.h"
#include "../test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::OpenedSession;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::SharedStateTest;
using test_support::TestData;
using test_support::WriteFileBytes;

// Builds a table from (row, (tag, value)) entries; rows not named keep their value-initialised
// cells. The row number matters, because replacement goes through the rows in order. If a row is
// given twice, the later entry wins.
AutomatorTable TableOf(const std::vector<std::pair<size_t, std::pair<std::string, std::string>>>& rows) {
  AutomatorTable table{};
  for (const auto& [row, tagValue] : rows) {
    table[row][0] = tagValue.first;
    table[row][1] = tagValue.second;
  }
  return table;
}

TEST(AutomatorSubstitution, FirstMatchPerRowInOrder) {
  struct Case {
    const char* line;
    AutomatorTable table;
    const char* expected;
  };
  // Rows are tried in ascending order on the text as changed so far, and each replaces its first
  // match only, ignoring case. So "%DA10" becomes "50": row 0 turns "%DA1" into "5" and row 20
  // then finds no "%DA10". "%A" becomes "[%B]" and row 3 makes it "[b]", but in the last case row
  // 3 yields "%A" after row 0 has had its turn, so it stays. A tag without the percent sign is not
  // replaced.
  const Case cases[] = {
      {"%DA1 %DA1", TableOf({{0, {"%DA1", "7"}}}), "7 %DA1"},
      {"x%da1y", TableOf({{0, {"%DA1", "7"}}}), "x7y"},
      {"DA1", TableOf({{0, {"DA1", "7"}}}), "DA1"},
      {"", TableOf({{0, {"", "7"}}}), ""},
      {"%DA10", TableOf({{0, {"%DA1", "5"}}, {20, {"%DA10", "9"}}}), "50"},
      {"%A", TableOf({{0, {"%A", "[%B]"}}, {3, {"%B", "b"}}}), "[b]"},
      {"%B", TableOf({{0, {"%A", "a"}}, {3, {"%B", "%A"}}}), "%A"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAutomatorTags(c.line, c.table), c.expected) << c.line;
}

TEST(AutomatorClone, LineEndsBecomeCrLf) {
  const AutomatorTable table = TableOf({{0, {"%DA1", "3"}}});
  struct Case {
    std::string in;
    std::string out;
  };
  // CR, LF and CR LF each count as one line end, and a last line without one gets CR LF, so
  // "a\rb\nc\r\nd" gives four ended lines. Text that already ends in CR LF gains no empty line,
  // and empty text stays empty.
  const Case cases[] = {
      {"", ""},
      {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
      {"%da1\n\n", "3\r\n\r\n"},
      {"x\r\n", "x\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(CloneTemplateText(c.in, table), c.out);
}

TEST(AutomatorNames, TemplatesXmlNamesAndPlainNames) {
  // The template extension is matched in any case and need not come last: "CFG.LST.BAK" is a
  // template. It still has no XML name, as the checks below show, so it is copied without a
  // script.
  EXPECT_TRUE(IsAutomatorTemplateName("CFG.LST.BAK"));
  EXPECT_TRUE(IsAutomatorTemplateName("cfg.lst"));
  EXPECT_TRUE(IsAutomatorTemplateName("s.Slb"));
  EXPECT_FALSE(IsAutomatorTemplateName("readme.txt"));
  EXPECT_EQ(AutomatorXmlName("Cfg_A.lst"), "Cfg_A.xml");
  // The stem keeps its case while the new extension is lower case; an empty result means that no
  // script belongs to the name.
  EXPECT_EQ(AutomatorXmlName("CFG_A.LST"), "CFG_A.xml");
  EXPECT_EQ(AutomatorXmlName("CFG.LST.BAK"), "");
  EXPECT_EQ(AutomatorXmlName("A.XML"), "");
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/x"}) EXPECT_FALSE(IsPlainItemName(bad)) << bad;
  // Two dots inside a longer name do not make it a path, so only the exact names "." and ".." are
  // refused.
  EXPECT_TRUE(IsPlainItemName("a..b.lst"));
}

// Splits text at CR LF. The last line must end in CR LF too, since the search goes on two
// characters after each end found; that final end adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(AutomatorIndex, GridLayoutWithThreeScriptsAmongSixItems) {
  const fs::path dir = fs::path("/out");
  const auto lines =
      Lines(AutomatorIndexText(dir, {"Other.xml", "Test_01.xml", "Test_02.xml", "a.lst", "b.lst", "c.slb"}));
  // The header plus one row of 20 cells. Cells without a script are still written, with empty
  // title and path, so the line count depends on the rows and not on the scripts.
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "\"/out/Automator.xmp\",1,20,20,100");
  EXPECT_EQ(lines[1], "0,0,\"OTHER\",\"/out/Other.xml\",255,255,255");
  EXPECT_EQ(lines[2], "0,1,\"TEST_01\",\"/out/Test_01.xml\",255,255,255");
  EXPECT_EQ(lines[3], "0,2,\"TEST_02\",\"/out/Test_02.xml\",255,255,255");
  EXPECT_EQ(lines[4], "0,3,\"\",\"\",255,255,255");
  EXPECT_EQ(lines[20], "0,19,\"\",\"\",255,255,255");
}

TEST(AutomatorIndex, GroupedLayoutAndCounts) {
  std::vector<std::string> items = {"A1.xml", "A2.xml", "B1.xml"};
  // Brings the folder to 30 items, of which only three are scripts; here the scripts are grouped
  // instead of filling one row in sequence.
  for (int i = 0; i < 27; ++i) items.push_back("item" + std::to_string(100 + i) + ".txt");
  const auto lines = Lines(AutomatorIndexText("/t", items));
  ASSERT_EQ(lines.size(), 53u);
  EXPECT_EQ(lines[0], "\"/t/Automator.xmp\",2,25,20,100");
  EXPECT_EQ(lines[1], "0,0,\"A1\",\"/t/A1.xml\",255,255,255");
  EXPECT_EQ(lines[2], "0,1,\"A2\",\"/t/A2.xml\",255,255,255");
  EXPECT_EQ(lines[3], "0,2,\"\",\"\",255,255,255");
  EXPECT_EQ(lines[27], "1,0,\"B1\",\"/t/B1.xml\",255,255,255");
  EXPECT_EQ(lines[52], "1,25,\"\",\"\",255,255,255");

  // Layout and size by the number of items and scripts.
  struct Case {
    std::vector<std::string> items;
    size_t lineCount;
    std::string headerTail;
  };
  std::vector<std::string> twenty;
  // Gives S0 to S9 and T10 to T19, ten scripts for each letter.
  for (int i = 0; i < 20; ++i) twenty.push_back((i < 10 ? "S" : "T") + std::to_string(i) + ".xml");
  const Case cases[] = {
      {twenty, 41, "2,20,20,100"},                             // 20 scripts: 2 rows
      {{"a.lst", "b.lst", "c.lst", "d.lst", "e.lst", "f.lst", "g.lst", "h.lst", "i.lst", "j.lst", "k.lst", "l.lst", "m.lst"},
       1, "0,25,20,100"},                                      // no script: header alone
      {{}, 21, "1,20,20,100"},                                 // empty folder: one row of 20
      {{"Automator.xmp", "x.xml"}, 21, "1,20,20,100"},         // an old index is an item, no script
      {{".xml", "A.xml"}, 21, "1,20,20,100"},                  // a name beginning with ".XML" is none
  };
  for (const Case& c : cases) {
    const auto got = Lines(AutomatorIndexText("/t", c.items));
    ASSERT_EQ(got.size(), c.lineCount) << c.headerTail;
    EXPECT_EQ(got[0], "\"/t/Automator.xmp\"," + c.headerTail);
  }
}

TEST(AutomatorIndex, OverfullGroupGoesOnInANewRowAndQuotesAreLeftOut) {
  std::vector<std::string> items;
  // T10 to T35 fill cells 0 to 25 of row 0, so the 27th name, T36, moves to cell 0 of row 1.
  for (int i = 0; i < 27; ++i) items.push_back("T" + std::to_string(10 + i) + ".xml");
  for (int i = 0; i < 400; ++i) items.push_back("f" + std::to_string(i) + ".txt");
  // The index puts names between quotes, so a name holding a quote gets no line and is reported
  // through leftOut instead.
  items.push_back("q\"1.xml");
  std::vector<std::string> leftOut;
  const auto lines = Lines(AutomatorIndexText("/t", items, &leftOut));
  ASSERT_EQ(lines.size(), 53u);
  EXPECT_EQ(lines[0], "\"/t/Automator.xmp\",2,25,20,100");
  EXPECT_EQ(lines[27], "1,0,\"T36\",\"/t/T36.xml\",255,255,255");
  EXPECT_EQ(leftOut, std::vector<std::string>{"q\"1.xml"});
}

class AutomatorRunTest : public SharedStateTest {
 protected:
  ScratchFolder templates;
  ScratchFolder target;
  // What the run posted, in order, as key and text. Posts add up over several calls of Run in one
  // test.
  std::vector<std::pair<std::string, std::string>> posts;

  // Runs the job on the two scratch folders. A count of 0 or more stands in for the recorded item
  // count; -1 takes the real number of items. The any_cast throws if a posted value is not a
  // std::string, so the tests also fix the type of the posts.
  AutomatorOutcome Run(bool xml, int64_t count = -1) {
    Module1.TemplateDir = templates.path();
    Module1.TargetDir = target.path();
    Module1.TemplateDirItemCount = count >= 0 ? count : static_cast<int64_t>(FolderItemNames(templates.path()).size());
    const auto job = MakeAutomatorJob(s, xml, ".", templates.path());
    return RunAutomator(*job, [this](const std::string& key, const std::any& value) {
      posts.emplace_back(key, std::any_cast<std::string>(value));
    });
  }
  std::vector<std::string> Statuses() const {
    std::vector<std::string> texts;
    for (const auto& [key, value] : posts)
      if (key == kAutomatorStatusKey) texts.push_back(value);
    return texts;
  }
};

TEST_F(AutomatorRunTest, TemplatePassCopiesListedTemplatesOnly) {
  SetDefaultAutomatorTags(Module1);
  fs::create_directory(templates / "X.LST");
  WriteFileBytes(templates / "readme.txt", "%DA1");
  WriteFileBytes(templates / "CFG.LST.BAK", "a %DA1\rb %da2");
  WriteFileBytes(templates / "cfg.lst", "");
  WriteFileBytes(templates / "zz.slb", "late");
  // The items go in byte order, capitals first: CFG.LST.BAK, X.LST, cfg.lst, readme.txt, zz.slb. A
  // count of 4 therefore ends before zz.slb.
  const AutomatorOutcome outcome = Run(false, 4);  // zz.slb comes after the recorded count

  EXPECT_EQ(outcome.end, AutomatorEnd::kCompleted);
  EXPECT_EQ(target.Entries(), (std::vector<std::string>{"CFG.LST.BAK", "cfg.lst"}));
  EXPECT_EQ(ReadFileBytes(target / "CFG.LST.BAK"), "a 1\r\nb 2\r\n");
  EXPECT_EQ(ReadFileBytes(target / "cfg.lst"), "");
  // The numbers are positions in the folder, so the skipped folder X.LST leaves a gap at 2. The
  // closing 4 is the number of items gone through, not the two copies written.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"1 : CFG.LST.BAK", "3 : cfg.lst", "4 files processed"}));
}

TEST_F(AutomatorRunTest, XmlStepWritesTheWritersScriptAndLeavesTheSessionAlone) {
  const std::string list = ReadFileBytes(TestData("lst/rev_1_2_21.lst"));
  WriteFileBytes(templates / "Cfg_A.lst", list);
  WriteFileBytes(templates / "CFG_B.LST", list);
  WriteFileBytes(templates / "bad.lst", "not an event list\n");
  fs::create_directory(target / "lst");
  WriteFileBytes(target / "Automator.xmp", "old");
  // The run loads event lists to build scripts; this count shows that they do not end up in the
  // session's own project.
  const int64_t eventsBefore = Messages.EventItemCount;
  const AutomatorOutcome outcome = Run(true);
  ASSERT_EQ(outcome.end, AutomatorEnd::kCompleted) << outcome.failure;

  // The XML writer's own output for the copy, on a project of its own.
  Session reference = OpenedSession();
  ASSERT_EQ(FileLoad(reference, target / "Cfg_A.lst", 0).code, FileResult::kOk);
  GenerateScript(reference);
  AnalyzeScript(reference);
  // Separator and program folder must equal those that Run hands to the job, or the byte
  // comparison below would compare different settings.
  XmlOptions options;
  options.decimalSeparator = ".";
  options.programFolder = templates.path();
  // Written after the run, so it is not among the items that the index counted.
  ASSERT_EQ(GenerateXML(reference, target / "expected.xml.ref", options), kXmlOk);
  EXPECT_EQ(ReadFileBytes(target / "Cfg_A.xml"), ReadFileBytes(target / "expected.xml.ref"));
  EXPECT_NE(ReadFileBytes(target / "CFG_B.xml").find("<Generate protocol="), std::string::npos);
  EXPECT_FALSE(fs::exists(target / "bad.xml"));
  EXPECT_TRUE(fs::is_directory(target / "lst"));

  EXPECT_EQ(Messages.EventItemCount, eventsBefore);
  std::vector<std::string> recent;
  for (const auto& [key, value] : posts)
    if (key == kAutomatorRecentKey) recent.push_back(value);
  // Only the two real event lists are posted as recent files, with the path of the copy in the
  // target folder, in the order processed: "CFG_B.LST" sorts before "Cfg_A.lst" because "F" comes
  // before "f".
  EXPECT_EQ(recent, (std::vector<std::string>{(target / "CFG_B.LST").string(), (target / "Cfg_A.lst").string()}));
  EXPECT_TRUE(Window1.FileToSave.empty());
  const auto statuses = Statuses();
  EXPECT_EQ(statuses.front(), "1 : CFG_B.LST");
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "3 : bad.lst - not an event list, no XML script"),
            statuses.end());
  EXPECT_EQ(statuses.back(), "3 files processed");
  // Index: the old index, "lst", three copies and two scripts are the 7 items.
  const auto index = Lines(ReadFileBytes(target / "Automator.xmp"));
  ASSERT_EQ(index.size(), 21u);
  EXPECT_EQ(index[1], "0,0,\"CFG_B\",\"" + (target / "CFG_B.xml").string() + "\",255,255,255");
  EXPECT_EQ(index[2], "0,1,\"CFG_A\",\"" + (target / "Cfg_A.xml").string() + "\",255,255,255");
  EXPECT_EQ(index[3], "0,2,\"\",\"\",255,255,255");
}

TEST_F(AutomatorRunTest, RefusalsWriteNothing) {
  WriteFileBytes(templates / "a.lst", "x");
  // One folder twice.
  Module1.TemplateDir = templates.path();
  // The same folder spelled differently, so comparing the two path texts would not notice it.
  Module1.TargetDir = templates.path() / ".";
  Module1.TemplateDirItemCount = 1;
  auto job = MakeAutomatorJob(s, true, ".", {});
  EXPECT_EQ(RunAutomator(*job, [](const std::string&, const std::any&) {}).end, AutomatorEnd::kSameFolder);
  // A folder not set.
  Module1.TargetDir.clear();
  job = MakeAutomatorJob(s, true, ".", {});
  EXPECT_EQ(RunAutomator(*job, [](const std::string&, const std::any&) {}).end, AutomatorEnd::kNotStarted);
  EXPECT_EQ(ReadFileBytes(templates / "a.lst"), "x");
  // A link in the target folder is not written through.
  WriteFileBytes(target / "elsewhere.txt", "keep");
  fs::create_symlink(target / "elsewhere.txt", target / "a.lst");
  // Run sets both folders and the count again, which undoes the cleared target folder above.
  const AutomatorOutcome outcome = Run(false);
  EXPECT_EQ(outcome.end, AutomatorEnd::kFailed);
  EXPECT_EQ(ReadFileBytes(target / "elsewhere.txt"), "keep");
  EXPECT_EQ(posts.back(), (std::pair<std::string, std::string>{kAutomatorFailureKey, "Error: cannot write a.lst"}));
}

TEST_F(AutomatorRunTest, AScriptThatCannotBeBuiltSaysWhy) {
  // An event list whose Loop End closes no loop.
  Window1.dCreationDate.SetDate(2024, 3, 5);
  Window1.dModificationDate.SetDate(2024, 12, 17);
  AddConnectorPortRows(Messages);
  AddNewEvent(s, EventKind::FrameStart);
  // The Loop End is the second event added, and the message expected below calls it row 1.
  AddNewEvent(s, EventKind::LoopEnd);
  ASSERT_EQ(FileSave(s, templates / "loop.lst"), FileResult::kOk);
  const AutomatorOutcome outcome = Run(true);
  // Unlike a file that is no event list, which is noted and passed over, a list that loads but
  // gives no script ends the run as failed.
  EXPECT_EQ(outcome.end, AutomatorEnd::kFailed);
  EXPECT_FALSE(fs::exists(target / "loop.xml"));
  EXPECT_EQ(posts.back(), (std::pair<std::string, std::string>{
                              kAutomatorFailureKey,
                              "Error: cannot build loop.xml: The Loop End of row 1 has no Loop Begin before it"}));
}

TEST_F(AutomatorRunTest, RunsOnATaskAndStops) {
  WriteFileBytes(templates / "a.lst", "x");
  Module1.TemplateDir = templates.path();
  Module1.TargetDir = target.path();
  Module1.TemplateDirItemCount = 1;
  Task task;
  PrepareAutomatorTask(task, MakeAutomatorJob(s, false, ".", {}));
  std::vector<std::string> statuses;
  task.OnUpdateUI = [&](const Dictionary& d) {
    if (d.count(kAutomatorStatusKey)) statuses.push_back(std::any_cast<std::string>(d.at(kAutomatorStatusKey)));
  };
  ASSERT_TRUE(task.Run());
  task.Join();
  // The statuses are compared only after Join and Poll, when the task has ended and its updates
  // have been fetched.
  task.Poll();
  EXPECT_EQ(statuses, (std::vector<std::string>{"1 : a.lst", "1 files processed"}));

  std::stop_source stopped;
  // The stop is requested before the run starts, so the result does not depend on timing.
  stopped.request_stop();
  const auto job = MakeAutomatorJob(s, false, ".", {});
  EXPECT_EQ(RunAutomator(*job, [](const std::string&, const std::any&) {}, stopped.get_token()).end,
            AutomatorEnd::kStopped);
}

}  // namespace
}  // namespace corvalis
