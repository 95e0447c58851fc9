#include "gui/app/window1_controls.h"

#include "gui/shared/pictures.h"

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
constexpr int kTraffic = 1;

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
    // "Traffic Initialization": "Hardware Control" and "Boot Information".
    {"GroupBox5", K::GroupBox, "TabPanel2", kTraffic, 35, 54, 276, 261, kLT, "Hardware Control", kSystem},
    {"Label3", K::Label, "GroupBox5", -1, 48, 81, 146, 24, kLT, "DododOzer signaling Level", kSystem},
    {"T_SWLevel", K::TextField, "GroupBox5", -1, 207, 82, 54, 24, kLT, "1.8", kSystem},
    {"Label4", K::Label, "GroupBox5", -1, 268, 82, 14, 24, kLT, "V", kSystem},
    {"Label7", K::Label, "GroupBox5", -1, 268, 111, 14, 24, kLT, "V", kSystem},
    {"T_ClkLevel", K::TextField, "GroupBox5", -1, 207, 111, 54, 24, kLT, "3.3", kSystem},
    {"Label8", K::Label, "GroupBox5", -1, 48, 110, 146, 24, kLT, "Ext. Clock signaling Level", kSystem},
    {"CB_BH_Enable", K::CheckBox, "GroupBox5", -1, 46, 137, 164, 24, kLT, "Enable Bus Hold", kSystem},
    {"Label16", K::Label, "GroupBox5", -1, 48, 222, 92, 24, kLT, "Clock Source", kSystem},
    {"PopClkSource", K::PopupMenu, "GroupBox5", -1, 150, 223, 111, 22, kLT, "", kSystem},
    {"CB_BypassPLL", K::CheckBox, "GroupBox5", -1, 46, 189, 250, 24, kLT, "Bypass PLL (direct injection)", kSystem},
    {"CB_ClkZin", K::CheckBox, "GroupBox5", -1, 46, 163, 134, 24, kLT, "Ext. Clk Zin=50R", kSystem},
    {"Label19", K::Label, "GroupBox5", -1, 268, 250, 31, 24, kLT, "MHz", kSystem},
    {"PopBCKI", K::ComboBox, "GroupBox5", -1, 150, 251, 111, 24, kLT, "", kSystem},
    {"Label10", K::Label, "GroupBox5", -1, 48, 250, 100, 24, kLT, "Auxiliary Clock", kSystem},
    {"Label27", K::Label, "GroupBox5", -1, 48, 278, 92, 24, kLT, "Clock Output", kSystem},
    {"PopClkOutput", K::PopupMenu, "GroupBox5", -1, 150, 279, 111, 22, kLT, "", kSystem},
    {"GroupBox6", K::GroupBox, "TabPanel2", kTraffic, 323, 54, 289, 115, kLT, "Boot Information", kSystem},
    {"Label9", K::Label, "GroupBox6", -1, 336, 81, 110, 24, kLT, "Bus Frequency", kSystem},
    {"Label12", K::Label, "GroupBox6", -1, 336, 109, 110, 24, kLT, "Frame Row #", kSystem},
    {"Label14", K::Label, "GroupBox6", -1, 336, 138, 110, 24, kLT, "Frame Column #", kSystem},
    {"PopBootColumns", K::PopupMenu, "GroupBox6", -1, 451, 138, 152, 24, kLT, "", kSystem},
    {"PopBootRows", K::PopupMenu, "GroupBox6", -1, 451, 110, 152, 24, kLT, "", kSystem},
    {"PopBootFrequency", K::ComboBox, "GroupBox6", -1, 451, 81, 109, 24, kLT, "", kSystem},
    {"Label17", K::Label, "GroupBox6", -1, 568, 80, 31, 24, kLT, "MHz", kSystem},
    {"B_DataLineError", K::BevelButton, "TabPanel2", kEvents, 671, 81, 100, 24, kLT, "Data Line Error",
     kButton, true, &Pictures::B6},
    // "Traffic Initialization": "Data Stream Content Management".
    {"GroupBox7", K::GroupBox, "TabPanel2", kTraffic, 35, 326, 862, 235, kLeft | kTop | kRight | kBottom,
     "Data Stream Content Management", kSystem},
    {"StreamListBox", K::ListBox, "GroupBox7", -1, 48, 387, 835, 164, kLeft | kTop | kRight | kBottom, "", kSystem},
    {"B_AddStream", K::BevelButton, "GroupBox7", -1, 48, 354, 120, 24, kLT, "Add TG Stream", kButton, true,
     &Pictures::B6},
    {"CB_PCMOTrack", K::CheckBox, "GroupBox7", -1, 434, 356, 212, 20, kTop | kRight,
     "PCM/PDM output port tracks Slave", kSystem},
    {"ComboTrackAddress", K::ComboBox, "GroupBox7", -1, 649, 354, 50, 22, kTop | kRight, "", kSystem, false},
    {"Label1", K::Label, "GroupBox7", -1, 708, 356, 36, 20, kTop | kRight, ", Port ", kSystem},
    {"ComboTrackPort", K::ComboBox, "GroupBox7", -1, 746, 354, 50, 22, kTop | kRight, "", kSystem, false},
    {"Label20", K::Label, "GroupBox7", -1, 804, 356, 77, 20, kTop | kRight, "configuration", kSystem},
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
    // "Traffic Initialization": "Multi Purpose Connector Configuration", the frame-sync row and
    // "Script Description".
    {"GroupBox9", K::GroupBox, "TabPanel2", kTraffic, 323, 173, 289, 142, kLT,
     "Multi Purpose Connector Configuration", kSystem},
    {"Label5", K::Label, "GroupBox9", -1, 510, 194, 14, 24, kLT, "V", kSystem},
    {"T_GPILevel", K::TextField, "GroupBox9", -1, 451, 194, 54, 24, kLT, "3.3", kSystem},
    {"Label6", K::Label, "GroupBox9", -1, 336, 193, 110, 24, kLT, "Signaling Level", kSystem},
    {"PopPDMSetup", K::PopupMenu, "GroupBox9", -1, 451, 223, 148, 24, kLT, "", kSystem},
    {"Label28", K::Label, "GroupBox9", -1, 336, 222, 103, 24, kLT, "Operation Mode", kSystem},
    {"PopPCMClock", K::PopupMenu, "GroupBox9", -1, 451, 251, 148, 24, kLT, "", kSystem, false},
    {"L_BitClkRef", K::Label, "GroupBox9", -1, 336, 250, 110, 24, kLT, "Bit Clock Reference", kSystem, false},
    {"L_Clock", K::Label, "GroupBox9", -1, 336, 278, 110, 24, kLT, "Sample Rate", kSystem},
    {"L_ClkUnit", K::Label, "GroupBox9", -1, 575, 279, 24, 24, kLT, "kHz", kSystem},
    {"PopSampleRate", K::PopupMenu, "GroupBox9", -1, 451, 279, 112, 24, kLT, "", kSystem},
    {"Label24", K::Label, "TabPanel2", kTraffic, 705, 290, 194, 24, kLT, "consecutive Frame sync errors", kSystem},
    {"T_FrameSyncErrors", K::TextField, "TabPanel2", kTraffic, 668, 291, 32, 24, kLT, "0", kSystem},
    {"Label23", K::Label, "TabPanel2", kTraffic, 624, 291, 44, 23, kLT, "Ignore", kSystem},
    {"GroupBox11", K::GroupBox, "TabPanel2", kTraffic, 624, 54, 273, 224, kLeft | kTop | kRight, "Script Description",
     kSystem},
    {"Label25", K::Label, "GroupBox11", -1, 635, 81, 52, 24, kLT, "Creator", kSystem},
    {"T_Creator", K::TextField, "GroupBox11", -1, 689, 82, 194, 24, kLeft | kTop | kRight, "", kSystem},
    {"T_ScriptDef", K::TextArea, "GroupBox11", -1, 635, 146, 248, 123, kLeft | kTop | kRight, "", kSystem},
    {"Label26", K::Label, "GroupBox11", -1, 635, 118, 256, 24, kLT, "Describe the functionality of the script",
     kSystem},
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
