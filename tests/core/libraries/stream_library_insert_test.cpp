/*
 * Checks how a stream finds its place in the library: a set with the same frame shape wins,
 * otherwise the first empty set takes over the stream's shape, otherwise nothing is stored. Each
 * test shapes and fills the four sets of the shared Module1, inserts a stream, and reads back the
 * sets and the returned name, which is the set letter plus the index or an empty string. Shapes
 * are row and column codes, not counts, so (2, 3) means 60 x 8. A form is passed in only where the
 * switch of the shown set is tested.
 */
#include "core/libraries/stream_library_insert.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../test_support.h"
#include "core/libraries/stream_library_form.h"
#include "core/libraries/stream_library_list.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

Stream ShapedStream(uint16_t rowCode, uint8_t colCode, const std::string& name = "Slave 3, Port 1") {
  Stream st;
  st.iFrameRows = rowCode;
  st.iFrameCols = colCode;
  st.Name = name;
  st.iNbrOfChannels = 2;
  st.iSampleInterval = 4;
  return st;
}

class StreamLibraryInsertTest : public test_support::SharedStateTest {
 protected:
  StreamCollection& Set(size_t j) { return *Module1.Streams[j]; }
  void Shape(size_t j, int64_t rows, int64_t cols, int64_t hz) {
    Set(j).iFrameRows = rows;
    Set(j).iFrameColumns = cols;
    Set(j).iBusFrequency = hz;
  }
  // Appends to whatever the set already holds and keeps iNumberOfStream equal to the vector's
  // size, since the count is kept in both places.
  void Fill(size_t j, int count) {
    for (int i = 0; i < count; ++i) {
      Set(j).DataStream.push_back(std::make_shared<Stream>());
      Set(j).iNumberOfStream = static_cast<int64_t>(Set(j).DataStream.size());
    }
  }
};

TEST_F(StreamLibraryInsertTest, SetOfTheSameShapeIsChosenEvenWhenEmpty) {
  Shape(0, 0, 0, 0);         // 48 x 2
  Shape(1, 1, 1, 0);         // 50 x 4
  Shape(2, 2, 3, 24576000);  // 60 x 8
  Shape(3, 3, 7, 0);         // 64 x 16
  int64_t set = -1;
  EXPECT_EQ(AddStreamToLibrary(s, ShapedStream(2, 3), nullptr, &set), "C0");
  EXPECT_EQ(set, 2);
  EXPECT_EQ(Set(2).iBusFrequency, 24576000);
  EXPECT_EQ(Set(2).iFrameRows, 2);
  EXPECT_EQ(Set(2).iFrameColumns, 3);
  // The sets still at 0 Hz get the frequency that showing the library gives them.
  EXPECT_EQ(Set(0).iBusFrequency, 12288000);
  ASSERT_EQ(Set(2).iNumberOfStream, 1);
  const Stream& entry = *Set(2).DataStream[0];
  EXPECT_EQ(entry.Name, "Slave 3, Port 1");
  EXPECT_EQ(entry.Enable, 1);
  EXPECT_EQ(entry.iSampleInterval, 4);
}

TEST_F(StreamLibraryInsertTest, FirstEmptySetTakesTheShape) {
  Shape(0, 0, 0, 12288000);
  Fill(0, 1);
  // B's own shape 1/1 differs from 6/7 but gives way because B holds no stream; A, with one
  // stream, is not up for reshaping.
  Shape(1, 1, 1, 0);
  EXPECT_EQ(AddStreamToLibrary(s, ShapedStream(6, 7), nullptr), "B0");
  EXPECT_EQ(Set(1).iFrameRows, 6);
  EXPECT_EQ(Set(1).iFrameColumns, 7);
  EXPECT_EQ(Set(1).iBusFrequency, 12288000);
  EXPECT_EQ(Set(0).iNumberOfStream, 1);
}

TEST_F(StreamLibraryInsertTest, EntryKTakesIdAndColourOfItsPosition) {
  Shape(0, 0, 0, 12288000);
  Fill(0, 3);
  const Stream given = ShapedStream(0, 0);
  EXPECT_EQ(AddStreamToLibrary(s, given, nullptr), "A3");
  const Stream& entry = *Set(0).DataStream[3];
  EXPECT_EQ(entry.ID, 3);
  EXPECT_EQ(entry.SlotColor, Module1.ColorSet[3]);
  EXPECT_EQ(Set(0).iNumberOfStream, 4);
  EXPECT_EQ(given.ID, 0);  // the given stream is not changed
  // The same stream twice: consecutive entries.
  EXPECT_EQ(AddStreamToLibrary(s, given, nullptr), "A4");
  EXPECT_EQ(Set(0).iNumberOfStream, 5);
  // Names from index 10 on are written whole.
  Fill(0, 5);
  EXPECT_EQ(AddStreamToLibrary(s, given, nullptr), "A10");
}

TEST_F(StreamLibraryInsertTest, NoSetOrAFullSetChangesNothing) {
  for (size_t j = 0; j < 4; ++j) {
    Shape(j, static_cast<int64_t>(j), 0, 0);
    Fill(j, 1);
  }
  // A start value that is neither a set index nor -1 shows that a failed insert writes the output
  // too.
  int64_t set = 7;
  EXPECT_EQ(AddStreamToLibrary(s, ShapedStream(5, 5), nullptr, &set), "");
  EXPECT_EQ(set, -1);
  for (size_t j = 0; j < 4; ++j) {
    EXPECT_EQ(Set(j).iNumberOfStream, 1);
    EXPECT_EQ(Set(j).iBusFrequency, 0);
    EXPECT_EQ(Set(j).iFrameRows, static_cast<int64_t>(j));
  }
  // B already holds one stream, so adding 126 reaches the limit. Shape 1/0 matches B, yet the
  // insert fails and leaves B at 0 Hz.
  Fill(1, kMaxLibraryStreams - 1);  // set B full at 127 streams
  EXPECT_EQ(AddStreamToLibrary(s, ShapedStream(1, 0), nullptr), "");
  EXPECT_EQ(Set(1).iNumberOfStream, kMaxLibraryStreams);
  EXPECT_EQ(Set(1).iBusFrequency, 0);
}

TEST_F(StreamLibraryInsertTest, OpenEditorIsSwitchedToTheSetAndStaysOpen) {
  for (size_t j = 0; j < 3; ++j) {
    Shape(j, static_cast<int64_t>(j), 0, 12288000);
    Fill(j, 1);
  }
  // D matches 3/7 and is empty, so the single row listed afterwards can only be the new stream.
  Shape(3, 3, 7, 12288000);
  StreamLibraryForm form;
  RefreshStreamList(form, s, 0);
  ASSERT_EQ(form.iSetIndex, 0);
  EXPECT_EQ(AddStreamToLibrary(s, ShapedStream(3, 7, "late"), &form), "D0");
  EXPECT_EQ(form.iSetIndex, 3);
  ASSERT_EQ(form.ListRows.size(), 1u);
  EXPECT_EQ(form.ListRows[0].description, "late");
}

}  // namespace
}  // namespace corvalis
