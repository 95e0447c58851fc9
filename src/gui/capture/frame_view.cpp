/*
 * Replays the core's paint lists into images and keeps the canvas, scroll bar, readout label,
 * information labels and lamps in step with the parser state held by the window. Showing a frame
 * builds three pictures, where the second and third start as a copy of the one before, and the
 * paint handler draws the last at the state's vertical offset. Pointer, wheel and scroll bar
 * events go to core functions that change the state and say what to refresh; the page then touches
 * only the widgets concerned. The constructor binds the canvas callbacks and the window's hooks,
 * through which the drawing and refresh methods are also called.
 */
#include "gui/capture/frame_view.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <exception>
#include <optional>

#include "core/capture/frame_view_picture.h"
#include "core/capture/frame_view_texts.h"
#include "gui/shared/user_dialogs.h"
#include "gui/capture/parser_layout.h"
#include "gui/capture/popup_placement.h"
#include "gui/layout/oval_shape.h"
#include "gui/layout/paint_canvas.h"
#include "gui/layout/paint_ops.h"
#include "gui/shared/open_questions.h"

namespace corvalis {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Changes a copy of the label's own palette, so its other colour roles stay. The number is read as
// 0xRRGGBB with any alpha ignored: 0xFF0000 gives an opaque red. A null label is skipped.
void SetTextColor(QLabel* label, uint32_t color) {
  if (label == nullptr) return;
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
  label->setPalette(palette);
}

}  // namespace

// ---- Painting ---------------------------------------------------------------------------------

void PaintSteps(QImage& picture, const PaintList& steps, const QFont& font) {
  // A painter cannot be started on a null image, and PaintPicture returns one for an empty grid.
  if (picture.isNull()) return;
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  // The strategy travels with the font itself, so it also holds for a font that ReplayPaintOps
  // derives from this one.
  QFont plain = font;
  plain.setStyleStrategy(QFont::NoAntialias);
  ReplayPaintOps(painter, steps, plain);
}

