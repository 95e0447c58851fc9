// The frame picture as painted: the grid of the 48 x 2 frame with a stream of interval 4 under
// definition (draw mode 1), and occupied slots with bracket marks and a collision cross. The
// expected pixels are worked out by hand from the slot geometry (pitch 14 on a 300-px canvas:
// slot (row Y, column Z) covers x 20 + 14Z .. 31 + 14Z and y 10 + 13Y .. 20 + 13Y).
#include <gtest/gtest.h>

#include <QImage>

#include "core/libraries/stream_frame_picture.h"
#include "core/model/stream.h"
#include "gui/libraries/stream_editor_canvas.h"

namespace corvalis {
namespace {

QRgb At(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}

Stream IntervalFour() {
  Stream dum;
  dum.iSampleInterval = 4;
  dum.iHStart = 1;
  dum.iHStop = 1;
  return dum;
}

TEST(StreamEditorPictureTest, GridOfTheIntervalFourExample) {
  const FramePicture grid = DrawFrame(0, 1, 300, 48, 2, IntervalFour());
  const QImage image = PaintFramePicture(grid);
  ASSERT_EQ(image.size(), QSize(300, 13 * 48 + 20));
  EXPECT_EQ(At(image, 2, 2), 0xEFEFEFu);  // background
  // Control words: column 0, pale green in row 3, darker in the sync rows 24 to 32.
  EXPECT_EQ(At(image, 26, 54), 0x00DF00u);
  EXPECT_EQ(At(image, 26, 327), 0x00BF00u);
  EXPECT_EQ(At(image, 26, 562), 0x00BF00u);  // row 42, sync rows 41 to 44
  EXPECT_EQ(At(image, 26, 600), 0x00DF00u);  // row 45
  // Column 1 lies inside HStart..HStop: slots 1, 3 (row 0, 1) of the first interval are dark bluish,
  // slots 5, 7 (rows 2, 3) of the second interval light bluish, slot 9 (row 4) dark again.
  EXPECT_EQ(At(image, 40, 15), 0xB8B8D8u);
  EXPECT_EQ(At(image, 40, 28), 0xB8B8D8u);
  EXPECT_EQ(At(image, 40, 41), 0xD8D8F8u);
  EXPECT_EQ(At(image, 40, 54), 0xD8D8F8u);
  EXPECT_EQ(At(image, 40, 67), 0xB8B8D8u);
  // The column outline, 2 px: x 32..33 and 46..47 from y 8.
  EXPECT_EQ(At(image, 32, 100), 0x1010FFu);
  EXPECT_EQ(At(image, 47, 100), 0x1010FFu);
  EXPECT_EQ(At(image, 40, 8), 0x1010FFu);
  // Row ticks of row 0 (y 15): left from x 5 to 15, right from x 50 to 60.
  EXPECT_EQ(At(image, 10, 15), 0x000000u);
  EXPECT_EQ(At(image, 55, 15), 0x000000u);
  EXPECT_EQ(At(image, 10, 28), 0xEFEFEFu);  // row 1 has no tick

  // Draw mode 0: every data slot plain grey.
  const QImage plain = PaintFramePicture(DrawFrame(0, 0, 300, 48, 2, IntervalFour()));
  EXPECT_EQ(At(plain, 40, 15), 0xC8C8C8u);
  EXPECT_EQ(At(plain, 40, 41), 0xC8C8C8u);
  EXPECT_EQ(At(plain, 32, 100), 0xEFEFEFu);
}

TEST(StreamEditorPictureTest, SlotsBracketsAndACross) {
  StreamCollection set;
  for (uint32_t colour : {0x336699u, 0xCC8844u}) {
    auto stream = std::make_shared<Stream>();
    stream->SlotColor = colour;
    set.DataStream.push_back(stream);
  }
  set.iNumberOfStream = 2;
  std::vector<uint32_t> words(96, 0);
  words[2 * 1 + 1] = (0u << 8) | 0x40u;    // row 1, column 1: stream 0, first bit of a run
  words[2 * 2 + 1] = (0u << 8) | 0x80u;    // row 2, column 1: stream 0, last bit of a run
  words[2 * 3 + 1] = (1u << 8) | 0x8000u;  // row 3, column 1: stream 1 over a taken slot
  words[2 * 5 + 1] = (127u << 8);          // the stream under definition
  const FramePicture grid = DrawFrame(0, 0, 300, 48, 2, Stream{});
  const QImage image = PaintFramePicture(grid, DrawSlots(words, 48, 2, grid.hSize, set, 0xFFA0A0u));

  // Row 1 (y 23..33): fill, and the left bracket (x 34..35, shade 0x33/1.4, 0x66/1.4, 0x99/1.4).
  EXPECT_EQ(At(image, 40, 28), 0x336699u);
  EXPECT_EQ(At(image, 34, 28), 0x24486Du);
  EXPECT_EQ(At(image, 37, 23), 0x24486Du);  // its top stroke
  EXPECT_EQ(At(image, 42, 28), 0x336699u);  // no right bracket
  // Row 2 (y 36..46): the right bracket at x 44..45.
  EXPECT_EQ(At(image, 44, 40), 0x24486Du);
  EXPECT_EQ(At(image, 36, 40), 0x336699u);
  // Row 3 (y 49..59): stream 1's colour with the red cross from (35, 50) to (44, 58) and back.
  EXPECT_EQ(At(image, 35, 50), 0xFF0000u);
  EXPECT_EQ(At(image, 44, 58), 0xFF0000u);
  EXPECT_EQ(At(image, 35, 58), 0xFF0000u);
  EXPECT_EQ(At(image, 36, 54), 0xCC8844u);
  // Row 5: the stream under definition in its own colour; row 4 stays grey.
  EXPECT_EQ(At(image, 40, 80), 0xFFA0A0u);
  EXPECT_EQ(At(image, 40, 67), 0xC8C8C8u);
}

}  // namespace
}  // namespace corvalis
