/*
 * Holds a file as a mapping or as a copy in memory, and reads it so that a mapped file cut short
 * by another program gives fewer bytes instead of a fault. Open chooses the form; ReadDirect hides
 * the difference from its callers, ReadAt adds zero filling, and RecordWindow slides a buffer over
 * it for sequential records. With mmap available, the descriptor stays open after Open, because
 * later reads and CurrentSize go through it.
 */
#include "core/capture/mapped_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#define CORVALIS_HAVE_MMAP 1
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvalis {

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
#ifdef CORVALIS_HAVE_MMAP
  // munmap needs the original address and length, so this comes before the fields are reset.
  if (mapped_ && data_ != nullptr) munmap(const_cast<uint8_t*>(data_), size_);
  if (fd_ >= 0) close(fd_);
#endif
  fd_ = -1;
  mapped_ = false;
  data_ = nullptr;
  size_ = 0;
  copy_.clear();
}

std::shared_ptr<MappedFile> MappedFile::FromBytes(std::vector<uint8_t> bytes) {
  auto file = std::make_shared<MappedFile>();
  file->copy_ = std::move(bytes);
  // Taken after the move, so that it points into the vector this object owns.
  file->data_ = file->copy_.data();
  file->size_ = file->copy_.size();
  return file;
}

#ifdef CORVALIS_HAVE_MMAP

FileResult MappedFile::Open(const std::filesystem::path& file, Mode mode) {
  // Drops an earlier file first, so a failed Open leaves the object empty rather than on the old
  // bytes.
  Close();
  if (file.empty()) return FileResult::kFileNotFound;
  // Non-blocking, so that a named pipe given as a capture cannot hang the open.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileResult::kFileNotFound : SystemError(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    // close may overwrite errno, so the cause is saved first.
    const int error = errno;
    ::close(fd);
    return SystemError(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return SystemError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  // From here Close releases the descriptor; the earlier exits had to close it themselves.
  fd_ = fd;
  const uint64_t length = static_cast<uint64_t>(info.st_size);
  // mmap rejects a length of 0, so an empty file succeeds with no data and size 0.
  if (length == 0) return FileResult::kOk;
  if (mode == Mode::kMapOrRead) {
    void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
      madvise(map, length, MADV_SEQUENTIAL);
      data_ = static_cast<const uint8_t*>(map);
      size_ = length;
      mapped_ = true;
      return FileResult::kOk;
    }
  }
  // The fallback: one plain read of the whole file.
  try {
    copy_.resize(length);
  } catch (const std::bad_alloc&) {
    Close();
    return SystemError(ENOMEM);
  }
  uint64_t done = 0;
  while (done < length) {
    const ssize_t got = pread(fd, copy_.data() + done, length - done, static_cast<off_t>(done));
    // A signal may interrupt the read before any byte arrives; the same position is then tried
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // shortened meanwhile: keep what was there
    done += static_cast<uint64_t>(got);
  }
  copy_.resize(done);
  data_ = copy_.data();
  size_ = done;
  return FileResult::kOk;
}

size_t MappedFile::ReadDirect(uint64_t offset, std::span<uint8_t> dest) const {
  // Also keeps the subtraction below from wrapping.
  if (offset >= size_) return 0;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(dest.size(), size_ - offset));
  if (!mapped_ || fd_ < 0) {
    std::memcpy(dest.data(), data_ + offset, wanted);
    return wanted;
  }
  size_t done = 0;
  while (done < wanted) {
    const ssize_t got = pread(fd_, dest.data() + done, wanted - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // shortened meanwhile, or unreadable: what was there
    done += static_cast<size_t>(got);
  }
  return done;
}

uint64_t MappedFile::CurrentSize() const {
  if (fd_ < 0) return size_;
  struct stat info {};
  // A length that cannot be determined counts as 0, so ReadAt then gives only zeros.
  if (fstat(fd_, &info) != 0) return 0;
  return std::min<uint64_t>(size_, static_cast<uint64_t>(info.st_size));
}

#else  // no mapping on this platform: always the plain read

