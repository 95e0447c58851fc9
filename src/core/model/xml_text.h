// The text of an XML script as one run of bytes, line after line, each line
// followed by CR LF as the script's file holds it. The bytes sit in blocks
// (64 kB for the first, doubling up to 2 MB; a longer line has a block of its
// own), so growing never moves what is there, and a line never crosses a
// block. Line i, the count and iteration give the lines without their line
// end; the blocks give the file's bytes as they are. A script of a million
// frames is some 300 MB of text: the large blocks ask the system for large
// pages, which it fills far faster than small ones.
//
// A copy shares the blocks it copies and the line offsets: a block is never
// changed once another copy holds it (the next line then goes into a new
// block), and the offsets are copied only when a copy that shares them grows,
// so copies can be handed between threads like values and a script held by
// the live state and a window is held once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvalis {

class XmlText {
 public:
  XmlText() = default;
  XmlText(std::initializer_list<std::string_view> lines);  // NOLINT: a list of lines reads as a text

  // Number of lines.
  size_t size() const { return starts_ ? starts_->size() : 0; }
  bool empty() const { return size() == 0; }
  // Line i without its line end (i < size()).
  std::string_view operator[](size_t i) const;
  std::string_view back() const { return (*this)[size() - 1]; }

  void clear();
  // Appends a line; the text must hold no line end of its own for line i to
  // give it back as it was (the file's bytes hold it either way).
  void push_back(std::string_view line);

  // The lines as separate strings (for tests and small texts).
  std::vector<std::string> Lines() const;

  // The file's bytes, a block at a time, in order: every line and its CR LF.
  size_t BlockCount() const { return blocks_.size(); }
  std::string_view Block(size_t b) const { return {blocks_[b]->data, blocks_[b]->size}; }
  // Number of bytes of all blocks.
  size_t ByteCount() const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const XmlText* text, size_t line, size_t block) : text_(text), line_(line), block_(block) {}
    std::string_view operator*() const { return text_->LineIn(block_, line_); }
    const_iterator& operator++() {
      ++line_;
      if (block_ + 1 < text_->firstLine_.size() && line_ >= text_->firstLine_[block_ + 1]) ++block_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return line_ == other.line_; }
    bool operator!=(const const_iterator& other) const { return line_ != other.line_; }

   private:
    const XmlText* text_ = nullptr;
    size_t line_ = 0;
    size_t block_ = 0;
  };
  const_iterator begin() const { return {this, 0, 0}; }
  const_iterator end() const { return {this, size(), blocks_.empty() ? 0 : blocks_.size() - 1}; }

  // Same lines (the blocks may be cut differently).
  friend bool operator==(const XmlText& a, const XmlText& b);

  static constexpr size_t kFirstBlockBytes = size_t{1} << 16;
  static constexpr size_t kLargeBlockBytes = size_t{1} << 21;

 private:
  // Bytes that never move: `capacity` of them, `size` used.
  struct Bytes {
    char* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    explicit Bytes(size_t capacity);
    ~Bytes();
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
  };
  std::vector<std::shared_ptr<Bytes>> blocks_;
  std::vector<size_t> firstLine_;  // index of the first line of each block
  std::shared_ptr<std::vector<uint32_t>> starts_;  // offset of each line in its block

  std::string_view LineIn(size_t block, size_t line) const;
};

}  // namespace corvalis
