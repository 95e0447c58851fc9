// A framed box that shows one picture, scaled down to fit and centred. It accepts dropped files of
// any type and dropped pictures, and offers a context menu that its owner fills.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QStringList>

class QMenu;
class QMimeData;

namespace corvalis {

class ImageWell : public QFrame {
  Q_OBJECT

 public:
  explicit ImageWell(QWidget* parent = nullptr);

  // Shows `picture`; a null picture empties the well.
  void SetPicture(const QPixmap& picture);
  const QPixmap& Picture() const { return picture_; }
  bool HasPicture() const { return !picture_.isNull(); }

  // Emits ContextMenuWanted to let the owner fill `menu`; the right click shows the menu only when
  // it has items.
  void FillContextMenu(QMenu* menu);

 signals:
  // Files dropped on the well (local paths, in drag order); not emitted for a drop without a file.
  void FilesDropped(const QStringList& files);
  // The owner appends the items of the context menu (possibly none).
  void ContextMenuWanted(QMenu* menu);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QPixmap picture_;
};

// The local files that drag data carries, in order.
QStringList DroppedFiles(const QMimeData* data);

}  // namespace corvalis
