// Editing the register signals of the GPI logic analyser: the five tables of
// Module1 (iGPISlave, iGPIReg, iGPIMask, strGPILabel, strGPISearchValue)
// change only through these functions, which keep them in step (entry k of
// each is signal k, row k of the signal list). Each says what the window must
// do afterwards: nothing, redraw, or rebuild the trace model and redraw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/zel_capture.h"
#include "core/model/module1.h"

namespace corvalis {

enum class GpiListChange { kNone = 0, kRedraw = 1, kRebuild = 2 };

namespace gpi_signal_list {
inline constexpr int64_t kHeadingHeight = 16;  // a press at y <= 16 falls on the heading row
inline constexpr int64_t kSlvColumnEnd = 33;   // the "Slv" column takes x = 0 to 32
}  // namespace gpi_signal_list

// A press on the list at (x, y), y counted from the top of the heading row:
// below the last row (no row under the pointer) in the "Slv" column it
// appends signal n = 0, register 0, mask 255, "Signal n", no search text.
// True when a signal was added (the window then shows its row; nothing is
// rebuilt).
bool ListboxSignal_MouseDown(Module1Module& module1, int64_t x, int64_t y, bool rowUnderPointer);

// The register cell's text for a value: "0x" and 4 digits below 0x10000, else 8.
std::string RegisterCellText(int64_t value);

// An in-place edit of cell (row, column) committed with `text`. Register
// (column 1): `iValReg` when a register was chosen from the menu (then
// cleared), else the text's value; the cell is rewritten (CellText). Mask
// (2): the text's value; the cell keeps the text. Label (3), Search (4): the
// text. A changed register or mask asks for a rebuild, a changed label for a
// redraw, a search text for nothing.
struct GpiCellCommit {
  GpiListChange Change = GpiListChange::kNone;
  std::optional<std::string> CellText;  // the cell's new text, when it changes
};
GpiCellCommit ListboxSignal_CellAction(Module1Module& module1, int64_t& iValReg, int64_t row, int64_t column,
                                       const std::string& text);

// Signal `row` removed from every table; false (nothing changed) when there
// is no such row. The other labels keep their numbers.
bool DeleteSignal(Module1Module& module1, int64_t row);

// Signal `from` moved so that it ends at index `to`, the others keeping their
// order; false when either index is outside the tables or they are equal.
bool MoveSignal(Module1Module& module1, int64_t from, int64_t to);

// The entries of the signal list's context menu for a click on (row,
// column): on "Slv" every captured slave's address once, ascending ("Slave
// 3"); on "Register" the captured registers of the row's slave (the
// integer of `slvText`), ascending ("Register 0x0040", 8 digits from
// 0x10000 on); none elsewhere, and none below the last row (row -1).
std::vector<std::string> ListboxSignal_ConstructContextualMenu(const ZelCapture& capture,
                                                               const Module1Module& module1, int64_t row,
                                                               int64_t column, const std::string& slvText);

// A menu entry chosen for (row, column). Slave: the address stored, the
// "Slv" cell shows it. Register: the address stored; with a Register editor
// open its text shows the address and iValReg holds it until the edit is
// committed; without one the cell shows it at once. A changed slave or
// register asks for a rebuild. Nothing for row -1 or another column.
struct GpiMenuChoice {
  GpiListChange Change = GpiListChange::kNone;
  std::optional<std::string> Text;  // for the cell, or for the open editor
};
GpiMenuChoice ListboxSignal_ContextualMenuAction(Module1Module& module1, int64_t& iValReg, int64_t row,
                                                 int64_t column, const std::string& entry, bool editorOpen);

}  // namespace corvalis
