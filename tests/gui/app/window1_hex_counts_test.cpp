// Counts written in hexadecimal mean the numbers they stand for wherever the main window reads them:
// the script that FINALIZE and remote command 8 build from a list with a sync-point period, and the
// checker's marks and messages of a list opened through File > Open. Each list is set beside its
// twin with the same counts in decimal.
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../eventlist/event_list_test_support.h"
#include "core/files/event_list_writer.h"
#include "core/generation/xml_writer.h"
#include "gui/generation/finalize_controller.h"
#include "gui/scriptview/script_list_view.h"
#include "gui/scriptview/script_view.h"

namespace corvalis {
namespace {

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class HexCountsTest : public EventListTest {
 protected:
  // The events pressed in the window, saved to `name` with the parameter texts of `values`
  // (row, parameter, text) set; returns the file.
  struct Value {
    size_t row;
    size_t parameter;
    std::string text;
  };
  std::string SaveList(const QString& name, const std::vector<EventKind>& pressed, const std::vector<Value>& values) {
    OpenShown();
    for (const EventKind kind : pressed) Press(kind);
    Session copy = DeepCopy(State());
    for (const Value& v : values) copy.Messages.EventList.at(v.row)->ParameterValue.at(v.parameter) = v.text;
    const std::string file = HomeFile(name).toStdString();
    EXPECT_EQ(FileSave(copy, file), FileResult::kOk);
    return file;
  }

  // Opens `file` through File > Open.
  void OpenFromMenu(const std::string& file) {
    Edited() = 0;
    dialogs_.openFile = QString::fromStdString(file);
    ASSERT_TRUE(window_->RunMenuCommand("menuFileLoad"));
  }

  // The mark of every row and the messages that a click on each row shows below the list.
  std::vector<std::string> MarksAndMessages() {
    auto* comment = window_->findChild<QTextEdit*>("T_EventComment");
    EXPECT_NE(comment, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < List()->topLevelItemCount() && comment != nullptr; ++i) {
      QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(i), 2));
      shown.push_back(Row(i)->text(1).toStdString() + "|" + comment->toPlainText().toStdString());
    }
    return shown;
  }
};

