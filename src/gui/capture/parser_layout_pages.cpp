/*
 * Describes the analyzer tab panel and its pages as data: kControls says where a control sits and
 * what it belongs to, kSettings adds start values, colours, choices and column widths by control
 * name. A control is placed through its parent, either the panel with a page number or the group
 * box on the data streams page. The panel is locked to the right edge and not to the left, so its
 * width of 430 stays fixed and the page controls differ only in how they follow the height. The
 * accessors hand out both tables unchanged.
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

// For controls above the stretching part of a page, which keep their place as the window grows.
// The controls in the group box use it as well, measured from the box: the box itself follows the
// bottom edge and carries them along at a fixed distance from its top.
constexpr unsigned kLT = kLeft | kTop;
// For controls below a stretching list. They must move with the bottom edge, or the list would
// grow over them: in a window 100 pixels taller, ListboxDataBytes ends at 813 rather than 713, and
// L_DataCRC has to go from 719 to 819 to stay clear of it.
constexpr unsigned kLB = kLeft | kBottom;
// Top and bottom together make the height follow the window, so this belongs to the list, or the
// picture with its scroll bar, that absorbs the change on a page. At the minimum window height of
// 640, 163 less than drawn, ListboxDataPort shrinks from 200 to 37 pixels and ends at 127, still
// above Separator7, which moves from 300 to 137. Another control below that list would use up this
// small reserve.
constexpr unsigned kLTB = kLeft | kTop | kBottom;
constexpr ControlFont kSystem{};

constexpr const char* kPanel = "TabPanelAnalyzer";
// The box is a parent in its own right: its children name it instead of the panel and give -1 as
// their page, because the box's own record already fixes the page. Their coordinates are still
// those of the window, so Label15 at (619, 407) lies 15 right of and 23 below the box's corner at
// (604, 384).
constexpr const char* kGroup = "GroupBox1";
// Page numbers count the captions in the panel's record from zero, in the order of the
// newline-separated text. "BRA Blocks" is the fourth caption and so page 3, which is the value of
// kPageBRABlocks. Moving or inserting a caption therefore calls for the same change in
// AnalyzerPage, or controls turn up under the wrong tab.
constexpr int kFrame = kPageFrameContent;
constexpr int kSlaves = kPageSlaves;
constexpr int kStreams = kPageDataStreams;
constexpr int kBra = kPageBRABlocks;
constexpr int kRegs = kPageRegisters;
constexpr int kStats = kPageStatistics;

// Names must differ throughout the table, as they are the key that kSettings uses; the numbers in
// the label names follow no order. The input rows of the group box are 28 pixels apart, with
// labels from 407 to 631. L_XBlocks, Label38 and L_YFrames are stacked 20 apart instead, at 499,
// 519 and 539, and read as one phrase, "0 blocks span over 0 frames". C_FramePicture ends at x =
// 954, exactly where ScrollFrame begins, so a change to the picture's width has to move the scroll
// bar too.
const ControlRecord kControls[] = {
    {kPanel, K::TabPanel, "", -1, 584, 20, 430, 763, kTop | kRight | kBottom,
     "Frame Content\nSlaves\nData Streams\nBRA Blocks\nRegisters\nStatistics", kSystem},

    // "Frame Content"
    {"L_TimeStamp", K::Label, kPanel, kFrame, 604, 55, 120, 20, kLT, "T = 0.000.000.000 ns", kSystem},
    {"L_GPIValue", K::Label, kPanel, kFrame, 733, 55, 124, 20, kLT, "GPI = 0b0000000 (0x00)", kSystem},
    {"L_FrameShape", K::Label, kPanel, kFrame, 870, 55, 101, 20, kLT, "Shape = 48 x 2", kSystem},
    {"L_DynamicSync", K::Label, kPanel, kFrame, 604, 76, 120, 20, kLT, "Dynamic Sync = 15", kSystem},
    {"L_StaticSync", K::Label, kPanel, kFrame, 733, 76, 124, 20, kLT, "Static Sync = 0xB1", kSystem},
    {"L_PHYSync", K::Label, kPanel, kFrame, 870, 76, 101, 20, kLT, "PHY Sync = 0", kSystem},
    {"L_Parity", K::Label, kPanel, kFrame, 604, 97, 120, 20, kLT, "Parity = 0", kSystem},
    {"L_BusFreq", K::Label, kPanel, kFrame, 733, 97, 238, 20, kLT, "Bus Frequency = 12.288 MHz", kSystem},
    {"L_BitSlot", K::Label, kPanel, kFrame, 604, 118, 367, 20, kLT, "-", kSystem},
    {"C_FramePicture", K::PaintCanvas, kPanel, kFrame, 604, 137, 350, 627, kLTB, "", kSystem},
    {"ScrollFrame", K::ScrollBar, kPanel, kFrame, 954, 137, 16, 626, kLTB, "", kSystem},

    // "Slaves"
    {"Label39", K::Label, kPanel, kSlaves, 604, 58, 390, 20, kLT, "Enumerated Slaves", kSystem},
    {"ListboxSlaves", K::ListBox, kPanel, kSlaves, 604, 83, 390, 680, kLTB, "", kSystem},

    // "Data Streams": below the port list everything keeps to the bottom edge.
    {"Label10", K::Label, kPanel, kStreams, 604, 58, 364, 20, kLT, "Detected Port Configurations", kSystem},
    {"ListboxDataPort", K::ListBox, kPanel, kStreams, 604, 90, 364, 200, kLTB, "", kSystem},
    {"Separator7", K::Separator, kPanel, kStreams, 604, 300, 364, 8, kLB, "", kSystem},
    {"Label11", K::Label, kPanel, kStreams, 604, 320, 70, 20, kLB, "Start Frame", kSystem},
    {"T_StartFrame", K::TextField, kPanel, kStreams, 700, 319, 80, 22, kLB, "0", kSystem},
    {"Label12", K::Label, kPanel, kStreams, 804, 321, 70, 20, kLB, "End Frame", kSystem},
    {"T_EndFrame", K::TextField, kPanel, kStreams, 886, 320, 80, 22, kLB, "0", kSystem},
    {"L_StartShape", K::Label, kPanel, kStreams, 604, 337, 84, 16, kLB, "-", kSystem},
    {"Label13", K::Label, kPanel, kStreams, 604, 352, 84, 20, kLB, "Device Address", kSystem},
    {"PopDevAddr", K::PopupMenu, kPanel, kStreams, 700, 351, 80, 22, kLB, "", kSystem},
    {"Label14", K::Label, kPanel, kStreams, 792, 353, 82, 20, kLB, "Port Number", kSystem},
    {"PopPortNbr", K::PopupMenu, kPanel, kStreams, 886, 351, 80, 22, kLB, "", kSystem},
    {kGroup, K::GroupBox, kPanel, kStreams, 604, 384, 364, 346, kLB, "Data Stream Definition", kSystem},
    {"Label15", K::Label, kGroup, -1, 619, 407, 120, 20, kLT, "Block Packing Mode", kSystem},
    {"PopBlockPackingMode", K::PopupMenu, kGroup, -1, 750, 406, 197, 22, kLT, "", kSystem},
    {"Label29", K::Label, kGroup, -1, 619, 435, 120, 20, kLT, "Block Group Count", kSystem},
    {"PopBlockGroupCount", K::PopupMenu, kGroup, -1, 751, 434, 66, 22, kLT, "", kSystem},
    {"Label26", K::Label, kGroup, -1, 619, 463, 120, 20, kLT, "Port Flow Mode", kSystem},
    {"PopPortFlowMode", K::PopupMenu, kGroup, -1, 751, 462, 197, 22, kLT, "", kSystem},
    {"Label22", K::Label, kGroup, -1, 619, 491, 120, 20, kLT, "Number of Channels", kSystem},
    {"PopActiveChannels", K::PopupMenu, kGroup, -1, 751, 490, 67, 22, kLT, "", kSystem},
    {"L_XBlocks", K::Label, kGroup, -1, 881, 499, 76, 20, kLT, "0 blocks", kSystem},
    {"Label27", K::Label, kGroup, -1, 619, 519, 120, 20, kLT, "Sample Length", kSystem},
    {"T_SampleSize", K::TextField, kGroup, -1, 750, 518, 67, 24, kLT, "1", kSystem},
    {"Label28", K::Label, kGroup, -1, 823, 519, 50, 20, kLT, "BitSlots", kSystem},
    {"Label38", K::Label, kGroup, -1, 881, 519, 76, 20, kLT, "span over", kSystem},
    {"L_YFrames", K::Label, kGroup, -1, 881, 539, 76, 20, kLT, "0 frames", kSystem},
    {"Label21", K::Label, kGroup, -1, 619, 547, 120, 20, kLT, "Sample Interval", kSystem},
    {"T_SampleInterval", K::TextField, kGroup, -1, 750, 546, 67, 24, kLT, "1", kSystem},
    {"Label23", K::Label, kGroup, -1, 823, 547, 50, 20, kLT, "BitSlots", kSystem},
    {"Label18", K::Label, kGroup, -1, 619, 575, 74, 21, kLT, "Sub-Frame :", kSystem},
    {"Label16", K::Label, kGroup, -1, 698, 575, 40, 21, kLT, "HStart", kSystem},
    {"PopHStart", K::PopupMenu, kGroup, -1, 751, 575, 67, 22, kLT, "", kSystem},
    {"Label17", K::Label, kGroup, -1, 823, 576, 50, 20, kLT, "HStop", kSystem},
    {"PopHStop", K::PopupMenu, kGroup, -1, 881, 575, 67, 22, kLT, "", kSystem},
    {"Label19", K::Label, kGroup, -1, 619, 603, 120, 20, kLT, "Block Offset", kSystem},
    {"T_BlockOffset", K::TextField, kGroup, -1, 751, 602, 67, 24, kLT, "0", kSystem},
    {"Label24", K::Label, kGroup, -1, 825, 603, 50, 20, kLT, "BitSlots", kSystem},
    {"Label20", K::Label, kGroup, -1, 619, 631, 120, 20, kLT, "Sub-Block Offset", kSystem},
    {"T_SubBlockOffset", K::TextField, kGroup, -1, 750, 630, 67, 24, kLT, "0", kSystem},
    {"Label25", K::Label, kGroup, -1, 825, 631, 50, 20, kLT, "BitSlots", kSystem},
    {"L_SR3", K::Label, kGroup, -1, 619, 657, 143, 20, kLT, "Payload Data Rate :", kSystem},
    {"L_PayloadRate", K::Label, kGroup, -1, 766, 657, 190, 20, kLT, "0 kHz", kSystem},
    {"L_SR1", K::Label, kGroup, -1, 619, 680, 143, 20, kLT, "Sampling Rate :", kSystem},
    {"L_SampleRate", K::Label, kGroup, -1, 766, 680, 190, 20, kLT, "0 kHz", kSystem},
    {"L_SR2", K::Label, kGroup, -1, 619, 704, 143, 20, kLT, "BRA Block Size :", kSystem},
    {"L_BRACapacity", K::Label, kGroup, -1, 766, 704, 190, 20, kLT, "14 to 15 bytes", kSystem},
    {"B_CreateNewStream", K::PushButton, kPanel, kStreams, 604, 740, 181, 22, kLB, "Create New Stream Definition",
     kSystem},

    // "BRA Blocks"
    {"Label6", K::Label, kPanel, kBra, 604, 59, 115, 20, kLT, "Slave Data Port 0", kSystem},
    {"PopDeviceDP0", K::PopupMenu, kPanel, kBra, 731, 58, 237, 22, kLT, "", kSystem},
    {"Separator5", K::Separator, kPanel, kBra, 604, 84, 364, 16, kLT, "", kSystem},
    {"Label33", K::Label, kPanel, kBra, 646, 112, 100, 20, kLT, "Show BRA blocks", kSystem},
    {"PopBRAStats", K::PopupMenu, kPanel, kBra, 758, 111, 210, 22, kLT, "", kSystem, false},
    {"Label1", K::Label, kPanel, kBra, 604, 145, 40, 20, kLT, "Block :", kSystem},
    {"L_BlockCnt", K::Label, kPanel, kBra, 651, 145, 96, 20, kLT, "0/1", kSystem},
    {"ScrollBarBlockCnt", K::ScrollBarH, kPanel, kBra, 759, 145, 210, 20, kLT, "", kSystem, false},
    {"L_FrameID", K::Label, kPanel, kBra, 758, 169, 211, 20, kLT, "-", kSystem},
    {"Separator1", K::Separator, kPanel, kBra, 604, 187, 364, 16, kLT, "", kSystem},
    {"L_HeaderType", K::Label, kPanel, kBra, 604, 200, 115, 20, kLT, "Header Type : n/a", kSystem},
    {"L_TargetDevice", K::Label, kPanel, kBra, 731, 200, 106, 20, kLT, "Target Device : n/a", kSystem},
    {"L_OpCode", K::Label, kPanel, kBra, 849, 200, 119, 20, kLT, "BRA Opcode : n/a", kSystem},
    {"L_NbrOfBytes", K::Label, kPanel, kBra, 604, 223, 120, 20, kLT, "Number of bytes : n/a", kSystem},
    {"L_StartAddress", K::Label, kPanel, kBra, 731, 223, 184, 20, kLT, "Start Address :n/a", kSystem},
    {"L_HeaderCRC", K::Label, kPanel, kBra, 604, 246, 364, 20, kLT, "Header CRC : n/a", kSystem},
    {"Separator2", K::Separator, kPanel, kBra, 604, 264, 364, 16, kLT, "", kSystem},
    {"L_HeaderResponse", K::Label, kPanel, kBra, 604, 279, 364, 20, kLT, "Header Response : n/a", kSystem},
    {"Separator4", K::Separator, kPanel, kBra, 604, 298, 364, 16, kLT, "", kSystem},
    {"L_Data", K::Label, kPanel, kBra, 604, 313, 35, 20, kLT, "Data", kSystem},
    {"ListboxDataBytes", K::ListBox, kPanel, kBra, 604, 337, 364, 376, kLTB, "", kSystem},
    {"L_DataCRC", K::Label, kPanel, kBra, 604, 719, 364, 20, kLB, "Data CRC : n/a", kSystem},
    {"Separator3", K::Separator, kPanel, kBra, 604, 738, 364, 16, kLB, "", kSystem},
    {"L_FooterResponse", K::Label, kPanel, kBra, 604, 751, 364, 20, kLB, "Footer Response : n/a", kSystem},

    // "Registers"
    {"Label8", K::Label, kPanel, kRegs, 604, 59, 115, 20, kLT, "Slave Address", kSystem},
    {"PopDeviceAddress", K::PopupMenu, kPanel, kRegs, 731, 58, 237, 22, kLT, "", kSystem},
    {"Label35", K::Label, kPanel, kRegs, 604, 93, 186, 20, kLT, "Show register content up to frame", kSystem},
    {"T_RegEnd", K::TextField, kPanel, kRegs, 793, 91, 50, 22, kLT, "", kSystem},
    {"Separator6", K::Separator, kPanel, kRegs, 604, 116, 364, 16, kLT, "", kSystem},
    {"Label34", K::Label, kPanel, kRegs, 604, 144, 159, 20, kLT, "Find R/W mismatch between", kSystem},
    {"PopRegisterMismatch", K::PopupMenu, kPanel, kRegs, 767, 143, 201, 22, kLT, "", kSystem, false},
    {"L_RegError", K::Label, kPanel, kRegs, 648, 177, 115, 20, kLT, "-", kSystem},
    {"ScrollBarRegError", K::ScrollBarH, kPanel, kRegs, 767, 177, 201, 20, kLT, "", kSystem, false},
    {"Separator8", K::Separator, kPanel, kRegs, 604, 203, 364, 16, kLT, "", kSystem},
    {"Label9", K::Label, kPanel, kRegs, 604, 218, 364, 20, kLT,
     "Captured register values from Control Words and BRA blocks", kSystem},
    {"ListboxRegister", K::TableView, kPanel, kRegs, 604, 243, 364, 520, kLTB, "", kSystem},

    // "Statistics"
    {"Label36", K::Label, kPanel, kStats, 604, 58, 75, 20, kLT, "Number of ...", kSystem},
    {"ListboxStats", K::ListBox, kPanel, kStats, 604, 83, 390, 680, kLTB, "", kSystem},
};

// Items are separated by newlines and .selected counts them from zero, so in this list an item's
// number is its index plus one: PopDevAddr starts at index 0, which shows 1, and index 10 is the
// last. Code that turns the choice into a device address has to allow for that shift.
constexpr const char* kOneToEleven = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11";
// Starts at 0, so index and number agree: .selected = 1 makes PopPortNbr start on 1, while the
// same index in kOneToEleven would show 2. An item inserted at the front would break the match and
// change the start choice.
constexpr const char* kZeroToFourteen = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14";
// Shared by PopHStart and PopHStop, which both start at index 1 and so on the same number, 1.
// Index and number agree here as well, from 0 up to 15.
constexpr const char* kZeroToFifteen = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15";

// A row names just the fields it sets for its control. The candidates in a .widest text are
// separated by newlines, and several are given because characters can differ in width from font to
// font. They serve for measuring only: 0b1111111 equals 0x7F but is also paired with 0x7A. The bus
// frequency text is 4294967295 Hz, the largest unsigned 32-bit number. In ListboxDataPort the
// fixed widths add up to 152 of 364 pixels, leaving 212 for the last column, while ListboxRegister
// lists three widths for six columns.
const ControlSettings kSettings[] = {
    // "Frame Content"
    {.name = "L_BitSlot", .textColor = kParserBlue},
    // The frame information panel: the widest texts that a frame can give.
    {.name = "L_TimeStamp", .widest = "T = 9999.999.999.999 ns"},
    {.name = "L_GPIValue",
     .widest = "GPI = 0b1111111 (0x7A)\nGPI = 0b1111111 (0x7B)\nGPI = 0b1111111 (0x7C)\n"
               "GPI = 0b1111111 (0x7D)\nGPI = 0b1111111 (0x7E)\nGPI = 0b1111111 (0x7F)\n"
               "GPI = 0b1011011 (0x5B)\nGPI = 0b1011101 (0x5D)\nGPI = 0b1101101 (0x6D)"},
    {.name = "L_StaticSync",
     .widest = "Static Sync = 0xAA\nStatic Sync = 0xBB\nStatic Sync = 0xCC\nStatic Sync = 0xDD\n"
               "Static Sync = 0xEE\nStatic Sync = 0xFF\nStatic Sync = 0xBD\nStatic Sync = 0xDB"},
    {.name = "L_FrameShape", .widest = "Shape = 256 x 16"},
    {.name = "L_BusFreq", .widest = "Bus Frequency = 4294.967295 MHz"},
    {.name = "ScrollFrame",
     .range = true,
     .minimum = 0,
     .maximum = 48,
     .value = 0,
     .lineStep = 1,
     .pageStep = 48,
     .live = true},
    // "Slaves"
    {.name = "ListboxSlaves", .columns = 2, .widths = "120", .heading = false},
    // "Data Streams"
    {.name = "ListboxDataPort", .columns = 7, .widths = "30,26,20,30,26,20,*"},
    {.name = "Label12", .align = Align::Right},
    {.name = "PopDevAddr", .items = kOneToEleven, .selected = 0},
    {.name = "Label14", .align = Align::Right},
    {.name = "PopPortNbr", .items = kZeroToFourteen, .selected = 1},
    {.name = "Label15", .align = Align::Right},
    {.name = "PopBlockPackingMode", .items = "Block-per-Port\nBlock-per-Channel", .selected = 0},
    {.name = "Label29", .align = Align::Right},
    {.name = "PopBlockGroupCount", .items = "1\n2\n3\n4", .selected = 0},
    {.name = "Label26", .align = Align::Right},
    {.name = "PopPortFlowMode", .items = "Isochronous\nPush\nPull\nAsynchronous", .selected = 0},
    {.name = "Label22", .align = Align::Right},
    {.name = "PopActiveChannels", .items = "1\n2\n3\n4\n5\n6\n7\n8", .selected = 0},
    {.name = "L_XBlocks", .textColor = kParserBlue, .align = Align::Center},
    {.name = "Label27", .align = Align::Right},
    {.name = "T_SampleSize", .align = Align::Center},
    {.name = "Label38", .textColor = kParserBlue, .align = Align::Center},
    {.name = "L_YFrames", .textColor = kParserBlue, .align = Align::Center},
    {.name = "Label21", .align = Align::Right},
    {.name = "T_SampleInterval", .align = Align::Center},
    {.name = "Label18", .align = Align::Right},
    {.name = "Label16", .align = Align::Right},
    {.name = "PopHStart", .items = kZeroToFifteen, .selected = 1},
    {.name = "Label17", .align = Align::Center},
    {.name = "PopHStop", .items = kZeroToFifteen, .selected = 1},
    {.name = "Label19", .align = Align::Right},
    {.name = "T_BlockOffset", .align = Align::Center},
    {.name = "Label20", .align = Align::Right, .hidden = true},
    {.name = "T_SubBlockOffset", .align = Align::Center, .hidden = true},
    {.name = "Label25", .hidden = true},
    {.name = "L_SR3", .textColor = kParserRed, .align = Align::Right},
    {.name = "L_PayloadRate", .textColor = kParserRed},
    {.name = "L_SR1", .textColor = kParserRed, .align = Align::Right},
    {.name = "L_SampleRate", .textColor = kParserRed},
    {.name = "L_SR2", .textColor = kParserRed, .align = Align::Right, .hidden = true},
    {.name = "L_BRACapacity", .textColor = kParserRed, .hidden = true},
    // "BRA Blocks"
    {.name = "PopBRAStats", .items = "All\nIdle\nWrite\nRead\nBad Write\nBad Read", .selected = 0},
    {.name = "L_BlockCnt", .align = Align::Center},
    {.name = "ScrollBarBlockCnt",
     .range = true,
     .minimum = 0,
     .maximum = 100,
     .value = 0,
     .lineStep = 1,
     .pageStep = 20,
     .live = false},
    {.name = "L_FrameID", .align = Align::Center},
    {.name = "ListboxDataBytes", .columns = 8, .widths = "", .heading = false},
    // "Registers"
    {.name = "PopRegisterMismatch", .items = "None\nControl Word access\nBRA access\nAll", .selected = 0},
    {.name = "L_RegError", .align = Align::Center},
    {.name = "ScrollBarRegError",
     .range = true,
     .minimum = 0,
     .maximum = 100,
     .value = 0,
     .lineStep = 1,
     .pageStep = 20,
     .live = false},
    {.name = "ListboxRegister", .columns = 6, .widths = "60,80,*"},
    // "Statistics"
    {.name = "ListboxStats", .columns = 2, .widths = "170,*", .heading = false},
};

}  // namespace

// The span points into kControls, which lives as long as the program, so a caller may keep it and
// frees nothing. Its order has to be kept when the controls are created, since the panel and the
// group box come before the records that name them as parent.
std::span<const ControlRecord> ZelParserPageControls() { return kControls; }
// The sub-block offset row starts hidden as a set: Label20, T_SubBlockOffset and Label25. So do
// L_SR2 and L_BRACapacity. Code that shows one part of a set has to show the rest, or a value
// appears without its caption or unit.
std::span<const ControlSettings> ZelParserPageSettings() { return kSettings; }

}  // namespace corvalis
