// The Register Configuration List window: its controls, popup items, list columns, resizing by lock
// edges, the check box that mirrors the broadcast-address flag and the two buttons.
#include "gui/registers/register_command.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/model/module1.h"
#include "gui/registers/register_list_model.h"

namespace corvalis {
namespace {

// Opens the Register Configuration List window on a private Module1Module and checks it from
// outside, finding controls by object name and comparing their place, text and effect. Each test
// calls Open() first, because Find() and InWindow() work on the window held in window_. Flag
// changes made in the window land in module1_, and the tests read them back there. window_ is a
// QPointer, so it turns null when the window deletes itself, and TearDown() can then delete it
// without harm.
class RegisterCommandTest : public ::testing::Test {
 protected:
  // window_ is overwritten without deleting what it held, so a test that opens a second window
  // must first be rid of the first one.
  RegisterCommand& Open() {
    window_ = new RegisterCommand(module1_);
    window_->show();
    return *window_;
  }
  void TearDown() override { delete window_; }

  template <class T>
  T* Find(const char* name) {
    // findChild searches the whole tree below the window, so a control inside GroupBox1 is found
    // as well. A wrong name is recorded as a failure but the null pointer is still returned, and a
    // caller that dereferences it crashes.
    T* widget = window_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // A widget's own position is relative to its parent, so it is mapped to the window.
  // PopDeviceAddr sits in GroupBox1 at (20, 14): a local position of (73, 27) becomes (93, 41).
  QRect InWindow(const char* name) {
    QWidget* widget = Find<QWidget>(name);
    return QRect(widget->mapTo(window_.data(), QPoint(0, 0)), widget->size());
  }

  Module1Module module1_;
  QPointer<RegisterCommand> window_;
};

TEST_F(RegisterCommandTest, ControlsAsDesigned) {
  RegisterCommand& window = Open();
  EXPECT_EQ(window.windowTitle(), "Register Configuration List");
  EXPECT_EQ(window.size(), QSize(420, 583));
  EXPECT_EQ(window.minimumSize(), QSize(353, 435));
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);

