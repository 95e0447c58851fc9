// A disclosure triangle: a small arrow that points right while closed and down while open, flips on
// each click of the user and never takes the keyboard focus. A change made in code (SetOpen) raises
// no Action.
#pragma once

#include <QToolButton>

namespace corvalis {

class DisclosureTriangle : public QToolButton {
  Q_OBJECT

 public:
  explicit DisclosureTriangle(QWidget* parent = nullptr);

  bool IsOpen() const { return open_; }
  void SetOpen(bool open);

 signals:
  // The user clicked the triangle; IsOpen() tells the new state.
  void Action();

 private:
  bool open_ = false;
};

}  // namespace corvalis
