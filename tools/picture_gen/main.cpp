// Draws the pictures of the windows into the folder given as the first argument: the six faces of
// the insert buttons (B1 to B6), the step marks of the generation progress (OK, NotOK), the search
// symbols (Magnifier, SearchNext, SearchPrevious), the list-value mark of the event list (ListIcon)
// and the logo of the About box (LogoVeryLowRes). Everything is drawn from plain shapes, no text.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTextStream>
#include <cmath>
#include <functional>

namespace {

// A transparent square picture drawn on a `grid` x `grid` canvas scaled to `size`.
QImage Draw(int size, double grid, const std::function<void(QPainter&)>& paint) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / grid, size / grid);
  paint(painter);
  return image;
}

// Rounded badge that all six button faces share, in the colour of the event family.
void Badge(QPainter& p, QColor top, QColor bottom) {
  QLinearGradient fill(0, 1, 0, 19);
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  QPainterPath badge;
  badge.addRoundedRect(QRectF(1, 1, 18, 18), 4, 4);
  p.fillPath(badge, fill);
  p.setPen(QPen(bottom.darker(140), 0.8));
  p.drawPath(badge);
}

QPen WhitePen(double width) {
  return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// B1: debug message, a speech bubble.
void DrawB1(QPainter& p) {
  Badge(p, QColor(0xb4, 0x7c, 0xe0), QColor(0x6c, 0x3a, 0x9c));
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(4.5, 5, 11, 7.5), 2.5, 2.5);
  bubble.moveTo(7, 12.5);
  bubble.lineTo(6.5, 15.5);
  bubble.lineTo(10, 12.5);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(bubble.simplified());
  p.setBrush(QColor(0x6c, 0x3a, 0x9c));
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(7.3 + i * 2.7, 8.8), 0.9, 0.9);
}

// B2: clock stop and gear, a clock face.
void DrawB2(QPainter& p) {
  Badge(p, QColor(0xff, 0xb3, 0x4d), QColor(0xd0, 0x6a, 0x10));
  p.setPen(WhitePen(1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
  p.drawLine(QPointF(10, 10), QPointF(10, 6.3));
  p.drawLine(QPointF(10, 10), QPointF(12.8, 11.6));
}

// B3: bus commands, a clock edge over a data bit.
void DrawB3(QPainter& p) {
  Badge(p, QColor(0x5d, 0xa9, 0xf0), QColor(0x1f, 0x5c, 0xb0));
  p.setPen(WhitePen(1.5));
  p.setBrush(Qt::NoBrush);
  QPolygonF clock;
  clock << QPointF(4, 9) << QPointF(7, 9) << QPointF(7, 5) << QPointF(11, 5) << QPointF(11, 9)
        << QPointF(14, 9) << QPointF(14, 5) << QPointF(16, 5);
  p.drawPolyline(clock);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xe0, 0x7a));
  p.drawRoundedRect(QRectF(4, 12, 12, 3.5), 1, 1);
}

// B4: channels and data ports, three level bars.
void DrawB4(QPainter& p) {
  Badge(p, QColor(0x6c, 0xd3, 0x7c), QColor(0x22, 0x8a, 0x3a));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const double heights[3] = {6, 10, 8};
  for (int i = 0; i < 3; ++i)
    p.drawRoundedRect(QRectF(4.5 + i * 4, 15.5 - heights[i], 3, heights[i]), 0.8, 0.8);
}

// B5: frame shape, enumeration and page, a frame grid.
void DrawB5(QPainter& p) {
  Badge(p, QColor(0x4f, 0xd1, 0xc5), QColor(0x15, 0x80, 0x86));
  p.setPen(QPen(Qt::white, 1.1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(4.5, 4.5, 11, 11));
  p.drawLine(QPointF(8.2, 4.5), QPointF(8.2, 15.5));
  p.drawLine(QPointF(11.8, 4.5), QPointF(11.8, 15.5));
  p.drawLine(QPointF(4.5, 10), QPointF(15.5, 10));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xe0, 0x7a));
  p.drawRect(QRectF(4.9, 4.9, 3, 4.8));
}

// B6: generator, sequencer and frame events, a play mark.
void DrawB6(QPainter& p) {
  Badge(p, QColor(0x9a, 0xa7, 0xb8), QColor(0x4b, 0x58, 0x6b));
  QPolygonF play;
  play << QPointF(7.5, 5) << QPointF(15, 10) << QPointF(7.5, 15);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPolygon(play);
}

// OK: a done step, a green disc with a tick.
void DrawOK(QPainter& p) {
  QRadialGradient fill(QPointF(13, 12), 16);
  fill.setColorAt(0, QColor(0x7b, 0xe0, 0x7d));
  fill.setColorAt(1, QColor(0x1f, 0x8f, 0x3a));
  p.setPen(QPen(QColor(0x16, 0x6b, 0x2b), 1));
  p.setBrush(fill);
  p.drawEllipse(QPointF(16, 16), 14, 14);
  p.setPen(WhitePen(3.5));
  QPolygonF tick;
  tick << QPointF(9, 16.5) << QPointF(14, 21.5) << QPointF(23, 11);
  p.drawPolyline(tick);
}