  struct Control {
    const char* name;
    QRect rect;
    QString text;
  };
  // The text checks below use fixed indexes (0, 1, 4, 5 and 6), so a new row in the middle shifts
  // them. Rows with an empty text are compared by rectangle only.
  const Control controls[] = {
      {"GroupBox1", {20, 14, 380, 60}, "Default Slave address when unspecified"},
      {"StaticText1", {30, 42, 61, 20}, "Address"},
      {"PopDeviceAddr", {93, 41, 291, 24}, ""},
      {"RegisterList", {20, 86, 380, 411}, ""},
      {"CB_SCP_FrameCtrl", {20, 509, 380, 20}, "Use address 15 on every SCP_FrameCtrl register access"},
      {"B_Generate", {20, 538, 146, 25}, "Generate Event List"},
      {"B_Cancel", {312, 538, 88, 25}, "Cancel"},
  };
  for (const Control& c : controls) EXPECT_EQ(InWindow(c.name), c.rect) << c.name;
  EXPECT_EQ(Find<QGroupBox>("GroupBox1")->title(), controls[0].text);
  EXPECT_EQ(Find<QLabel>("StaticText1")->text(), controls[1].text);
  EXPECT_EQ(Find<QCheckBox>("CB_SCP_FrameCtrl")->text(), controls[4].text);
  EXPECT_EQ(Find<QPushButton>("B_Generate")->text(), controls[5].text);
  EXPECT_EQ(Find<QPushButton>("B_Cancel")->text(), controls[6].text);
  EXPECT_EQ(Find<QComboBox>("PopDeviceAddr")->parentWidget(), Find<QGroupBox>("GroupBox1"));
  // With both properties off, pressing Enter in another control does not set off either button.
  for (const char* name : {"B_Generate", "B_Cancel"}) {
    EXPECT_FALSE(Find<QPushButton>(name)->autoDefault()) << name;
    EXPECT_FALSE(Find<QPushButton>(name)->isDefault()) << name;
  }
}

TEST_F(RegisterCommandTest, PopupItemsAndListColumns) {
  RegisterCommand& window = Open();
  QComboBox* popup = window.PopDeviceAddr();
  // The position of an item equals the number its text begins with, 0 to 15, so current index 1
  // means Slave 1. The strings are compared exactly, spacing included.
  const QStringList expected = {"0 - Not enumerated", "1 -Slave 1",   "2 - Slave 2",   "3 - Slave 3",
                                "4 - Slave 4",        "5 - Slave 5",  "6 - Slave 6",   "7 - Slave 7",
                                "8 - Slave 8",        "9 - Slave 9",  "10 - Slave 10", "11 - Slave 11",
                                "12 - Group 1",       "13 - Group 2", "14 - Master",   "15 - Broadcast"};
  QStringList items;
  for (int i = 0; i < popup->count(); ++i) items << popup->itemText(i);
  EXPECT_EQ(items, expected);
  EXPECT_EQ(popup->currentIndex(), 1);
  EXPECT_EQ(window.DefaultDeviceIndex(), 1);

  QTableView* list = window.RegisterList();
  ASSERT_EQ(list->model()->columnCount(), 4);
  QStringList headings;
  for (int c = 0; c < 4; ++c) headings << list->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headings, QStringList({"Command", "Reg Address", "Reg Data", "Slv Addr"}));
  // The three fixed columns take 120 + 100 + 80 = 300 of the list's 380 pixels, and the stretched
  // last column gets what is left.
  EXPECT_EQ(list->columnWidth(0), 120);
  EXPECT_EQ(list->columnWidth(1), 100);
  EXPECT_EQ(list->columnWidth(2), 80);
  EXPECT_TRUE(list->horizontalHeader()->stretchLastSection());
  EXPECT_EQ(list->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_EQ(list->gridStyle(), Qt::DotLine);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(list->model()->rowCount(), 0);
}

TEST_F(RegisterCommandTest, RowsAreAppendedAndShownAsText) {
  RegisterCommand& window = Open();
  // Attached before the first append, the tester watches the insert signals of each batch and
  // aborts the run if the model breaks the item model rules.
  QAbstractItemModelTester tester(&window.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  window.AppendRows({{"BOOT", "", "1", ""}, {"Reg_Write", "0x10", "0x20", "3"}});
  window.AppendRows({{"LOOP", "", "-1", ""}});
  // An empty batch must leave the model alone: the count stays 2 + 1 = 3.
  window.AppendRows({});
  QAbstractItemModel* model = window.RegisterList()->model();
  ASSERT_EQ(model->rowCount(), 3);
  QStringList cells;
  for (int c = 0; c < 4; ++c) cells << model->index(1, c).data().toString();
  EXPECT_EQ(cells, QStringList({"Reg_Write", "0x10", "0x20", "3"}));
  EXPECT_EQ(model->index(2, 0).data().toString(), "LOOP");
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_EQ(window.Rows().size(), 3u);
}

TEST_F(RegisterCommandTest, ResizeFollowsTheLockEdges) {
  RegisterCommand& window = Open();
  // The window grows by 100 each way from 420 x 583. The list takes the growth as size (380 x 411
  // to 480 x 511), the check box and B_Generate only move down, B_Cancel moves down and right (312
  // to 412), and the group box stays put.
  window.resize(520, 683);
  struct Case {
    const char* name;
    QRect rect;
  };
  const Case cases[] = {
      {"GroupBox1", {20, 14, 380, 60}},     {"PopDeviceAddr", {93, 41, 291, 24}},
      {"RegisterList", {20, 86, 480, 511}}, {"CB_SCP_FrameCtrl", {20, 609, 380, 20}},
      {"B_Generate", {20, 638, 146, 25}},   {"B_Cancel", {412, 638, 88, 25}},
  };
  for (const Case& c : cases) EXPECT_EQ(InWindow(c.name), c.rect) << c.name;
  // A request below the minimum size is raised to it in both directions.
  window.resize(100, 100);
  EXPECT_EQ(window.size(), QSize(353, 435));
}

TEST_F(RegisterCommandTest, CheckBoxMirrorsTheBroadcastFlag) {
  module1_.flgUseBroadcastAddress = 0;
  Open();
  QCheckBox* box = Find<QCheckBox>("CB_SCP_FrameCtrl");
  EXPECT_FALSE(box->isChecked());
  box->click();
  EXPECT_EQ(module1_.flgUseBroadcastAddress, 1);
  box->click();
  EXPECT_EQ(module1_.flgUseBroadcastAddress, 0);
  // The first window has to go before Open() replaces the pointer. The flag is set while no window
  // exists, so the check mark can only come from the value read by the new window.
  delete window_;
  module1_.flgUseBroadcastAddress = 1;
  Open();
  EXPECT_TRUE(Find<QCheckBox>("CB_SCP_FrameCtrl")->isChecked());
}

TEST_F(RegisterCommandTest, GenerateRunsTheConversionAndCancelDiscardsTheWindow) {
  RegisterCommand& window = Open();
  int generated = 0;
  window.SetGenerate([&](RegisterCommand& on) {
    EXPECT_EQ(&on, window_.data());
    ++generated;
  });
  Find<QPushButton>("B_Generate")->click();  // an empty list is converted too
  EXPECT_EQ(generated, 1);
  window.AppendRows({{"BOOT", "", "1", ""}});
  Find<QPushButton>("B_Cancel")->click();
  // The window is deleted through a posted DeferredDelete event, which has to be delivered by hand
  // because the test runs no event loop. The reference named window dangles from here on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_.isNull());
  EXPECT_EQ(generated, 1);

  RegisterCommand& again = Open();
  again.close();  // the close box does the same
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_.isNull());
}

}  // namespace
}  // namespace corvalis
