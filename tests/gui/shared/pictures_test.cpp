/*
 * Checks how pictures are loaded and shared. The cache tests pass in their own reader function,
 * which counts its calls, so they need no picture files and can make a read fail at will. The last
 * test goes through the program's real accessors and checks size, identity and, for the six button
 * faces, different content.
 */
#include "gui/shared/pictures.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QStringList>

namespace corvalis {
namespace {

TEST(PictureCache, ReadsAPictureOnceAndHandsOutTheSameObject) {
  QStringList reads;
  PictureCache cache([&reads](const QString& file) {
    reads << file;
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    return picture;
  });
  const QPixmap& first = cache.Get("B1.png");
  const QPixmap& second = cache.Get("B1.png");
  // Comparing addresses shows that the second call returned the stored object, not an equal copy.
  EXPECT_EQ(&first, &second);
  EXPECT_FALSE(first.isNull());
  EXPECT_EQ(reads, QStringList({"B1.png"}));
}

TEST(PictureCache, MissingPictureIsTriedAgainUntilItCanBeRead) {
  bool present = false;
  int reads = 0;
  PictureCache cache([&](const QString&) {
    ++reads;
    QPixmap picture;
    if (present) {
      picture = QPixmap(2, 2);
      picture.fill(Qt::blue);
    }
    return picture;
  });
  EXPECT_TRUE(cache.Get("OK.png").isNull());
  EXPECT_TRUE(cache.Get("OK.png").isNull());
  present = true;
  const QPixmap& read = cache.Get("OK.png");
  EXPECT_FALSE(read.isNull());
  present = false;  // once read it is kept, whatever becomes of the file
  EXPECT_EQ(cache.Get("OK.png").cacheKey(), read.cacheKey());
  // Two failed reads and one successful one; the fourth Get is answered from the cache. A null
  // picture is therefore never kept as a result.
  EXPECT_EQ(reads, 3);
}

TEST(Pictures, EveryPictureOfTheProgramIsThereAtItsSize) {
  using Accessor = const QPixmap& (*)();
  const struct {
    const char* name;
    Accessor accessor;
    QSize size;
  } cases[] = {
      {"NotOK", &Pictures::NotOK, {32, 32}},
      {"OK", &Pictures::OK, {32, 32}},
      {"LogoVeryLowRes", &Pictures::LogoVeryLowRes, {197, 147}},
      {"B1", &Pictures::B1, {16, 16}},
      {"B2", &Pictures::B2, {16, 16}},
      {"B3", &Pictures::B3, {16, 16}},
      {"B4", &Pictures::B4, {16, 16}},
      {"B5", &Pictures::B5, {16, 16}},
      {"B6", &Pictures::B6, {16, 16}},
      {"Magnifier1", &Pictures::Magnifier1, {24, 24}},
      {"SearchNext", &Pictures::SearchNext, {24, 24}},
      {"SearchPrevious", &Pictures::SearchPrevious, {24, 24}},
      {"ListIcon", &Pictures::ListIcon, {14, 14}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPixmap& picture = c.accessor();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), c.size);
    EXPECT_EQ(&c.accessor(), &picture);
  }
  // Six distinct button faces.
  const QPixmap* faces[] = {&Pictures::B1(), &Pictures::B2(), &Pictures::B3(),
                            &Pictures::B4(), &Pictures::B5(), &Pictures::B6()};
  // Starting j at i + 1 compares each of the 15 pairs once and no face with itself. The pictures
  // are converted to images because those compare by pixel content.
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j) EXPECT_NE(faces[i]->toImage(), faces[j]->toImage()) << i << " " << j;
}

}  // namespace
}  // namespace corvalis
