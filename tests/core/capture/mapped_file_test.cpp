/*
 * Checks that a file opened through a memory map and one opened for plain reads look the same to a
 * caller, and that the length found by Open bounds later reads. Pattern makes the known bytes,
 * WriteFileBytes puts them in a scratch folder, and Read fetches ranges through ReadAt. Some cases
 * change the file on disk after Open, so the order of open, change and read matters.
 */
#include "core/capture/mapped_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../test_support.h"

namespace corvalis {
namespace {

using test_support::ScratchFolder;
using test_support::WriteFileBytes;

// Byte k is (7k + 3) modulo 256: 3, 10, 17 and so on. As 7 is odd, the sequence runs through all
// 256 values before it repeats.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 7 + 3) & 0xFF);
  return bytes;
}

// The buffer starts as 0xEE, so a zero in the result was written by ReadAt and is not left over
// from the allocation.
std::vector<uint8_t> Read(const MappedFile& file, uint64_t offset, size_t size) {
  std::vector<uint8_t> out(size, 0xEE);
  file.ReadAt(offset, out);
  return out;
}

TEST(MappedFileTest, MappedAndReadPathsGiveTheSameBytes) {
  ScratchFolder folder;
  const std::string bytes = Pattern(3 * 4096 + 17);
  WriteFileBytes(folder / "a.zel", bytes);
  MappedFile mapped, read;
  ASSERT_EQ(mapped.Open(folder / "a.zel"), FileResult::kOk);
  ASSERT_EQ(read.Open(folder / "a.zel", MappedFile::Mode::kRead), FileResult::kOk);
  EXPECT_TRUE(mapped.IsMapped());
  EXPECT_FALSE(read.IsMapped());
  ASSERT_EQ(mapped.Size(), bytes.size());
  ASSERT_EQ(read.Size(), bytes.size());
  EXPECT_TRUE(std::equal(mapped.Bytes().begin(), mapped.Bytes().end(), read.Bytes().begin()));
  EXPECT_TRUE(std::equal(mapped.Bytes().begin(), mapped.Bytes().end(),
                         reinterpret_cast<const uint8_t*>(bytes.data())));
  // Offsets 4090 to 4109 straddle the 4096 boundary, with 6 bytes before it and 14 after.
  EXPECT_EQ(Read(mapped, 4090, 20), Read(read, 4090, 20));
  // Past the end: zeros, in both.
  EXPECT_EQ(Read(mapped, bytes.size() - 2, 4), (std::vector<uint8_t>{uint8_t(bytes[bytes.size() - 2]),
                                                                       uint8_t(bytes[bytes.size() - 1]), 0, 0}));
  EXPECT_EQ(Read(read, bytes.size() + 100, 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(MappedFileTest, TruncatedFileReadsZerosPastItsNewEnd) {
  ScratchFolder folder;
  const std::string bytes = Pattern(5 * 4096);
  WriteFileBytes(folder / "a.zel", bytes);
  for (auto mode : {MappedFile::Mode::kMapOrRead, MappedFile::Mode::kRead}) {
    // The first pass leaves the file at 4106 bytes, so each mode needs the full length written
    // again before Open.
    WriteFileBytes(folder / "a.zel", bytes);
    MappedFile file;
    ASSERT_EQ(file.Open(folder / "a.zel", mode), FileResult::kOk);
    std::filesystem::resize_file(folder / "a.zel", 4096 + 10);
    EXPECT_EQ(file.CurrentSize(), 4096u + 10);
    // Offsets 4104 and 4105 survive the cut and hold 59 and 66. The six after them held non-zero
    // bytes before it, so zeros there can't be old data.
    const std::vector<uint8_t> got = Read(file, 4096 + 8, 8);
    EXPECT_EQ(got[0], uint8_t(bytes[4096 + 8]));
    EXPECT_EQ(got[1], uint8_t(bytes[4096 + 9]));
    for (size_t k = 2; k < got.size(); ++k) EXPECT_EQ(got[k], 0) << k;
    EXPECT_EQ(Read(file, 3 * 4096, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  }
}

TEST(MappedFileTest, GrownFileKeepsItsOpenedLength) {
  ScratchFolder folder;
  WriteFileBytes(folder / "a.zel", Pattern(100));
  MappedFile file;
  ASSERT_EQ(file.Open(folder / "a.zel"), FileResult::kOk);
  WriteFileBytes(folder / "a.zel", Pattern(9000));
  EXPECT_EQ(file.CurrentSize(), 100u);
  // Offset 100 now holds 191 on disk. Zero shows that the opened length of 100 is the bound, not
  // the present length.
  EXPECT_EQ(Read(file, 99, 2)[1], 0);
}

TEST(MappedFileTest, EmptyMissingAndFolder) {
  ScratchFolder folder;
  WriteFileBytes(folder / "empty.zel", "");
  MappedFile file;
  ASSERT_EQ(file.Open(folder / "empty.zel"), FileResult::kOk);
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_TRUE(file.Bytes().empty());
  EXPECT_EQ(Read(file, 0, 2), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(file.Open(folder / "missing.zel"), FileResult::kFileNotFound);
  EXPECT_EQ(file.Open({}), FileResult::kFileNotFound);
  // A folder does exist, so it must be told apart from a missing path.
  EXPECT_TRUE(IsSystemError(file.Open(folder.path())));
}

TEST(MappedFileTest, BytesInMemoryStandForAFile) {
  auto file = MappedFile::FromBytes({1, 2, 3});
  EXPECT_EQ(file->Size(), 3u);
  EXPECT_EQ(file->CurrentSize(), 3u);
  EXPECT_EQ(Read(*file, 1, 4), (std::vector<uint8_t>{2, 3, 0, 0}));
}

}  // namespace
}  // namespace corvalis
