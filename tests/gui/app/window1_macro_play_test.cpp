// What the main window's builds play: a new macro event plays the write its row says, the same before
// and after its list is saved and opened again, and a BRA feed that no bit image is written for stops
// the build with its reason instead of being named in the script.
#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>
#include <string>
#include <vector>

#include "../../core/test_support.h"
#include "core/events/event_editing.h"
#include "core/model/session.h"
#include "gui/generation/finalize_controller.h"
#include "gui/generation/finalize_window.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::TestData;
using test_support::WriteFileBytes;

class Window1MacroPlayTest : public Window1Test {
 protected:
  fs::path Home(const std::string& relative) const {
    return fs::path(HomeFile(QString::fromStdString(relative)).toStdString());
  }

  // The register accesses of an XML script: its control-word lines.
  static std::vector<std::string> ControlWords(const std::string& xml) {
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = xml.find("<controlword", at)) != std::string::npos) {
      const size_t end = xml.find('>', at);
      lines.push_back(xml.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
      at = end;
    }
    return lines;
  }

  // The values of every frame of the event at `index`.
  std::vector<std::vector<std::string>> FrameValues(int64_t index) {
    std::vector<std::vector<std::string>> values;
    for (const auto& frame : WindowMessages().EventList.at(static_cast<size_t>(index))->Frames) {
      values.emplace_back();
      for (int64_t k = 0; k < frame->ParameterCount; ++k)
        values.back().push_back(frame->ParameterValue[static_cast<size_t>(k)]);
    }
    return values;
  }
};

// A macro event made by its button is expanded at once: FINALIZE and remote code 8 play the write
// that its parameters stand for (CONFIGURE CHANNELS with its defaults: device 1, register 0x0120),
// and the list saved and opened again gives the same frames and the same script. SEND MESSAGE
// takes the message file loaded at the time (here the maker's: device 7, register 0x30).
TEST_F(Window1MacroPlayTest, ANewMacroEventPlaysItsRowBeforeAndAfterAReopen) {
  fs::create_directories(Home("Qor/DododOzer/project"));
  WriteFileBytes(Home("Qor/DododOzer/project/qor.msg"),
                 "Device: 7\r\nRegister address:0x30\r\n0,Boot\r\n1,Ready\r\n");
  const struct {
    const char* button;
    std::vector<std::string> words;  // the control words the new event plays; empty: not checked
  } cases[] = {
      {"B_ConfigureChannels",
       {"<controlword opcode=\"3\" DeviceAddress=\"1\" RegisterAddress=\"0x0120\" Data=\"0x00\" />"}},
      {"B_SendMessage", {}},
      {"B_ConfigDataPort", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Window1& window = Open();
    ASSERT_EQ(window.State().iMsgDevID[0], 7);
    Find<QPushButton>(c.button)->click();
    ASSERT_EQ(WindowMessages().EventItemCount, 1);
    const auto made = FrameValues(0);
    const std::string name = std::string(c.button);

    FinalizeAndWait();
    std::string built;
    for (const std::string& line : window.State().strXML.Lines()) built += line + "\n";
    const std::vector<std::string> finalized = ControlWords(built);
    ASSERT_EQ(finalized.size(), made.size());
    if (!c.words.empty()) {
      EXPECT_EQ(finalized, c.words);
    }
    if (name == "B_SendMessage") {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made[0].at(0), "7");
      EXPECT_EQ(made[0].at(1), "0x30");
    }

    const std::string before = Home(name + "_before.xml").string();
    const std::string after = Home(name + "_after.xml").string();
    const std::string list = Home(name + ".lst").string();
    EXPECT_EQ(Remote("x,8," + before), "0\r\n");
    EXPECT_EQ(ControlWords(ReadFileBytes(before)), finalized);
    EXPECT_EQ(Remote("x,5," + list), "0\r\n");
    EXPECT_EQ(Remote("x,4," + list), "0\r\n");
    EXPECT_EQ(FrameValues(0), made);
    EXPECT_EQ(Remote("x,8," + after), "0\r\n");
    EXPECT_EQ(ControlWords(ReadFileBytes(after)), finalized);
  }
}

