// A segmented control with single selection: segments appended from code, each of a fixed width,
// one selected at a time; a click on a segment raises SegmentClicked with its index, also when the
// segment was selected already. Selecting from code raises nothing.
#pragma once

#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace corvalis {

class SegmentedControl : public QWidget {
  Q_OBJECT

 public:
  explicit SegmentedControl(QWidget* parent = nullptr);

  void AppendSegment(const QString& caption, int width);
  int SegmentCount() const;
  QPushButton* Segment(int index) const;
  void SetSelected(int index);
  int Selected() const;
  // Makes the control as wide as its segments.
  void SizeToFit();

 signals:
  void SegmentClicked(int index);

 private:
  QButtonGroup* group_ = nullptr;
  int width_ = 0;
};

}  // namespace corvalis
