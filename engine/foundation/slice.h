// Non-owning (pointer, length) views of text and arrays, with the scanning steps every
// parser uses. The unit past the end reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tool {

template <typename T>
struct slice {
  const T* start = nullptr;
  size_t length = 0;

  constexpr slice() = default;
  constexpr slice(const T* s, size_t n) : start(s), length(n) {}
  // A string literal's terminating zero is not counted: u"ab" gives length 2.
  template <size_t N>
  constexpr slice(const T (&literal)[N]) : start(literal), length(N - 1) {}

  // A null pointer gives an empty slice; otherwise the length counts the units before the first 0.
  static slice from_cstr(const T* s) {
    if (!s) return {};
    size_t n = 0;
    while (s[n]) ++n;
    return {s, n};
  }

  size_t size() const { return length; }
  bool empty() const { return length == 0; }
  const T* begin() const { return start; }
  const T* end() const { return start + length; }
  T operator[](size_t i) const { return i < length ? start[i] : T(0); }
  T front() const { return length ? start[0] : T(0); }
  T back() const { return length ? start[length - 1] : T(0); }

  // Lengths first, then units from the last to the first: common prefixes fail fast.
  bool equal(slice other) const {
    if (length != other.length) return false;
    for (size_t i = length; i > 0; --i)
      if (start[i - 1] != other.start[i - 1]) return false;
    return true;
  }
  friend bool operator==(slice a, slice b) { return a.equal(b); }

  bool starts_with(slice prefix) const {
    if (prefix.length > length) return false;
    return slice(start, prefix.length).equal(prefix);
  }
  bool ends_with(slice suffix) const {
    if (suffix.length > length) return false;
    return slice(start + length - suffix.length, suffix.length).equal(suffix);
  }

  int index_of_char(T unit, size_t from = 0) const {
    for (size_t i = from; i < length; ++i)
      if (start[i] == unit) return int(i);
    return -1;
  }
  int last_index_of_char(T unit) const {
    for (size_t i = length; i > 0; --i)
      if (start[i - 1] == unit) return int(i - 1);
    return -1;
  }
  bool contains_char(T unit) const { return index_of_char(unit) >= 0; }

  int index_of(slice needle, size_t from = 0) const {
    // An empty needle, a needle longer than the slice, or a start past the last place it could fit
    // answers -1; the length check comes first so the subtraction cannot wrap.
    if (needle.length == 0 || needle.length > length || from > length - needle.length) return -1;
    for (size_t i = from; i + needle.length <= length; ++i) {
      size_t k = 0;
      while (k < needle.length && start[i + k] == needle.start[k]) ++k;
      if (k == needle.length) return int(i);
    }
    return -1;
  }

  // A half-open range [from, to) with both ends clamped into the slice, and a reversed range gives
  // an empty slice at from. With length 5, sub(-2, 9) is the whole slice and sub(4, 2) is empty.
  slice sub(long from, long to) const {
    long n = long(length);
    from = from < 0 ? 0 : (from > n ? n : from);
    to = to < 0 ? 0 : (to > n ? n : to);
    if (to < from) to = from;
    return {start + from, size_t(to - from)};
  }
  // A negative first counts from the end and a negative count means the rest; a count running past
  // the end gives an empty slice rather than a shorter one. With length 5, substr(-2) is the last
  // two units and substr(3, 4) is empty.
  slice substr(long first, long count = -1) const {
    long n = long(length);
    if (first < 0) first += n;
    if (first < 0 || first >= n) return {};
    if (count < 0) count = n - first;
    if (first + count > n) return {};
    return {start + first, size_t(count)};
  }

  // The part before the first `unit`; the slice keeps the part after it.
  slice chop(T unit) {
    int i = index_of_char(unit);
    // With no unit left the whole rest is answered and the slice emptied, so a loop of chop calls
    // ends after the last piece.
    if (i < 0) {
      slice whole = *this;
      *this = {};
      return whole;
    }
    slice head(start, size_t(i));
    start += i + 1;
    length -= size_t(i) + 1;
    return head;
  }
  slice head_until(T unit) const {
    int i = index_of_char(unit);
    return i < 0 ? *this : slice(start, size_t(i));
  }
  slice tail_after(T unit, bool whole_when_absent) const {
    int i = index_of_char(unit);
    if (i < 0) return whole_when_absent ? *this : slice();
    return {start + i + 1, length - size_t(i) - 1};
  }
  // Answers the part after the needle and stores the part before it in head; when the needle is
  // absent or empty, head gets the whole slice and the answer is empty.
  slice split_at(slice needle, slice& head) const {
    int i = index_of(needle);
    if (i < 0) {
      head = *this;
      return {};
    }
    head = slice(start, size_t(i));
    return {start + i + needle.length, length - size_t(i) - needle.length};
  }

  T pop_front() {
    if (!length) return T(0);
    T u = *start++;
    --length;
    return u;
  }
  // Drops the first unit and answers the new first unit.
  T next() {
    if (!length) return T(0);
    ++start;
    --length;
    return front();
  }
  void advance(size_t n) {
    // Advancing past the end stops at the end, leaving an empty slice.
    if (n > length) n = length;
    start += n;
    length -= n;
  }
};

using chars = slice<char>;
using wchars = slice<char16_t>;

}  // namespace tool
