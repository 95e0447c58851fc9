// The "Finalized Script" list of the finalize-script window: a flat table over the script entries
// of a build, one row per entry, and below an opened entry one row per parameter and per frame.
// Rows are formatted when they are drawn (number, name, summary, the colours of the name, bold
// names of entries and frames); the model holds only the few entries the user opened and a small
// cache of the rows last drawn, so a script of millions of entries costs the view a few bytes a
// row and opens at once.
#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvalis {

struct ScriptBuild;

class ScriptListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Where a row of the list lies: entry `entry`, and `child` -1 for the entry's own row, else the
  // index of its parameter row (below ParameterCount) or frame row.
  struct Place {
    int64_t entry = -1;
    int64_t child = -1;
  };

  explicit ScriptListModel(std::shared_ptr<const ScriptBuild> build, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Number of entries of the script.
  int64_t EntryCount() const;
  Place PlaceOf(int row) const;
  // The row of entry `entry`'s own row.
  int RowOf(int64_t entry) const;
  bool IsOpen(int64_t entry) const;
  // Opens an entry (adds its parameter and frame rows below it) or closes it (drops them).
  void SetOpen(int64_t entry, bool open);

 private:
  struct ChildRow {
    QString name;
    QString value;
    bool bold = false;
  };
  struct OpenEntry {
    int64_t entry = 0;
    std::vector<ChildRow> children;
  };
  struct EntryRow {
    QString name;
    QString summary;
  };

  const EntryRow& RowTexts(int64_t entry) const;
  std::vector<OpenEntry>::const_iterator FindOpen(int64_t entry) const;

  std::shared_ptr<const ScriptBuild> build_;
  std::vector<OpenEntry> open_;  // sorted by entry
  mutable QCache<int64_t, EntryRow> rows_;
};

// The view of the list: entry rows open and close by their arrow, a double click, or the Right and
// Left keys; Tab moves the focus on.
class ScriptListView : public QTableView {
  Q_OBJECT

 public:
  explicit ScriptListView(QWidget* parent = nullptr);

  // Shows `model` (owned by the caller or parented to it), with the number column wide enough for
  // the number of the last entry.
  void SetScriptModel(ScriptListModel* model);
  ScriptListModel* ScriptModel() const { return model_; }

  // Width of the arrow area at the left of the number column.
  static constexpr int kArrowWidth = 20;
  // Opens or closes the entry of `row` (a child row: its entry).
  void ToggleRow(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ScriptListModel* model_ = nullptr;
};

}  // namespace corvalis
