/*
 * Paints one stored picture in a frame and turns drops and right clicks into signals. A dropped
 * file doesn't change the picture here: the owner answers FilesDropped and calls SetPicture, which
 * schedules the repaint.
 */
#include "gui/layout/image_well.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "gui/shared/open_questions.h"

namespace corvalis {

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

ImageWell::ImageWell(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setAcceptDrops(true);
}

void ImageWell::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void ImageWell::FillContextMenu(QMenu* menu) {
  emit ContextMenuWanted(menu);
}

void ImageWell::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (picture_.isNull()) return;
  const QRect room = contentsRect().adjusted(2, 2, -2, -2);
  QPixmap shown = picture_;
  // Pictures are only ever shrunk. A 200x100 picture in a 96x96 room becomes 96x48 and starts 24
  // pixels below the room's top, while a smaller one keeps its own size.
  if (shown.width() > room.width() || shown.height() > room.height())
    shown = shown.scaled(room.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(this);
  painter.drawPixmap(room.x() + (room.width() - shown.width()) / 2,
                     room.y() + (room.height() - shown.height()) / 2, shown);
}

void ImageWell::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  FillContextMenu(&menu);
  // An owner that added no items gets no menu, yet the event is still accepted below and goes no
  // further.
  if (!menu.actions().isEmpty()) ExecPopupMenu(menu, event->globalPos());
  event->accept();
}

void ImageWell::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() || event->mimeData()->hasImage()) event->acceptProposedAction();
}

void ImageWell::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls() || event->mimeData()->hasImage()) event->acceptProposedAction();
}

void ImageWell::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  // Accepted even when no local file comes out of the data, as with a dropped image, which then
  // raises no signal.
  event->acceptProposedAction();
  if (!files.isEmpty()) emit FilesDropped(files);
}

}  // namespace corvalis
