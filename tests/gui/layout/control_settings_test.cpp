// The further settings of a control table: items and selection of popups, colours, ranges, hidden
// controls and the column rule of lists, kept for a view's next model.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

#include "gui/layout/control_table.h"
#include "gui/layout/oval_shape.h"
#include "gui/layout/paint_canvas.h"

namespace corvalis {
namespace {

using K = ControlKind;
constexpr unsigned kLT = lock::kLeft | lock::kTop;

// The four numbers after the -1 are left, top, width and height. Each rectangle lies inside the
// 500 x 500 content: Tree, the lowest, ends at 320 + 100 = 420.
const ControlRecord kRecords[] = {
    {"Pop", K::PopupMenu, "", -1, 10, 10, 80, 22, kLT, "", {}},
    {"Note", K::Label, "", -1, 10, 40, 80, 20, kLT, "n/a", {}},
    {"Bar", K::ScrollBarH, "", -1, 10, 70, 200, 20, kLT, "", {}},
    {"Progress", K::ProgressBar, "", -1, 10, 95, 200, 10, kLT, "", {}},
    {"Table", K::TableView, "", -1, 10, 110, 300, 200, kLT, "", {}},
    {"Tree", K::ListBox, "", -1, 10, 320, 300, 100, kLT, "", {}},
    {"Oval", K::Oval, "", -1, 320, 10, 12, 12, kLT, "", {}},
    {"Canvas", K::PaintCanvas, "", -1, 320, 30, 100, 100, kLT, "", {}},
    {"Button", K::PushButton, "", -1, 320, 140, 100, 22, kLT, "Go", {}},
};

// Settings find their control by name, so their order and number need not match the records. Oval,
// Canvas and Button have no entry, and "Missing" names no record: applying it must leave the other
// controls as they are.
const ControlSettings kSettings[] = {
    {.name = "Pop", .items = "0\n1\n2", .selected = 1},
    {.name = "Note", .textColor = 0xEB0B16, .align = ControlSettings::Align::Right, .hidden = true},
    {.name = "Bar", .range = true, .minimum = 0, .maximum = 100, .value = 5, .lineStep = 1, .pageStep = 20,
     .live = false},
    {.name = "Progress", .range = true, .minimum = 0, .maximum = 45, .value = 0},
    {.name = "Table", .columns = 4, .widths = "60,*,30"},
    {.name = "Tree", .columns = 3, .widths = "120", .heading = false},
    {.name = "Missing", .hidden = true},
};

TEST(ControlSettingsTest, SettingsShapeTheControls) {
  // The content is declared before the table built on it, so the table is destroyed first and has
  // left its parent by the time the content deletes its children.
  QWidget content;
  content.resize(500, 500);
  ControlTable table(&content, QSize(500, 500));
  table.CreateAll(kRecords);
  ApplySettings(table, kSettings);
  // Showing a parent also shows its children, except those hidden explicitly, so Note has to stay
  // hidden through this call.
  content.show();

  EXPECT_EQ(table.Get<QComboBox>("Pop")->count(), 3);
  // The selection counts from zero: index 1 of "0\n1\n2" is the second item, whose text is "1".
  EXPECT_EQ(table.Get<QComboBox>("Pop")->currentText(), "1");
  auto* note = table.Get<QLabel>("Note");
  EXPECT_TRUE(note->isHidden());
  // The colour is packed as 0xRRGGBB, so 0xEB0B16 splits into red EB, green 0B and blue 16.
  EXPECT_EQ(note->palette().color(QPalette::WindowText), QColor(0xEB, 0x0B, 0x16));
  EXPECT_TRUE(note->alignment() & Qt::AlignRight);
  auto* bar = table.Get<QScrollBar>("Bar");
  EXPECT_EQ(bar->orientation(), Qt::Horizontal);
  EXPECT_EQ(bar->value(), 5);
  // With tracking off, a drag reports its value only when the slider is released.
  EXPECT_FALSE(bar->hasTracking());
  EXPECT_EQ(table.Get<QProgressBar>("Progress")->maximum(), 45);
  EXPECT_NE(table.Get<OvalShape>("Oval"), nullptr);
  EXPECT_NE(table.Get<PaintCanvas>("Canvas"), nullptr);
  EXPECT_FALSE(table.Get<QPushButton>("Button")->autoDefault());
  EXPECT_EQ(table.Get<QWidget>("Canvas")->focusPolicy(), Qt::NoFocus);

  auto* tree = table.Get<QTreeWidget>("Tree");
  EXPECT_EQ(tree->columnCount(), 3);
  EXPECT_TRUE(tree->isHeaderHidden());
  EXPECT_EQ(tree->header()->sectionSize(0), 120);
  // The widths "120" cover column 0 alone; a column beyond the end of the list stretches.
  EXPECT_EQ(tree->header()->sectionResizeMode(1), QHeaderView::Stretch);

  // The table view shows its columns over an empty model until it gets its own; the widths come
  // back on the new model.
  auto* view = table.Get<QTableView>("Table");
  // The next check dereferences the model, so a null one has to end the test here.
  ASSERT_NE(view->model(), nullptr);
  EXPECT_EQ(view->model()->columnCount(), 4);
  QStandardItemModel rows(2, 4);
  view->setModel(&rows);
  // The call gets nothing but the view, so the widths must have been kept from ApplySettings.
  ApplyColumnWidths(view);
  QHeaderView* header = view->horizontalHeader();
  // "60,*,30" over four columns gives a width of 60, a stretching column, a fixed 30, and a fourth
  // without an entry, which stretches like the starred one.
  EXPECT_EQ(header->sectionSize(0), 60);
  EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Stretch);
  EXPECT_EQ(header->sectionResizeMode(2), QHeaderView::Fixed);
  EXPECT_EQ(header->sectionSize(2), 30);
  EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::Stretch);
}

}  // namespace
}  // namespace corvalis
