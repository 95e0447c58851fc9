// Reading the finalize-script window's pages as they are drawn: the cells of the script list and
// the lines of the XML page, through their models.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QString>

#include "gui/scriptview/script_list_view.h"
#include "gui/scriptview/script_view.h"
#include "gui/scriptview/xml_line_view.h"

namespace corvalis::script_rows {

inline ScriptListModel& Rows(const ScriptView& view) {
  return *view.ScriptRows();
}
inline int RowCount(const ScriptView& view) {
  return view.ScriptRows()->rowCount();
}
inline QVariant Data(const ScriptView& view, int row, int column, int role) {
  const ScriptListModel& model = *view.ScriptRows();
  return model.data(model.index(row, column), role);
}
inline QString Text(const ScriptView& view, int row, int column) {
  return Data(view, row, column, Qt::DisplayRole).toString();
}
inline QColor Background(const ScriptView& view, int row, int column) {
  return Data(view, row, column, Qt::BackgroundRole).value<QBrush>().color();
}
inline QColor Foreground(const ScriptView& view, int row, int column) {
  return Data(view, row, column, Qt::ForegroundRole).value<QBrush>().color();
}
inline bool Bold(const ScriptView& view, int row, int column) {
  return Data(view, row, column, Qt::FontRole).value<QFont>().bold();
}
// Opens or closes the entry row `row` as the user does with its arrow.
inline void SetOpen(ScriptView& view, int row, bool open) {
  ScriptListModel& model = *view.ScriptRows();
  model.SetOpen(model.PlaceOf(row).entry, open);
}
// The lines of the XML page, each followed by a line end.
inline QString XmlPageText(const ScriptView& view) {
  const XmlLinesModel& lines = *view.XmlLines();
  QString text;
  for (int i = 0; i < lines.rowCount(); ++i) text += lines.Line(i) + QLatin1Char('\n');
  return text;
}

}  // namespace corvalis::script_rows
