// A push button with an optional icon picture at its left and its caption beside it, that never
// takes the keyboard focus. A caption wider than the button is drawn narrower (down to 60 % of its
// width) rather than cut off. Buttons with a picture are drawn as small tool bevels, buttons without
// one as ordinary push buttons.
#pragma once

#include <QPushButton>

namespace corvalis {

class BevelButton : public QPushButton {
  Q_OBJECT

 public:
  explicit BevelButton(const QString& caption, QWidget* parent = nullptr);

  // The width that the caption has beside the icon, inside the bevel's margins.
  int CaptionRoom() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvalis
