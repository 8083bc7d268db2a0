// Growable array whose storage block is reference-counted, and a fixed ring of records.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/foundation/slice.h"

namespace tool {

// Holds one pointer to a calloc'd block: a header (share count, length, capacity) followed by the
// elements. Copying an array duplicates its elements into a new block. A block is shared only
// through the raw-block calls, and the last release destroys the elements and frees the memory.
template <typename T>
class array {
  struct block {
    std::atomic<int32_t> count;
    int32_t length;
    int32_t capacity;
    T* elements() { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + header_size()); }
  };
  static constexpr size_t header_size() {
    // Rounds the header up to T's alignment. With a 12-byte header and an 8-aligned T: (12 + 7) /
    // 8 * 8 = 16.
    return (sizeof(block) + alignof(T) - 1) / alignof(T) * alignof(T);
  }
  // Byte and UTF-16 blocks keep spare zero units so a full block reads as a C string.
  static constexpr int spare_units() { return sizeof(T) <= 2 && std::is_trivial_v<T> ? 2 : 0; }

public:
  array() = default;
  explicit array(int n) { size(n); }
  array(const T* data, int n) { assign(slice<T>(data, size_t(n))); }
  array(const array& other) { assign_array(other); }
  // Takes over the block and leaves the source empty.
  array(array&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  ~array() { release_data(); }
  array& operator=(const array& other) { assign_array(other); return *this; }
  array& operator=(array&& other) noexcept {
    if (this != &other) {
      release_data();
      block_ = other.block_;
      other.block_ = nullptr;
    }
    return *this;
  }

  int length() const { return block_ ? block_->length : 0; }
  int size() const { return length(); }
  int capacity() const { return block_ ? block_->capacity : 0; }
  bool is_empty() const { return length() == 0; }
  T* head() const { return block_ ? block_->elements() : nullptr; }
  T* begin() const { return head(); }
  T* end() const { return head() + length(); }

  // Sets the length; answers false (array unchanged) when growth failed.
  bool size(int n) {
    if (n < 0) n = 0;
    int len = length();
    if (n == len) return true;
    if (n > capacity()) {
      // The new capacity is 3/2 of the old one, or max(n, 4) for a first block, and never below n.
      // Example: capacity 4 growing to 5 allocates 6.
      int cap = block_ && block_->capacity ? block_->capacity * 3 / 2 : (n > 4 ? n : 4);
      if (cap < n) cap = n;
      block* nb = allocate(cap);
      if (!nb) return false;
      T* dst = nb->elements();
      for (int i = 0; i < n; ++i) new (dst + i) T();
      T* src = head();
      // Old elements are moved only when this array holds the block's only reference; otherwise
      // they are copied, so other holders keep theirs intact.
      bool unique = block_ && block_->count.load(std::memory_order_acquire) == 1;
      for (int i = 0; i < len; ++i) dst[i] = unique ? std::move(src[i]) : src[i];
      nb->length = n;
      release_data();
      block_ = nb;
      return true;
    }
    // Within capacity, elements are constructed or destroyed in place.
    T* el = head();
    if (n > len)
      for (int i = len; i < n; ++i) new (el + i) T();
    else
      for (int i = n; i < len; ++i) el[i].~T();
    block_->length = n;
    return true;
  }
  void reserve(int n) {
    if (n <= capacity()) return;
    int len = length();
    // Grows to n to get the capacity, then shrinks back, destroying the temporary elements but
    // keeping the larger block.
    if (size(n)) size(len);
  }

  int push(const T& x) {
    T copy(x);  // x may live inside this array
    int i = length();
    // Answers -1 when growth failed, and the array is unchanged.
    if (!size(i + 1)) return -1;
    head()[i] = std::move(copy);
    return i;
  }
  void push_n(const T* data, int n) {
    int i = length();
    // Nothing is appended when n is not positive or when growth fails.
    if (n <= 0 || !size(i + n)) return;
    for (int k = 0; k < n; ++k) head()[i + k] = data[k];
  }
  int insert(int index, const T& x) {
    if (index < 0) index = 0;
    int len = length();
    // An index at or past the end appends.
    if (index >= len) return push(x);
    T copy(x);
    if (!size(len + 1)) return -1;
    T* el = head();
    // Shifts the tail right by one, starting from the new last slot.
    for (int i = len; i > index; --i) el[i] = std::move(el[i - 1]);
    el[index] = std::move(copy);
    return index;
  }
  void remove(int index, int count = 1) {
    int len = length();
    if (index < 0 || index >= len || count <= 0) return;
    // Clamps count to the tail. Example: length 5 and remove(3, 10) removes 2 elements, leaving
    // length 3.
    if (count > len - index) count = len - index;
    T* el = head();
    for (int i = index; i + count < len; ++i) el[i] = std::move(el[i + count]);
    size(len - count);
  }
  T remove_at(int index) {
    // An out-of-range index gives a default-constructed T.
    if (index < 0 || index >= length()) return T();
    T x = std::move(head()[index]);
    remove(index, 1);
    return x;
  }
  bool remove_value(const T& x) {
    int i = index_of(x);
    if (i < 0) return false;
    remove(i, 1);
    return true;
  }
  T pop() {
    int len = length();
    if (!len) return T();
    T x = std::move(head()[len - 1]);
    size(len - 1);
    return x;
  }
  void clear() { size(0); }

  // Bounds-checked read; out of range gives the shared default element (read-only).
  const T& at(int index) const {
    if (index < 0 || index >= length()) return default_element();
    return head()[index];
  }
  // On an empty array this reads at(-1) and so gives the shared default element.
  const T& last() const { return at(length() - 1); }
  // Unchecked access for callers that keep the index in range.
  T& operator[](int index) { return head()[index]; }
  const T& operator[](int index) const { return head()[index]; }

  slice<T> to_slice() const { return {head(), size_t(length())}; }
  T* target() { return head(); }

  void assign(slice<T> s) {
    if (s.length == 0) {
      size(0);
      return;
    }
    array tmp;
    if (!tmp.size(int(s.length))) return;
    for (size_t i = 0; i < s.length; ++i) tmp.head()[i] = s.start[i];
    *this = std::move(tmp);
  }
  void assign_array(const array& other) {
    // Copies element by element into a fresh block; the copy never shares other's block.
    if (this == &other) return;
    array tmp;
    tmp.size(other.length());
    for (int i = 0; i < other.length(); ++i) tmp.head()[i] = other.head()[i];
    release_data();
    block_ = tmp.block_;
    tmp.block_ = nullptr;
  }

  int index_of(const T& x, int from = 0) const {
    for (int i = from < 0 ? 0 : from; i < length(); ++i)
      if (head()[i] == x) return i;
    return -1;
  }
  friend bool operator==(const array& a, const array& b) {
    if (a.length() != b.length()) return false;
    // Compares from the last element toward the first.
    for (int i = a.length(); i > 0; --i)
      if (!(a.head()[i - 1] == b.head()[i - 1])) return false;
    return true;
  }

  // Walks from the last element, holding the block so the predicate may change or
  // release the array; a shrunken array resumes from its current last element.
  template <typename P>
  bool find_last(P&& predicate) const {
    block* held = block_;
    if (!held) return false;
    // The extra reference keeps the block's memory alive even if the predicate releases or
    // replaces the array.
    held->count.fetch_add(1, std::memory_order_relaxed);
    bool found = false;
    for (int i = held->length - 1; i >= 0; --i) {
      // The length is read again each step, since the predicate may have shrunk the block.
      if (i >= held->length) i = held->length - 1;
      if (i < 0) break;
      // The predicate gets a copy, not a reference into storage it may change.
      T item = held->elements()[i];
      if (predicate(item)) {
        found = true;
        break;
      }
    }
    release_block(held);
    return found;
  }

  // Quick sort with an explicit stack, insertion sort for ranges of at most 9.
  template <typename C>
  void sort(C&& compare, int first = 0, int count = -1) {
    // compare answers a negative number when its first argument orders first. A negative count
    // means up to the end.
    if (count < 0) count = length() - first;
    if (first < 0 || count < 2 || first + count > length()) return;
    struct range { int lo, hi; };
    range stack[64];
    int top = 0;
    stack[top++] = {first, first + count - 1};
    T* el = head();
    using std::swap;
    while (top) {
      range r = stack[--top];
      while (r.hi - r.lo + 1 > 9) {
        int lo = r.lo, hi = r.hi;
        // Median of three: the middle element moves to lo, then three compare-and-swaps leave
        // el[lo + 1] <= el[lo] <= el[hi]. That makes el[lo] the pivot.
        swap(el[lo], el[lo + (hi - lo + 1) / 2]);
        if (compare(el[hi], el[lo + 1]) < 0) swap(el[hi], el[lo + 1]);
        if (compare(el[lo], el[lo + 1]) < 0) swap(el[lo], el[lo + 1]);
        if (compare(el[hi], el[lo]) < 0) swap(el[hi], el[lo]);
        int i = lo + 1, j = hi;
        for (;;) {
          while (i < hi && compare(el[i], el[lo]) < 0) ++i;
          while (j > lo && compare(el[lo], el[j]) < 0) --j;
          if (i >= j) break;
          swap(el[i], el[j]);
          ++i;
          --j;
        }
        // Puts the pivot in its final place at j.
        swap(el[lo], el[j]);
        range left{lo, j - 1}, right{j + 1, hi};
        bool left_smaller = (left.hi - left.lo) < (right.hi - right.lo);
        range larger = left_smaller ? right : left;
        // The larger side is deferred and the smaller one continued, which keeps the stack
        // shallow. With the stack full, the larger side is insertion-sorted at once.
        if (larger.hi > larger.lo && top < 64) stack[top++] = larger;
        else if (larger.hi > larger.lo) insertion_sort(el, larger.lo, larger.hi, compare);
        r = left_smaller ? left : right;
      }
      insertion_sort(el, r.lo, r.hi, compare);
    }
  }

  void release_data() {
    if (block_) release_block(block_);
    block_ = nullptr;
  }
  // Counts the arrays and raw holders sharing the block; 0 with no block.
  int share_count() const { return block_ ? block_->count.load() : 0; }
  // Raw block access for holders that keep the block outside an array (values).
  void* raw_block() const { return block_; }
  // Each raw holder takes its own reference here and gives it back with release_raw_block.
  static void add_ref_raw_block(void* b) {
    if (b) static_cast<block*>(b)->count.fetch_add(1, std::memory_order_relaxed);
  }
  static void release_raw_block(void* b) {
    if (b) release_block(static_cast<block*>(b));
  }
  static slice<T> raw_block_items(const void* b) {
    if (!b) return {};
    auto* bl = const_cast<block*>(static_cast<const block*>(b));
    return {bl->elements(), size_t(bl->length)};
  }
  // The new array takes an extra reference, so the raw holder's own reference is unaffected.
  static array from_raw_block(void* b) {
    array a;
    add_ref_raw_block(b);
    a.block_ = static_cast<block*>(b);
    return a;
  }

  static const T& default_element() {
    // One value-initialised instance per T, returned for out-of-range reads.
    static const T element{};
    return element;
  }

private:
  template <typename C>
  static void insertion_sort(T* el, int lo, int hi, C& compare) {
    using std::swap;
    for (int i = lo + 1; i <= hi; ++i)
      for (int j = i; j > lo && compare(el[j], el[j - 1]) < 0; --j) swap(el[j], el[j - 1]);
  }
  static block* allocate(int capacity) {
    // Capacity plus the spare units; calloc zeroes them, which gives byte and UTF-16 blocks their
    // terminating zeros.
    size_t bytes = header_size() + (size_t(capacity) + spare_units()) * sizeof(T);
    void* mem = std::calloc(1, bytes);
    if (!mem) return nullptr;
    block* b = static_cast<block*>(mem);
    new (&b->count) std::atomic<int32_t>(1);
    b->length = 0;
    b->capacity = capacity;
    return b;
  }
  static void release_block(block* b) {
    // Only the release that drops the count from 1 destroys the elements and frees the memory.
    if (b->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    T* el = b->elements();
    for (int i = 0; i < b->length; ++i) el[i].~T();
    b->length = 0;
    std::free(b);
  }

  block* block_ = nullptr;
};

// Fixed-capacity ring: once full, each push overwrites the oldest record.
template <typename T>
class ring {
public:
  // Every slot starts as a copy of prototype.
  explicit ring(int capacity, const T& prototype = T()) : capacity_(capacity) {
    storage_.size(capacity);
    for (int i = 0; i < capacity; ++i) storage_[i] = prototype;
  }
  void reset() {
    storage_.size(0);
    // Refills the slots with default-constructed elements, not the constructor's prototype.
    storage_.size(capacity_);
    start_ = end_ = count_ = 0;
    full_ = false;
  }
  void push(const T& x) {
    if (capacity_ == 0) return;
    storage_[end_] = x;
    // Example with capacity 3: after pushing a, b and c the ring is full with start 0. Pushing d
    // overwrites slot 0 and moves start to 1, so item(0) is b.
    end_ = (end_ + 1) % capacity_;
    if (full_) {
      start_ = (start_ + 1) % capacity_;
    } else if (++count_ == capacity_) {
      full_ = true;
    }
  }
  // Index 0 is the oldest record held.
  const T& item(int i) const { return storage_[(start_ + i) % capacity_]; }
  int count() const { return count_; }
  bool full() const { return full_; }

private:
  array<T> storage_;
  int capacity_;
  int start_ = 0, end_ = 0, count_ = 0;
  bool full_ = false;
};

}  // namespace tool