// NotOK: a step not done yet, a grey ring with a dash.
void DrawNotOK(QPainter& p) {
  p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 3));
  p.setBrush(QColor(0xee, 0xee, 0xee));
  p.drawEllipse(QPointF(16, 16), 13, 13);
  p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10.5, 16), QPointF(21.5, 16));
}

// Magnifier: search.
void DrawMagnifier(QPainter& p) {
  p.setBrush(QColor(0xdf, 0xee, 0xfb));
  p.setPen(QPen(QColor(0x2d, 0x4f, 0x7a), 2.2));
  p.drawEllipse(QPointF(10, 10), 6, 6);
  p.setPen(QPen(QColor(0x2d, 0x4f, 0x7a), 3.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
}

// SearchNext and SearchPrevious: a chevron down or up.
void DrawChevron(QPainter& p, bool down) {
  p.setPen(QPen(QColor(0x2d, 0x4f, 0x7a), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPolygonF chevron;
  if (down)
    chevron << QPointF(6, 9) << QPointF(12, 15) << QPointF(18, 9);
  else
    chevron << QPointF(6, 15) << QPointF(12, 9) << QPointF(18, 15);
  p.drawPolyline(chevron);
}

// ListIcon: a small drop-down mark for cells that hold a choice.
void DrawListIcon(QPainter& p) {
  p.setPen(QPen(QColor(0x7a, 0x86, 0x96), 1));
  p.setBrush(QColor(0xf4, 0xf6, 0xf9));
  p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 2.5, 2.5);
  QPolygonF arrow;
  arrow << QPointF(3.5, 5.5) << QPointF(10.5, 5.5) << QPointF(7, 9.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x3b, 0x4a, 0x5e));
  p.drawPolygon(arrow);
}

// LogoVeryLowRes: 197 x 147, a bus clock and data slots over a dark blue field.
QImage DrawLogo() {
  QImage image(197, 147, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient field(0, 0, 0, 147);
  field.setColorAt(0, QColor(0x23, 0x7a, 0x96));
  field.setColorAt(1, QColor(0x0e, 0x22, 0x45));
  p.fillRect(image.rect(), field);

  QPen clockPen(Qt::white, 7, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  p.setPen(clockPen);
  QPolygonF clock;
  clock << QPointF(18, 78) << QPointF(48, 78) << QPointF(48, 36) << QPointF(84, 36) << QPointF(84, 78)
        << QPointF(120, 78) << QPointF(120, 36) << QPointF(156, 36) << QPointF(156, 78) << QPointF(180, 78);
  p.drawPolyline(clock);

  const QColor amber(0xf5, 0xa6, 0x23);
  const QColor dim(0x5f, 0x9e, 0xb8);
  const bool lit[10] = {true, false, true, true, false, true, false, false, true, true};
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 10; ++i) {
    p.setBrush(lit[i] ? amber : dim);
    p.drawRoundedRect(QRectF(20 + i * 16, 96, 12, 22), 2.5, 2.5);
  }
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawRect(QRectF(18, 128, 162, 3));
  return image;
}

bool Save(const QImage& image, const QDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  if (!image.save(path, "PNG")) {
    QTextStream(stderr) << "cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    QTextStream(stderr) << "usage: picture_gen <output folder>\n";
    return 2;
  }
  QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.exists() && !QDir().mkpath(dir.path())) return 1;

  bool ok = true;
  ok &= Save(Draw(16, 20, DrawB1), dir, "B1.png");
  ok &= Save(Draw(16, 20, DrawB2), dir, "B2.png");
  ok &= Save(Draw(16, 20, DrawB3), dir, "B3.png");
  ok &= Save(Draw(16, 20, DrawB4), dir, "B4.png");
  ok &= Save(Draw(16, 20, DrawB5), dir, "B5.png");
  ok &= Save(Draw(16, 20, DrawB6), dir, "B6.png");
  ok &= Save(Draw(32, 32, DrawOK), dir, "OK.png");
  ok &= Save(Draw(32, 32, DrawNotOK), dir, "NotOK.png");
  ok &= Save(Draw(24, 24, DrawMagnifier), dir, "Magnifier.png");
  ok &= Save(Draw(24, 24, [](QPainter& p) { DrawChevron(p, true); }), dir, "SearchNext.png");
  ok &= Save(Draw(24, 24, [](QPainter& p) { DrawChevron(p, false); }), dir, "SearchPrevious.png");
  ok &= Save(Draw(14, 14, DrawListIcon), dir, "ListIcon.png");
  ok &= Save(DrawLogo(), dir, "LogoVeryLowRes.png");
  return ok ? 0 : 1;
}
