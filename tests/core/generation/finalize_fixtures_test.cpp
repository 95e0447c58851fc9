// FINALIZE on every event list of tests/data/lst and on lists built here, compared byte for byte
// with the XML script and the expanded script that it gave when the fixtures were made. The files
// below tests/data/finalize hold those outputs; run the test with CORVALIS_WRITE_FIXTURES=1 to
// write them anew (only after a change that is meant to alter the output).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/events/macro_expansion.h"
#include "core/files/event_list_reader.h"
#include "core/files/work_folder.h"
#include "core/generation/finalization.h"
#include "core/generation/hand_over.h"
#include "core/model/text.h"
#include "xml_test_support.h"

namespace corvalis {
namespace {

using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::TestData;
using test_support::WriteFileBytes;

// Just the exact value "1" turns writing on; with the variable unset, or set to something like
// "true", the test compares. The null check has to come first, since a std::string must not be
// built from a null pointer.
bool WritingFixtures() {
  const char* value = std::getenv("CORVALIS_WRITE_FIXTURES");
  return value != nullptr && std::string(value) == "1";
}

// The expanded script as text: per entry its code, name and parameters (name, value, edit kind),
// then its frames with theirs.
std::string ScriptText(const MessagesModule& messages) {
  std::ostringstream o;
  // The count comes from ScriptListCount and the numbering below from the walk over ScriptList, so
  // a disagreement between the two shows up in the text.
  o << "entries " << messages.ScriptListCount << '\n';
  int64_t index = 0;
  for (const auto& entry : messages.ScriptList) {
    o << index++ << " [" << entry->Code << "] [" << entry->Name << "] " << entry->ParameterCount << " ["
      << entry->Summary() << "]\n";
    // The loop runs over the whole name array, not up to ParameterCount, so text left in places
    // beyond the count is printed too. A skipped place keeps its number: p0 followed by p4 means
    // that places 1 to 3 are empty.
    for (size_t k = 0; k < entry->ParameterName.size(); ++k) {
      if (entry->ParameterName[k].empty() && entry->ParameterValue[k].empty() && entry->ParameterEdit[k] == 0)
        continue;
      o << "  p" << k << " [" << entry->ParameterName[k] << "] [" << entry->ParameterValue[k] << "] "
        << entry->ParameterEdit[k] << '\n';
    }
    o << "  frames " << entry->FrameCount << '\n';
    for (const auto& frame : entry->Frames) {
      o << "  frame [" << frame->Name << "] " << frame->ParameterCount << " [" << frame->Summary() << "]\n";
      for (size_t k = 0; k < frame->ParameterName.size(); ++k) {
        // Unlike an entry's parameter, a frame's parameter with nothing but an edit kind is left
        // out. Changing either condition changes the script fixtures.
        if (frame->ParameterName[k].empty() && frame->ParameterValue[k].empty()) continue;
        o << "    p" << k << " [" << frame->ParameterName[k] << "] [" << frame->ParameterValue[k] << "] "
          << frame->ParameterEdit[k] << '\n';
      }
    }
  }
  return o.str();
}

// A program state as the program opens it, with fixed dates and the connector rows.
Session OpenedState() {
  Session s = xml_test::XmlSession();
  return s;
}

// The name labels failures and results.txt lines and is the stem of both fixture files, so it must
// be unique and usable as a file name. The build function fills a newly opened session.
struct FinalizeCase {
  std::string name;
  std::function<void(Session&)> build;
};

// Runs after the events are in place, so that its values are the ones FINALIZE sees.
void PassVariant(Session& s) {
  s.Window1.flgAckAllFrames = 1;
  s.Window1.iInsertPing = 2;
}

// Every event type once, as the event builders make it, around a loop and a sync-point period.
void EveryKind(Session& s, bool syncPeriod) {
  // The period must stand ahead of the Frame Start to act on it: with a period in force, the
  // repeat of 4 is unrolled into single frames, and without one it stays a single entry with count
  // 4.
  if (syncPeriod) AddNewEvent(s, EventKind::SetSSP)->ParameterValue[0] = "3";
  auto frame = AddNewEvent(s, EventKind::FrameStart);
  frame->ParameterValue[0] = "4";
  AddNewEvent(s, EventKind::LoopBegin)->ParameterValue[0] = "3";
  // Relies on Unknown coming after the kinds to be covered and on the values running from 0
  // without gaps.
  for (int k = 0; k < static_cast<int>(EventKind::Unknown); ++k) {
    const auto kind = static_cast<EventKind>(k);
    // The loop is opened above and closed below by hand; another Loop Begin or Loop End in between
    // would break the pairing.
    if (kind == EventKind::LoopBegin || kind == EventKind::LoopEnd) continue;
    // The two stream events are left out, so the cases built from this function do not cover them.
    if (kind == EventKind::StartStream || kind == EventKind::StopStream) continue;
    auto e = AddNewEvent(s, kind);
    if (!e) continue;
    const MessagesModule& messages = s.Messages;
    // The event just added is the last row, hence the index EventItemCount - 1: row 6 when the
    // list holds 7 events.
    if (e->Code == "5") SetMacroParameters(s, messages.EventItemCount - 1);
  }
  AddNewEvent(s, EventKind::LoopEnd);
  auto write = AddNewEvent(s, EventKind::Write);
  write->ParameterValue[0] = "3";
  write->ParameterValue[1] = "0x0060";
  write->ParameterValue[2] = "0x1B";
  AddNewEvent(s, EventKind::Read);
  // One Frame Start is followed by three commands, so the expansion has to supply frames for the
  // later ones, as it turns "FS1 W W" into "F1 W F1 W".
  AddNewEvent(s, EventKind::FrameStart)->ParameterValue[0] = "2";
  AddNewEvent(s, EventKind::Write);
  AddNewEvent(s, EventKind::Write);
  AddNewEvent(s, EventKind::Read);
  // The double hyphen may not stand inside an XML comment, and the angle brackets, ampersand and
  // quotes have a meaning in markup, so this text pins how the writer treats them.
  AddNewEvent(s, EventKind::Comment)->ParameterValue[0] = "end -- of <list> & \"done\"";
}

std::vector<FinalizeCase> Cases() {
  std::vector<FinalizeCase> cases;
  std::vector<std::filesystem::path> lists;
  // Both folders are named because directory_iterator does not go down into subfolders.
  for (const char* folder : {"lst", "lst/saved"}) {
    for (const auto& entry : std::filesystem::directory_iterator(TestData(folder))) {
      if (entry.path().extension() == ".lst") lists.push_back(entry.path());
    }
  }
  // The order of a directory walk is unspecified; without sorting, the lines of results.txt could
  // change places between machines.
  std::sort(lists.begin(), lists.end());
  for (const auto& list : lists) {
    // The subfolder stays in the name, so lst/saved/Ping.lst becomes saved_Ping and cannot collide
    // with lst/Ping.lst.
    const std::string base =
        std::filesystem::relative(list, TestData("lst")).replace_extension().generic_string();
    std::string name = ReplaceAll(base, "/", "_");
    // The path is captured by value because the function runs after this loop has ended. A failed
    // ASSERT_EQ returns from this lambda alone, not from the test.
    const auto load = [list](Session& s) { ASSERT_EQ(FileLoad(s, list, 0).code, FileResult::kOk); };
    cases.push_back({name, load});
    cases.push_back({name + "_passes", [load](Session& s) {
                       load(s);
                       PassVariant(s);
                     }});
  }
  const auto finalizeList = [](Session& s) {
    auto audio = xml_test::AddLibraryStream(s, 0, "Audio");
    audio->iSampleInterval = 192;
    audio->iSampleLength = 32;
    audio->iHStop = 15;
    audio->fSampleRate = 48;
    xml_test::AddStreamRow(s, "A0 - Audio", "0 - Primary Data Lane 0", {"Sine: 1kHz; -10dBFs", "PRBS"});
    xml_test::BuildFinalizeEventList(s);
  };
  cases.push_back({"built_finalize_list", finalizeList});
  cases.push_back({"built_finalize_list_passes", [finalizeList](Session& s) {
                     finalizeList(s);
                     PassVariant(s);
                   }});
  cases.push_back({"built_every_kind", [](Session& s) { EveryKind(s, false); }});
  cases.push_back({"built_every_kind_passes", [](Session& s) {
                     EveryKind(s, false);
                     PassVariant(s);
                     // Must follow PassVariant, which sets this field to 2.
                     s.Window1.iInsertPing = 3;
                   }});
  cases.push_back({"built_every_kind_sync", [](Session& s) {
                     EveryKind(s, true);
                     PassVariant(s);
                   }});
  return cases;
}

TEST(FinalizeFixturesTest, XmlAndScriptStayAsTheFixturesHoldThem) {
  const std::filesystem::path folder = TestData("finalize");
  std::string results;
  for (const FinalizeCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Each case gets its own home folder, so a default.xml from an earlier case cannot be mistaken
    // for this one's.
    ScratchFolder home;
    ASSERT_EQ(EnsureWorkFolder(home.path()), 0);
    Session s = OpenedState();
    c.build(s);
    // Set after the build, so the target holds whatever the case put there; the check of
    // default.xml below depends on it.
    s.Window1.flgGenerationTarget = kTargetSendToGenerator;
    FinalizeSettings settings;
    settings.home = home.path();
    settings.decimalSeparator = ".";
    settings.programFolder = "/opt/corvalis";
    settings.pause = std::chrono::milliseconds(0);
    const FinalizeOutcome outcome = RunFinalize(s, settings, [](const std::string&, const std::any&) {});
    // Recorded for failed runs as well, so a case that FINALIZE refuses is held to that outcome.
    results += c.name + " succeeded=" + std::to_string(outcome.succeeded) +
               " xml=" + std::to_string(outcome.xmlResult) + "\n";

    // The scratch and data folders differ between runs and machines; markers in their place keep
    // the fixtures comparable.
    const auto portable = [&](const std::string& text) {
      return ReplaceAll(ReplaceAll(text, home.path().string(), "@HOME@"), std::string(CORVALIS_TEST_DATA), "@DATA@");
    };
    const std::string xml = portable(XmlFileText(s.Window1.strXML));
    const std::string script = portable(ScriptText(s.Messages));
    // The file is expected just when the XML was made, and this check also runs while fixtures are
    // being written.
    if (outcome.xmlResult == kXmlOk) {
      EXPECT_EQ(portable(ReadFileBytes(home / "Qor/DododOzer/tmp/default.xml")), xml);
    }
    const std::filesystem::path xmlFile = folder / (c.name + ".xml");
    const std::filesystem::path scriptFile = folder / (c.name + ".script.txt");
    if (WritingFixtures()) {
      std::filesystem::create_directories(folder);
      WriteFileBytes(xmlFile, xml);
      WriteFileBytes(scriptFile, script);
      continue;
    }
    // A missing fixture ends the whole test here, before the later cases and results.txt; a mere
    // difference below lets the loop go on.
    ASSERT_TRUE(std::filesystem::exists(xmlFile)) << xmlFile;
    // Comparing inside EXPECT_TRUE keeps a failure to the file name instead of printing both long
    // texts.
    EXPECT_TRUE(ReadFileBytes(xmlFile) == xml) << "XML differs from " << xmlFile;
    EXPECT_TRUE(ReadFileBytes(scriptFile) == script) << "script differs from " << scriptFile;
  }
  const std::filesystem::path resultsFile = folder / "results.txt";
  if (WritingFixtures()) {
    WriteFileBytes(resultsFile, results);
  } else {
    // One line per case in sorted order, so an added, removed or renamed event list shows here
    // too.
    EXPECT_EQ(ReadFileBytes(resultsFile), results);
  }
}

}  // namespace
}  // namespace corvalis
