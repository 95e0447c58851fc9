// The "Slaves" and "Statistics" lists with their cell formats, the manufacturer table, and the
// File menu's "Export Current Register List" with its dialog answered here.
#include <QFile>
#include <algorithm>
#include <QFont>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../core/capture/register_tab_support.h"
#include "core/capture/capture_statistics.h"
#include "core/capture/slave_rows.h"
#include "gui/capture/slaves_stats_page.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using test_regtab::AddDevice;
using test_regtab::AddFrames;
using test_regtab::AddRegister;

// Answers the save dialog with a given path (empty: cancelled) and records what it was asked.
class ExportDialogs : public ParserDialogs {
 public:
  QString answer;
  QStringList asked;
  QString GetSaveFileName(QWidget*, const QString& type, const QString& extensions, const QString& name) override {
    asked << type << extensions << name;
    return answer;
  }
};

constexpr const char* kWriteFailure =
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.";

class SlavesStatsPageTest : public ParserWindowTest {
 protected:
  void TearDown() override {
    own_.reset();
    ParserWindowTest::TearDown();
  }

  ZelParser& OpenOwn() {
    session_.Module1.ManIDLoader = [] { return std::string("1122;Maker of Tests\r\n22AB;Other\r\n"); };
    own_ = std::make_unique<ZelParser>(session_, home_.path().toStdString(), &dialogs_);
    window_ = own_.get();
    return *own_;
  }

  // Slave 3 with one register, a device at 12 only in group 2, slave 7 in group 2.
  static std::shared_ptr<ZelCapture> MakeCapture() {
    auto capture = std::make_shared<ZelCapture>();
    AddFrames(*capture, 20);
    Device& three = AddDevice(*capture, 3, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    ZELRegister& reg = AddRegister(three, 0x40);
    reg.AddCWWrite(0x11, 5);
    reg.AddCWRead(0x0A, 6);
    AddRegister(three, 0x18005);
    AddDevice(*capture, 12, {0x2B, 0x22, 0xAB, 0, 0, 1}, 2);
    AddDevice(*capture, 7, {0x3B, 0x00, 0x11, 0x7F, 0x80, 2}, 2);
    return capture;
  }

  // Checks every row of `list` against `rows`: texts, bold, alignment and bottom line.
  static void ExpectRows(QTreeWidget* list, const std::vector<ListRow>& rows) {
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      const QTreeWidgetItem* item = list->topLevelItem(r);
      for (int c = 0; c < 2; ++c) {
        const ListCell& cell = rows[static_cast<size_t>(r)].Cells[static_cast<size_t>(c)];
        SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
        EXPECT_EQ(item->text(c).toStdString(), cell.Text);
        EXPECT_EQ(item->font(c).bold(), cell.Bold);
        const Qt::Alignment align = Qt::Alignment(item->textAlignment(c)) & Qt::AlignHorizontal_Mask;
        if (cell.Align == CellAlign::kRight) {
          EXPECT_EQ(align, Qt::AlignRight);
        } else if (cell.Align == CellAlign::kLeft) {
          EXPECT_EQ(align, Qt::AlignLeft);
        }
        EXPECT_EQ(item->data(c, kBottomLineRole).toBool(), cell.BottomLine);
        EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
      }
    }
  }

  ExportDialogs dialogs_;
  std::unique_ptr<ZelParser> own_;
};

