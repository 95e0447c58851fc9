// Every caption of every window's layout table fits its control with the control's own font, as the
// offscreen platform measures it with the fonts that the setup script installs: nothing is cut at the
// edge of a label, a check box, a button, a group title, a popup or a field. Texts that a window
// writes into a control while it runs are measured at their widest.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/capture/frame_view_texts.h"
#include "core/capture/gpi_navigation.h"
#include "core/capture/stream_definition_editor.h"
#include "core/libraries/stream_readouts.h"
#include "core/model/content.h"
#include "core/model/module1.h"
#include "core/streamview/data_file_generator.h"
#include "core/streamview/stream_view_texts.h"
#include "gui/capture/gpi_view.h"
#include "gui/capture/parser_window.h"
#include "gui/feeds/feed_selector.h"
#include "gui/generation/finalize_controller.h"
#include "gui/libraries/device_editor.h"
#include "gui/libraries/stream_editor_window.h"
#include "gui/layout/control_table.h"
#include "gui/scriptview/script_view.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/tools/tool_controls.h"
#include "../app/window1_test_support.h"

namespace corvalis {
namespace {

// The texts that a control shows from its creation: its caption, or every item of a popup (any of
// them can be the one shown).
QStringList ShownTexts(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) {
    // A label that wraps its words or shows a picture has no one line to fit.
    if (label->wordWrap() || !label->pixmap().isNull()) return {};
    return label->text().split(QLatin1Char('\n'));
  }
  return InitialCaptions(control);
}

// "window/control: "text" needs 130 px, has 124" for each text that does not fit.
std::vector<std::string> Overflows(const QString& where, const QWidget* control, const QStringList& texts) {
  std::vector<std::string> found;
  const QFontMetrics metrics(control->font());
  const int room = CaptionRoom(control);
  for (const QString& text : texts) {
    if (text.isEmpty()) continue;
    const int needed = metrics.horizontalAdvance(text);
    if (needed > room)
      found.push_back(QStringLiteral("%1/%2: \"%3\" needs %4 px, has %5 (%6 px %7)")
                          .arg(where, control->objectName(), text)
                          .arg(needed)
                          .arg(room)
                          .arg(QFontInfo(control->font()).pixelSize())
                          .arg(QFontInfo(control->font()).family())
                          .toStdString());
  }
  return found;
}

class CaptionsFitTest : public Window1Test {
 protected:
  void TearDown() override {
    gpiView_.reset();
    scriptView_.reset();
    feeds_.reset();
    checkUpdate_.reset();
    CloseDataStreamView();
    CloseZelParser();
    Window1Test::TearDown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The main window with every window that has a layout table open beside it.
  std::vector<QWidget*> OpenEveryWindow() {
    Window1& window = Open();
    for (const char* command : {"ToolsDeviceLibraryEditor", "ToolsStreamLibraryEditor", "ToolsAutomator",
                                "ToolsZELCaptureParsing", "EditSearch", "FileSupportFiles", "menuHelpAbout",
                                "ToolsDataFileGenerator"})
      EXPECT_TRUE(window.RunMenuCommand(QString::fromUtf8(command))) << command;
    window.RegisterCommandWindow();
    window.findChild<FinalizeController*>()->ShowProgressWindow();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* parser = qobject_cast<ZelParser*>(top)) parser->RunMenuCommand(QStringLiteral("EditOptions"));
    if (ZelParser* parser = FindZelParser()) OpenDataStreamView(*parser);
    scriptView_ = std::make_unique<ScriptView>(window.GetSession(), ScriptViewSettings{home_.path().toStdString(), {}, {}},
                                               &dialogs_);
    // The GPI analyser over a capture without frames (the parser opens it only over a decoded one).
    gpiView_ = std::make_unique<GpiView>(window.GetSession(), std::make_shared<ZelCapture>(), std::function<void()>());
    feeds_ = std::make_unique<FeedSelector>(std::make_shared<Content>(), 0, window.GetSession().Module1,
                                            FeedSelector::Calls{});
    // The update window asks the maker's server as it opens: its table is built on a window of
    // its own, with the window's font.
    checkUpdate_ = std::make_unique<QWidget>();
    checkUpdate_->setObjectName(QStringLiteral("CheckUpdate"));
    QFont font = checkUpdate_->font();
    font.setPixelSize(11);
    checkUpdate_->setFont(font);
    QRect bounds;
    for (const ControlRecord& record : CheckUpdateControls())
      bounds |= QRect(record.left, record.top, record.width, record.height);
    checkUpdate_->resize(bounds.right() + 1, bounds.bottom() + 1);
    (new ControlTable(checkUpdate_.get(), checkUpdate_->size()))->CreateAll(CheckUpdateControls());
    std::vector<QWidget*> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (!top->findChildren<ControlTable*>().isEmpty()) windows.push_back(top);
    return windows;
  }

