// The pictures the windows show (button faces, step marks, search symbols, the logo, the list-value
// mark). Each has one accessor that reads its file on first use and keeps the picture for the rest of
// the run; every user gets the same picture object.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <functional>
#include <map>

namespace corvalis {

// A cache of pictures by file name. A picture that could not be read is asked for again on the next
// request; once read it is never read again.
class PictureCache {
 public:
  // Reads the picture of a file name; a null pixmap when the file is missing or unreadable.
  using Lookup = std::function<QPixmap(const QString& fileName)>;

  explicit PictureCache(Lookup lookup);

  const QPixmap& Get(const QString& fileName);

 private:
  Lookup lookup_;
  std::map<QString, QPixmap> cache_;  // node-based: references stay valid
};

// The program's pictures, read from the built-in resources (":/pictures/").
struct Pictures {
  static PictureCache& Cache();

  static const QPixmap& NotOK();
  static const QPixmap& OK();
  static const QPixmap& LogoVeryLowRes();
  static const QPixmap& B1();
  static const QPixmap& B2();
  static const QPixmap& B3();
  static const QPixmap& B4();
  static const QPixmap& B5();
  static const QPixmap& B6();
  static const QPixmap& Magnifier1();
  static const QPixmap& SearchNext();
  static const QPixmap& SearchPrevious();
  static const QPixmap& ListIcon();
};

}  // namespace corvalis
