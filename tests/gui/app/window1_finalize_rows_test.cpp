// FINALIZE from the main window on event lists of tests/data: the finalize-script window's rows,
// their child rows, texts, colours and the size label, compared with what they were when the
// fixtures were made (tests/data/finalize/window_*.txt; CORVALIS_WRITE_FIXTURES=1 writes them).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "gui/generation/finalize_controller.h"
#include "../scriptview/script_rows_support.h"
#include "gui/scriptview/script_view.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

bool WritingFixtures() {
  const char* value = std::getenv("CORVALIS_WRITE_FIXTURES");
  return value != nullptr && std::string(value) == "1";
}

std::string ColourText(const QColor& colour) {
  return colour.name().toStdString();
}

// One line per row and per child row: index, name, summary, colours and the bold name.
std::string RowsText(ScriptView& view) {
  using namespace script_rows;
  std::ostringstream o;
  const int rows = RowCount(view);
  o << "rows " << rows << '\n';
  const auto cell = [&view](int row, int column) { return Text(view, row, column).toStdString(); };
  for (int i = 0; i < rows; ++i) {
    o << cell(i, 0) << " [" << cell(i, 1) << "] [" << cell(i, 2) << "] [" << cell(i, 3) << "] "
      << ColourText(Background(view, i, 0)) << ' ' << ColourText(Foreground(view, i, 2))
      << (Bold(view, i, 2) ? " bold" : "") << '\n';
    SetOpen(view, i, true);
    const int children = RowCount(view) - rows;
    for (int k = i + 1; k <= i + children; ++k) {
      o << "  [" << cell(k, 2) << "] [" << cell(k, 3) << "] " << ColourText(Background(view, k, 0)) << ' '
        << ColourText(Foreground(view, k, 2)) << (Bold(view, k, 2) ? " bold" : "") << '\n';
    }
    SetOpen(view, i, false);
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

  std::string shown = RowsText(*view);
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