// A stream library loaded after a CONFIGURE DATA PORT event was pointed at stream A0: the event plays
// what the library now in force says of A0 (here: no such stream, so it names none and writes the
// empty accesses), the same as after the list is saved with that library and opened again.
TEST_F(Window1MacroPlayTest, AMacroFollowsAStreamLibraryLoadedAfterIt) {
  Window1& window = Open();
  ASSERT_EQ(Remote("x,13," + TestData("ssl/sets_2_0_1_0.ssl").string()), "0\r\n");
  Find<QPushButton>("B_ConfigDataPort")->click();
  ASSERT_TRUE(ApplyTypedValue(window.GetSession(), 0, 4, "A0 - Stream 0", true).applied);
  ASSERT_NE(FrameValues(0).at(0).at(1), "0x0000");
  ASSERT_EQ(Remote("x,13," + TestData("ssl/empty_sets.ssl").string()), "0\r\n");
  const auto shown = FrameValues(0);
  const std::string parameter = WindowMessages().EventList.at(0)->ParameterValue[4];

  const std::string before = Home("before.xml").string();
  const std::string after = Home("after.xml").string();
  const std::string list = Home("port.lst").string();
  const std::string built = Remote("x,8," + before);
  EXPECT_EQ(Remote("x,5," + list), "0\r\n");
  EXPECT_EQ(Remote("x,4," + list), "0\r\n");
  EXPECT_EQ(FrameValues(0), shown);
  EXPECT_EQ(WindowMessages().EventList.at(0)->ParameterValue[4], parameter);
  EXPECT_EQ(Remote("x,8," + after), built);
  EXPECT_EQ(ControlWords(ReadFileBytes(after)), ControlWords(ReadFileBytes(before)));
}

// rev_1_2_17.lst with the second channel of its generator stream A0 fed by a BRA packet file that
// exists. Only a stream's first channel carries a BRA transaction, so no bit image is made for the
// second: remote codes 8 and 10 answer the BRA status -1 (-16 with the script built), code 10 writes
// no command file, and FINALIZE stops with a line that names the row and the channel. No image is
// ever written beside the packet file.
TEST_F(Window1MacroPlayTest, ABraFeedOnALaterChannelIsRefusedWithItsReason) {
  const fs::path packets = Home("packets/example_packets.txt");
  fs::create_directories(packets.parent_path());
  fs::copy_file(TestData("bra/example_packets.txt"), packets);
  std::string text = ReadFileBytes(TestData("lst/rev_1_2_17.lst"));
  const std::string feed = "BRA: File=C:\\data\\bra [x].bra";
  const size_t at = text.find(feed);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, feed.size(), "BRA: File=" + packets.string());
  const fs::path list = Home("bra_ch2.lst");
  WriteFileBytes(list, text);
  const fs::path image = Home("packets/example_packets.txt-A0.bra");

  Open();
  ASSERT_EQ(Remote("x,4," + list.string()), "0\r\n");
  EXPECT_EQ(Remote("x,8," + Home("out.xml").string()), "-16\r\n");
  EXPECT_EQ(Remote("x,10,"), "-16\r\n");
  EXPECT_FALSE(fs::exists(Home("Qor/DododOzer/tmp/__cmd.txt")));
  EXPECT_FALSE(fs::exists(image));

  FinalizeController& finalize = FinalizeAndWait();
  EXPECT_FALSE(finalize.LastOutcome().succeeded);
  EXPECT_EQ(finalize.ScriptWindow(), nullptr);
  ASSERT_NE(finalize.ProgressWindow(), nullptr);
  const std::string log = finalize.ProgressWindow()->LogText().toStdString();
  EXPECT_NE(log.find("Error --> the stream row 2 (A0 - Speaker) has a BRA feed on channel 2 (Ch2)"),
            std::string::npos)
      << log;
  EXPECT_NE(finalize.LastOutcome().failure.find("channel 2 (Ch2)"), std::string::npos);
  EXPECT_FALSE(fs::exists(image));
}

}  // namespace
}  // namespace corvalis
