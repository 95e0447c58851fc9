// A stored stream clicked in the stream library editor and updated without an edit: the editor opened
// from the main window's Tools menu on a library read by File > Open Stream Library, each row clicked
// with the mouse, its definition controls read, Update pressed; the library and the saved file stay
// as they were.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../../core/test_support.h"
#include "../app/window1_test_support.h"
#include "core/files/stream_set_block.h"
#include "gui/libraries/stream_editor_window.h"

namespace corvalis {
namespace {

// One stored stream: its record lines as the stream-library file holds them (after the name and the
// colour), and what the definition controls show for it ("(none) " and the placeholder for a popup
// without an item for the value).
struct StoredStream {
  const char* name;
  int64_t id, groupCount, blockOffset, packing, hStart, hStop, channels, mask, flow, interval, length,
      subBlockOffset, dataType;
  std::map<std::string, std::string> shown;
};

// Set A: 48 rows x 2 columns at 12.288 MHz.
// clang-format off
const std::vector<StoredStream> kStreams = {
    {"group count 2",
     0, 2, 0, 0, 0, 1, 2, 3, 0, 1024, 16, 0, 0,
     {{"PopupBlockGroupCount", "2"}, {"T_SampleInterval", "512"}, {"PopActiveChannels", "2"},
      {"PopHStart", "0"}, {"PopHStop", "1"}, {"T_SampleSize", "16"}, {"PopDataType", "Audio"}}},
    {"per channel, group count 2, interval not a multiple",
     1, 2, 4, 1, 1, 1, 1, 1, 1, 1025, 24, 3, 0,
     {{"PopBlockPackingMode", "Block-per-Channel"}, {"PopupBlockGroupCount", "2"}, {"T_SampleInterval", "512"},
      {"T_SubBlockOffset", "3"}, {"T_BlockOffset", "4"}, {"PopPortFlowMode", "Push"}}},
    {"BRA with transport values",
     2, 3, 0, 0, 0, 0, 2, 3, 2, 192, 8, 0, 1,
     {{"PopDataType", "BTP / BRA"}, {"PopupBlockGroupCount", "3"}, {"PopPortFlowMode", "Pull"},
      {"PopActiveChannels", "2"}, {"T_SampleInterval", "64"}}},
    {"channels 1 and 3, sample length 0, sub-block offset under Block-per-Port",
     3, 1, -2, 0, 1, 1, 2, 5, 3, 96, 0, 7, 0,
     {{"PopActiveChannels", "(none) 1,3"}, {"T_SampleSize", "0"}, {"T_BlockOffset", "-2"},
      {"PopPortFlowMode", "Asynchronous"}}},
    {"values no item stands for",
     4, 7, 0, 0, 20, 12, 0, 0, 9, 700, 99, 0, 5,
     {{"PopupBlockGroupCount", "(none) 7"}, {"PopPortFlowMode", "(none) 9"}, {"PopHStart", "(none) 20"},
      {"PopHStop", "12"}, {"PopActiveChannels", "(none) 0"}, {"PopDataType", "(none) 5"}, {"T_SampleSize", "99"},
      {"T_SampleInterval", "100"}}},
};
// clang-format on

// Every field of a stream that the library keeps, the file's and the rate.
std::vector<std::string> Fields(const Stream& s) {
  char rate[64];
  std::snprintf(rate, sizeof rate, "%a", s.fSampleRate);
  return {s.Name,
          std::to_string(s.SlotColor),
          std::to_string(s.ID),
          std::to_string(s.iBlockGroupCount),
          std::to_string(s.iBlockOffset),
          std::to_string(s.iBlockPackingMode),
          std::to_string(s.iHStart),
          std::to_string(s.iHStop),
          std::to_string(s.iNbrOfChannels),
          std::to_string(s.iPortEnable),
          std::to_string(s.iPortFlowMode),
          std::to_string(s.iSampleInterval),
          std::to_string(s.iSampleLength),
          std::to_string(s.iSubBlockOffset),
          std::to_string(s.iDataType),
          std::to_string(s.Enable),
          rate};
}

class StreamEditorUpdateTest : public Window1Test {
 protected:
  void TearDown() override {
    CloseStreamEditor();
    Window1Test::TearDown();
  }

