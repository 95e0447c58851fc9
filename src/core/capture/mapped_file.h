// A read-only view of a whole file as bytes: memory-mapped where the
// platform allows it, read into memory otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "core/fileio/file_result.h"

namespace corvalis {

// The bytes of a file, opened once and never written. Bytes() is the file as
// it was when opened; a bulk reader walks it from front to back. ReadAt() is
// the careful on-demand read: it asks for the file's current length first and
// gives zeros for every byte past it, so a file that another program shortens
// while it is mapped cannot bring the program down through a read past its
// new end. A MappedFile is never changed after Open, so any number of threads
// may read it at once.
class MappedFile {
 public:
  enum class Mode {
    kMapOrRead,  // map the file; read it into memory when mapping fails
    kRead,       // read it into memory (the fallback path, chosen outright)
  };

  MappedFile() = default;
  ~MappedFile();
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
  // the length it was opened with.
  uint64_t CurrentSize() const;
  // Copies dest.size() bytes from `offset`; bytes past the current length
  // (or past `limit`, a length the caller took from CurrentSize()) are 0.
  void ReadAt(uint64_t offset, std::span<uint8_t> dest) const;
  void ReadAt(uint64_t offset, std::span<uint8_t> dest, uint64_t limit) const;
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

}  // namespace corvalis
