// Rows of the two-column read-only lists of the capture parser (slaves,
// statistics): texts with the few cell formats those lists use.
#pragma once

#include <array>
#include <string>

namespace corvalis {

enum class CellAlign { kDefault, kLeft, kRight };

struct ListCell {
  std::string Text;
  bool Bold = false;
  CellAlign Align = CellAlign::kDefault;
  bool BottomLine = false;  // a thin solid line along the cell's bottom

  bool operator==(const ListCell&) const = default;
};

struct ListRow {
  std::array<ListCell, 2> Cells;

  bool operator==(const ListRow&) const = default;
};

}  // namespace corvalis