  // The library file: set A with the streams of the table, sets B to D empty; written as the program
  // writes it.
  std::string LibraryText(const Module1Module& module1) {
    std::string text = FileHeaderLine("Stream Library") + "\r\n";
    const auto line = [&text](const std::string& value) { text += value + "\r\n"; };
    line(std::to_string(kStreams.size()));
    line("12288000");
    line("0");
    line("0");
    for (size_t j = 0; j < kStreams.size(); ++j) {
      const StoredStream& s = kStreams[j];
      line(s.name);
      char colour[16];
      std::snprintf(colour, sizeof colour, "&h%08X", static_cast<unsigned>(module1.ColorSet[j]));
      line(colour);
      for (int64_t value : {s.id, s.groupCount, s.blockOffset, s.packing, s.hStart, s.hStop, s.channels,
                            s.mask, s.flow, s.interval, s.length, s.subBlockOffset, s.dataType})
        line(std::to_string(value));
    }
    for (int set = 1; set < 4; ++set) {
      for (const char* value : {"0", "12288000", "0", "0"}) line(value);
    }
    return text;
  }

  // What a control shows: a field's text, a popup's item, or its placeholder when it has none.
  static QString Shown(FrameView& editor, const std::string& name) {
    const QString control = QString::fromStdString(name);
    if (auto* field = editor.findChild<QLineEdit*>(control)) return field->text();
    auto* popup = editor.findChild<QComboBox*>(control);
    if (popup == nullptr) return QStringLiteral("(no control)");
    return popup->currentIndex() >= 0 ? popup->currentText()
                                      : QStringLiteral("(none) ") + popup->placeholderText();
  }
};

TEST_F(StreamEditorUpdateTest, AStoredStreamUpdatedWithoutAnEditStaysAsItWas) {
  Window1& window = Open();
  Module1Module& module1 = WindowModule1();
  const QString library = HomeFile(QStringLiteral("streams.ssl"));
  const std::string original = LibraryText(module1);
  std::ofstream(library.toStdString(), std::ios::binary) << original;
  dialogs_.onlyEventListSaves = false;
  dialogs_.openFile = library;
  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("FileOpenStreamLibrary")));
  ASSERT_TRUE(dialogs_.messages.empty());
  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsStreamLibraryEditor")));
  FrameView* editor = StreamEditor();
  ASSERT_NE(editor, nullptr);
  auto* list = editor->findChild<QTreeWidget*>(QStringLiteral("ListDataStream"));
  auto* update = editor->findChild<QPushButton*>(QStringLiteral("B_Add"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(update, nullptr);
  StreamCollection& set = *module1.Streams[0];
  ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(kStreams.size()));

  for (size_t row = 0; row < kStreams.size(); ++row) {
    SCOPED_TRACE(kStreams[row].name);
    const std::vector<std::string> stored = Fields(*set.DataStream[row]);
    const QPoint cell = list->visualRect(list->model()->index(static_cast<int>(row), 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(update->text(), QStringLiteral("Update"));
    for (const auto& [control, text] : kStreams[row].shown)
      EXPECT_EQ(Shown(*editor, control).toStdString(), text) << control;
    QTest::mouseClick(update, Qt::LeftButton);
    ASSERT_EQ(update->text(), QStringLiteral("Add"));
    EXPECT_EQ(Fields(*set.DataStream[row]), stored);
  }

  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("FileSaveStreamLibrary")));
  EXPECT_EQ(test_support::ReadFileBytes(library.toStdString()), original);
}

}  // namespace
}  // namespace corvalis
