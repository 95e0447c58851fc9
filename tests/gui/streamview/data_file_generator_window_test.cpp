// The data-file generator window, opened from the main window's Tools menu: its controls as it
// opens, the labels following the settings, and the data file written, refused or stopped.
#include "gui/streamview/data_file_generator_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "../../core/test_support.h"
#include "../app/window1_test_support.h"

namespace corvalis {
namespace {

QAction* ToolsItem(Window1& window, const char* name) {
  for (QAction* top : window.menuBar()->actions())
    if (top->menu() != nullptr)
      for (QAction* entry : top->menu()->actions())
        if (entry->objectName() == QString::fromUtf8(name)) return entry;
  return nullptr;
}

std::string ReadFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DataFileGeneratorWindowTest : public Window1Test {
 protected:
  void TearDown() override {
    if (window_ != nullptr) {
      if (DataFileGenerator* generator = DataFileGeneratorOf(window_.get())) generator->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  // The main window and the generator opened from its Tools menu.
  DataFileGenerator& OpenGenerator() {
    Window1& window = Open();
    dialogs_.onlyEventListSaves = false;
    QAction* item = ToolsItem(window, "ToolsDataFileGenerator");
    EXPECT_NE(item, nullptr);
    window.Event_EnableMenuItems();
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    DataFileGenerator* generator = DataFileGeneratorOf(&window);
    EXPECT_NE(generator, nullptr);
    generator_ = generator;
    return *generator;
  }

  template <class T>
  T* Control(const char* name) {
    T* control = generator_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QString Text(const char* name) {
    QWidget* control = Control<QWidget>(name);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* field = qobject_cast<QLineEdit*>(control)) return field->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* box = qobject_cast<QComboBox*>(control)) return box->currentText();
    return {};
  }
  QStringList Items(const char* name) {
    QStringList items;
    auto* box = Control<QComboBox>(name);
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  void Type(const char* name, const QString& text) { Control<QLineEdit>(name)->setText(text); }
  // What the user does to replace a field's number: select all, Backspace, type `typed`.
  void Retype(const char* name, const QString& typed) {
    auto* field = Control<QLineEdit>(name);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
  }

  DataFileGenerator* generator_ = nullptr;
};

TEST_F(DataFileGeneratorWindowTest, ToolsMenuOpensTheOneWindowWithItsDerivedTexts) {
  DataFileGenerator& generator = OpenGenerator();
  EXPECT_TRUE(generator.isVisible());
  EXPECT_EQ(generator.windowTitle(), "Data File Generator");
  EXPECT_EQ(generator.size(), QSize(660, 411));
  const struct {
    const char* name;
    const char* text;
  } texts[] = {
      {"PopDataMode", "Normal"},
      {"PopFlowMode", "Normal (Isochronous)"},
      {"T_BusFreq", "12.288"},
      {"PopRows", "0 - 48 rows"},
      {"PopColumns", "0 - 2 columns"},
      {"L_FrameRate", "Frame Rate : 256 kHz"},
      {"T_SampleInterval", "512"},
      {"T_SampleSize", "24"},
      {"PopChannels", "1"},
      {"T_SampleRate", "48"},
      {"L_ChannelRate", "Channel Rate : 48 kHz"},
      {"RB_Source1", "From Tone Generator"},
      {"RB_Source0", "From WAV File"},
      {"T_SineFreq", "1000"},
      {"T_SineAmpl", "-6"},
      {"CB_AddDither", "Add dithering"},
      {"B_Browse", "Browse"},
      {"L_FileName", "-"},
      {"CB_EmptyFrames", "Add an extra 3 nil data block(s) at the beginning"},
      {"L_FrameCycle", "(it corresponds to 16 frames)"},
      {"T_NbBlocks", "1"},
      {"L_FramesInLoop", "block(s) of 3840 frames"},
      {"L_DataBlocks", "A frame block contains 720 Data Blocks"},
      {"L_ValidSamples", "A frame block contains 720 valid samples"},
      {"L_SSP", "SSP can be set every 16 (max 240) frames"},
      {"B_Generate", "Generate Data File"},
  };
  for (const auto& t : texts) EXPECT_EQ(Text(t.name), QString::fromUtf8(t.text)) << t.name;
  EXPECT_EQ(Items("PopRows").size(), 24);
  EXPECT_EQ(Items("PopRows").at(15), "15 - Reserved");
  EXPECT_EQ(Items("PopChannels"), (QStringList{"1", "2"}));
  EXPECT_FALSE(Control<QLineEdit>("T_SampleRate")->isEnabled());
  EXPECT_FALSE(Control<QAbstractButton>("RB_Source0")->isEnabled());
  EXPECT_TRUE(Control<QAbstractButton>("RB_Source1")->isChecked());
  EXPECT_FALSE(Control<QAbstractButton>("B_Browse")->isEnabled());
  EXPECT_TRUE(Control<QAbstractButton>("CB_AddDither")->isChecked());
  EXPECT_TRUE(Control<QAbstractButton>("CB_EmptyFrames")->isChecked());
  EXPECT_TRUE(Control<QPushButton>("B_Generate")->isEnabled());
  EXPECT_FALSE(Control<QProgressBar>("PB_Generate")->isVisible());

  // A second choice shows the same window; closing the main window closes it.
  ToolsItem(*window_, "ToolsDataFileGenerator")->trigger();
  EXPECT_EQ(DataFileGeneratorOf(window_.get()), &generator);
  EXPECT_TRUE(window_->close());
  QTest::qWait(0);
  EXPECT_EQ(DataFileGeneratorOf(window_.get()), nullptr);
}

TEST_F(DataFileGeneratorWindowTest, ChangingASettingUpdatesTheLabels) {
  OpenGenerator();
  Type("T_SampleInterval", "96");
  EXPECT_EQ(Text("L_FrameCycle"), "(it corresponds to 1 frames)");
  EXPECT_EQ(Text("L_ChannelRate"), "Channel Rate : 256 kHz");
  EXPECT_EQ(Text("T_SampleRate"), "256");
  Type("T_SampleInterval", "512");

  Control<QComboBox>("PopFlowMode")->setCurrentIndex(1);
  EXPECT_TRUE(Control<QLineEdit>("T_SampleRate")->isEnabled());
  Type("T_SampleRate", "44.1");
  EXPECT_EQ(Text("L_FramesInLoop"), "block(s) of 7680 frames");
  EXPECT_EQ(Text("L_ValidSamples"), "A frame block contains 1323 valid samples");
  EXPECT_EQ(generator_->State().iNbrValid, 147);

  // The channel list follows the sample size and the count shrinks with it.
  Control<QComboBox>("PopFlowMode")->setCurrentIndex(0);
  Type("T_SampleSize", "16");
  EXPECT_EQ(Items("PopChannels"), (QStringList{"1", "2", "3", "4"}));
  Control<QComboBox>("PopChannels")->setCurrentIndex(3);
  EXPECT_EQ(generator_->State().iNbrOfChannels, 4);
  Control<QComboBox>("PopFlowMode")->setCurrentIndex(1);
  EXPECT_EQ(Items("PopChannels"), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(Text("PopChannels"), "3");
  EXPECT_EQ(generator_->State().iNbrOfChannels, 3);

  // Settings without a frame block disable the button until they are mended.
  Type("T_BusFreq", "0");
  EXPECT_FALSE(Control<QPushButton>("B_Generate")->isEnabled());
  EXPECT_EQ(Text("L_DataBlocks"), "A frame block contains - Data Blocks");
  EXPECT_EQ(Text("L_FrameRate"), "Frame Rate : - kHz");
  Type("T_BusFreq", "12.288");
  EXPECT_TRUE(Control<QPushButton>("B_Generate")->isEnabled());
  Control<QComboBox>("PopRows")->setCurrentIndex(15);
  EXPECT_EQ(generator_->State().iFrameRows, 48);
  Control<QComboBox>("PopDataMode")->setCurrentIndex(3);
  EXPECT_EQ(generator_->State().iDataMode, 3);
}

// A field is never rewritten while the user types in it: its number is held within its limits when
// the editing ends (Enter, the focus leaving it) or the file is generated, and until then the labels
// and the button follow the text as it stands.
TEST_F(DataFileGeneratorWindowTest, AFieldKeepsWhatTheUserTypesUntilTheEditingEnds) {
  DataFileGenerator& generator = OpenGenerator();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&generator));
  auto* button = Control<QPushButton>("B_Generate");
  for (const auto& [name, typed] : {std::pair{"T_SampleSize", "24"}, {"T_SampleInterval", "512"}}) {
    Retype(name, "");
    EXPECT_EQ(Text(name), "") << name;
    EXPECT_FALSE(button->isEnabled()) << name;
    EXPECT_EQ(Text("L_FramesInLoop"), "block(s) of - frames") << name;
    QTest::keyClicks(Control<QLineEdit>(name), QString::fromUtf8(typed));
    EXPECT_EQ(Text(name), QString::fromUtf8(typed)) << name;
    EXPECT_TRUE(button->isEnabled()) << name;
    EXPECT_EQ(Text("L_FramesInLoop"), "block(s) of 3840 frames") << name;
    QTest::keyClick(Control<QLineEdit>(name), Qt::Key_Return);
    EXPECT_EQ(Text(name), QString::fromUtf8(typed)) << name;
  }
  EXPECT_EQ(generator.State().iSampleSize, 24);
  EXPECT_EQ(generator.State().iSampleInterval, 512);

  // Enter holds the number within its limits.
  Retype("T_SampleSize", "100");
  EXPECT_EQ(Text("T_SampleSize"), "100");
  QTest::keyClick(Control<QLineEdit>("T_SampleSize"), Qt::Key_Return);
  EXPECT_EQ(Text("T_SampleSize"), "64");
  EXPECT_EQ(generator.State().iSampleSize, 64);
  Retype("T_SampleSize", "24");
  QTest::keyClick(Control<QLineEdit>("T_SampleSize"), Qt::Key_Return);

  // So does the focus leaving the field.
  Retype("T_SampleInterval", "0");
  EXPECT_EQ(Text("T_SampleInterval"), "0");
  EXPECT_FALSE(button->isEnabled());
  QTest::keyClick(Control<QLineEdit>("T_SampleInterval"), Qt::Key_Tab);
  EXPECT_FALSE(Control<QLineEdit>("T_SampleInterval")->hasFocus());
  EXPECT_EQ(Text("T_SampleInterval"), "1");
  EXPECT_TRUE(button->isEnabled());

  // And generating: the file is written with the number held within its limits.
  Retype("T_SampleInterval", "70000");
  EXPECT_EQ(Text("T_SampleInterval"), "70000");
  button->click();
  EXPECT_EQ(Text("T_SampleInterval"), "65536");
  EXPECT_EQ(generator.State().iSampleInterval, 65536);
}

// With no channel to choose the frame-block labels show "-" beside the disabled button, until the
// user picks a channel count again.
TEST_F(DataFileGeneratorWindowTest, SettingsWithNoChannelShowNoFrameBlock) {
  DataFileGenerator& generator = OpenGenerator();
  Control<QComboBox>("PopFlowMode")->setCurrentIndex(1);
  for (const char* size : {"100", "24"}) {
    auto* field = Control<QLineEdit>("T_SampleSize");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QString::fromUtf8(size));
    QTest::keyClick(field, Qt::Key_Return);
  }
  EXPECT_EQ(Text("T_SampleSize"), "24");
  EXPECT_EQ(Items("PopChannels"), (QStringList{"1", "2"}));
  EXPECT_EQ(Text("PopChannels"), "");
  EXPECT_EQ(generator.State().iNbrOfChannels, 0);
  EXPECT_FALSE(Control<QPushButton>("B_Generate")->isEnabled());
  const struct {
    const char* name;
    const char* none;
    const char* chosen;
  } labels[] = {
      {"L_FramesInLoop", "block(s) of - frames", "block(s) of 3840 frames"},
      {"L_DataBlocks", "A frame block contains - Data Blocks", "A frame block contains 720 Data Blocks"},
      {"L_ValidSamples", "A frame block contains - valid samples",
       "A frame block contains 720 valid samples"},
      {"L_SSP", "SSP can be set every - (max -) frames", "SSP can be set every 16 (max 240) frames"},
  };
  for (const auto& label : labels) EXPECT_EQ(Text(label.name), QString::fromUtf8(label.none)) << label.name;

  Control<QComboBox>("PopChannels")->setCurrentIndex(0);
  EXPECT_TRUE(Control<QPushButton>("B_Generate")->isEnabled());
  for (const auto& label : labels) EXPECT_EQ(Text(label.name), QString::fromUtf8(label.chosen)) << label.name;
}

TEST_F(DataFileGeneratorWindowTest, GenerateWritesTheFileThatTheDialogNames) {
  OpenGenerator();
  Control<QComboBox>("PopDataMode")->setCurrentIndex(3);  // Static_1
  Type("T_NbBlocks", "0");

  // A cancelled dialog writes nothing and says nothing.
  Control<QPushButton>("B_Generate")->click();
  ASSERT_EQ(dialogs_.dialogKinds.size(), 1u);
  EXPECT_EQ(dialogs_.dialogKinds[0], (QStringList{"save", "Data file", "txt", "DataFile.txt"}));
  EXPECT_FALSE(generator_->IsRunning());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Text("T_NbBlocks"), "0");

