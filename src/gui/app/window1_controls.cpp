#include "gui/app/window1_controls.h"

#include "gui/app/pictures.h"

namespace corvalis {

namespace {

using K = ControlKind;
using lock::kBottom;
using lock::kLeft;
using lock::kRight;
using lock::kTop;

constexpr unsigned kLT = kLeft | kTop;
constexpr ControlFont kSystem{};
constexpr ControlFont kButton{true, 11};  // the insert buttons' captions
constexpr ControlFont kBold{true, 0};

// Page 0 of the tab panel is "Sequence of Events", page 1 "Traffic Initialization".
constexpr int kEvents = 0;

const ControlRecord kControls[] = {
    {"TabPanel2", K::TabPanel, "", -1, 20, 9, 892, 561, kLeft | kTop | kRight,
     "Sequence of Events\nTraffic Initialization", kSystem},
    {"EventListbox", K::ListBox, "TabPanel2", kEvents, 251, 115, 649, 396, kLeft | kTop | kRight | kBottom,
     "", kSystem},
    {"B_LoopBegin", K::BevelButton, "TabPanel2", kEvents, 356, 52, 100, 24, kLT, "Loop Begin", kButton, true,
     &Pictures::B6},
    {"B_FrameStart", K::BevelButton, "TabPanel2", kEvents, 251, 81, 100, 24, kLT, "Frame Start", kButton,
     true, &Pictures::B6},
    {"B_COMMENT", K::BevelButton, "TabPanel2", kEvents, 776, 52, 100, 24, kLT, "Comment", kButton, true,
     &Pictures::B6},
    {"B_LoopEnd", K::BevelButton, "TabPanel2", kEvents, 356, 81, 100, 24, kLT, "Loop End", kButton, true,
     &Pictures::B6},
    // (The "Hardware Control" and "Boot Information" groups of the second page come here.)
    {"B_DataLineError", K::BevelButton, "TabPanel2", kEvents, 671, 81, 100, 24, kLT, "Data Line Error",
     kButton, true, &Pictures::B6},
    // (The "Data Stream Content Management" group of the second page comes here.)
    {"B_StopStream", K::BevelButton, "TabPanel2", kEvents, 461, 81, 100, 24, kLT, "Stop Stream", kButton,
     true, &Pictures::B6},
    {"B_StartStream", K::BevelButton, "TabPanel2", kEvents, 461, 52, 100, 24, kLT, "Start Stream", kButton,
     true, &Pictures::B6},
    {"B_Reset", K::BevelButton, "TabPanel2", kEvents, 251, 52, 100, 24, kLT, "Bus Reset", kButton, true,
     &Pictures::B6},
    {"B_SetPDM", K::BevelButton, "TabPanel2", kEvents, 566, 81, 100, 24, kLT, "PDM Enable", kButton, true,
     &Pictures::B6},

    {"GroupBox3", K::GroupBox, "TabPanel2", kEvents, 35, 204, 204, 346, kLT, "General Purpose Macros",
     kSystem},
    {"B_ConfigDataPort", K::BevelButton, "GroupBox3", -1, 50, 337, 174, 24, kLT, "CONFIGURE DATA PORT",
     kButton, true, &Pictures::B4},
    {"B_DeviceEnum", K::BevelButton, "GroupBox3", -1, 50, 230, 174, 24, kLT, "DEVICE ENUMERATION", kButton,
     true, &Pictures::B5},
    {"B_SetFrameShape", K::BevelButton, "GroupBox3", -1, 50, 257, 174, 24, kLT, "SET FRAME SHAPE", kButton,
     true, &Pictures::B5},
    {"B_PrepareChannels", K::BevelButton, "GroupBox3", -1, 50, 311, 174, 24, kLT, "PREPARE CHANNELS", kButton,
     true, &Pictures::B4},
    {"B_SendMessage", K::BevelButton, "GroupBox3", -1, 50, 511, 174, 24, kLT, "SEND DEBUG MESSAGE", kButton,
     true, &Pictures::B1},
    {"B_ConfigureChannels", K::BevelButton, "GroupBox3", -1, 50, 363, 174, 24, kLT, "CONFIGURE CHANNELS",
     kButton, true, &Pictures::B4},
    {"B_PrepareClockStop", K::BevelButton, "GroupBox3", -1, 50, 416, 174, 24, kLT, "PREPARE CLOCK STOP",
     kButton, true, &Pictures::B2},
    {"B_ActivateClockStop1", K::BevelButton, "GroupBox3", -1, 50, 442, 174, 24, kLT, "ACTIVATE CLOCK STOP",
     kButton, true, &Pictures::B2},
    {"B_SetPcmoClk", K::BevelButton, "GroupBox3", -1, 50, 389, 174, 24, kLT, "SET PCMO CLOCK", kButton, true,
     &Pictures::B4},
    {"B_SetPageAddress", K::BevelButton, "GroupBox3", -1, 50, 284, 174, 24, kLT, "SET PAGE ADDRESS", kButton,
     true, &Pictures::B5},
    {"B_ChangeClockGear", K::BevelButton, "GroupBox3", -1, 50, 467, 174, 24, kLT, "CHANGE CLOCK GEAR",
     kButton, true, &Pictures::B2},

    {"GroupBox1", K::GroupBox, "TabPanel2", kEvents, 35, 46, 204, 146, kLT, "Control Words", kSystem},
    {"B_PingFrame", K::BevelButton, "GroupBox1", -1, 50, 72, 174, 24, kLT, "PING", kButton, true,
     &Pictures::B3},
    {"B_UserFrame", K::BevelButton, "GroupBox1", -1, 50, 159, 174, 24, kLT, "USER DEFINED", kButton, true,
     &Pictures::B3},
    {"B_ReadFrame", K::BevelButton, "GroupBox1", -1, 50, 101, 174, 24, kLT, "READ", kButton, true,
     &Pictures::B3},
    {"B_WriteFrame", K::BevelButton, "GroupBox1", -1, 50, 130, 174, 24, kLT, "WRITE", kButton, true,
     &Pictures::B3},
    // (The remaining controls of the second page come here.)
    {"B_SetSSP", K::BevelButton, "TabPanel2", kEvents, 566, 52, 100, 24, kLT, "Set SSP", kButton, true,
     &Pictures::B6},
    {"B_ClockPause", K::BevelButton, "TabPanel2", kEvents, 671, 52, 100, 24, kLT, "Clock Pause", kButton,
     true, &Pictures::B6},
    {"T_EventComment", K::TextArea, "TabPanel2", kEvents, 251, 514, 649, 36, kLeft | kRight | kBottom, "",
     kSystem},

    // "Script Post Processing", under the tab panel.
    {"GroupBox4", K::GroupBox, "", -1, 20, 574, 891, 82, kLeft | kRight | kBottom, "Script Post Processing",
     kSystem},
    {"B_Finalize", K::BevelButton, "GroupBox4", -1, 809, 596, 90, 44, kTop | kRight, "FINALIZE", kBold},
    {"CB_PingInsert", K::CheckBox, "GroupBox4", -1, 29, 601, 210, 20, kLT,
     "Insert a PING frame at least every", kSystem},
    {"T_PingFrame", K::TextField, "GroupBox4", -1, 244, 600, 43, 20, kLT, "32", kSystem},
    {"Label2", K::Label, "GroupBox4", -1, 294, 601, 52, 20, kLT, "frames", kSystem},
    {"CB_AckAllFrames", K::CheckBox, "GroupBox4", -1, 355, 601, 179, 20, kLT, "ACK READ / WRITE frames",
     kSystem},
    {"CB_EnableVCD", K::CheckBox, "GroupBox4", -1, 539, 601, 138, 20, kLT, "Enable VCD output", kSystem},
    {"B_SendToTG", K::BevelButton, "GroupBox4", -1, 707, 596, 90, 44, kTop | kRight, "SEND TO TG", kBold},
    {"CB_EnableAutoRestart", K::CheckBox, "GroupBox4", -1, 29, 626, 210, 20, kLT,
     "Enable Clock Stop auto restart after ", kSystem},
    {"Label29", K::Label, "GroupBox4", -1, 294, 626, 52, 20, kLT, "ms", kSystem},
    {"T_RestartDelay", K::TextField, "GroupBox4", -1, 244, 625, 43, 20, kLT, "200", kSystem, false},
};

}  // namespace

std::span<const ControlRecord> Window1Controls() {
  return kControls;
}

}  // namespace corvalis
