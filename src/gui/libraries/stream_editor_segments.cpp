/*
 * Builds a single-selection control from checkable push buttons placed side by side in an
 * exclusive button group. width_ is the x position of the next segment, and the group's ids equal
 * the segment indices. Clicks are passed on from idClicked, which setChecked does not raise.
 */
#include "gui/libraries/stream_editor_segments.h"

#include <QButtonGroup>
#include <QPushButton>

namespace corvalis {

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::SegmentClicked);
}

void SegmentedControl::AppendSegment(const QString& caption, int width) {
  auto* button = new QPushButton(caption, this);
  button->setCheckable(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setObjectName(caption);
  button->setGeometry(width_, 0, width, height() > 0 ? height() : 24);
  // The count is taken before the button joins, so ids run 0, 1, 2 in order of appending.
  group_->addButton(button, SegmentCount());
  width_ += width;
}

int SegmentedControl::SegmentCount() const {
  return static_cast<int>(group_->buttons().size());
}

QPushButton* SegmentedControl::Segment(int index) const {
  return qobject_cast<QPushButton*>(group_->button(index));
}

void SegmentedControl::SetSelected(int index) {
  if (QPushButton* button = Segment(index)) button->setChecked(true);
}

int SegmentedControl::Selected() const {
  return group_->checkedId();
}

void SegmentedControl::SizeToFit() {
  resize(width_, height());
  for (QAbstractButton* button : group_->buttons()) button->resize(button->width(), height());
}

}  // namespace corvalis
