/*
 * Describes the viewer window as data: one table places the controls, and a second adds starting
 * settings to some of them. Rows of the two are joined only by the control's name, so a name
 * changed in one must change in the other. The same names are what the window and its controllers
 * pass to control<T>(), so they act as keys as well as labels. Small helper functions build the
 * settings rows, and two accessors at the end hand out both tables as read-only spans. No widget
 * is made here.
 */
#include "gui/streamview/data_stream_view_layout.h"

namespace corvalis {

namespace {

using K = ControlKind;
using lock::kBottom;
using lock::kLeft;
using lock::kRight;
using lock::kTop;
using Align = ControlSettings::Align;

// Edges a control keeps its distance to when its surroundings are resized. One edge of a pair
// moves the control with that edge at a fixed size; both edges of a pair stretch it.
constexpr unsigned kLT = kLeft | kTop;
constexpr unsigned kLB = kLeft | kBottom;
// Rows mixing kLB and kRB part in the middle as the window widens. At the design width CB_Average
// ends at 475 + 98 = 573 and L_Freq starts at 575, so there is almost no room to narrow that row.
constexpr unsigned kRB = kRight | kBottom;
constexpr unsigned kLR_B = kLeft | kRight | kBottom;
constexpr unsigned kLTR = kLeft | kTop | kRight;
// Used for ScrollBarSamples: it keeps its width of 17, follows the right edge of ListboxData, and
// grows in height with it.
constexpr unsigned kTRB = kTop | kRight | kBottom;
constexpr unsigned kAll = kLeft | kTop | kRight | kBottom;
constexpr ControlFont kSystem{};
constexpr ControlFont kBold{true, 0};
// Used for L_SlaveEA, whose box is only 16 high: it runs from 61 to 77, exactly where L_PortNbr
// begins.
constexpr ControlFont kTen{false, 10};

// Parent names for the rows below. Each must match, letter for letter, the name in the parent's
// own row, which is written there as a literal.
constexpr const char* kTab = "TabPanelSignal";
constexpr const char* kGroup1 = "GroupBox1";
constexpr const char* kGroup2 = "GroupBox2";

// The index must be a literal digit, because #i turns the argument's text into part of the name; a
// variable would put its own name there. The step of 32 matches the CB_Channel rows: index 3 gives
// "RectChannel(3)" at 279 + 96 = 375, level with "CB_Channel(3)".
#define CORVALIS_SWATCH(i) {"RectChannel(" #i ")", K::Custom, kGroup2, -1, 40, 279 + 32 * (i), 30, 20, kLT, "", kSystem}

// Positions are in window coordinates, even for children: GroupBox2 starts at 20, 253 and its
// first check box at 82, 279. Controls of the two tab pages may share an area, as CanvasWaveForm
// and CanvasBitUsage do, since one page shows at a time; page -1 marks rows outside the pages. On
// the waveform page only CanvasFFT takes up extra height: 100 more makes it 400 high and moves
// CanvasWaveForm from 439 to 539. Each parent's row stands before the rows that name it.
const ControlRecord kControls[] = {
    {"TabPanelSignal", K::TabPanel, "", -1, 210, 14, 594, 686, kAll, "Data Blocks\nWaveforms", kSystem},
    {"ListboxData", K::ListBox, kTab, kPageDataBlocks, 221, 52, 553, 473, kAll, "", kSystem},
    {"CanvasWaveForm", K::PaintCanvas, kTab, kPageWaveforms, 212, 439, 588, 226, kLR_B, "", kSystem},
    {"Label1", K::Label, kTab, kPageWaveforms, 212, 671, 60, 20, kLB, "Time span", kSystem},
    {"CanvasZoom", K::PaintCanvas, kTab, kPageWaveforms, 212, 38, 588, 64, kLTR, "", kSystem},
    {"popTimeSpan", K::PopupMenu, kTab, kPageWaveforms, 280, 670, 80, 22, kLB, "", kSystem},
    {"B_ZoomPlus", K::BevelButton, kTab, kPageWaveforms, 728, 670, 30, 21, kRB, "+", kSystem},
    {"Label3", K::Label, kTab, kPageWaveforms, 669, 671, 55, 20, kRB, "Zoom Y", kSystem},
    {"B_ZoomMinus", K::BevelButton, kTab, kPageWaveforms, 758, 670, 30, 21, kRB, "-", kSystem},
    {"CB_ShowCursors", K::CheckBox, kTab, kPageWaveforms, 539, 671, 108, 20, kLB, "Show cursors", kSystem},
    {"CB_ShowPoints", K::CheckBox, kTab, kPageWaveforms, 400, 671, 130, 20, kLB, "Show sample points", kSystem},
    {"CanvasFFT", K::PaintCanvas, kTab, kPageWaveforms, 212, 103, 588, 300, kAll, "", kSystem},
    {"CB_XScaleLog", K::CheckBox, kTab, kPageWaveforms, 376, 409, 87, 20, kLB, "X Scale Log", kSystem},
    {"L_FFT", K::Label, kTab, kPageWaveforms, 223, 409, 52, 20, kLB, "FFT Size", kSystem},
    {"PopFFTSize", K::PopupMenu, kTab, kPageWaveforms, 280, 408, 80, 19, kLB, "", kSystem},
    {"CanvasBitUsage", K::PaintCanvas, kTab, kPageDataBlocks, 212, 537, 588, 160, kLR_B, "", kSystem},
    {"L_Freq", K::Label, kTab, kPageWaveforms, 575, 409, 114, 20, kRB, "-", kSystem},
    {"L_Amplitude", K::Label, kTab, kPageWaveforms, 697, 409, 100, 20, kRB, "-", kSystem},
    {"ScrollBarSamples", K::ScrollBar, kTab, kPageDataBlocks, 773, 52, 17, 473, kTRB, "", kSystem},
    {"CB_Average", K::CheckBox, kTab, kPageWaveforms, 475, 409, 98, 20, kLB, "Average", kSystem},
    {"Label101", K::Label, kTab, kPageWaveforms, 367, 671, 28, 20, kLB, "ms", kSystem},
    {"GroupBox1", K::GroupBox, "", -1, 20, 20, 170, 221, kLT, "Stream Information", kSystem},
    {"L_SlaveAddr", K::Label, kGroup1, -1, 40, 45, 100, 20, kLT, "Slave : 1", kSystem},
    {"L_SlaveEA", K::Label, kGroup1, -1, 40, 61, 100, 16, kLT, "(0x000000000000)", kTen},
    {"L_PortNbr", K::Label, kGroup1, -1, 40, 77, 100, 20, kLT, "Data Port : 1", kSystem},
    {"L_ChannelRate", K::Label, kGroup1, -1, 40, 109, 144, 20, kLT, "Channel Rate : 384 kHz", kSystem},
    {"L_BlockSize", K::Label, kGroup1, -1, 40, 174, 130, 20, kLT, "Block Size : 32 bits", kSystem},
    {"L_SampleRate", K::Label, kGroup1, -1, 40, 142, 78, 20, kLT, "Sample Rate :", kSystem},
    // The field and its unit stand right of the whole caption "Sample Rate :".
    {"T_SampleRate", K::TextField, kGroup1, -1, 118, 141, 38, 22, kLT, "176.4", kSystem},
    {"Label100", K::Label, kGroup1, -1, 160, 142, 28, 20, kLT, "kHz", kSystem},
    {"L_SampleSize", K::Label, kGroup1, -1, 40, 206, 130, 20, kLT, "Sample Size : 32 bits", kSystem},
    {"Rect_StreamColor", K::Custom, kGroup1, -1, 145, 77, 25, 20, kLT, "", kSystem},
    {"GroupBox2", K::GroupBox, "", -1, 20, 253, 170, 288, kLT, "Channel Display Options", kSystem},
    CORVALIS_SWATCH(0),
    CORVALIS_SWATCH(1),
    CORVALIS_SWATCH(2),
    CORVALIS_SWATCH(3),
    CORVALIS_SWATCH(4),
    CORVALIS_SWATCH(5),
    CORVALIS_SWATCH(6),
    CORVALIS_SWATCH(7),
    {"CB_Channel(0)", K::CheckBox, kGroup2, -1, 82, 279, 51, 20, kLT, "Ch 1", kSystem},
    {"CB_Channel(1)", K::CheckBox, kGroup2, -1, 82, 311, 51, 20, kLT, "Ch 2", kSystem},
    {"CB_Channel(2)", K::CheckBox, kGroup2, -1, 82, 343, 51, 20, kLT, "Ch 3", kSystem},
    {"CB_Channel(3)", K::CheckBox, kGroup2, -1, 82, 375, 51, 20, kLT, "Ch 4", kSystem},
    {"CB_Channel(4)", K::CheckBox, kGroup2, -1, 82, 407, 51, 20, kLT, "Ch 5", kSystem},
    {"CB_Channel(5)", K::CheckBox, kGroup2, -1, 82, 439, 51, 20, kLT, "Ch 6", kSystem},
    {"CB_Channel(6)", K::CheckBox, kGroup2, -1, 82, 471, 51, 20, kLT, "Ch 7", kSystem},
    {"CB_Channel(7)", K::CheckBox, kGroup2, -1, 82, 503, 51, 20, kLT, "Ch 8", kSystem},
    {"CB_ConvertPDM", K::CheckBox, "", -1, 20, 553, 170, 20, kLT, "Show decimated traces", kSystem},
    {"L_TestMode", K::Label, "", -1, 20, 577, 170, 20, kLT, "PRBS Test Mode enabled", kBold},
    {"ProgressBarActivity", K::ProgressBar, "", -1, 20, 687, 170, 10, kLB, "", kSystem},
    {"L_Activity", K::Label, "", -1, 20, 662, 170, 20, kLB, "-", kSystem},
    {"L_Errors", K::Label, "", -1, 20, 596, 170, 20, kLT, "Number of errors: 0", kSystem},
    // The error browser stays between its two labels in the left column at every size.
    {"ScrollBarSampleID", K::ScrollBarH, "", -1, 20, 620, 170, 17, kLT, "", kSystem},
    {"L_SampleID", K::Label, "", -1, 20, 641, 170, 20, kLT, "0", kSystem},
};

#undef CORVALIS_SWATCH

// Items are one string separated by line breaks. For PopFFTSize this is just the starting list, as
// the window rebuilds those items later.
ControlSettings Popup(const char* name, const char* items, int selected) {
  ControlSettings s{name};
  s.items = items;
  s.selected = selected;
  return s;
}

// `widest` lists the longest texts the label may have to show, separated by line breaks. Extend it
// when a label gains a longer text. Callers that need it must also pass `hidden`, which comes
// first.
ControlSettings Aligned(const char* name, Align align, bool hidden = false, const char* widest = nullptr) {
  ControlSettings s{name};
  s.align = align;
  s.hidden = hidden;
  s.widest = widest;
  return s;
}

// Sets `range` along with the limits, and the minimum is fixed at 0. The last two arguments are
// both bool, so swapping `live` and `hidden` would compile without complaint.
ControlSettings Bar(const char* name, int maximum, int value, int lineStep, int pageStep, bool live, bool hidden) {
  ControlSettings s{name};
  s.range = true;
  s.minimum = 0;
  s.maximum = maximum;
  s.value = value;
  s.lineStep = lineStep;
  s.pageStep = pageStep;
  s.live = live;
  s.hidden = hidden;
  return s;
}

// `columns` must agree with the number of comma-separated widths. ListboxData has 10: 80, 30 and
// eight times 80, 750 in all, which is wider than its 553 box.
ControlSettings List(const char* name, int columns, const char* widths) {
  ControlSettings s{name};
  s.columns = columns;
  s.widths = widths;
  return s;
}

// For controls that need nothing but to start out of sight; the other settings keep their
// defaults.
ControlSettings Hidden(const char* name) {
  ControlSettings s{name};
  s.hidden = true;
  return s;
}

// Controls without a row here have no extra settings. The rows come from ordinary function calls,
// so the table may be filled only during program start-up; static initialisers in other source
// files must not read it.
const ControlSettings kSettings[] = {
    List("ListboxData", 10, "80,30,80,80,80,80,80,80,80,80"),
    Popup("popTimeSpan", "0.25\n0.5\n1\n2\n4\n8\n16\n32", 2),
    Popup("PopFFTSize", "Auto\n256\n512\n1024\n2048\n4096\n8192\n16384", 0),
    Bar("ScrollBarSamples", 100, 0, 1, 20, true, false),
    Aligned("Label1", Align::Right),
    Aligned("Label3", Align::Center),
    Aligned("L_FFT", Align::Center),
    Aligned("L_SlaveEA", Align::Center, false, "(0xFFFFFFFFFFFF)\n(0x888888888888)"),
    Aligned("L_SlaveAddr", Align::Default, false, "Slave : 255"),
    Aligned("L_PortNbr", Align::Default, false, "Data Port : 255"),
    Aligned("L_ChannelRate", Align::Default, false, "Channel Rate : 24576 kHz\nChannel Rate : 705.6 kHz"),
    Aligned("L_SampleRate", Align::Default, false, "Sample Rate :\nBit Rate :"),
    Aligned("L_BlockSize", Align::Default, false, "Block Size : 2050 bits"),
    Aligned("L_SampleSize", Align::Default, false, "Sample Size : 32 bits"),
    Aligned("L_TestMode", Align::Default, false,
            "PRBS Test Mode enabled\nStatic0 Test Mode enabled\nStatic1 Test Mode enabled"),
    Hidden("CB_ConvertPDM"),
    Bar("ProgressBarActivity", 100, 50, 1, 1, true, true),
    Aligned("L_Activity", Align::Default, true,
            "PCM Sample Processing...\nPDM Bits Extraction...\nPDM Sample Processing...\nPDM Sample "
            "Decimation...\nVerify PRBS pattern integrity...\nVerify Static0 pattern integrity...\nVerify "
            "Static1 pattern integrity..."),
    // Every error is counted, so the count can run past the million errors kept.
    Aligned("L_Errors", Align::Default, true, "Number of meaningful errors: 9999999999"),
    Bar("ScrollBarSampleID", 100, 0, 1, 20, false, true),
    Aligned("L_SampleID", Align::Center, true, "Data Block 536870911, Channel 8"),
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed. Both arrays live
// as long as the program, so callers may keep the spans.
std::span<const ControlRecord> DataStreamViewControls() { return kControls; }
std::span<const ControlSettings> DataStreamViewSettings() { return kSettings; }

}  // namespace corvalis
