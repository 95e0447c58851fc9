/*
 * Reads each picture from the program's resources when it is first asked for and hands out
 * references to the stored copy. The named accessors all go through the one cache made in Cache,
 * whose lookup registers the resources before it reads.
 */
#include "gui/shared/pictures.h"

#include <utility>

#include "gui/shared/program_resources.h"

namespace corvalis {

PictureCache::PictureCache(Lookup lookup) : lookup_(std::move(lookup)) {}

const QPixmap& PictureCache::Get(const QString& fileName) {
  // A new name enters the map as a null pixmap, so the one test below covers both a picture never
  // asked for and one that could not be read.
  QPixmap& cached = cache_[fileName];
  if (cached.isNull() && lookup_) cached = lookup_(fileName);
  return cached;
}

PictureCache& Pictures::Cache() {
  // The lookup makes pixmaps, which Qt allows only once the application object exists; no accessor
  // may run earlier.
  static PictureCache cache([](const QString& fileName) {
    InitProgramResources();
    return QPixmap(QStringLiteral(":/pictures/") + fileName);
  });
  return cache;
}

const QPixmap& Pictures::NotOK() {
  return Cache().Get(QStringLiteral("NotOK.png"));
}
const QPixmap& Pictures::OK() {
  return Cache().Get(QStringLiteral("OK.png"));
}
const QPixmap& Pictures::LogoVeryLowRes() {
  return Cache().Get(QStringLiteral("LogoVeryLowRes.png"));
}
const QPixmap& Pictures::B1() {
  return Cache().Get(QStringLiteral("B1.png"));
}
const QPixmap& Pictures::B2() {
  return Cache().Get(QStringLiteral("B2.png"));
}
const QPixmap& Pictures::B3() {
  return Cache().Get(QStringLiteral("B3.png"));
}
const QPixmap& Pictures::B4() {
  return Cache().Get(QStringLiteral("B4.png"));
}
const QPixmap& Pictures::B5() {
  return Cache().Get(QStringLiteral("B5.png"));
}
const QPixmap& Pictures::B6() {
  return Cache().Get(QStringLiteral("B6.png"));
}
const QPixmap& Pictures::Magnifier1() {
  return Cache().Get(QStringLiteral("Magnifier.png"));
}
const QPixmap& Pictures::SearchNext() {
  return Cache().Get(QStringLiteral("SearchNext.png"));
}
const QPixmap& Pictures::SearchPrevious() {
  return Cache().Get(QStringLiteral("SearchPrevious.png"));
}
const QPixmap& Pictures::ListIcon() {
  return Cache().Get(QStringLiteral("ListIcon.png"));
}

}  // namespace corvalis
