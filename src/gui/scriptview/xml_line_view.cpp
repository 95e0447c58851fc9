/*
 * Shows the XML lines of a build in a list without copying them beforehand: the model fixes its
 * row count when it is made and turns a line into a QString only when asked. The view draws
 * through data, while copying goes from the selected rows through Line to the clipboard, so both
 * give the same text. SetLinesModel has to run before there is anything to select or copy.
 */
#include "gui/scriptview/xml_line_view.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <algorithm>

#include "core/generation/script_build.h"

namespace corvalis {

XmlLinesModel::XmlLinesModel(std::shared_ptr<const ScriptBuild> build, size_t shown, QObject* parent)
    : QAbstractListModel(parent), build_(std::move(build)) {
  const size_t lines = build_ ? build_->xml.size() : 0;
  // The smallest of the three counts, as Qt numbers rows in int: 5000 lines with `shown` 1000 give
  // 1000 rows. Without a build there are 0 rows, so Line returns before it touches build_.
  rows_ = static_cast<int>(std::min({lines, shown, static_cast<size_t>(INT32_MAX)}));
}

int XmlLinesModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is one of the lines, and a line has no children.
  return parent.isValid() ? 0 : rows_;
}

QString XmlLinesModel::Line(int row) const {
  if (row < 0 || row >= rows_) return QString();
  const std::string_view line = build_->xml[static_cast<size_t>(row)];
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

QVariant XmlLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
  return Line(index.row());
}

XmlLineView::XmlLineView(QWidget* parent) : QListView(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The page holds a bounded number of lines: the view measures each once, so that a line wider
  // than the page scrolls into sight instead of being cut.
  setUniformItemSizes(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  setPalette(colours);
  setTabKeyNavigation(false);
  setDragEnabled(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
}

void XmlLineView::SetLinesModel(XmlLinesModel* model) {
  model_ = model;
  setModel(model);
}

QString XmlLineView::SelectedText() const {
  if (model_ == nullptr || selectionModel() == nullptr) return QString();
  QModelIndexList rows = selectionModel()->selectedRows();
  // The selection model promises no order; lines clicked as 7, 2, 5 are copied as 2, 5, 7.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QString text;
  for (const QModelIndex& row : rows) {
    text += model_->Line(row.row());
    text += QLatin1Char('\n');
  }
  return text;
}

void XmlLineView::CopySelection() const {
  const QString text = SelectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

}  // namespace corvalis