  // The data stream viewer on a one-frame capture whose slave carries a PCM stream.
  void OpenDataStreamView(ZelParser& parser) {
    auto capture = std::make_shared<ZelCapture>();
    capture->Frames.Append(FrameRecord{});
    capture->Frames.Publish(1);
    auto device = std::make_shared<Device>("Slave");
    auto port = std::make_shared<DataPort>();
    auto stream = std::make_shared<Stream>();
    stream->iSampleLength = 16;
    stream->iNbrOfChannels = 1;
    stream->flgPCM = 1;
    port->Streams.push_back(stream);
    device->Ports.push_back(port);
    capture->CapturedDevices.push_back(device);
    parser.Capture() = capture;
    parser.State().iAxSlaveID = 0;
    parser.State().iAxPortID = 0;
    parser.State().iAxStreamID = 0;
    EXPECT_NE(ShowDataStreamView(parser, 0, 0, 0, &dialogs_), nullptr);
  }

  std::unique_ptr<ScriptView> scriptView_;
  std::unique_ptr<GpiView> gpiView_;
  std::unique_ptr<FeedSelector> feeds_;
  std::unique_ptr<QWidget> checkUpdate_;
};

TEST_F(CaptionsFitTest, EveryInitialCaptionOfEveryLayoutTableFitsItsControl) {
  const std::vector<QWidget*> windows = OpenEveryWindow();
  QStringList names;
  std::vector<std::string> overflows;
  int captions = 0;
  for (QWidget* window : windows) {
    names << window->objectName();
    for (const ControlTable* table : window->findChildren<ControlTable*>()) {
      for (const QString& name : table->Names()) {
        const QWidget* control = table->Control(name);
        const QStringList texts = ShownTexts(control);
        for (const QString& text : texts) captions += text.isEmpty() ? 0 : 1;
        for (std::string& overflow : Overflows(window->objectName(), control, texts))
          overflows.push_back(std::move(overflow));
      }
    }
  }
  // Every window built from a table took part.
  EXPECT_NE(CurrentDeviceEditor(), nullptr);
  EXPECT_FALSE(CurrentDeviceEditor()->findChildren<ControlTable*>().isEmpty());
  for (const char* expected : {"Window1", "FrameView", "Automator", "ZelParser", "SearchPanel",
                               "SupportFiles", "About", "RegisterCommand", "Finalize", "ParserOptions",
                               "ScriptView", "FeedSelector", "CheckUpdate", "DataFileGenerator",
                               "DataStreamView", "GpiView"})
    EXPECT_TRUE(names.contains(QString::fromUtf8(expected))) << expected << " in " << names.join(' ').toStdString();
  EXPECT_GT(captions, 0);
  for (const std::string& overflow : overflows) ADD_FAILURE() << overflow;
}

// The readouts that the windows rewrite while they run, each with the widest text the code can write.
TEST_F(CaptionsFitTest, TheWidestRunTimeTextsFitTheirLabels) {
  OpenEveryWindow();
  // Names shared by several windows are those of the other windows here; the viewer's own are looked up
  // in the viewer. "Window/name" looks in the window of that name only.
  auto control = [](const char* name) -> QWidget* {
    QString window;
    QString control = QString::fromUtf8(name);
    if (const qsizetype slash = control.indexOf(QLatin1Char('/')); slash >= 0) {
      window = control.left(slash);
      control = control.mid(slash + 1);
    }
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() != QStringLiteral("DataStreamView") && (window.isEmpty() || top->objectName() == window))
        for (const ControlTable* table : top->findChildren<ControlTable*>())
          if (QWidget* found = table->Control(control)) return found;
    return nullptr;
  };

