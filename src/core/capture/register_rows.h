// The register list of the register tab: the end-frame rule that picks the
// value a register history holds as of a frame, and the texts of one row.
// The export and the mismatch comparison use the same rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/capture/zel_capture.h"
#include "core/model/capture_records.h"
#include "core/model/device.h"

namespace corvalis {

// The four access histories of a register, in the order of the list's value
// columns ("CW Wr", "CW Rd", "BRA Wr", "BRA Rd").
enum class RegisterHistory : int { kCWWrite = 0, kCWRead = 1, kBRAWrite = 2, kBRARead = 3 };

// Columns of the register list.
constexpr int kRegisterIndexColumn = 0;
constexpr int kRegisterAddressColumn = 1;
constexpr int kRegisterFirstValueColumn = 2;
constexpr int kRegisterColumnCount = 6;

// The history a value column (2..5) shows; nullopt for any other column.
std::optional<RegisterHistory> HistoryOfColumn(int column);

// The value of one history as of `endFrame`: the entry nearest the end of the
// history whose frame is at or before the end frame (compared unsigned);
// nullopt when there is none. Two entries in one frame give the later one.
// A frame list shorter than its value list throws std::out_of_range.
std::optional<uint8_t> EndFrameValue(std::span<const uint8_t> values, std::span<const uint32_t> frames,
                                     uint32_t endFrame);
std::optional<uint8_t> EndFrameValue(const ZELRegister& reg, RegisterHistory history, uint32_t endFrame);

// The value and frame lists of one history.
HistoryColumn<uint8_t> HistoryValues(const ZELRegister& reg, RegisterHistory history);
HistoryColumn<uint32_t> HistoryFrames(const ZELRegister& reg, RegisterHistory history);
// The access kind of a history.
AccessKind KindOfHistory(RegisterHistory history);

// "#" cell: the index in decimal, at least six digits ("000007").
std::string RegisterIndexText(uint64_t index);
// The register index a "#" cell names: blanks trimmed, read as decimal; -1
// when the text holds no digits.
int64_t RegisterIndexOfText(const std::string& text);
// "Address" cell: "0x" and four digits below 0x10000, all digits above
// ("0x0005", "0x18000").
std::string RegisterAddressText(uint32_t address);
// A value cell: "0x" and two digits, or "" for no value.
std::string RegisterValueText(std::optional<uint8_t> value);

// The texts of one row of the register list.
struct RegisterRowTexts {
  std::array<std::string, kRegisterColumnCount> Cells;
};

// The row of register `index` of `device` as of the device's iRegEndFrame.
// An index past CapturedRegisters, or a missing register, throws
// std::out_of_range.
RegisterRowTexts RegisterRow(const Device& device, size_t index);


// The list's sort-column rule: true means "do not sort" (every column after
// "Address"). "#" and "Address" sort by their text as it stands.
bool ListboxRegister_SortColumn(int column);

}  // namespace corvalis