TEST_F(SlavesStatsPageTest, SlaveAndStatisticsListsWithFormats) {
  ZelParser& window = OpenOwn();
  // The opening read the manufacturer table.
  EXPECT_EQ(window.State().ManufacturerID, (std::vector<uint16_t>{0x1122, 0x22AB}));
  EXPECT_EQ(window.State().ManufacturerName, (std::vector<std::string>{"Maker of Tests", "Other"}));

  window.Capture() = MakeCapture();
  window.RefreshAfterLoad();
  auto* slaves = Find<QTreeWidget>("ListboxSlaves");
  ASSERT_GE(slaves->topLevelItemCount(), 3);
  const QTreeWidgetItem* header = slaves->topLevelItem(0);
  EXPECT_EQ(header->text(0), "Slave 3");
  EXPECT_EQ(header->text(1), "Ea=0x001122334455");
  EXPECT_TRUE(header->font(0).bold());
  EXPECT_TRUE(header->data(1, kBottomLineRole).toBool());
  EXPECT_NE(slaves->topLevelItem(1)->text(1).toStdString().find("(Maker of Tests)"), std::string::npos);
  EXPECT_EQ(Qt::Alignment(slaves->topLevelItem(1)->textAlignment(0)) & Qt::AlignHorizontal_Mask, Qt::AlignRight);

  const ManufacturerTable table{window.State().ManufacturerID, window.State().ManufacturerName};
  std::vector<ListRow> slaveRows;
  RefreshSlaveListBox(*window.Capture(), table, slaveRows);
  ExpectRows(slaves, slaveRows);

  std::vector<ListRow> statRows;
  const bool complete = RefreshStatistics(*window.Capture(), statRows);
  ExpectRows(Find<QTreeWidget>("ListboxStats"), statRows);
  if (!complete) {
    EXPECT_NE(std::find(dialogs_.messages.begin(), dialogs_.messages.end(), QString("Error in RefreshStatistics")),
              dialogs_.messages.end());
  }

  // An empty capture: an empty slave list and the statistics of nothing.
  window.Capture() = std::make_shared<ZelCapture>();
  window.RefreshAfterLoad();
  EXPECT_EQ(slaves->topLevelItemCount(), 2);  // the two group sections' closing empty rows
  statRows.clear();
  EXPECT_TRUE(RefreshStatistics(*window.Capture(), statRows));
  ExpectRows(Find<QTreeWidget>("ListboxStats"), statRows);
  EXPECT_EQ(Find<QTreeWidget>("ListboxStats")->topLevelItemCount(), 36);
}

TEST_F(SlavesStatsPageTest, ExportCurrentRegisterList) {
  ZelParser& window = OpenOwn();
  const std::filesystem::path file = std::filesystem::path(home_.path().toStdString()) / "regs.csv";

  // No capture: the message, no file.
  dialogs_.answer = QString::fromStdString(file.string());
  EXPECT_TRUE(window.RunMenuCommand("FileExportCurrentRegisterList"));
  EXPECT_EQ(dialogs_.asked, (QStringList{"Register List", "csv;txt", "RegisterList.csv"}));
  EXPECT_EQ(dialogs_.messages, (std::vector<QString>{kWriteFailure}));
  EXPECT_FALSE(std::filesystem::exists(file));

  window.Capture() = MakeCapture();
  window.RefreshAfterLoad();
  ASSERT_EQ(window.State().iRegSlaveID, 0);
  dialogs_.messages.clear();
  // Cancelled: nothing written, nothing said.
  dialogs_.answer.clear();
  window.RunMenuCommand("FileExportCurrentRegisterList");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(dialogs_.messages.empty());

  // Chosen: the slave of the register tab as of its end frame (19, the last frame).
  dialogs_.answer = QString::fromStdString(file.string());
  window.RunMenuCommand("FileExportCurrentRegisterList");
  EXPECT_TRUE(dialogs_.messages.empty());
  QFile written(QString::fromStdString(file.string()));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(),
            "// Register content of slave 3 (EA=0x001122334455)\r\n"
            "// Address, CW Write, CW Read, BRA Write, BRA Read\r\n"
            "0x0040,0x11,0x0A,,\r\n"
            "0x18005,,,,\r\n");

  // A target that cannot be written (its folder is missing): the message.
  dialogs_.answer = QString::fromStdString((std::filesystem::path(home_.path().toStdString()) / "no" / "x.csv").string());
  window.RunMenuCommand("FileExportCurrentRegisterList");
  EXPECT_EQ(dialogs_.messages, (std::vector<QString>{kWriteFailure}));
}

}  // namespace
}  // namespace corvalis
