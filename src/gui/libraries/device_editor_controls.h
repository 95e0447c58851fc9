// The layout of the device library editor: its 33 controls in order of creation, the column
// widths of its six lists and the alignment of its labels.
#pragma once

#include <Qt>
#include <span>

#include "gui/layout/control_table.h"

namespace corvalis {

// Size of the editor's content area (fixed).
inline constexpr int kDeviceEditorWidth = 741;
inline constexpr int kDeviceEditorHeight = 645;

std::span<const ControlRecord> DeviceEditorControls();

struct DeviceEditorListSpec {
  const char* name;
  int columns;
  const char* widths;  // column-widths text: "20,150", "20,80,80,*"
};
std::span<const DeviceEditorListSpec> DeviceEditorLists();

struct DeviceEditorLabelSpec {
  const char* name;
  Qt::Alignment alignment;
};
std::span<const DeviceEditorLabelSpec> DeviceEditorLabels();

}  // namespace corvalis
