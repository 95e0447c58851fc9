/*
 * Holds the device library editor's layout as constant tables and hands them out as read-only
 * spans. One table places the controls, and two smaller ones give the list columns and the label
 * alignments. The tables are tied together by control name alone, so each name in the two smaller
 * tables must also occur in the control table, and renaming a control means changing both places.
 * The arrays have static storage, so the spans stay valid for the whole run.
 */
#include "gui/libraries/device_editor_controls.h"

namespace corvalis {

namespace {

using K = ControlKind;

constexpr unsigned kLT = lock::kLeft | lock::kTop;
constexpr ControlFont kSystem{};
constexpr ControlFont kSquare{false, 18};  // "+" and "-"

// Pages of TabPanel1.
constexpr int kPorts = 0;
// These numbers are positions in the caption text of TabPanel1, "Data Ports\nRegisters": 0 is the
// first line, 1 the second. Reordering the captions means renumbering here.
constexpr int kRegisters = 1;

// Places are in the coordinates of the content area, also for controls on a tab page:
// ListboxRegister ends at 446 + 160 = 606, above the panel's bottom edge at 192 + 433 = 625 but
// beyond the panel's own height of 433. Controls without a parent carry an empty parent name and
// page -1. TabPanel1 stands before the records that name it as parent. Controls of different pages
// may share a place, as ListboxPort and ListboxRange do.
const ControlRecord kControls[] = {
    {"ImageWellDevLogo", K::ImageWell, "", -1, 598, 50, 100, 100, kLT, "", kSystem},
    {"ListboxDevice", K::ListBox, "", -1, 40, 50, 546, 130, kLT, "", kSystem},
    {"B_AddDevice", K::BevelButton, "", -1, 39, 20, 40, 30, kLT, "+", kSquare},
    {"L_ManID", K::Label, "", -1, 339, 20, 362, 24, kLT, "Manufacturer:", kSystem},
    {"Label1", K::Label, "", -1, 598, 156, 100, 20, kLT, "Device Icon", kSystem},
    {"B_RemoveDevice", K::BevelButton, "", -1, 79, 20, 40, 30, kLT, "-", kSquare},
    {"L_ManID12", K::Label, "", -1, 133, 20, 194, 24, kLT, "Device list", kSystem},
    {"TabPanel1", K::TabPanel, "", -1, 20, 192, 701, 433, kLT, "Data Ports\nRegisters", kSystem},
    {"PopPortType", K::PopupMenu, "TabPanel1", kPorts, 120, 402, 80, 22, kLT, "", kSystem, false},
    {"L_PortType", K::Label, "TabPanel1", kPorts, 40, 403, 74, 20, kLT, "Port 1 type", kSystem},
    {"L_ManID1", K::Label, "TabPanel1", kPorts, 132, 230, 456, 20, kLT, "Port list of the selected device",
     kSystem},
    {"B_RemovePort", K::BevelButton, "TabPanel1", kPorts, 79, 230, 40, 30, kLT, "-", kSquare, false},
    {"Label2", K::Label, "TabPanel1", kPorts, 600, 365, 100, 20, kLT, "Port Icon", kSystem},
    {"ImageWellPortLogo", K::ImageWell, "TabPanel1", kPorts, 600, 260, 100, 100, kLT, "", kSystem},
    {"B_AddPort", K::BevelButton, "TabPanel1", kPorts, 39, 230, 40, 30, kLT, "+", kSquare, false},
    {"ListboxPort", K::ListBox, "TabPanel1", kPorts, 40, 260, 548, 129, kLT, "", kSystem},
    {"L_ManID1111", K::Label, "TabPanel1", kRegisters, 475, 416, 225, 20, kLT,
     "Bit Fields of the selected register", kSystem},
    {"B_RemoveBitField", K::BevelButton, "TabPanel1", kRegisters, 428, 416, 40, 30, kLT, "-", kSquare, false},
    {"B_RemoveRegister", K::BevelButton, "TabPanel1", kRegisters, 79, 416, 40, 30, kLT, "-", kSquare, false},
    {"L_ManID111", K::Label, "TabPanel1", kRegisters, 132, 416, 245, 20, kLT,
     "Register list of the selected device", kSystem},
    {"B_RemoveRange", K::BevelButton, "TabPanel1", kRegisters, 79, 230, 40, 30, kLT, "-", kSquare, false},
    {"L_ManID11", K::Label, "TabPanel1", kRegisters, 132, 230, 456, 20, kLT,
     "Register Range list of the selected device", kSystem},
    {"Label3", K::Label, "TabPanel1", kRegisters, 600, 365, 100, 20, kLT, "Range Icon", kSystem},
    {"ImageWellRangeLogo", K::ImageWell, "TabPanel1", kRegisters, 600, 260, 100, 100, kLT, "", kSystem},
    {"ListboxRange", K::ListBox, "TabPanel1", kRegisters, 40, 260, 548, 129, kLT, "", kSystem},
    {"B_AddRange", K::BevelButton, "TabPanel1", kRegisters, 39, 230, 40, 30, kLT, "+", kSquare, false},
    {"B_AddRegister", K::BevelButton, "TabPanel1", kRegisters, 39, 416, 40, 30, kLT, "+", kSquare, false},
    {"ListboxRegister", K::ListBox, "TabPanel1", kRegisters, 40, 446, 337, 160, kLT, "", kSystem},
    {"B_AddBitField", K::BevelButton, "TabPanel1", kRegisters, 388, 416, 40, 30, kLT, "+", kSquare, false},
    {"ListboxBitField", K::ListBox, "TabPanel1", kRegisters, 389, 446, 311, 160, kLT, "", kSystem},
    {"ListboxPortReg", K::ListBox, "TabPanel1", kPorts, 40, 436, 548, 160, kLT, "", kSystem, false},
    {"B_Reset", K::BevelButton, "TabPanel1", kPorts, 508, 402, 80, 22, kLT, "Reset", kSystem, false},
    {"Separator2", K::Separator, "TabPanel1", kRegisters, 40, 396, 660, 12, kLT, "", kSystem},
};

// The widths text may name fewer columns than the list has: ListboxDevice has 8 columns and two
// widths, and ListboxPortReg ends in a comma with nothing after it for its fourth column.
const DeviceEditorListSpec kLists[] = {
    {"ListboxDevice", 8, "20,150"},       {"ListboxPort", 3, "20,60"},
    {"ListboxPortReg", 4, "120,150,40,"}, {"ListboxRange", 4, "20,80,80,*"},
    {"ListboxRegister", 4, "20,80,36"},   {"ListboxBitField", 4, "20,40,40,*"},
};

// Covers each Label record of kControls. L_PortType is set to the right so that its text ends
// beside its popup: the label ends at 40 + 74 = 114 and PopPortType starts at 120.
const DeviceEditorLabelSpec kLabels[] = {
    {"L_ManID12", Qt::AlignCenter},  {"L_ManID", Qt::AlignLeft | Qt::AlignVCenter},
    {"Label1", Qt::AlignCenter},     {"L_ManID1", Qt::AlignCenter},
    {"Label2", Qt::AlignCenter},     {"L_PortType", Qt::AlignRight | Qt::AlignVCenter},
    {"L_ManID11", Qt::AlignCenter},  {"Label3", Qt::AlignCenter},
    {"L_ManID111", Qt::AlignCenter}, {"L_ManID1111", Qt::AlignCenter},
};

}  // namespace

std::span<const ControlRecord> DeviceEditorControls() {
  return kControls;
}

std::span<const DeviceEditorListSpec> DeviceEditorLists() {
  return kLists;
}

std::span<const DeviceEditorLabelSpec> DeviceEditorLabels() {
  return kLabels;
}

}  // namespace corvalis
