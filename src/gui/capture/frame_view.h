// The "Frame Content" page of the capture parser window: the frame picture on the canvas
// C_FramePicture with its scroll bar ScrollFrame and the bit-slot readout L_BitSlot, the frame
// information labels, and the slave-status lamps O_Dev(0) .. O_Dev(11) above the command lists.
//
// The core describes every picture as a paint list (core/capture/frame_view_*.h); this controller
// replays the lists into the window's pictures pFrameSlots, pFrameChannels and pFrame and binds
// the canvas's pointer, wheel, paint and context-menu events to the core's handlers.
#pragma once

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/capture/frame_view_geometry.h"
#include "core/capture/frame_view_owners.h"
#include "gui/capture/parser_window.h"

class QLabel;
class QScrollBar;
class QWheelEvent;

namespace corvalis {

class PaintCanvas;

// Replays paint steps into a picture. Texts are drawn in `font` (bold where a step asks), without
// smoothing, so that a digit keeps exactly its colour.
void PaintSteps(QImage& picture, const PaintList& steps, const QFont& font);

// A new 32-bit picture of the given size with the steps replayed.
QImage PaintPicture(const FrameGridPicture& picture, const QFont& font);

class FrameContentPage : public QObject, public ParserPageController {
  Q_OBJECT

 public:
  explicit FrameContentPage(ZelParser& window);

  // The frame view refresh for `frame`: the three pictures, the canvas, the scroll bar and, when
  // the frame is in the capture, the information panel and the lamps.
  void ShowFrame(uint32_t frame);

  // The canvas's handlers (pointer position on the canvas).
  void C_FramePicture_MouseMove(int x, int y);
  // The vertical wheel movement in pixels, added to the picture's offset.
  void C_FramePicture_MouseWheel(int x, int y, int delta);
  void ScrollFrame_ValueChanged(int value);
  // The items of the canvas's context menu for the slot last highlighted ("-" = separator).
  QStringList ContextMenuTexts() const;

 private:
  CanvasSize Canvas() const;
  QImage DrawFrame(int64_t rows, int64_t columns, int64_t ssp);
  QImage DrawChannels(const QImage& grid, uint32_t frame);
  QImage DrawFrameBits(const QImage& channels, uint32_t frame);
  void RefreshFrameInfo(uint32_t frame);
  void RefreshSlaveStatus(uint32_t frame);
  // The information labels and the lamps as the window opens with them.
  void ResetFrameInfo();
  void SetScrollRange(int64_t pictureHeight);
  void Paint(QPainter& painter);
  void ShowContextMenu(QPoint point);
  QFont PictureFont() const;
  // Where the pointer is on the canvas; none when it is over anything else.
  std::optional<QPoint> PointerOnCanvas() const;
  // After a frame is shown: L_BitSlot and the highlight follow the slot under the pointer.
  void FollowPointer();

  SspIndex index_;
  std::weak_ptr<ZelCapture> shownCapture_;  // the capture of the frame last shown
  PaintCanvas* canvas_ = nullptr;
  QScrollBar* bar_ = nullptr;
  QLabel* bitSlot_ = nullptr;
};

}  // namespace corvalis
