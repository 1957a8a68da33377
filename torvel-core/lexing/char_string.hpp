// Words as sequences of Unicode scalar values, and their UTF-8 conversions.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace torvel {

// A borrowed run of characters.
using CharSlice = std::u32string_view;

// Decodes UTF-8; each invalid byte sequence becomes U+FFFD, so every input
// decodes.
std::u32string decode_utf8(std::string_view text);
// Appends the UTF-8 encoding of the characters to `out`.
void append_utf8(std::string& out, CharSlice chars);
std::string encode_utf8(CharSlice chars);

// A short string of characters kept inline up to 16 characters, on the heap
// beyond: nearly every English word fits without an allocation.
class CharString {
 public:
  static constexpr std::size_t inline_capacity = 16;

  CharString() = default;
  CharString(CharSlice chars) { assign(chars); }
  static CharString from_utf8(std::string_view text);

  CharString(const CharString& other) { assign(other.view()); }
  CharString(CharString&& other) noexcept { steal(other); }
  CharString& operator=(const CharString& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  CharString& operator=(CharString&& other) noexcept {
    if (this != &other) {
      release();
      steal(other);
    }
    return *this;
  }
  ~CharString() { release(); }

  const char32_t* data() const { return on_heap() ? heap_ : inline_; }
  char32_t* data() { return on_heap() ? heap_ : inline_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool on_heap() const { return capacity_ > inline_capacity; }
  const char32_t* begin() const { return data(); }
  const char32_t* end() const { return data() + size_; }
  char32_t operator[](std::size_t i) const { return data()[i]; }
  char32_t& operator[](std::size_t i) { return data()[i]; }
  CharSlice view() const { return CharSlice(data(), size_); }
  operator CharSlice() const { return view(); }
  std::string to_utf8() const { return encode_utf8(view()); }

  void push_back(char32_t c) {
    reserve(size_ + 1);
    data()[size_++] = c;
  }
  void append(CharSlice chars) {
    reserve(size_ + chars.size());
    std::copy(chars.begin(), chars.end(), data() + size_);
    size_ += chars.size();
  }
  void reserve(std::size_t n);
  void clear() { size_ = 0; }

  friend bool operator==(const CharString& a, const CharString& b) { return a.view() == b.view(); }
  friend std::strong_ordering operator<=>(const CharString& a, const CharString& b) {
    return a.view() <=> b.view();
  }

 private:
  void assign(CharSlice chars) {
    clear();
    append(chars);
  }
  void steal(CharString& other) noexcept {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (other.on_heap()) {
      heap_ = other.heap_;
    } else {
      std::memcpy(inline_, other.inline_, sizeof inline_);
    }
    other.size_ = 0;
    other.capacity_ = inline_capacity;
  }
  void release() {
    if (on_heap()) delete[] heap_;
    capacity_ = inline_capacity;
  }

  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = inline_capacity;
  union {
    char32_t inline_[inline_capacity];
    char32_t* heap_;
  };
};

}  // namespace torvel
