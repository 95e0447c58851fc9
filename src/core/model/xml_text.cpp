#include "core/model/xml_text.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/model/large_pages.h"

namespace corvalis {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

XmlText::Bytes::Bytes(size_t bytes) : capacity(bytes) {
  if (capacity >= kLargeBlockBytes) {
    // Aligned to the large page, so that the whole block can be one, and mapped from the system
    // and given back to it whole, so that the text of a build that is replaced leaves no pages to
    // the allocator's heaps (which would keep them, and a following build would take new ones).
    data = static_cast<char*>(AllocateLargeBlock(capacity));
    AdviseHugePages(data, capacity);
  } else {
    data = static_cast<char*>(::operator new(capacity));
  }
}

XmlText::Bytes::~Bytes() {
  if (capacity >= kLargeBlockBytes) {
    FreeLargeBlock(data, capacity);
  } else {
    ::operator delete(data);
  }
}

XmlText::XmlText(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) push_back(line);
}

std::string_view XmlText::LineIn(size_t block, size_t line) const {
  const Bytes& bytes = *blocks_[block];
  const std::vector<uint32_t>& starts = *starts_;
  const size_t begin = starts[line];
  const bool lastOfBlock = block + 1 == firstLine_.size() ? line + 1 == starts.size() : line + 1 == firstLine_[block + 1];
  const size_t end = lastOfBlock ? bytes.size : starts[line + 1];
  return {bytes.data + begin, end - begin - kLineEnd.size()};
}

std::string_view XmlText::operator[](size_t i) const {
  const auto after = std::upper_bound(firstLine_.begin(), firstLine_.end(), i);
  return LineIn(static_cast<size_t>(after - firstLine_.begin()) - 1, i);
}

void XmlText::clear() {
  blocks_.clear();
  firstLine_.clear();
  starts_.reset();
}

void XmlText::push_back(std::string_view line) {
  const size_t bytes = line.size() + kLineEnd.size();
  // Offsets that a copy shares stay as they are: this text goes on with its own.
  if (!starts_) {
    starts_ = std::make_shared<std::vector<uint32_t>>();
  } else if (starts_.use_count() != 1) {
    starts_ = std::make_shared<std::vector<uint32_t>>(*starts_);
  }
  std::vector<uint32_t>& starts = *starts_;
  // The last block takes the line when it has room and no copy holds it.
  if (blocks_.empty() || blocks_.back().use_count() != 1 || blocks_.back()->size + bytes > blocks_.back()->capacity) {
    // Each block twice the one before, up to the large page.
    const size_t next = blocks_.empty() ? kFirstBlockBytes : std::min(blocks_.back()->capacity * 2, kLargeBlockBytes);
    blocks_.push_back(std::make_shared<Bytes>(std::max(bytes, next)));
    firstLine_.push_back(starts.size());
  }
  Bytes& block = *blocks_.back();
  starts.push_back(static_cast<uint32_t>(block.size));
  std::memcpy(block.data + block.size, line.data(), line.size());
  std::memcpy(block.data + block.size + line.size(), kLineEnd.data(), kLineEnd.size());
  block.size += bytes;
}

std::vector<std::string> XmlText::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(size());
  for (const std::string_view line : *this) lines.emplace_back(line);
  return lines;
}

size_t XmlText::ByteCount() const {
  size_t bytes = 0;
  for (const auto& block : blocks_) bytes += block->size;
  return bytes;
}

bool operator==(const XmlText& a, const XmlText& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace corvalis
