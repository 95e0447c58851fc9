// A filled rectangle with a border of a given width, its top and left edges in one colour and its
// bottom and right edges in another. A member of a control set carries its index. It takes no
// focus and reports a press of the mouse with the point in its own coordinates.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

namespace corvalis {

class RectangleShape : public QWidget {
  Q_OBJECT

 public:
  explicit RectangleShape(int index = -1, QWidget* parent = nullptr);

  int Index() const { return index_; }
  QColor FillColor() const { return fill_; }
  QColor TopLeftColor() const { return topLeft_; }
  QColor BottomRightColor() const { return bottomRight_; }
  int BorderWidth() const { return border_; }
  void SetFillColor(const QColor& color);
  void SetTopLeftColor(const QColor& color);
  void SetBottomRightColor(const QColor& color);
  void SetBorderWidth(int width);

 signals:
  void MouseDown(corvalis::RectangleShape* sender, QPoint point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int index_;
  QColor fill_{255, 255, 255};
  QColor topLeft_{0, 0, 0};
  QColor bottomRight_{0, 0, 0};
  int border_ = 1;
};

}  // namespace corvalis
