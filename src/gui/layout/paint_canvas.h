// A canvas that its owner draws: a backdrop picture drawn at the top-left corner, then whatever the
// owner paints over it. It is opaque (no background erase before a paint), takes no keyboard focus,
// tracks the mouse, and hands its mouse, wheel and context-menu events to the owner's functions;
// each function may be left empty.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

class QPainter;
class QWheelEvent;

namespace corvalis {

class PaintCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit PaintCanvas(QWidget* parent = nullptr);

  // The picture drawn under everything else; a null picture leaves the window colour.
  void SetBackdrop(const QImage& picture);
  const QImage& Backdrop() const { return backdrop_; }

  // Drawn after the backdrop, on every paint.
  std::function<void(QPainter& painter)> OnPaint;
  // The mouse moved to a point of the canvas (also without a button held).
  std::function<void(QPoint point)> OnMouseMove;
  // A wheel turn over the canvas; true when the owner took it.
  std::function<bool(QWheelEvent* event)> OnMouseWheel;
  // A context menu is asked for at a point of the canvas.
  std::function<void(QPoint point)> OnContextMenu;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QImage backdrop_;
};

}  // namespace corvalis
