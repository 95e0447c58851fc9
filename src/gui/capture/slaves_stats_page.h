// The "Slaves" and "Statistics" pages of the capture parser window: the two read-only two-column
// lists ListboxSlaves and ListboxStats, the manufacturer table the slave list names makers from,
// and the File menu's "Export Current Register List".
#pragma once

#include <vector>

#include "core/capture/capture_list_rows.h"
#include "gui/capture/parser_window.h"

class QTreeWidget;

namespace corvalis {

// Item data role of a list cell that carries a thin line along its bottom (bool).
inline constexpr int kBottomLineRole = Qt::UserRole + 1;

// Replaces the rows of a two-column list by `rows`, with their bold, alignment and bottom-line
// formats, in one go (nothing yields to the event loop meanwhile).
void FillCaptureList(QTreeWidget* list, const std::vector<ListRow>& rows);

class SlavesStatsPage : public ParserPageController {
 public:
  explicit SlavesStatsPage(ZelParser& window);

  // Hooks: RefreshSlaveListBox, RefreshStatistics, LoadManID, ExportRegisterList.
  void RefreshSlaveListBox();
  void RefreshStatistics();
  void LoadManID();
  void ExportRegisterList();

 private:
  QTreeWidget* slaves_ = nullptr;
  QTreeWidget* stats_ = nullptr;
};

}  // namespace corvalis
