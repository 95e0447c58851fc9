// FINALIZE from the main window on a list whose Frame Start a sync-point period unrolls into
// tens of thousands of frames: the finalize-script window shows, opens, selects, copies, saves and sends
// exactly what the build holds, read through its views (first, middle and last rows and lines),
// with every entry number whole.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../eventlist/event_list_test_support.h"
#include "../scriptview/script_rows_support.h"
#include "core/events/event_list_colours.h"
#include "core/files/event_list_writer.h"
#include "core/generation/hand_over.h"
#include "core/generation/script_listing.h"
#include "gui/generation/finalize_controller.h"
#include "gui/layout/tab_panel.h"
#include "gui/scriptview/script_list_view.h"
#include "gui/scriptview/script_view.h"
#include "gui/scriptview/xml_line_view.h"

namespace corvalis {
namespace {

using namespace script_rows;

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

QColor Rgb(uint32_t colour) {
  return QColor(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>(colour & 0xFF));
}

class Window1LongScriptWindowTest : public EventListTest {
 protected:
  // Loads a list of a Set SSP of period 4, a Frame Start repeated `frames` times and a WRITE
  // (through remote code 4), then clicks FINALIZE and waits for the window.
  ScriptView* FinalizeUnrolled(int frames) {
    OpenShown();
    for (EventKind kind : {EventKind::SetSSP, EventKind::FrameStart, EventKind::Write}) Press(kind);
    Session copy = DeepCopy(State());
    copy.Messages.EventList.at(0)->ParameterValue[0] = "4";
    copy.Messages.EventList.at(1)->ParameterValue[0] = std::to_string(frames);
    const std::string list = HomeFile(QStringLiteral("unrolled.lst")).toStdString();
    EXPECT_EQ(FileSave(copy, list), FileResult::kOk);
    EXPECT_EQ(Remote("T,4," + list), "0\r\n");
    FinalizeController& finalize = FinalizeAndWait();
    EXPECT_NE(finalize.ScriptWindow(), nullptr) << finalize.LastOutcome().failure;
    return finalize.ScriptWindow();
  }

  std::filesystem::path Tmp(const char* name) const {
    return std::filesystem::path(HomeFile(QStringLiteral("Qor/DododOzer/tmp")).toStdString()) / name;
  }
};

TEST_F(Window1LongScriptWindowTest, TheWindowShowsCopiesSavesAndSendsTheBuildOfThousandsOfFrames) {
  // 120,001 entries: numbers of six digits, which a fixed number column used to cut.
  constexpr int kFrames = 60000;
  ScriptView* view = FinalizeUnrolled(kFrames);
  ASSERT_NE(view, nullptr);
  const Script& script = Events().ScriptList;
  const XmlText& xml = State().Window1.strXML;
  ASSERT_GT(script.size(), static_cast<size_t>(2 * kFrames));
  ASSERT_GT(xml.size(), 1000u);
  // The window reads the build the session holds: one script, not a copy of it.
  EXPECT_TRUE(view->Build()->script.SharesEntriesWith(script));
  EXPECT_TRUE(view->ShowsCurrentBuild());

  // Rows: first, middle, last, each as its entry reads.
  const int entries = static_cast<int>(script.size());
  ASSERT_EQ(RowCount(*view), entries);
  const auto expectEntryRow = [&](int row, int entry) {
    SCOPED_TRACE(entry);
    const Script::Record record = script[static_cast<size_t>(entry)];
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Text(*view, row, 0), QString::number(entry));
    EXPECT_EQ(Text(*view, row, 1), QString());
    EXPECT_EQ(Text(*view, row, 2), QString::fromStdString(record->Name));
    EXPECT_EQ(Text(*view, row, 3), QString::fromStdString(record->Summary()));
    EXPECT_TRUE(Bold(*view, row, 2));
    const uint32_t background = ScriptRowBackground(record->Name);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Background(*view, row, c), Rgb(background)) << c;
    EXPECT_EQ(Foreground(*view, row, 0), Rgb(ReadableOn(list_colour::kBlack, background)));
    EXPECT_EQ(Foreground(*view, row, 2), Rgb(ScriptRowTextColour(record->Name)));
  };
  const int middle = entries / 2;
  const int last = entries - 1;
  for (int entry : {0, 1, 2, middle, middle + 1, last}) expectEntryRow(entry, entry);

  // Every entry number is read whole: the number column holds the arrow and the last number.
  ScriptListView* list = view->ScriptListbox();
  const QFont numberFont = Data(*view, last, 0, Qt::FontRole).value<QFont>();
  const int textMargins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  EXPECT_GE(list->columnWidth(0) - ScriptListView::kArrowWidth,
            QFontMetrics(numberFont).horizontalAdvance(QString::number(last)) + textMargins);

