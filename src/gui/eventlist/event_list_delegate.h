// Paints the cells of the event list (backgrounds by row kind and search mark, text colours by
// name and by checker mark, the list icon of list values) and makes the in-place editor of typed
// values, reporting every key and every text change made in it.
#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace corvalis {

class EventListDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // Text size of every cell, in pixels of the layout.
  static constexpr int kTextPixels = 13;
  // Indentation of a list value's text, which leaves room for the list icon.
  static constexpr int kListValueIndent = 22;

  explicit EventListDelegate(QObject* parent = nullptr);

  // Called at every key pressed in the in-place editor.
  std::function<void()> OnEditorKey;
  // Called at every change of the editor's text by the user (typing, pasting, an input method).
  std::function<void()> OnEditorTextEdited;
  // Called when an in-place editor has been made for `index`.
  std::function<void(QWidget* editor, const QModelIndex& index)> OnEditorCreated;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace corvalis