  // The frame information panel of the capture parser.
  QStringList gpi, syncs, parities;
  FrameContent frame;
  for (int value = 0; value < 128; ++value) {
    frame.GPI = static_cast<uint8_t>(value);
    gpi << QString::fromStdString(FrameInfoOf(frame).GPIValue);
  }
  for (int value = 0; value < 256; ++value) {
    frame.Command.StaticSync = value;
    frame.Command.DynamicSync = value % 16;
    syncs << QString::fromStdString(FrameInfoOf(frame).StaticSync);
    parities << QString::fromStdString(FrameInfoOf(frame).DynamicSync);
  }
  frame.Rows = 256;
  frame.Columns = 16;
  frame.Command.PHYSync = 1;
  frame.Command.Parity = 1;
  const FrameInfo widest = FrameInfoOf(frame);
  struct Case {
    const char* name;
    QStringList texts;
  };
  std::vector<Case> cases = {
      {"L_GPIValue", gpi},
      {"L_StaticSync", syncs},
      {"L_DynamicSync", parities},
      {"L_FrameShape", {QString::fromStdString(widest.FrameShape)}},
      {"L_PHYSync", {QString::fromStdString(widest.PHYSync)}},
      {"L_Parity", {QString::fromStdString(widest.Parity)}},
      // Ten thousand seconds of capture, a frequency with every digit.
      {"L_TimeStamp", {QString::fromStdString(TimeStampText(9999999999999ull))}},
      {"L_BusFreq", {QString::fromStdString(BusFrequencyText(24576001u))}},
      // The stream library editor's readouts of the stream under definition.
      {"FrameView/L_PayloadRate",
       {QString::fromStdString(PayloadRateText(24576, 1, 64)), QString::fromStdString(PayloadRateText(192, 1, 64)), QString::fromStdString(PayloadRateText(44.1, 1, 16)),
        QString::fromStdString(PayloadRateText(11.025, 1, 48))}},
      {"FrameView/L_SampleRate",
       {QString::fromStdString(SampleRateText(11.025)), QString::fromStdString(BandwidthText({}, 0)),
        QString::fromStdString(SampleRateText(24576)), QString::fromStdString(BandwidthText({65535}, 24576))}},
      // The GPI analyser's cursor readouts: a capture of 100 million frames, some 2.8 hours long.
      {"L_Cursor1", {QStringLiteral("Frame 99999999"), QString::fromStdString(GpiTimeText("T=", 9999999999999ull))}},
      {"L_Cursor2", {QStringLiteral("Frame 99999999"), QString::fromStdString(GpiTimeText("T=", 9999999999999ull))}},
      {"L_DF", {QString::fromUtf8("\xE2\x96\xB2" "Frame: 99999999")}},
      {"L_DT", {QString::fromStdString(GpiTimeText("\xE2\x96\xB2T=", 9999999999999ull))}},
      {"FrameView/L_BRACapacity",
       {QString::fromStdString(BlockSizeText(0xFFF8FFF8u)), QString::fromStdString(BlockSizeText(0xFFF80008u))}},
      // The capture parser's caption beside its rate readout, which follows the data type of the stream.
      {"ZelParser/L_SR1", {kSamplingRateCaption, kBraBandwidthCaption}},
  };
  // The generator's frame block of a 147-row frame at 44.1 kHz in push mode: a loop of 13 digits.
  Module1Module separators;
  separators.strDecimalSeparator = ".";
  DataFileGeneratorState generator;
  DataFileGeneratorForm form;
  form.PopRows = 7;
  form.PopFlowMode = 1;
  form.T_SampleRate = "44.1";
  GetValues(generator, form, separators);
  for (const auto& [name, text] : {std::pair{"L_FramesInLoop", form.L_FramesInLoop},
                                   {"L_DataBlocks", form.L_DataBlocks},
                                   {"L_ValidSamples", form.L_ValidSamples},
                                   {"L_SSP", form.L_SSP},
                                   {"L_FrameRate", form.L_FrameRate},
                                   {"L_ChannelRate", form.L_ChannelRate},
                                   {"CB_EmptyFrames", form.CB_EmptyFramesCaption},
                                   {"L_FrameCycle", form.L_FrameCycle}})
    cases.push_back({name, {QString::fromStdString(text)}});
  for (const Case& c : cases) {
    QWidget* label = control(c.name);
    ASSERT_NE(label, nullptr) << c.name;
    for (const std::string& overflow : Overflows(label->window()->objectName(), label, c.texts))
      ADD_FAILURE() << overflow;
  }