QImage PaintPicture(const FrameGridPicture& picture, const QFont& font) {
  // An empty grid gives a null image. PaintSteps and Paint both skip a null image, and a copy of
  // one is null again, so callers need no test of their own.
  if (picture.Width <= 0 || picture.Height <= 0) return {};
  QImage image(static_cast<int>(picture.Width), static_cast<int>(picture.Height), QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the background must be filled in before the steps are
  // replayed.
  image.fill(QColor::fromRgb(frame_view::kBackground));
  PaintSteps(image, picture.Steps, font);
  return image;
}

// ---- FrameContentPage --------------------------------------------------------------------------------

FrameContentPage::FrameContentPage(ZelParser& window) : QObject(&window), ParserPageController(window) {
  // The window may have no control of a given name; the three pointers are then null and their
  // uses below test for it.
  canvas_ = window.control<PaintCanvas>(QStringLiteral("C_FramePicture"));
  bar_ = window.control<QScrollBar>(QStringLiteral("ScrollFrame"));
  bitSlot_ = window.control<QLabel>(QStringLiteral("L_BitSlot"));

  if (canvas_ != nullptr) {
    canvas_->OnPaint = [this](QPainter& painter) { Paint(painter); };
    canvas_->OnMouseMove = [this](QPoint point) { C_FramePicture_MouseMove(point.x(), point.y()); };
    // A standard wheel notch reports an angle of 120, so 120 / 8 moves the picture by 15 pixels. A
    // touchpad's pixel movement is taken as it comes.
    canvas_->OnMouseWheel = [this](QWheelEvent* event) {
      // Pixels where the device reports them, else one row-sized step per notch.
      const int delta = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 8;
      const QPoint at = event->position().toPoint();
      C_FramePicture_MouseWheel(at.x(), at.y(), delta);
      return false;
    };
    canvas_->OnContextMenu = [this](QPoint point) { ShowContextMenu(point); };
  }
  if (bar_ != nullptr) connect(bar_, &QScrollBar::valueChanged, this, &FrameContentPage::ScrollFrame_ValueChanged);

  ZelParserHooks& hooks = window.Hooks();
  hooks.DrawFrame = [this](int64_t rows, int64_t columns, int64_t ssp) { return DrawFrame(rows, columns, ssp); };
  hooks.DrawChannels = [this](const QImage& grid, uint32_t frame) { return DrawChannels(grid, frame); };
  hooks.DrawFrameBits = [this](const QImage& channels, uint32_t frame) { return DrawFrameBits(channels, frame); };
  hooks.RefreshFrameInfo = [this](uint32_t frame) { RefreshFrameInfo(frame); };
  hooks.RefreshSlaveStatus = [this](uint32_t frame) { RefreshSlaveStatus(frame); };
  hooks.ShowFrame = [this](uint32_t frame) { ShowFrame(frame); };
}

// Without a canvas the core gets a default-constructed size instead of a failed lookup.
CanvasSize FrameContentPage::Canvas() const {
  if (canvas_ == nullptr) return CanvasSize{};
  return CanvasSize{canvas_->width(), canvas_->height()};
}

QFont FrameContentPage::PictureFont() const { return canvas_ != nullptr ? canvas_->font() : window_.font(); }

// The bar's signals are not blocked here: when the new maximum lies below the present value, Qt
// cuts the value and emits valueChanged, and ScrollFrame_ValueChanged then moves the picture's
// offset along with it.
void FrameContentPage::SetScrollRange(int64_t pictureHeight) {
  if (bar_ == nullptr) return;
  bar_->setVisible(true);
  const int64_t maximum = frame_view::ScrollMaximum(pictureHeight, Canvas().Height);
  // A negative maximum becomes 0, which leaves the bar nothing to scroll.
  bar_->setMaximum(static_cast<int>(std::max<int64_t>(maximum, 0)));
  bar_->setPageStep(static_cast<int>(frame_view::kPageStep));
}

// Besides returning the image it resets the scroll bar's range to the new picture's height. The
// namespace prefix is needed because the member hides the core function of the same name.
QImage FrameContentPage::DrawFrame(int64_t rows, int64_t columns, int64_t ssp) {
  const FrameGridPicture picture = corvalis::DrawFrame(window_.State(), Canvas(), rows, columns, ssp);
  SetScrollRange(picture.Height);
  return PaintPicture(picture, PictureFont());
}

// Paints on a copy, so the caller's grid stays bare and can serve for another frame.
QImage FrameContentPage::DrawChannels(const QImage& grid, uint32_t frame) {
  QImage picture = grid.copy();
  PaintSteps(picture, corvalis::DrawChannels(window_.State(), index_, grid.width(), frame), PictureFont());
  return picture;
}

QImage FrameContentPage::DrawFrameBits(const QImage& channels, uint32_t frame) {
  QImage picture = channels.copy();
  const ZelParserState& state = window_.State();
  // Frame numbers start at 0, so with 10 frames the last valid one is 9. Beyond that the channels
  // come back without any bits.
  if (!state.Capture || frame >= state.Capture->Frames.Size()) return picture;
  // No digit for a frame whose record the capture file has lost since the load.
  const std::optional<FrameContent> content = state.Capture->Frames(frame);
  if (!content) return picture;
  PaintSteps(picture, corvalis::DrawFrameBits(state, *content, frame, channels.width()), PictureFont());
  return picture;
}

// The core reports a frame as shown, a file as shortened, or neither. With neither and a capture
// that has frames, pictures and labels stay. With no capture or an empty one the pictures are
// still replaced, so the frame shown before disappears.
void FrameContentPage::ShowFrame(uint32_t frame) {
  ZelParserState& state = window_.State();
  // The first frame shown of a capture starts from the labels and lamps the window opens with:
  // nothing of the capture shown before stays, also when the new one has no frame to show.
  if (shownCapture_.lock() != state.Capture) {
    // Held weakly, so the page does not keep a replaced capture in memory. A freed one locks to
    // null and therefore differs from any new capture.
    shownCapture_ = state.Capture;
    ResetFrameInfo();
  }
  const FrameViewPictures pictures = RefreshFrameView(state, index_, Canvas(), frame);
  // A frame outside a capture that has frames leaves the view as it is.
  if (!pictures.Shown && !pictures.FileShortened && state.Capture && state.Capture->Frames.Size() > 0) return;
  ParserPictures& p = window_.Pictures();
  const QFont font = PictureFont();
  p.pFrameSlots = PaintPicture(pictures.Slots, font);
  // Each stage is painted on a copy, so pFrameSlots stays free of channels and pFrameChannels free
  // of bits.
  p.pFrameChannels = p.pFrameSlots.copy();
  PaintSteps(p.pFrameChannels, pictures.Channels, font);
  p.pFrame = p.pFrameChannels.copy();
  PaintSteps(p.pFrame, pictures.Bits, font);
  SetScrollRange(pictures.Slots.Height);
  if (canvas_ != nullptr) {
    canvas_->SetBackdrop(p.pFrame);
    canvas_->update();
  }
  // The labels follow the frame number in the state, not the argument, so that they describe the
  // frame the state points to.
  if (pictures.Shown) RefreshFrameInfo(state.iFrameID);
  if (pictures.FileShortened) window_.TellCaptureShortened(state.Capture);
  // Comes last, because SetScrollRange may have moved the offset and with it the slot that lies
  // under a resting pointer.
  FollowPointer();
}

std::optional<QPoint> FrameContentPage::PointerOnCanvas() const {
  if (canvas_ == nullptr || !canvas_->isVisible()) return std::nullopt;
  const QPoint global = QCursor::pos(canvas_->screen());
  // The canvas rectangle alone would also accept a pointer over a menu or another window lying on
  // top of the canvas, so the topmost widget at that point must be the canvas itself.
  if (QApplication::widgetAt(global) != canvas_) return std::nullopt;
  const QPoint local = canvas_->mapFromGlobal(global);
  if (!canvas_->rect().contains(local)) return std::nullopt;
  return local;
}

// A resting pointer sends no move event when the picture changes beneath it, so its position is
// asked for here and handed to the core, or none when it is elsewhere.
void FrameContentPage::FollowPointer() {
  std::optional<std::pair<int64_t, int64_t>> pointer;
  if (const std::optional<QPoint> at = PointerOnCanvas()) pointer = std::make_pair(at->x(), at->y());
  const PointerUpdate update = PointerAfterRefresh(window_.State(), Canvas().Width, pointer);
  // "-" says that no slot has been described yet: it stays until the pointer enters one.
  if (update.Changed && bitSlot_ != nullptr && !(update.Label.empty() && bitSlot_->text() == QLatin1String("-")))
    bitSlot_->setText(Q(update.Label));
  if (update.Repaint && canvas_ != nullptr) canvas_->update();
}

// Everything is gathered into info before the first label is touched, so a failure leaves the
// whole panel as it was. No capture, no info and an exception share one message, unless the file
// was found to be shortened.
void FrameContentPage::RefreshFrameInfo(uint32_t frame) {
  const ZelParserState& state = window_.State();
  std::optional<FrameInfo> info;
  bool shortened = false;
  try {
    if (state.Capture) info = FrameInfoFor(*state.Capture, frame, &shortened);
  } catch (const std::exception&) {
    // The exception goes no further than this; the empty info leads to one of the messages below.
    info.reset();
  }
  if (!info) {
    // A frame whose record the capture file has lost: its labels stay as they were, the file is named.
    if (shortened) {
      window_.TellCaptureShortened(state.Capture);
    } else {
      window_.Dialogs().ShowMessage(&window_, Q(kFrameInfoError));
    }
    return;
  }
  auto set = [this](const char* name, const std::string& text) -> QLabel* {
    QLabel* label = window_.control<QLabel>(QString::fromLatin1(name));
    if (label != nullptr) label->setText(Q(text));
    return label;
  };
  set("L_GPIValue", info->GPIValue);
  SetTextColor(window_.control<QLabel>(QStringLiteral("L_DynamicSync")), info->DynamicSyncColor);
  set("L_DynamicSync", info->DynamicSync);
  SetTextColor(window_.control<QLabel>(QStringLiteral("L_StaticSync")), info->StaticSyncColor);
  set("L_StaticSync", info->StaticSync);
  set("L_PHYSync", info->PHYSync);
  SetTextColor(window_.control<QLabel>(QStringLiteral("L_Parity")), info->ParityColor);
  set("L_Parity", info->Parity);
  set("L_FrameShape", info->FrameShape);
  set("L_BusFreq", info->BusFreq);
  set("L_TimeStamp", info->TimeStamp);
  // Called through the hook, so a replaced hook takes effect here too. An empty std::function
  // would throw when called, hence the test. The lamps are reached only when the labels could be
  // filled.
  if (window_.Hooks().RefreshSlaveStatus) window_.Hooks().RefreshSlaveStatus(frame);
}

// Each label gets its caption back from the control table and turns black again; one without an
// entry in the table keeps its text but still changes colour. Labels and lamps that the window
// does not have are skipped.
void FrameContentPage::ResetFrameInfo() {
  for (const char* name : {"L_TimeStamp", "L_GPIValue", "L_FrameShape", "L_DynamicSync", "L_StaticSync", "L_PHYSync",
                           "L_Parity", "L_BusFreq"}) {
    auto* label = window_.control<QLabel>(QString::fromLatin1(name));
    if (label == nullptr) continue;
    for (const ControlRecord& record : ZelParserPageControls()) {
      if (qstrcmp(record.name, name) == 0) label->setText(QString::fromUtf8(record.caption));
    }
    SetTextColor(label, kInfoBlack);
  }
  for (int i = 0; i < kSlaveLamps; ++i) {
    if (auto* lamp = window_.control<OvalShape>(QStringLiteral("O_Dev(%1)").arg(i))) {
      lamp->SetFillColor(QColor::fromRgb(kOvalFill));
      lamp->SetBorderColor(QColor::fromRgb(kOvalBorder));
    }
  }
}

// Only the lamps that the frame's command changes are recoloured. The others keep the colours of
// frames shown earlier, so the lamps depend on the order of viewing until ResetFrameInfo sets them
// back for another capture.
void FrameContentPage::RefreshSlaveStatus(uint32_t frame) {
  const ZelParserState& state = window_.State();
  std::array<std::optional<LampColors>, kSlaveLamps> changes;
  try {
    if (!state.Capture || frame >= state.Capture->Frames.Size()) {
      window_.Dialogs().ShowMessage(&window_, Q(kSlaveStatusError));
      return;
    }
    // All changes are worked out before any lamp is touched, so an exception here leaves every
    // lamp as it was.
    changes = SlaveLampChanges(state.Capture->Frames.Command(frame));
  } catch (const std::exception&) {
    window_.Dialogs().ShowMessage(&window_, Q(kSlaveStatusError));
    return;
  }
  for (int i = 0; i < kSlaveLamps; ++i) {
    if (!changes[static_cast<size_t>(i)]) continue;
    auto* lamp = window_.control<OvalShape>(QStringLiteral("O_Dev(%1)").arg(i));
    if (lamp == nullptr) continue;
    lamp->SetFillColor(QColor::fromRgb(changes[static_cast<size_t>(i)]->Fill));
    lamp->SetBorderColor(QColor::fromRgb(changes[static_cast<size_t>(i)]->Border));
  }
}

// ---- The canvas -------------------------------------------------------------------------------

void FrameContentPage::Paint(QPainter& painter) {
  const ZelParserState& state = window_.State();
  const QImage& picture = window_.Pictures().pFrame;
  // The offset is used directly as the y position: a YScroll of -40 hides the picture's top 40
  // pixel rows.
  if (!picture.isNull()) painter.drawImage(QPoint(0, static_cast<int>(state.YScroll)), picture);
  // The highlight is drawn over the picture and never into pFrame, so moving it takes a repaint of
  // the canvas and no new picture. Its coordinates are those of the canvas, without the offset.
  if (const std::optional<PaintOp> hover = HoverFrame(state)) ReplayPaintOps(painter, {*hover}, painter.font());
}

void FrameContentPage::C_FramePicture_MouseMove(int x, int y) {
  const PointerUpdate update = PointerMoved(window_.State(), Canvas().Width, x, y);
  if (!update.Changed) return;
  if (bitSlot_ != nullptr) bitSlot_->setText(Q(update.Label));
  // An immediate repaint keeps the highlight at the pointer; update() would wait for the event
  // loop and merge several moves.
  if (update.Repaint && canvas_ != nullptr) canvas_->repaint();
}

// The picture moves under a resting pointer, so the core's answer carries a new readout as well as
// the new bar value. When nothing scrolled, no widget is touched.
void FrameContentPage::C_FramePicture_MouseWheel(int x, int y, int delta) {
  const WheelUpdate update =
      MouseWheel(window_.State(), Canvas(), window_.Pictures().pFrame.height(), x, y, delta);
  if (!update.Scrolled) return;
  if (update.Pointer.Changed) {
    if (bitSlot_ != nullptr) bitSlot_->setText(Q(update.Pointer.Label));
  }
  if (bar_ != nullptr) {
    // The bar's own handler would set the offset it already has.
    const QSignalBlocker blocker(bar_);
    bar_->setValue(static_cast<int>(update.ScrollValue));
  }
  if (canvas_ != nullptr) canvas_->update();
}

// Reached when the user moves the bar and when SetScrollRange cuts its value. Using update() lets
// quick changes merge into one paint.
void FrameContentPage::ScrollFrame_ValueChanged(int value) {
  ScrollValueChanged(window_.State(), value);
  if (canvas_ != nullptr) canvas_->update();
}

QStringList FrameContentPage::ContextMenuTexts() const {
  QStringList items;
  for (const std::string& item : ContextMenuItems(window_.State())) items << Q(item);
  return items;
}

// An empty list opens no menu at all. The entries are fixed when the menu opens, from the slot the
// state holds at that moment.
void FrameContentPage::ShowContextMenu(QPoint point) {
  const QStringList items = ContextMenuTexts();
  if (items.isEmpty() || canvas_ == nullptr) return;
  QMenu menu(canvas_);
  MakeMenuScrollable(menu);
  for (const QString& item : items) {
    if (item == QLatin1String("-")) {
      menu.addSeparator();
    } else {
      menu.addAction(item);
    }
  }
  // The owner list is for reading: a chosen item does nothing.
  ExecPopupMenu(menu, canvas_->mapToGlobal(point));
}

}  // namespace corvalis