  dialogs_.saveFile = HomeFile("DataFile.txt");
  Control<QPushButton>("B_Generate")->click();
  generator_->WaitForRun();
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Text("T_NbBlocks"), "1");
  std::string expected;
  for (int i = 0; i < 3; ++i) expected += "0000000000000000\r\n";
  for (int i = 0; i < 720; ++i) expected += "FFFFFF0000000000\r\n";
  EXPECT_EQ(ReadFile(dialogs_.saveFile), expected);
  EXPECT_EQ(Text("B_Generate"), "Generate Data File");
  EXPECT_FALSE(Control<QProgressBar>("PB_Generate")->isVisible());

  // A target that cannot be written is reported and left as it was.
  ASSERT_TRUE(QDir(home_.path()).mkdir("folder"));
  dialogs_.saveFile = HomeFile("folder");
  Control<QPushButton>("B_Generate")->click();
  generator_->WaitForRun();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], QString::fromUtf8(kDataFileWriteFailureText));
  EXPECT_TRUE(QFileInfo(HomeFile("folder")).isDir());
}

#ifdef __linux__
// A run that fails halfway through the file: the window is back at rest (the button reads
// "Generate Data File", the progress bar is gone) before the failure is reported.
TEST_F(DataFileGeneratorWindowTest, AFailedRunIsReportedOnceTheWindowIsAtRest) {
  OpenGenerator();
  Type("T_NbBlocks", "40");  // half a megabyte, of which a first part is written
  dialogs_.saveFile = HomeFile("DataFile.txt");
  QString buttonAtMessage;
  bool barAtMessage = true;
  int barValueAtMessage = -1;
  dialogs_.onMessage = [&](const QString&) {
    buttonAtMessage = Text("B_Generate");
    barAtMessage = Control<QProgressBar>("PB_Generate")->isVisibleTo(generator_);
    barValueAtMessage = Control<QProgressBar>("PB_Generate")->value();
  };
  {
    const test_support::FileSizeLimit limit(300000);
    ASSERT_TRUE(limit.Supported());
    Control<QPushButton>("B_Generate")->click();
    generator_->WaitForRun();
  }

  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], QString::fromUtf8(kDataFileWriteFailureText));
  EXPECT_EQ(buttonAtMessage, "Generate Data File");
  EXPECT_FALSE(barAtMessage);
  EXPECT_EQ(barValueAtMessage, 0);
  EXPECT_FALSE(generator_->IsRunning());
  EXPECT_TRUE(Control<QPushButton>("B_Generate")->isEnabled());
  EXPECT_EQ(QDir(home_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
  dialogs_.onMessage = nullptr;
}
#endif

TEST_F(DataFileGeneratorWindowTest, ARunStoppedByCancelLeavesNoFile) {
  OpenGenerator();
  Type("T_NbBlocks", "100000");  // 72 million lines: far more than the test waits for
  dialogs_.saveFile = HomeFile("DataFile.txt");
  auto* button = Control<QPushButton>("B_Generate");
  button->click();
  ASSERT_TRUE(generator_->IsRunning());
  EXPECT_EQ(button->text(), "Cancel");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(Control<QProgressBar>("PB_Generate")->isVisibleTo(generator_));
  QTRY_VERIFY_WITH_TIMEOUT(Control<QProgressBar>("PB_Generate")->value() > 0, 20000);
  button->click();
  generator_->WaitForRun();
  EXPECT_FALSE(generator_->IsRunning());
  EXPECT_EQ(button->text(), "Generate Data File");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(QDir(home_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

  // Closing the window stops a run the same way.
  button->click();
  ASSERT_TRUE(generator_->IsRunning());
  generator_->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(DataFileGeneratorOf(window_.get()), nullptr);
  EXPECT_EQ(QDir(home_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// At settings that give the longest counts every text of the window fits its control, and every
// control uses the window's one font.
TEST_F(DataFileGeneratorWindowTest, EveryTextFitsInTheWindowsOneFont) {
  DataFileGenerator& generator = OpenGenerator();
  Control<QComboBox>("PopRows")->setCurrentIndex(7);     // 147 rows
  Control<QComboBox>("PopColumns")->setCurrentIndex(1);  // 4 columns
  Control<QComboBox>("PopFlowMode")->setCurrentIndex(1);
  for (const auto& [name, typed] : {std::pair{"T_SampleInterval", "500"},
                                    {"T_SampleRate", "44.1"},
                                    {"T_SineFreq", "1001"},
                                    {"T_NbBlocks", "50000"}}) {
    Retype(name, QString::fromUtf8(typed));
    QTest::keyClick(Control<QLineEdit>(name), Qt::Key_Return);
  }
  EXPECT_EQ(Text("L_DataBlocks"), "A frame block contains 37748735668224 Data Blocks");  // 14 digits
  EXPECT_EQ(Text("L_SSP"), "SSP can be set every 125 (max 256794120192) frames");

  const QFont font = generator.font();
  for (const QString& name : generator.Controls().Names()) {
    QWidget* control = generator.Controls().Control(name);
    QStringList texts = InitialCaptions(control);
    if (auto* box = qobject_cast<QComboBox*>(control)) texts = {box->currentText()};
    const QFontMetrics metrics(control->font());
    for (const QString& text : texts)
      EXPECT_LE(metrics.horizontalAdvance(text), CaptionRoom(control))
          << name.toStdString() << ": \"" << text.toStdString() << "\"";
    EXPECT_EQ(QFontInfo(control->font()).pixelSize(), QFontInfo(font).pixelSize()) << name.toStdString();
    EXPECT_EQ(control->font().stretch(), font.stretch()) << name.toStdString();
  }
}

// Frame blocks above 2^53 frames: the SSP maximum is the whole count of frame cycles in the block,
// exact to its last digit, and the label shows all of it in the window's font.
TEST_F(DataFileGeneratorWindowTest, SspMaximumIsTheExactCountOfFrameCycles) {
  DataFileGenerator& generator = OpenGenerator();
  Control<QComboBox>("PopRows")->setCurrentIndex(0);     // 48 rows
  Control<QComboBox>("PopColumns")->setCurrentIndex(5);  // 12 columns
  Control<QComboBox>("PopFlowMode")->setCurrentIndex(1);  // Tx Controlled (Push)
  for (const auto& [name, typed] :
       {std::pair{"T_SampleSize", "16"}, {"T_SampleRate", "44.1"}, {"T_SineFreq", "997"}}) {
    Retype(name, QString::fromUtf8(typed));
    QTest::keyClick(Control<QLineEdit>(name), Qt::Key_Return);
  }
  const struct {
    const char* interval;
    const char* loop;
    const char* ssp;
  } cases[] = {
      // 13,107,199,688,533,335 = 55 x 238,312,721,609,697
      {"220", "block(s) of 13107199688533335 frames", "SSP can be set every 55 (max 238312721609697) frames"},
      // A frame cycle of one frame: the maximum is the block itself.
      {"36", "block(s) of 36408888284444445 frames", "SSP can be set every 1 (max 36408888284444445) frames"},
      {"252", "block(s) of 10402539464126985 frames", "SSP can be set every 7 (max 1486077066303855) frames"},
  };
  auto* label = Control<QLabel>("L_SSP");
  for (const auto& c : cases) {
    Retype("T_SampleInterval", QString::fromUtf8(c.interval));
    QTest::keyClick(Control<QLineEdit>("T_SampleInterval"), Qt::Key_Return);
    EXPECT_EQ(Text("L_FramesInLoop").toStdString(), c.loop) << c.interval;
    EXPECT_EQ(label->text().toStdString(), c.ssp) << c.interval;
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), CaptionRoom(label)) << c.interval;
    EXPECT_EQ(QFontInfo(label->font()).pixelSize(), QFontInfo(generator.font()).pixelSize());
  }
}

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

// Draws docs/data-file-generator.png. Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*DataFileGeneratorScreenshot*'
TEST_F(DataFileGeneratorWindowTest, DISABLED_DataFileGeneratorScreenshot) {
  DataFileGenerator& generator = OpenGenerator();
  Control<QComboBox>("PopFlowMode")->setCurrentIndex(1);
  Type("T_SampleRate", "44.1");
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // no text cursor in the picture
  QCoreApplication::processEvents();
  ASSERT_TRUE(generator.grab().save(QDir(DocsFolder()).filePath("data-file-generator.png")));
}

}  // namespace
}  // namespace corvalis
