/*
 * Holds the stream library editor's layout as one constant table, in which each record gives a
 * control's parent, place, lock edges and first text. The window walks the table from top to
 * bottom, makes the ordinary controls from it and supplies its own widgets for the Custom ones.
 * After that it finds controls by their names, so a record that the window's code uses must be
 * renamed there too. The numbers in the fields and readouts serve only until the window first
 * shows its form data.
 */
#include "gui/libraries/stream_editor_controls.h"

namespace corvalis {

namespace {

using K = ControlKind;
using lock::kBottom;
using lock::kLeft;
using lock::kRight;
using lock::kTop;

constexpr unsigned kLT = kLeft | kTop;
// The two group boxes are locked to top and right, while most of their children are locked to left
// and top.
constexpr unsigned kTR = kTop | kRight;
constexpr ControlFont kSystem{};
// Used by the six labels that FrameView::CreateControls also gives the readout colour, so the two
// sets belong together.
constexpr ControlFont kBold{true, 0};

// Each name serves both as the group's own record name and as the parent name of its children, so
// the constants keep the two equal.
constexpr const char* kDef = "GroupDefinition";
constexpr const char* kBus = "GroupBus";

// Places are in window coordinates, also for the children of a group: PopDataType starts at x =
// 517, inside GroupDefinition's span of 352 to 352 + 408 = 760 but beyond its width of 408. Each
// group stands before the records that name it as parent. The Custom records get their widgets in
// FrameView::CreateControls, which compares the names; a Custom record with a name unknown there
// gets none. The selector is 4 * 77 = 308 wide, so it ends at 361 + 308 = 669, left of B_SetDefine
// at 692.
const ControlRecord kControls[] = {
    {"C_FramePicture", K::Custom, "", -1, 20, 15, 300, 644, kLeft | kTop | kRight | kBottom, "", kSystem},
    {"ListDataStream", K::ListBox, "", -1, 352, 514, 408, 177, kTop | kRight | kBottom, "", kSystem},
    {"ScrollFrame", K::ScrollBar, "", -1, 323, 15, 16, 644, kTop | kRight | kBottom, "", kSystem},

    {kDef, K::GroupBox, "", -1, 352, 143, 408, 359, kTR, "Data Stream Definition", kSystem},
    {"LabelDataType", K::Label, kDef, -1, 361, 166, 144, 21, kLT, "Data Type", kSystem},
    {"LabelBlockPackingMode", K::Label, kDef, -1, 361, 194, 144, 21, kLT, "Block Packing Mode", kSystem},
    {"PopBlockPackingMode", K::PopupMenu, kDef, -1, 517, 193, 188, 22, kLT, "", kSystem},
    {"LabelBlockGroupCount", K::Label, kDef, -1, 383, 222, 122, 21, kLT, "Block Group Count", kSystem},
    {"LabelPortFlowMode", K::Label, kDef, -1, 361, 250, 144, 21, kLT, "Port Flow Mode", kSystem},
    {"LabelChannels", K::Label, kDef, -1, 361, 276, 144, 21, kLT, "Number of Channels", kSystem},
    {"LabelSampleLength", K::Label, kDef, -1, 361, 303, 144, 21, kLT, "Sample Length", kSystem},
    {"LabelSampleSizeUnit", K::Label, kDef, -1, 591, 303, 51, 21, kLT, "BitSlots", kSystem},
    {"LabelSampleInterval", K::Label, kDef, -1, 361, 332, 144, 21, kLT, "Sample Interval", kSystem},
    {"LabelSampleIntervalUnit", K::Label, kDef, -1, 591, 332, 51, 21, kLT, "BitSlots", kSystem},
    {"LabelSubFrame", K::Label, kDef, -1, 361, 360, 100, 21, kLT, "Sub-Frame :", kSystem},
    {"LabelHStart", K::Label, kDef, -1, 465, 360, 40, 21, kLT, "HStart", kSystem},
    {"PopHStart", K::PopupMenu, kDef, -1, 517, 359, 67, 22, kLT, "", kSystem},
    {"LabelHStop", K::Label, kDef, -1, 589, 360, 43, 21, kLT, "HStop", kSystem},
    {"PopHStop", K::PopupMenu, kDef, -1, 638, 359, 67, 22, kLT, "", kSystem},
    {"LabelBlockOffset", K::Label, kDef, -1, 361, 387, 144, 21, kLT, "Block Offset", kSystem},
    {"T_BlockOffset", K::TextField, kDef, -1, 517, 386, 67, 24, kLT, "0", kSystem},
    {"LabelBlockOffsetUnit", K::Label, kDef, -1, 591, 387, 51, 21, kLT, "BitSlots", kSystem},
    {"Label12", K::Label, kDef, -1, 361, 416, 144, 21, kLT, "Sub-Block Offset", kSystem},
    {"T_SubBlockOffset", K::TextField, kDef, -1, 517, 415, 67, 24, kLT, "0", kSystem},
    {"T_SampleInterval", K::TextField, kDef, -1, 517, 331, 67, 24, kLT, "1", kSystem},
    {"Label26", K::Label, kDef, -1, 591, 416, 51, 21, kLT, "BitSlots", kSystem},
    {"PopPortFlowMode", K::PopupMenu, kDef, -1, 517, 249, 188, 22, kLT, "", kSystem},
    {"T_SampleSize", K::TextField, kDef, -1, 517, 302, 67, 24, kLT, "1", kSystem},
    {"L_SR1", K::Label, kDef, -1, 364, 459, 141, 20, kLT, "Sampling Rate", kBold},
    {"B_Add", K::BevelButton, kDef, -1, 678, 467, 70, 24, kLT, "Add", kSystem},
    {"L_SampleRate", K::Label, kDef, -1, 517, 459, 149, 20, kLT, "0 kHz", kBold},
    {"B_Test", K::BevelButton, kDef, -1, 678, 435, 70, 24, kLT, "Test", kSystem},
    {"L_SampleWarning", K::Label, kDef, -1, 649, 305, 104, 47, kLT, "", kSystem},
    {"PopupBlockGroupCount", K::PopupMenu, kDef, -1, 518, 221, 66, 22, kLT, "", kSystem},
    {"PopActiveChannels", K::PopupMenu, kDef, -1, 517, 275, 67, 22, kLT, "", kSystem},
    {"T_Dum", K::TextField, kDef, -1, 703, 302, 45, 24, kLT, "", kSystem},
    {"PopDataType", K::PopupMenu, kDef, -1, 517, 165, 188, 22, kLT, "", kSystem},
    {"L_SR2", K::Label, kDef, -1, 364, 478, 141, 20, kLT, "BRA Block Size", kBold},
    {"L_BRACapacity", K::Label, kDef, -1, 517, 478, 150, 20, kLT, "14 to 15 bytes", kBold},
    {"L_SR3", K::Label, kDef, -1, 364, 440, 141, 20, kLT, "Payload Data Rate", kBold},
    {"L_PayloadRate", K::Label, kDef, -1, 517, 440, 149, 20, kLT, "0 kHz", kBold},

    {kBus, K::GroupBox, "", -1, 352, 15, 408, 122, kTR, "Bus Configuration Parameters", kSystem},
    {"LabelRow", K::Label, kBus, -1, 361, 75, 34, 19, kLT, "Row", kSystem},
    {"PopRows", K::PopupMenu, kBus, -1, 401, 74, 152, 24, kLT, "", kSystem, false},
    {"LabelCol", K::Label, kBus, -1, 361, 104, 34, 19, kLT, "Col", kSystem},
    {"PopColumns", K::PopupMenu, kBus, -1, 401, 102, 152, 24, kLT, "", kSystem, false},
    // Sized to fit its four segments.
    {"SegCtrlLibrarySet", K::Custom, kBus, -1, 361, 39, 4 * kSetSegmentWidth, 24, kTR, "", kSystem},
    {"LabelFrequency", K::Label, kBus, -1, 559, 75, 80, 22, kLT, "Frequency", kSystem},
    {"T_BusFrequency", K::TextField, kBus, -1, 645, 74, 65, 24, kLT, "12,288", kSystem, false},
    {"LabelMHz", K::Label, kBus, -1, 714, 75, 33, 21, kLT, "MHz", kSystem},
    {"LabelFrameRate", K::Label, kBus, -1, 559, 102, 80, 22, kLT, "Frame Rate", kSystem},
    {"T_FrameRate", K::TextField, kBus, -1, 645, 102, 65, 24, kLT, "256", kSystem, false},
    {"LabelkHz", K::Label, kBus, -1, 714, 102, 30, 24, kLT, "kHz", kSystem},
    {"B_SetDefine", K::BevelButton, kBus, -1, 692, 39, 56, 23, kLT, "Define", kSystem},

    {"ScrollOverFrames", K::Custom, "", -1, 20, 671, 200, 17, kLeft | kRight | kBottom, "", kSystem},
    {"L_FrameCounter", K::Label, "", -1, 232, 671, 88, 20, kRight | kBottom, "1/1", kSystem},
};

}  // namespace

// The span refers to an array with static storage, so it stays valid for the whole run.
std::span<const ControlRecord> StreamEditorControlTable() {
  return kControls;
}

}  // namespace corvalis
