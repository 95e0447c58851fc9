/*
 * Holds the layout of the finalize-script window as one constant table and hands it out as a
 * read-only span. A row gives a control's name, kind, parent, tab page, position, size, locked
 * edges, text and font. The page code finds its controls by these names and asks for a certain
 * widget type, so a changed name or kind here has to be changed there too. Rows with the kind
 * Custom reserve a place for views that the window makes itself.
 */
#include "gui/scriptview/script_view_controls.h"

namespace corvalis {

namespace {

using K = ControlKind;
using lock::kBottom;
using lock::kLeft;
using lock::kRight;
using lock::kTop;

// The lock sets say which edges a control keeps its distance to. Left and top alone leave it where
// it is, while left and bottom let it move down as the window grows.
constexpr unsigned kLT = kLeft | kTop;
constexpr unsigned kLB = kLeft | kBottom;
// Locking two opposite edges makes the control stretch: here the height follows the window and the
// width stays. kAll stretches both ways.
constexpr unsigned kLTB = kLeft | kTop | kBottom;
constexpr unsigned kAll = kLeft | kTop | kRight | kBottom;
constexpr ControlFont kSystem{};

// Pages of TabPanel1.
constexpr int kScript = 0;
// The page numbers count from 0 in the order of the tab titles in the TabPanel1 row, so moving a
// title means changing these numbers too. Controls that sit in a group box carry -1, as does the
// tab panel itself.
constexpr int kXml = 1;
constexpr int kBra = 2;

// The four numbers after the page are left, top, width and height, measured from the window and
// not from the parent. L_StartAddress, for example, has left 696 inside a group that starts at 399
// and is 531 wide, so it lies 297 into the group. Neighbours must be moved together: the canvas
// ends at 21 + 350 = 371, which is where ScrollFrame begins. Every parent stands above its
// children. Label texts such as "470" or "0xFF" are start texts that the value panel overwrites.
const ControlRecord kControls[] = {
    {"TabPanel1", K::TabPanel, "", -1, 20, 14, 926, 732, kAll, "Finalized Script\nXML content\nBRA Blocks",
     kSystem},
    // The script list and the XML page are views that the window makes itself over the build.
    {"ScriptListbox", K::Custom, "TabPanel1", kScript, 32, 65, 902, 635, kAll, "", kSystem},
    {"B_SaveScriptFile", K::BevelButton, "TabPanel1", kScript, 32, 712, 140, 24, kLB, "Save As Script File",
     kSystem},
    {"B_SaveXML", K::BevelButton, "TabPanel1", kXml, 32, 712, 140, 24, kLB, "Save XML Script", kSystem},
    {"XMLTextArea", K::Custom, "TabPanel1", kXml, 32, 65, 902, 635, kAll, "", kSystem},
    {"B_SendXML", K::BevelButton, "TabPanel1", kXml, 184, 712, 140, 24, kLB, "Send XML to TG", kSystem},

    // The "BRA Blocks" page (the window makes the frame canvas itself).
    {"C_FramePicture", K::Custom, "TabPanel1", kBra, 21, 37, 350, 707, kLTB, "", kSystem},
    {"ScrollFrame", K::ScrollBar, "TabPanel1", kBra, 371, 38, 16, 706, kLTB, "", kSystem},
    {"GroupBoxBRAData", K::GroupBox, "TabPanel1", kBra, 399, 126, 531, 575, kLTB, "BRA Block Content",
     kSystem},
    {"ScrollOverFrame", K::ScrollBar, "GroupBoxBRAData", -1, 902, 152, 16, 529, kTop | kRight | kBottom, "",
     kSystem},
    {"L_StartAddress", K::Label, "GroupBoxBRAData", -1, 696, 174, 70, 20, kLT, "0xFFFFFFFF", kSystem},
    {"L_NbrOfBytes", K::Label, "GroupBoxBRAData", -1, 543, 174, 41, 20, kLT, "470", kSystem},
    {"L_BRA_Opcode", K::Label, "GroupBoxBRAData", -1, 849, 152, 41, 20, kLT, "Write", kSystem},
    {"L_HeaderType", K::Label, "GroupBoxBRAData", -1, 519, 152, 70, 20, kLT, "Active", kSystem},
    {"L_HeaderCRC", K::Label, "GroupBoxBRAData", -1, 519, 196, 65, 20, kLT, "0xFF", kSystem},
    {"CB_CorruptHeaderCRC", K::CheckBox, "GroupBoxBRAData", -1, 595, 196, 137, 20, kLT, "Corrupt Header CRC",
     kSystem},
    {"L_DataCRC", K::Label, "GroupBoxBRAData", -1, 507, 625, 72, 20, kLB, "0xFF", kSystem},
    {"CB_CorruptDataCRC", K::CheckBox, "GroupBoxBRAData", -1, 591, 625, 137, 20, kLB, "Corrupt Data CRC",
     kSystem},
    {"L_TargetDevice", K::Label, "GroupBoxBRAData", -1, 704, 152, 22, 20, kLT, "15", kSystem},
    {"Separator1", K::Separator, "GroupBoxBRAData", -1, 419, 218, 471, 10, kLT, "", kSystem},
    {"Separator2", K::Separator, "GroupBoxBRAData", -1, 419, 648, 471, 10, kLB, "", kSystem},
    {"PopFooterResponse", K::PopupMenu, "GroupBoxBRAData", -1, 537, 662, 88, 22, kLB, "", kSystem, false},
    {"L_BlockCounter", K::Label, "GroupBoxBRAData", -1, 790, 662, 100, 20, kLB, "1/1", kSystem},
    {"CB_HeaderType", K::CheckBox, "GroupBoxBRAData", -1, 419, 152, 96, 20, kLT, "Header Type :", kSystem},
    {"CB_StartAddress", K::CheckBox, "GroupBoxBRAData", -1, 596, 174, 96, 20, kLT, "Start Address :", kSystem},
    {"CB_HeaderCRC", K::CheckBox, "GroupBoxBRAData", -1, 419, 196, 96, 20, kLT, "Header CRC :", kSystem},
    {"CB_NbrOfByte", K::CheckBox, "GroupBoxBRAData", -1, 419, 174, 120, 20, kLT, "Number of bytes :", kSystem},
    {"CB_BRAOpcode", K::CheckBox, "GroupBoxBRAData", -1, 749, 152, 97, 20, kLT, "BRA Opcode :", kSystem},
    {"CB_TargetDevice", K::CheckBox, "GroupBoxBRAData", -1, 596, 152, 102, 20, kLT, "Target Device :", kSystem},
    {"CB_DataBytes", K::CheckBox, "GroupBoxBRAData", -1, 419, 228, 102, 20, kLT, "Data Bytes", kSystem},
    {"CB_DataCRC", K::CheckBox, "GroupBoxBRAData", -1, 419, 625, 76, 20, kLB, "Data CRC :", kSystem},
    {"ListboxData", K::ListBox, "GroupBoxBRAData", -1, 419, 253, 471, 360, kLTB, "", kSystem},
    {"CB_FooterResponse", K::CheckBox, "GroupBoxBRAData", -1, 419, 663, 110, 20, kLB, "Footer Response",
     kSystem},
    {"GroupBox2", K::GroupBox, "TabPanel1", kBra, 399, 52, 531, 62, kLT, "BRA Transaction to Edit / Visualize",
     kSystem},
    {"Label2", K::Label, "GroupBox2", -1, 410, 77, 70, 20, kLT, "Transaction", kSystem},
    {"PopBRATransaction", K::PopupMenu, "GroupBox2", -1, 483, 76, 435, 22, kLT, "", kSystem},
    {"B_Regenerate", K::BevelButton, "TabPanel1", kBra, 790, 713, 140, 22, kLB, "Regenerate BRA file", kSystem},
    {"ProgressBarBRA", K::ProgressBar, "TabPanel1", kBra, 554, 714, 224, 20, kLB, "", kSystem},
    {"L_BRAProgress", K::Label, "TabPanel1", kBra, 399, 713, 151, 20, kLB, "-", kSystem},

    // The size line follows the window's width, as the script list above it does.
    {"L_Warning", K::Label, "TabPanel1", kScript, 184, 712, 750, 20, kLeft | kRight | kBottom, "-", kSystem},
    {"L_XMLWarning", K::Label, "TabPanel1", kXml, 336, 712, 598, 20, kLB, "-", kSystem},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run, and its length follows
// the array when rows are added.
std::span<const ControlRecord> ScriptViewControls() {
  return kControls;
}

}  // namespace corvalis
