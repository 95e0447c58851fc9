// The slave list: a block per captured slave at bus addresses 1 to 11 with
// its device ID decoded, then the members of slave groups 1 and 2.
#pragma once

#include <string>
#include <vector>

#include "core/capture/capture_list_rows.h"
#include "core/libraries/device_editor_manufacturers.h"
#include "core/capture/zel_capture.h"
#include "core/model/device.h"

namespace corvalis {

// The six field rows of one slave's block (Manufacturer ID, Part ID, Unique
// ID, Version, Class, Group), labels right-aligned.
std::vector<ListRow> SlaveFieldRows(const Device& device, const ManufacturerTable& table);

// Rebuilds `rows` for the capture. Returns false at a missing device record
// (the rows appended until then stay), true otherwise.
bool RefreshSlaveListBox(const ZelCapture& capture, const ManufacturerTable& table, std::vector<ListRow>& rows);

}  // namespace corvalis