FileResult MappedFile::Open(const std::filesystem::path& file, Mode) {
  Close();
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return FileResult::kFileNotFound;
  std::ifstream in(file, std::ios::binary);
  if (!in) return FileResult::kInputOutputError;
  in.seekg(0, std::ios::end);
  const auto length = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  copy_.resize(length);
  in.read(reinterpret_cast<char*>(copy_.data()), static_cast<std::streamsize>(length));
  // Keeps only the bytes the stream delivered, which may be fewer than the length found by
  // seeking.
  copy_.resize(static_cast<size_t>(in.gcount()));
  data_ = copy_.data();
  size_ = copy_.size();
  return FileResult::kOk;
}

// The bytes are all in memory here, so later changes to the file do not affect the length.
uint64_t MappedFile::CurrentSize() const { return size_; }

size_t MappedFile::ReadDirect(uint64_t offset, std::span<uint8_t> dest) const {
  if (offset >= size_) return 0;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(dest.size(), size_ - offset));
  std::memcpy(dest.data(), data_ + offset, count);
  return count;
}

#endif

size_t MappedFile::ReadAt(uint64_t offset, std::span<uint8_t> dest) const { return ReadAt(offset, dest, CurrentSize()); }

size_t MappedFile::ReadAt(uint64_t offset, std::span<uint8_t> dest, uint64_t limit) const {
  // With 100 bytes in the file, a read of 20 at offset 90 copies 10, zeroes the other 10 and
  // returns 10.
  limit = std::min(limit, size_);
  uint64_t available = offset < limit ? limit - offset : 0;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(available, dest.size()));
  // Through the file, not the mapping: the file may have been cut since its length was taken.
  const size_t count = wanted > 0 ? ReadDirect(offset, dest.first(wanted)) : 0;
  if (count < dest.size()) std::memset(dest.data() + count, 0, dest.size() - count);
  return count;
}

RecordWindow::RecordWindow(const MappedFile& file) : file_(file) {
  if (file.IsMapped()) {
    // Refill runs with less than one record left over, so this size leaves room for at least a
    // full block of new bytes.
    buffer_.resize(kBlock + kRecordMost);
    data_ = buffer_.data();
  } else {
    // The empty buffer marks this case: At then points straight into the file's bytes and never
    // calls Refill.
    data_ = file.Bytes().data();
    last_ = file.Size();
  }
}

const uint8_t* RecordWindow::At(uint64_t pos, uint64_t end) {
  if (buffer_.empty()) return data_ + std::min(pos, last_);
  if (pos < first_ || pos > last_) first_ = last_ = pos;  // a jump: the reading starts anew there
  // Reads only when less than a largest record is at hand and more may follow. After a short read
  // `limit_` equals `last_`, which stops further attempts at that end.
  if (pos + kRecordMost > last_ && last_ < std::min(end, limit_)) Refill(pos, end);
  return data_ + (pos - first_);
}

const uint8_t* RecordWindow::Record(uint64_t pos, uint64_t end) {
  const uint8_t* record = At(pos, end);
  // Bytes past `end` may be in the buffer but do not count as part of the record.
  const uint64_t held = std::min(Ahead(pos), end > pos ? end - pos : 0);
  // The slot count lies in the header, so the header must be whole before it is read; the
  // subtraction below relies on this too.
  if (held < zel::kHeaderSize) return nullptr;
  const uint64_t slots = std::min(zel::U32(record + zel::kSlotCount), zel::kMaxSlots);
  return held - zel::kHeaderSize >= slots ? record : nullptr;
}

void RecordWindow::Refill(uint64_t pos, uint64_t end) {
  const uint64_t kept = last_ - pos;
  // The unread tail moves to the front, and the two areas may overlap, hence memmove. Pointers
  // that At returned earlier no longer show the same bytes afterwards.
  std::memmove(buffer_.data(), buffer_.data() + (pos - first_), kept);
  first_ = pos;
  // At calls this only while `last_` is below `end`, so the difference cannot wrap.
  const uint64_t wanted = std::min<uint64_t>(buffer_.size() - kept, end - last_);
  const size_t got = file_.ReadDirect(last_, std::span<uint8_t>(buffer_.data() + kept, wanted));
  last_ += got;
  if (got < wanted) limit_ = last_;
}

}  // namespace corvalis