  // The last row opens by a click on its arrow, at the end of the list.
  const auto expectChildren = [&](int row, int entry) {
    const Script::Record record = script[static_cast<size_t>(entry)];
    for (int64_t l = 0; l < record->ParameterCount; ++l) {
      const int child = row + 1 + static_cast<int>(l);
      EXPECT_EQ(Text(*view, child, 0), QString());
      EXPECT_EQ(Text(*view, child, 2), QString::fromStdString(record->ParameterName[static_cast<size_t>(l)]));
      EXPECT_EQ(Text(*view, child, 3), QString::fromStdString(record->ParameterValue[static_cast<size_t>(l)]));
      EXPECT_FALSE(Bold(*view, child, 2));
    }
  };
  list->setFocus();
  list->scrollToBottom();
  QApplication::processEvents();
  const Script::Record lastRecord = script[static_cast<size_t>(last)];
  const int lastChildren = static_cast<int>(lastRecord->ParameterCount + lastRecord->FrameCount);
  ASSERT_GT(lastChildren, 0);
  const QRect lastCell = list->visualRect(Rows(*view).index(last, 0));
  ASSERT_TRUE(list->viewport()->rect().contains(lastCell.center()));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    QPoint(lastCell.left() + ScriptListView::kArrowWidth / 2, lastCell.center().y()));
  ASSERT_EQ(RowCount(*view), entries + lastChildren);
  expectChildren(last, last);

  // The middle row opens by the Right key; the rows below it move down by its children.
  list->setCurrentIndex(Rows(*view).index(middle, 2));
  QTest::keyClick(list, Qt::Key_Right);
  const Script::Record middleRecord = script[static_cast<size_t>(middle)];
  const int middleChildren = static_cast<int>(middleRecord->ParameterCount + middleRecord->FrameCount);
  ASSERT_EQ(RowCount(*view), entries + lastChildren + middleChildren);
  expectChildren(middle, middle);
  expectEntryRow(middle + 1 + middleChildren, middle + 1);
  expectEntryRow(last + middleChildren, last);
  QTest::keyClick(list, Qt::Key_Left);
  EXPECT_EQ(RowCount(*view), entries + lastChildren);

  // The XML page: the first 1000 lines of the build, first, middle and last.
  view->findChild<TabPanel*>(QStringLiteral("TabPanel1"))->SetCurrentPage(1);
  QApplication::processEvents();
  XmlLineView* page = view->XMLTextArea();
  const XmlLinesModel& lines = *view->XmlLines();
  ASSERT_EQ(lines.rowCount(), 1000);
  for (int i : {0, 500, 999}) EXPECT_EQ(lines.Line(i).toStdString(), std::string(xml[static_cast<size_t>(i)])) << i;
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("L_XMLWarning"))->text(),
            QStringLiteral("Warning: the XML file contains %1 lines.  Only the first 1000 lines are shown.")
                .arg(xml.size()));

  // Lines selected by click and Shift+click are copied by Ctrl+C, each with its line end; Ctrl+A
  // selects every line.
  page->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), page);
  const auto clickLine = [page, &lines](int row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(page->viewport(), Qt::LeftButton, modifiers,
                      page->visualRect(lines.index(row, 0)).center());
  };
  clickLine(2, {});
  clickLine(5, Qt::ShiftModifier);
  QApplication::clipboard()->clear();
  QTest::keyClick(page, Qt::Key_C, Qt::ControlModifier);
  QString expected;
  for (size_t i = 2; i <= 5; ++i) expected += QString::fromUtf8(xml[i].data(), static_cast<qsizetype>(xml[i].size())) + '\n';
  EXPECT_EQ(QApplication::clipboard()->text(), expected);
  QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(page->selectionModel()->selectedRows().size(), 1000);
  QTest::keyClick(page, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), XmlPageText(*view));
  // Tab moves the focus on.
  QTest::keyClick(page, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), page);

  // Save XML Script and Send XML to TG write the build's lines, every one.
  dialogs_.onlyEventListSaves = false;
  dialogs_.saveFile = HomeFile(QStringLiteral("saved.xml"));
  view->findChild<QPushButton*>(QStringLiteral("B_SaveXML"))->click();
  const std::string whole = XmlFileText(xml);
  EXPECT_EQ(Bytes(HomeFile(QStringLiteral("saved.xml")).toStdString()), whole);
  view->findChild<QPushButton*>(QStringLiteral("B_SendXML"))->click();
  EXPECT_EQ(Bytes(Tmp("default.xml")), whole);
  EXPECT_TRUE(dialogs_.messages.empty());
  view->close();
}

// A second FINALIZE, clicked as soon as the first window shows: the first window closes when the new
// run starts and nothing keeps its build beside the new one (the session lets it go too); the new
// run opens its own window.
TEST_F(Window1LongScriptWindowTest, ASecondFinalizeLetsTheFirstBuildGoWhenItStarts) {
  QPointer<ScriptView> first = FinalizeUnrolled(3000);
  ASSERT_FALSE(first.isNull());
  std::weak_ptr<const ScriptBuild> firstBuild = first->Build();
  auto* finalize = window_->findChild<FinalizeController*>();
  window_->findChild<QPushButton*>(QStringLiteral("B_Finalize"))->click();
  ASSERT_TRUE(finalize->IsRunning());
  EXPECT_TRUE(first.isNull() || !first->isVisible());
  EXPECT_EQ(State().Window1.flgScriptViewOpen, 0);
  EXPECT_TRUE(Events().ScriptList.empty());
  EXPECT_TRUE(State().Window1.strXML.empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(firstBuild.expired());
  for (int round = 0; round < 2000 && finalize->IsRunning(); ++round) QTest::qWait(10);
  ScriptView* second = finalize->ScriptWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->isVisible());
  EXPECT_TRUE(second->ShowsCurrentBuild());
  EXPECT_EQ(RowCount(*second), static_cast<int>(Events().ScriptList.size()));
  second->close();
}

}  // namespace
}  // namespace corvalis