  // The data stream viewer's stream information, activity and error browser.
  DataStreamView* viewer = FindDataStreamView();
  ASSERT_NE(viewer, nullptr);
  QStringList activities;
  for (int code = 1; code <= 7; ++code) activities << QString::fromStdString(*ActivityText(code));
  Device device;
  device.Address = 255;
  device.SCP_DevID_0 = device.SCP_DevID_1 = device.SCP_DevID_2 = 0x88;
  device.SCP_DevID_3 = device.SCP_DevID_4 = device.SCP_DevID_5 = 0x88;
  DataPort port;
  port.Number = 255;
  Stream stream;
  stream.iSampleLength = 32;
  stream.iNbrOfChannels = 8;
  stream.iBlockGroupCount = 8;
  stream.fSampleRate = 24576;
  const StreamInfoTexts info = StreamInfoOf(device, port, stream, 1, 705.6);
  const std::vector<Case> viewerCases = {
      {"L_Activity", activities},
      {"L_Errors", {QString::fromStdString(ErrorCountText(9999999999))}},
      {"L_SampleID", {QString::fromStdString(ErrorEntryText((uint64_t{1} << 32) - 1))}},
      {"L_SlaveAddr", {QString::fromStdString(info.L_SlaveAddr)}},
      {"L_SlaveEA", {QString::fromStdString(info.L_SlaveEA)}},
      {"L_PortNbr", {QString::fromStdString(info.L_PortNbr)}},
      {"L_ChannelRate", {QString::fromStdString(info.L_ChannelRate)}},
      {"L_BlockSize", {QString::fromStdString(info.L_BlockSize)}},
      {"L_SampleSize", {QString::fromStdString(info.L_SampleSize)}},
      {"L_SampleRate", {"Sample Rate :", "Bit Rate :"}},
  };
  for (const Case& c : viewerCases) {
    QWidget* label = viewer->control<QWidget>(QString::fromUtf8(c.name));
    ASSERT_NE(label, nullptr) << c.name;
    for (const std::string& overflow : Overflows("DataStreamView", label, c.texts)) ADD_FAILURE() << overflow;
  }
}

// The stream library editor's captions and readouts that change with the data type, as the user
// switches it in the window opened through the Tools menu.
TEST_F(CaptionsFitTest, TheStreamEditorCaptionsFitForEachDataType) {
  Window1& window = Open();
  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsStreamLibraryEditor")));
  FrameView* editor = StreamEditor();
  ASSERT_NE(editor, nullptr);
  auto* type = editor->findChild<QComboBox*>(QStringLiteral("PopDataType"));
  ASSERT_NE(type, nullptr);
  const struct {
    int index;
    const char* caption;
  } cases[] = {{1, "Max BRA net bandwidth"}, {0, "Sampling Rate"}};
  for (const auto& c : cases) {
    type->setCurrentIndex(c.index);
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("L_SR1"))->text(), QString::fromUtf8(c.caption));
    for (const char* name : {"L_SR1", "L_SR2", "L_SR3", "L_SampleRate", "L_BRACapacity", "L_PayloadRate"}) {
      const auto* label = editor->findChild<QLabel*>(QString::fromUtf8(name));
      ASSERT_NE(label, nullptr) << name;
      if (label->isHidden()) continue;
      for (const std::string& overflow : Overflows(QStringLiteral("FrameView"), label, {label->text()}))
        ADD_FAILURE() << overflow;
    }
  }
}

}  // namespace
}  // namespace corvalis