// A Frame Start repeat under a sync-point period: remote command 8 and FINALIZE unroll a hexadecimal
// repeat into the frames of its number, as they do its decimal twin, and a repeat no script can hold
// is refused with the same reason.
TEST_F(HexCountsTest, AHexadecimalRepeatUnderASyncPointPeriodIsUnrolledIntoItsNumberOfFrames) {
  using K = EventKind;
  const struct {
    const char* hex;
    const char* decimal;
    size_t frames;
  } cases[] = {{"0x10", "16", 16}, {"0xF", "15", 15}, {"0X40", "64", 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    std::string built[2];
    std::string sizeLines[2];
    int scriptRows[2] = {0, 0};
    for (const int twin : {0, 1}) {
      const std::string repeat = twin == 0 ? c.hex : c.decimal;
      // One list file and one output for both twins: the script names them.
      const std::string list =
          SaveList(QStringLiteral("ssp.lst"), {K::SetSSP, K::FrameStart, K::Write}, {{0, 0, "4"}, {1, 0, repeat}});
      ASSERT_EQ(Remote("T,4," + list), "0\r\n");
      ASSERT_EQ(Events().EventList.at(1)->ParameterValue[0], repeat);
      const std::string out = HomeFile(QStringLiteral("ssp.xml")).toStdString();
      EXPECT_EQ(Remote("T,8," + out), "0\r\n");
      EXPECT_TRUE(dialogs_.messages.empty());
      built[twin] = Bytes(out);

      FinalizeController& finalize = FinalizeAndWait();
      ASSERT_TRUE(finalize.LastOutcome().succeeded) << finalize.LastOutcome().failure;
      ScriptView* view = finalize.ScriptWindow();
      ASSERT_NE(view, nullptr);
      scriptRows[twin] = view->ScriptRows()->rowCount();
      sizeLines[twin] = view->findChild<QLabel*>(QStringLiteral("L_Warning"))->text().toStdString();
      view->close();
    }
    // Every frame of the repeat is a frame of one.
    EXPECT_EQ(Occurrences(built[1], "<Swframe Repeat=\"1\""), c.frames);
    EXPECT_TRUE(built[0] == built[1]);

    EXPECT_EQ(scriptRows[0], scriptRows[1]);
    EXPECT_EQ(sizeLines[0], sizeLines[1]);
    EXPECT_EQ(sizeLines[0].substr(0, sizeLines[0].find('.')),
              "The script contains " + std::to_string(c.frames) + " frames");
  }

  // More frames than a script can hold, in either form: no script, the same reason.
  std::vector<QString> said[2];
  for (const int twin : {0, 1}) {
    const std::string list = SaveList(QStringLiteral("huge%1.lst").arg(twin), {K::SetSSP, K::FrameStart, K::Write},
                                      {{0, 0, "4"}, {1, 0, twin == 0 ? "0x7FFFFFFFFFFFFFFF" : "9223372036854775807"}});
    ASSERT_EQ(Remote("T,4," + list), "0\r\n");
    const std::string out = HomeFile(QStringLiteral("huge%1.xml").arg(twin)).toStdString();
    dialogs_.messages.clear();
    EXPECT_EQ(Remote("T,8," + out), std::to_string(kXmlCommandSection) + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(out));
    said[twin] = dialogs_.messages;
  }
  EXPECT_EQ(said[0], said[1]);
  EXPECT_EQ(said[0], std::vector<QString>{QStringLiteral(
                         "The XML script cannot be generated: The Frame Start of row 1 repeats 9223372036854775807 "
                         "times, more frames than a script can hold")});
}

// A list opened through File > Open: a hexadecimal repeat counts its frames in a loop, alone or with
// other frames, and a hexadecimal reset of at least 2048 cycles gives no warning; marks and messages
// are those of the decimal twin.
TEST_F(HexCountsTest, TheCheckerReadsHexadecimalCountsAsTheirNumbers) {
  using K = EventKind;
  const std::vector<EventKind> pressed = {K::LoopBegin, K::FrameStart, K::LoopEnd, K::LoopBegin, K::FrameStart,
                                          K::Write,     K::Write,      K::LoopEnd, K::Reset,     K::Reset,
                                          K::Reset};
  const auto values = [](bool hex) {
    return std::vector<Value>{{1, 0, hex ? "0x10" : "16"},
                              {4, 0, hex ? "0xE" : "14"},
                              {8, 0, hex ? "0x800" : "2048"},
                              {9, 0, hex ? "0X1000" : "4096"},
                              {10, 0, hex ? "0x7FF" : "2047"}};
  };
  std::vector<std::string> shown[2];
  for (const int twin : {0, 1}) {
    const std::string list = SaveList(QStringLiteral("checked%1.lst").arg(twin), pressed, values(twin == 0));
    OpenFromMenu(list);
    ASSERT_EQ(Events().EventList.at(1)->ParameterValue[0], twin == 0 ? "0x10" : "16");
    shown[twin] = MarksAndMessages();
  }
  EXPECT_EQ(shown[0], shown[1]);
  ASSERT_EQ(shown[0].size(), pressed.size());
  EXPECT_EQ(shown[0][0],
            "E|Error: A loop must have a multiple of 15 frames. Add 14 Frame(s) to the existing 16 ones.");
  EXPECT_EQ(shown[0][3], "|");  // 14 frames, the first write in the last of them, the second in one more
  EXPECT_EQ(shown[0][8], "|");
  EXPECT_EQ(shown[0][9], "|");
  EXPECT_EQ(shown[0][10],
            "W|Warning: The bus reset must contain at least 2048 clock cycles to trigger a slave hard reset. ");
}

}  // namespace
}  // namespace corvalis
