// The "XML content" page of the finalize-script window: a read-only list of the lines of a build's
// XML script (its first `shown` lines), read from the build when they are drawn. The user selects
// lines with the mouse (click, Shift+click, Ctrl+click) or all of them, and copies the selected
// lines; Tab moves the focus on.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <cstddef>
#include <memory>

namespace corvalis {

struct ScriptBuild;

class XmlLinesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  XmlLinesModel(std::shared_ptr<const ScriptBuild> build, size_t shown, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Line `row` as the build holds it.
  QString Line(int row) const;

 private:
  std::shared_ptr<const ScriptBuild> build_;
  int rows_ = 0;
};

class XmlLineView : public QListView {
  Q_OBJECT

 public:
  explicit XmlLineView(QWidget* parent = nullptr);

  void SetLinesModel(XmlLinesModel* model);
  XmlLinesModel* LinesModel() const { return model_; }

  // The selected lines in their order, each followed by a line end.
  QString SelectedText() const;
  // Puts SelectedText on the clipboard (nothing when no line is selected).
  void CopySelection() const;

 private:
  XmlLinesModel* model_ = nullptr;
};

}  // namespace corvalis
