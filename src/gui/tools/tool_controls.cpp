/*
 * Holds the layout of two windows as constant tables and hands them out as spans. Each record
 * gives a name, a kind, the position and size, the edges it is locked to, a text and a font. The
 * arrays are static, so a span stays valid for the whole run.
 */
#include "gui/tools/tool_controls.h"

namespace corvalis {

namespace {

using K = ControlKind;
using lock::kBottom;
using lock::kLeft;
using lock::kRight;
using lock::kTop;

constexpr unsigned kLT = kLeft | kTop;
constexpr ControlFont kSystem{};
constexpr ControlFont kBold{true, 0};

// Rows keep a margin of 20 on both sides of the 515 wide content: 20 + 475 = 495, and B_Cancel
// also ends at 347 + 148 = 495. L_Msg fits between the buttons, from 180 to 335. TextArea_Fix is
// the one record locked to all four edges. When moving a record, check its neighbours, since
// nothing here tests for overlap.
const ControlRecord kCheckUpdate[] = {
    {"Label1", K::Label, "", -1, 20, 14, 162, 24, kLT, "Current installed version:", kSystem},
    {"L_CurrentVersion", K::Label, "", -1, 187, 14, 99, 24, kLT, "-", kSystem},
    {"Label2", K::Label, "", -1, 20, 38, 162, 24, kLT, "Server available version:", kSystem},
    {"L_NewVersion", K::Label, "", -1, 187, 38, 99, 24, kLT, "-", kSystem},
    {"Separator1", K::Label, "", -1, 20, 66, 475, 9, kLT, "", kSystem},
    {"Label3", K::Label, "", -1, 20, 74, 146, 24, kLT, "New Features", kSystem},
    {"TextArea_Features", K::TextArea, "", -1, 20, 99, 475, 117, kLeft | kTop | kRight, "", kSystem},
    {"Label4", K::Label, "", -1, 20, 219, 146, 24, kLT, "Bug Fixes", kSystem},
    {"TextArea_Fix", K::TextArea, "", -1, 20, 245, 475, 117, kLeft | kTop | kRight | kBottom, "", kSystem},
    {"B_Download", K::BevelButton, "", -1, 20, 376, 148, 26, kLeft | kBottom, "Download", kSystem},
    {"L_Msg", K::Label, "", -1, 180, 374, 155, 40, kLeft | kRight | kBottom, "", kSystem},
    {"B_Cancel", K::BevelButton, "", -1, 347, 376, 148, 26, kRight | kBottom, "Cancel", kSystem},
};

// The value labels start as a dash. PushButton1 is centred in the width of 253, with 82 to its
// left and 83 to its right.
const ControlRecord kAbout[] = {
    {"Canvas1", K::Label, "", -1, 27, 20, 197, 147, kLT, "", kSystem},
    {"Label1", K::Label, "", -1, 52, 179, 148, 22, kLT, "", kBold},
    {"Label2", K::Label, "", -1, 52, 199, 148, 22, kLT, "", kBold},
    {"StaticText1", K::Label, "", -1, 20, 226, 91, 24, kLT, "Product:", kSystem},
    {"T_Product", K::Label, "", -1, 123, 226, 110, 24, kLT, "-", kSystem},
    {"StaticText2", K::Label, "", -1, 20, 253, 91, 24, kLT, "Version: ", kSystem},
    {"T_Version", K::Label, "", -1, 123, 253, 110, 24, kLT, "-", kSystem},
    {"StaticText8", K::Label, "", -1, 20, 281, 91, 24, kLT, "Release Date:", kSystem},
    {"T_ReleaseDate", K::Label, "", -1, 123, 281, 110, 24, kLT, "-", kSystem},
    {"PushButton1", K::BevelButton, "", -1, 82, 317, 88, 25, kLT, "OK", kSystem},
};

}  // namespace

std::span<const ControlRecord> CheckUpdateControls() {
  return kCheckUpdate;
}

std::span<const ControlRecord> AboutControls() {
  return kAbout;
}

}  // namespace corvalis
