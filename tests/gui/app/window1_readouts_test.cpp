// Read-outs of computed rates, opened from the main window's Tools menu: the capture parser's
// stream editor and the stream library editor show each rate line whole, in the label's own width,
// for the intervals whose rates have long fractions.
// The writer names a variable "slots": it comes before any Qt header.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "../../core/capture/command_walk_support.h"
#include "../capture/parser_test_support.h"
#include "gui/capture/parser_layout.h"
#include "gui/capture/parser_window.h"
#include "gui/layout/tab_panel.h"
#include "gui/libraries/stream_editor_window.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

// Whether the label's text is drawn whole in its width and font.
::testing::AssertionResult Fits(const QWidget* control) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(control)) text = label->text();
  if (auto* field = qobject_cast<const QLineEdit*>(control)) text = field->text();
  const int advance = QFontMetrics(control->font()).horizontalAdvance(text);
  const int room = qobject_cast<const QLineEdit*>(control) != nullptr ? CaptionRoom(control)
                                                                      : control->contentsRect().width();
  if (advance <= room) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << control->objectName().toStdString() << " \"" << text.toStdString()
                                       << "\" needs " << advance << " px of " << room;
}

// The number at the start of a rate text has at most six significant digits.
bool SixDigitsAtMost(const QString& text) {
  const QString number = text.section(QLatin1Char(' '), 0, 0);
  QString digits = number;
  digits.remove(QLatin1Char('.')).remove(QLatin1Char('-'));
  while (digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  return !number.isEmpty() && digits.size() <= 6;
}

// Types `text` into the field with the keyboard, as the user does: everything selected first.
void Type(QLineEdit* field, const QString& text) {
  field->setFocus();
  QTest::mouseDClick(field, Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
  QApplication::processEvents();
}

const char* const kIntervals[] = {"441", "7", "63", "317"};

class Window1ReadoutsTest : public Window1Test {
 protected:
  void TearDown() override {
    CloseZelParser();
    CloseStreamEditor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  // Tools > "ZEL Capture Parser", a capture of a few frames loaded through its File menu, and its
  // "Data Streams" page shown.
  ZelParser& OpenParserWithCapture() {
    Open().show();
    QAction* item = FindMenuItem(window_->menuBar(), "ToolsZELCaptureParsing");
    EXPECT_NE(item, nullptr);
    if (item != nullptr) item->trigger();
    ZelParser* parser = FindZelParser();
    EXPECT_NE(parser, nullptr);
    const std::string path = home_.path().toStdString() + "/frames.zel";
    test_walk::WriteCaptureFile(path, {test_walk::Ping(), test_walk::Ping(), test_walk::Ping()});
    dialogs_.openFile = QString::fromStdString(path);
    EXPECT_TRUE(parser->RunMenuCommand("FileOpenZELCapture"));
    WaitForLoadEnd(*parser);
    parser->findChild<TabPanel*>(QStringLiteral("TabPanelAnalyzer"))->SetCurrentPage(kPageDataStreams);
    QApplication::processEvents();
    return *parser;
  }
};

TEST_F(Window1ReadoutsTest, ParserStreamEditorShowsEveryRateLineWhole) {
  ZelParser& parser = OpenParserWithCapture();
  auto* interval = parser.control<QLineEdit>(QStringLiteral("T_SampleInterval"));
  auto* payload = parser.control<QLabel>(QStringLiteral("L_PayloadRate"));
  auto* rate = parser.control<QLabel>(QStringLiteral("L_SampleRate"));
  auto* frames = parser.control<QLabel>(QStringLiteral("L_YFrames"));
  ASSERT_NE(interval, nullptr);
  ASSERT_NE(payload, nullptr);
  // An audio port (port 2) with one block per group, chosen with the keyboard.
  for (const char* name : {"PopPortNbr", "PopBlockGroupCount"}) {
    auto* popup = parser.control<QComboBox>(QString::fromLatin1(name));
    ASSERT_NE(popup, nullptr);
    popup->setFocus();
    QTest::keyClick(popup, Qt::Key_Down);
    if (QLatin1String(name) == QLatin1String("PopBlockGroupCount")) QTest::keyClick(popup, Qt::Key_Up);
    QApplication::processEvents();
  }
  for (const char* typed : kIntervals) {
    SCOPED_TRACE(typed);
    Type(interval, QString::fromLatin1(typed));
    ASSERT_EQ(interval->text(), QString::fromLatin1(typed));
    // The capture's bus runs at about 12.288 MHz: the rate is not 0.
    EXPECT_FALSE(payload->text().startsWith(QStringLiteral("0 "))) << payload->text().toStdString();
    EXPECT_TRUE(payload->text().endsWith(QStringLiteral(" kHz (interval=%1)").arg(QLatin1String(typed))))
        << payload->text().toStdString();
    EXPECT_TRUE(SixDigitsAtMost(payload->text())) << payload->text().toStdString();
    EXPECT_TRUE(SixDigitsAtMost(rate->text())) << rate->text().toStdString();
    EXPECT_TRUE(Fits(payload));
    EXPECT_TRUE(Fits(rate));
    EXPECT_TRUE(Fits(frames));
  }
}

TEST_F(Window1ReadoutsTest, StreamLibraryEditorShowsEveryRateLineWhole) {
  Window1& window = Open();
  window.show();
  ASSERT_TRUE(window.RunMenuCommand("ToolsStreamLibraryEditor"));
  FrameView* editor = StreamEditor();
  ASSERT_NE(editor, nullptr);
  QApplication::processEvents();
  auto* interval = editor->findChild<QLineEdit*>(QStringLiteral("T_SampleInterval"));
  auto* payload = editor->findChild<QLabel*>(QStringLiteral("L_PayloadRate"));
  auto* rate = editor->findChild<QLabel*>(QStringLiteral("L_SampleRate"));
  ASSERT_NE(interval, nullptr);
  for (const char* typed : kIntervals) {
    SCOPED_TRACE(typed);
    Type(interval, QString::fromLatin1(typed));
    ASSERT_EQ(interval->text(), QString::fromLatin1(typed));
    EXPECT_TRUE(payload->text().endsWith(QStringLiteral(" KHz (interval=%1)").arg(QLatin1String(typed))))
        << payload->text().toStdString();
    EXPECT_TRUE(rate->text().endsWith(QStringLiteral(" KHz"))) << rate->text().toStdString();
    EXPECT_TRUE(SixDigitsAtMost(payload->text())) << payload->text().toStdString();
    EXPECT_TRUE(SixDigitsAtMost(rate->text())) << rate->text().toStdString();
    EXPECT_TRUE(Fits(payload));
    EXPECT_TRUE(Fits(rate));
  }
  // 12.288 MHz over 7 slots.
  Type(interval, QStringLiteral("7"));
  EXPECT_EQ(rate->text(), QStringLiteral("3510.86 KHz"));
  EXPECT_EQ(payload->text(), QStringLiteral("3510.86 KHz (interval=7)"));
}

}  // namespace
}  // namespace corvalis
