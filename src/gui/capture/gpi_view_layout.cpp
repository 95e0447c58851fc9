/*
 * Describes the GPI analyser window as two constant tables, one that places the controls and one
 * that gives some of them start values, ranges and column widths. A settings row refers to its
 * control by name alone, so a control renamed in one table must be renamed in the other. The
 * accessors at the end hand out views of both tables and build no controls themselves.
 */
#include "gui/capture/gpi_view_layout.h"

namespace corvalis {

namespace {

using K = ControlKind;
using lock::kBottom;
using lock::kLeft;
using lock::kRight;
using lock::kTop;
using Align = ControlSettings::Align;

constexpr unsigned kLT = kLeft | kTop;
constexpr unsigned kLB = kLeft | kBottom;
constexpr ControlFont kSystem{};
constexpr ControlFont kZoomFont{true, 16};

constexpr const char* kTab = "TabPanel1";

// Controls on the tab page are also given in window coordinates: Label1 at (40, 318) lies 20 right
// of and 38 below the panel's corner at (20, 280). Only C_LogicAnalyzer is locked to all four
// edges, so it takes up added height while the rows below it follow the bottom edge. At the
// minimum height of 480, 32 less than drawn, it shrinks from 250 to 218.
const ControlRecord kControls[] = {
    {"C_LogicAnalyzer", K::Custom, "", -1, 0, 0, 668, 250, kLeft | kTop | kRight | kBottom, "", kSystem},
    {"Label9", K::Label, "", -1, 20, 253, 36, 20, kLB, "Zoom", kSystem},
    {"B_ZoomOut", K::PushButton, "", -1, 69, 250, 30, 22, kLB, "-", kZoomFont},
    {"B_ZoomIn", K::PushButton, "", -1, 98, 250, 30, 22, kLB, "+", kZoomFont},
    {"ScrollBarGPI", K::ScrollBarH, "", -1, 131, 250, 536, 22, kLeft | kRight | kBottom, "", kSystem},
    {kTab, K::TabPanel, "", -1, 20, 280, 628, 212, kLB, "Signals", kSystem},
    {"Label1", K::Label, kTab, 0, 40, 318, 340, 20, kLT, "Register based signal list (click Slv empty cell to add trace)",
     kSystem},
    {"ListboxSignal", K::Custom, kTab, 0, 40, 347, 340, 125, kLT, "", kSystem},
    {"CanvasCursor", K::Custom, kTab, 0, 392, 318, 16, 58, kLT, "", kSystem},
    {"L_Cursor1", K::Label, kTab, 0, 408, 318, 106, 28, kLT, "", kSystem},
    {"L_Cursor2", K::Label, kTab, 0, 408, 348, 106, 28, kLT, "", kSystem},
    {"Separator1", K::Separator, kTab, 0, 514, 318, 4, 58, kLT, "", kSystem},
    {"L_DF", K::Label, kTab, 0, 520, 320, 120, 20, kLT, "", kSystem},
    {"L_DT", K::Label, kTab, 0, 521, 352, 120, 20, kLT, "", kSystem},
    {"Label11", K::Label, kTab, 0, 392, 388, 96, 20, kLT, "GPI Search Value", kSystem},
    {"T_GPISearchValue", K::TextField, kTab, 0, 494, 387, 134, 22, kLT, "", kSystem},
    {"CB_Transition", K::CheckBox, kTab, 0, 392, 413, 100, 20, kLT, "Transition only", kSystem},
    {"L_SearchID", K::Label, kTab, 0, 494, 413, 134, 20, kLT, "", kSystem},
    {"B_Search", K::PushButton, kTab, 0, 392, 437, 70, 22, kLT, "Search", kSystem},
    {"B_SearchPrev", K::PushButton, kTab, 0, 494, 437, 60, 22, kLT, "Prev.", kSystem},
    {"B_SearchNext", K::PushButton, kTab, 0, 568, 437, 60, 22, kLT, "Next", kSystem},
    {"ProgressBarSearch", K::ProgressBar, kTab, 0, 392, 464, 236, 8, kLT, "", kSystem},
};

// Frame readouts at their widest: a capture of 100 million frames. The window fits the time
// readouts to the latest time stamp that a capture can record.
const ControlSettings kSettings[] = {
    {.name = "Label9", .align = Align::Center},
    {.name = "ListboxSignal", .columns = 5, .widths = "32,80,45,90,*"},
    {.name = "L_Cursor1", .textColor = 0xFF0000, .widest = "Frame 99999999"},
    {.name = "L_Cursor2", .textColor = 0x0000FF, .widest = "Frame 99999999"},
    {.name = "L_DF", .textColor = 0x000000, .widest = "\xE2\x96\xB2" "Frame: 99999999"},
    {.name = "L_DT", .textColor = 0x000000},
    {.name = "L_SearchID", .align = Align::Center, .hidden = true},
    {.name = "B_SearchPrev", .hidden = true},
    {.name = "B_SearchNext", .hidden = true},
    {.name = "ProgressBarSearch", .hidden = true, .range = true, .minimum = 0, .maximum = 100, .value = 0},
    {.name = "ScrollBarGPI", .range = true, .minimum = 0, .maximum = 100, .value = 0, .lineStep = 1, .pageStep = 20,
     .live = true},
};

}  // namespace

std::span<const ControlRecord> GpiViewControls() { return kControls; }
// In the L_DF text the string is split after \xB2 because a hex escape takes in every hex digit
// that follows it, and the F of Frame is one. Written as one literal, the escape would no longer
// fit in a char.
std::span<const ControlSettings> GpiViewSettings() { return kSettings; }

}  // namespace corvalis
