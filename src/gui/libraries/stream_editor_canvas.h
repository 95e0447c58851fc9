// The frame canvas of the stream library editor: replays the paint operations of a frame picture
// into an image, and shows that image at its vertical scroll offset.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace corvalis {

struct FramePicture;
struct PaintOp;

// The picture of `grid` (its size, background and grid operations) with `over` painted on top, in
// their order. Outlines and lines drawn with a pen of w x h pixels cover w x h pixels at each point.
QImage PaintFramePicture(const FramePicture& grid, const std::vector<PaintOp>& over = {});

class FrameCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit FrameCanvas(QWidget* parent = nullptr);

  // The picture shown (pFrame) and its vertical offset (YScroll, 0 or below).
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  void SetYScroll(int64_t yScroll);
  int64_t YScroll() const { return yScroll_; }

 signals:
  // The mouse wheel turned over the canvas: deltaY pixels, positive toward the first row.
  void WheelTurned(int deltaY);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QImage picture_;
  int64_t yScroll_ = 0;
};

}  // namespace corvalis
