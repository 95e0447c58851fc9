// An oval shape: an ellipse filling the control's rectangle, drawn with a border of a given colour
// and width and filled with a given colour. It takes no focus and raises no events.
#pragma once

#include <QColor>
#include <QWidget>

namespace corvalis {

class OvalShape : public QWidget {
  Q_OBJECT

 public:
  explicit OvalShape(QWidget* parent = nullptr);

  QColor BorderColor() const { return borderColor_; }
  int BorderWidth() const { return borderWidth_; }
  QColor FillColor() const { return fillColor_; }
  void SetBorderColor(const QColor& color);
  void SetBorderWidth(int width);
  void SetFillColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor borderColor_{0, 0, 0};
  int borderWidth_ = 1;
  QColor fillColor_{255, 255, 255};
};

}  // namespace corvalis
