// Draws the program icon (a bus clock over a row of data slots on a rounded tile) at the sizes the
// program ships, as corvalis_<size>.png in the folder given as the first argument.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTextStream>

namespace {

// Paints the icon in memory on a 64 x 64 grid scaled to the wanted pixel size, and main saves it
// as a PNG at 16, 32, 48 and 256 pixels. Small sizes get a simpler drawing, since fine detail
// would blur: below 48 there is no outline, and below 32 a thicker clock line and one solid bar
// replace the six slots.
QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);  // drawn on a 64 x 64 grid

  // Tile.
  QLinearGradient tile(0, 2, 0, 62);
  tile.setColorAt(0.0, QColor(0x23, 0x7a, 0x96));
  tile.setColorAt(1.0, QColor(0x12, 0x2c, 0x55));
  QPainterPath tilePath;
  tilePath.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  painter.fillPath(tilePath, tile);
  painter.setPen(QPen(QColor(0x0b, 0x1d, 0x3a), size >= 48 ? 1.5 : 0.0));
  if (size >= 48) painter.drawPath(tilePath);

  // Bus clock.
  const bool small = size < 32;
  // Widths are in grid units: at 16 pixels the scale is 0.25, so 7 units give a line of 1.75
  // pixels, where 5 would give only 1.25.
  QPen clockPen(Qt::white, small ? 7.0 : 5.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  painter.setPen(clockPen);
  painter.setBrush(Qt::NoBrush);
  const double low = small ? 40 : 36;
  const double high = small ? 18 : 16;
  QPolygonF clock;
  clock << QPointF(8, low) << QPointF(19, low) << QPointF(19, high) << QPointF(32, high) << QPointF(32, low)
        << QPointF(45, low) << QPointF(45, high) << QPointF(56, high);
  painter.drawPolyline(clock);

  // Data slots under the clock.
  painter.setPen(Qt::NoPen);
  const QColor amber(0xf5, 0xa6, 0x23);
  const QColor dim(0x5f, 0x9e, 0xb8);
  if (small) {
    painter.setBrush(amber);
    painter.drawRect(QRectF(10, 48, 44, 7));
  } else {
    const bool lit[6] = {true, true, false, true, false, true};
    for (int i = 0; i < 6; ++i) {
      painter.setBrush(lit[i] ? amber : dim);
      // Slots are 6 wide at a step of 8, so the last one runs from 48.5 to 54.5, inside the tile
      // that ends at 62.
      painter.drawRoundedRect(QRectF(8.5 + i * 8, 45, 6, 10), 1.5, 1.5);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc < 2) {
    err << "usage: icon_gen <output folder>\n";
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) {
    err << "cannot create " << folder.path() << "\n";
    return 1;
  }
  for (int size : {16, 32, 48, 256}) {
    const QString path = folder.filePath(QStringLiteral("corvalis_%1.png").arg(size));
    // The first failure ends the run with code 1, and sizes already written stay in the folder.
    // Code 2 is kept for a missing argument.
    if (!DrawIcon(size).save(path, "PNG")) {
      err << "cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
