/*
 * Supplies the left part of the parser window as data: a table of placed controls and a table of
 * start settings that refer to them by name. The search field, the progress controls and the tab
 * panel share a right edge at x = 569 and are locked to both sides, so they take up extra window
 * width. The analyzer panel beside them comes from a separate pair of tables and keeps its width.
 */
#include "gui/capture/parser_layout.h"

namespace corvalis {

namespace {

using K = ControlKind;
using lock::kBottom;
using lock::kLeft;
using lock::kRight;
using lock::kTop;
using Align = ControlSettings::Align;

constexpr unsigned kLT = kLeft | kTop;
constexpr unsigned kLTR = kLeft | kTop | kRight;
constexpr unsigned kAll = kLeft | kTop | kRight | kBottom;
constexpr ControlFont kSystem{};

constexpr const char* kCmd = "TabPanelCmd";

// Expands to two records, a label and an oval, and leaves off the last comma so that a use reads
// like one table row. The argument must be a plain number, as #i turns its text into the name and
// caption: 3 gives L_Dev(3) at x = 110 and O_Dev(3) at x = 116, both centred on x = 122. The step
// of 30 puts index 11 at 350 to 374, so an index 12 would start at 380, on top of the progress
// controls.
#define CORVALIS_SLAVE_STATUS(i)                                                                 \
  {"L_Dev(" #i ")", K::Label, "", -1, 20 + 30 * (i), 20, 24, 20, kLT, #i, kSystem},            \
  {                                                                                              \
    "O_Dev(" #i ")", K::Oval, "", -1, 26 + 30 * (i), 44, 12, 12, kLT, "", kSystem                \
  }

const ControlRecord kControls[] = {
    CORVALIS_SLAVE_STATUS(0),
    CORVALIS_SLAVE_STATUS(1),
    CORVALIS_SLAVE_STATUS(2),
    CORVALIS_SLAVE_STATUS(3),
    CORVALIS_SLAVE_STATUS(4),
    CORVALIS_SLAVE_STATUS(5),
    CORVALIS_SLAVE_STATUS(6),
    CORVALIS_SLAVE_STATUS(7),
    CORVALIS_SLAVE_STATUS(8),
    CORVALIS_SLAVE_STATUS(9),
    CORVALIS_SLAVE_STATUS(10),
    CORVALIS_SLAVE_STATUS(11),
    {"L_ProgressImport", K::Label, "", -1, 380, 20, 189, 20, kLTR, "-", kSystem},
    {"ProgressBarImport", K::ProgressBar, "", -1, 379, 41, 190, 10, kLTR, "", kSystem},
    {"ProgressBarRefresh", K::ProgressBar, "", -1, 379, 51, 190, 10, kLTR, "", kSystem},
    {"B_Filter", K::BevelButton, "", -1, 20, 68, 60, 22, kLT, "Filter", kSystem},
    {"T_Search", K::TextField, "", -1, 80, 69, 489, 22, kLTR, "", kSystem},
    {kCmd, K::TabPanel, "", -1, 20, 99, 549, 684, kAll, "Filtered\nFull", kSystem},
    {"ListboxFiltered", K::TableView, kCmd, kPageFiltered, 40, 137, 509, 626, kAll, "", kSystem},
    {"ListboxFull", K::TableView, kCmd, kPageFull, 40, 137, 500, 626, kAll, "", kSystem},
    // One pixel over the list's right edge, drawn above it.
    {"ScrollBarFull", K::ScrollBar, kCmd, kPageFull, 539, 137, 17, 626, kTop | kRight | kBottom, "", kSystem},
};

#undef CORVALIS_SLAVE_STATUS

// One width per column, nine in all, shared so that the two command lists have the same columns.
// The fixed ones add up to 257, which leaves 252 of the 509 pixels of ListboxFiltered for the last
// column.
constexpr const char* kCommandWidths = "60,32,30,30,20,20,20,45,*";

const ControlSettings kSettings[] = {
    {.name = "L_Dev(0)", .align = Align::Center},
    {.name = "L_Dev(1)", .align = Align::Center},
    {.name = "L_Dev(2)", .align = Align::Center},
    {.name = "L_Dev(3)", .align = Align::Center},
    {.name = "L_Dev(4)", .align = Align::Center},
    {.name = "L_Dev(5)", .align = Align::Center},
    {.name = "L_Dev(6)", .align = Align::Center},
    {.name = "L_Dev(7)", .align = Align::Center},
    {.name = "L_Dev(8)", .align = Align::Center},
    {.name = "L_Dev(9)", .align = Align::Center},
    {.name = "L_Dev(10)", .align = Align::Center},
    {.name = "L_Dev(11)", .align = Align::Center},
    {.name = "L_ProgressImport", .hidden = true},
    {.name = "ProgressBarImport", .hidden = true, .range = true, .minimum = 0, .maximum = 45, .value = 0},
    {.name = "ProgressBarRefresh", .hidden = true, .range = true, .minimum = 0, .maximum = 45, .value = 0},
    {.name = "ListboxFiltered", .columns = 9, .widths = kCommandWidths},
    {.name = "ListboxFull", .columns = 9, .widths = kCommandWidths},
    {.name = "ScrollBarFull",
     .range = true,
     .minimum = 0,
     .maximum = 100,
     .value = 0,
     .lineStep = 1,
     .pageStep = 20,
     .live = true},
};

}  // namespace

std::span<const ControlRecord> ZelParserFrameControls() { return kControls; }
std::span<const ControlSettings> ZelParserFrameSettings() { return kSettings; }

}  // namespace corvalis
