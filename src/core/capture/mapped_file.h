// A read-only view of a whole file as bytes: memory-mapped where the
// platform allows it, read into memory otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "core/capture/zel_format.h"
#include "core/fileio/file_result.h"

namespace corvalis {

// The bytes of a file, opened once and never written. Bytes() is the file as
// it was when opened, for a file held in memory; a mapped file is read
// through the file itself (ReadAt, ReadDirect, RecordWindow), never through
// its mapping, since a page of a mapping that another program has cut off the
// file brings the program down when touched. ReadAt() is the on-demand read:
// it gives zeros for every byte past the file's current length. A MappedFile
// is never changed after Open, so any number of threads may read it at once.
class MappedFile {
 public:
  enum class Mode {
    kMapOrRead,  // map the file; read it into memory when mapping fails
    kRead,       // read it into memory (the fallback path, chosen outright)
  };

  MappedFile() = default;
  virtual ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // kOk; kFileNotFound when there is no such file; a system error when the
  // file exists but cannot be opened or read.
  FileResult Open(const std::filesystem::path& file, Mode mode = Mode::kMapOrRead);
  // A file held in memory (tests, fuzzing): the given bytes stand for it.
  static std::shared_ptr<MappedFile> FromBytes(std::vector<uint8_t> bytes);

  std::span<const uint8_t> Bytes() const { return {data_, size_}; }
  // Length of the file when it was opened.
  uint64_t Size() const { return size_; }
  bool IsMapped() const { return mapped_; }
  // The file's length now, never more than Size(): a file that grew keeps
  // the length it was opened with. Virtual so that a test can change the
  // file right after its length was taken, as another program may.
  virtual uint64_t CurrentSize() const;
  // Copies dest.size() bytes from `offset` and gives the number of bytes
  // read from the file; the bytes past them are 0: bytes past the current
  // length (or past `limit`, a length the caller took from CurrentSize()),
  // and bytes the file no longer held when read.
  size_t ReadAt(uint64_t offset, std::span<uint8_t> dest) const;
  size_t ReadAt(uint64_t offset, std::span<uint8_t> dest, uint64_t limit) const;
  // Copies up to dest.size() bytes from `offset`, for a mapped file by
  // reading the file itself rather than through the mapping, and gives the
  // number copied: fewer at the end of the file (its length when opened, or
  // its current one if shorter) or on a failed read. A bulk reader of a
  // large mapped file goes through it this way: mapping in every page of it
  // costs a page fault each, several times the reading.
  size_t ReadDirect(uint64_t offset, std::span<uint8_t> dest) const;

 private:
  void Close();

  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  bool mapped_ = false;
  int fd_ = -1;
  std::vector<uint8_t> copy_;  // the bytes when the file is not mapped
};

// The records of a ZEL capture read from front to back without a fault: a
// file held in memory is taken as it stands; a mapped one is read in blocks
// into a buffer (ReadDirect), so that no page of its mapping is ever touched
// and a file that another program shortens meanwhile only reads short.
// Positions are asked for in increasing order; a position before the last
// one, or past the bytes at hand, starts the reading anew there.
class RecordWindow {
 public:
  // The most bytes a record takes: its header and 4,097 slot bytes.
  static constexpr uint64_t kRecordMost = zel::kHeaderSize + zel::kMaxSlots;

  explicit RecordWindow(const MappedFile& file);

  // The bytes from `pos` on: a whole record's worth, or all of them up to
  // `end`, unless the file ended first (Limit()). Ahead(pos) tells how many
  // are at hand.
  const uint8_t* At(uint64_t pos, uint64_t end);
  // The bytes at hand from `pos`, the position last asked for.
  uint64_t Ahead(uint64_t pos) const { return last_ > pos ? last_ - pos : 0; }
  // The record at `pos` when the file holds it whole below `end`: its header
  // and its slot bytes (at most 4,097 of them) read. Null otherwise: every
  // record of a loaded capture was whole when it was loaded, so the file has
  // been shortened since.
  const uint8_t* Record(uint64_t pos, uint64_t end);
  // Where the file ended when a read came short of it: it was shortened.
  uint64_t Limit() const { return limit_; }

 private:
  static constexpr uint64_t kBlock = uint64_t{1} << 18;

  void Refill(uint64_t pos, uint64_t end);

  const MappedFile& file_;
  std::vector<uint8_t> buffer_;  // empty for a file held in memory
  const uint8_t* data_ = nullptr;
  uint64_t first_ = 0;  // file offset of data_[0]
  uint64_t last_ = 0;   // file offset just past the bytes at hand
  uint64_t limit_ = UINT64_MAX;
};

}  // namespace corvalis
