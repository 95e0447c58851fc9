// FINALIZE from the main window on event lists of tests/data: the finalize-script window's rows,
// their child rows, texts, colours and the size label, compared with what they were when the
// fixtures were made (tests/data/finalize/window_*.txt; CORVALIS_WRITE_FIXTURES=1 writes them).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "gui/generation/finalize_controller.h"
#include "gui/scriptview/script_view.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

bool WritingFixtures() {
  const char* value = std::getenv("CORVALIS_WRITE_FIXTURES");
  return value != nullptr && std::string(value) == "1";
}

std::string ColourText(const QBrush& brush) {
  return brush.color().name().toStdString();
}

// One line per row and per child row: index, name, summary, colours and the bold name.
std::string RowsText(QTreeWidget* list) {
  std::ostringstream o;
  o << "rows " << list->topLevelItemCount() << '\n';
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    o << row->text(0).toStdString() << " [" << row->text(1).toStdString() << "] [" << row->text(2).toStdString()
      << "] [" << row->text(3).toStdString() << "] " << ColourText(row->background(0)) << ' '
      << ColourText(row->foreground(2)) << (row->font(2).bold() ? " bold" : "") << '\n';
    row->setExpanded(true);
    for (int k = 0; k < row->childCount(); ++k) {
      QTreeWidgetItem* child = row->child(k);
      o << "  [" << child->text(2).toStdString() << "] [" << child->text(3).toStdString() << "] "
        << ColourText(child->background(0)) << ' ' << ColourText(child->foreground(2))
        << (child->font(2).bold() ? " bold" : "") << '\n';
    }
    row->setExpanded(false);
  }
  return o.str();
}

class Window1FinalizeRowsTest : public Window1Test, public ::testing::WithParamInterface<const char*> {};

TEST_P(Window1FinalizeRowsTest, ScriptWindowShowsTheRowsItShowedBefore) {
  const std::string list = GetParam();
  Window1& window = Open();
  ASSERT_EQ(window.OpenCommandLineFile(QStringLiteral(CORVALIS_TEST_DATA "/lst/%1.lst").arg(QString::fromStdString(list))),
            FileResult::kOk);
  window.State().flgAckAllFrames = 1;
  window.State().iInsertPing = 3;
  // rev_1_2_0 feeds the second channel of its generator stream from BRA packets, which stops FINALIZE
  // (only a stream's first channel carries them); the script's rows do not depend on the feed.
  for (const auto& row : window.GetSession().Messages.ChannelContent) {
    for (size_t k = 3; row && k < row->ParameterValue.size(); ++k)
      if (row->ParameterValue[k].rfind("BRA: File=", 0) == 0) row->ParameterValue[k] = "PRBS";
  }
  auto* finalize = window.findChild<FinalizeController*>();
  ASSERT_NE(finalize, nullptr);
  finalize->SetClosingPause(std::chrono::milliseconds(0));
  window.findChild<QPushButton*>("B_Finalize")->click();
  QTRY_VERIFY_WITH_TIMEOUT(!finalize->IsRunning(), 20000);
  QTest::qWait(0);
  ScriptView* view = finalize->ScriptWindow();
  ASSERT_NE(view, nullptr) << finalize->LastOutcome().failure;

  std::string shown = RowsText(view->ScriptListbox());
  shown += "label [" + view->findChild<QLabel*>("L_Warning")->text().toStdString() + "]\n";
  const std::filesystem::path fixture = std::filesystem::path(CORVALIS_TEST_DATA) / "finalize" /
                                        ("window_" + list + ".txt");
  if (WritingFixtures()) {
    std::ofstream(fixture, std::ios::binary) << shown;
    return;
  }
  std::ifstream in(fixture, std::ios::binary);
  ASSERT_TRUE(in.good()) << fixture;
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, Window1FinalizeRowsTest, ::testing::Values("rev_1_2_21", "rev_1_0_2", "rev_1_2_0"));

}  // namespace
}  // namespace corvalis
