/*
 * Implements copy-on-write strings of char and char16_t units: each string points at a counted
 * buffer, and all empty strings share one static buffer that is never freed. Writers first obtain
 * a buffer only they own, through set_length, make_unique or a fresh allocate, then install it.
 * allocate answers the shared empty buffer on failure, so callers compare against empty_buffer()
 * to detect it. Lengths stay below INT32_MAX / 2: longer input leaves a new string empty and an
 * appended one unchanged.
 */
#include "engine/foundation/string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/foundation/char_class.h"
#include "engine/foundation/char_props.h"
#include "engine/foundation/wildcard.h"

namespace tool {

template <typename C>
typename string_t<C>::buffer* string_t<C>::empty_buffer() {
  // Never freed: its count only grows.
  static buffer* const empty = [] {
    auto* b = static_cast<buffer*>(std::calloc(1, sizeof(buffer)));
    new (&b->count) std::atomic<int32_t>(1);
    return b;
  }();
  return empty;
}

template <typename C>
typename string_t<C>::buffer* string_t<C>::allocate(int n, bool exact) {
  if (n <= 0) return empty_buffer();
  // Exact buffers fit n units and growing ones get half as much again, so appending one unit to an
  // unshared 10-unit string allocates capacity 16, and the next five appends reuse it.
  int64_t capacity = exact ? n : int64_t(n) * 3 / 2;
  if (capacity > INT32_MAX - 16) return empty_buffer();
  void* mem = std::malloc(sizeof(buffer) + size_t(capacity) * sizeof(C));
  if (!mem) return empty_buffer();
  auto* b = static_cast<buffer*>(mem);
  new (&b->count) std::atomic<int32_t>(1);
  b->capacity = int32_t(capacity);
  b->length = n;
  b->units[n] = 0;
  return b;
}

template <typename C>
void string_t<C>::release_data(buffer* b, bool wipe) {
  // The shared empty buffer is never released, and only the last owner frees a buffer.
  if (!b || b == empty_buffer()) return;
  if (b->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // Zeroing goes through a volatile pointer so the stores are not dropped as dead before free.
  if (wipe) {
    volatile C* p = b->units;
    for (int i = 0; i < b->length; ++i) p[i] = 0;
  }
  std::free(b);
}

template <typename C>
string_t<C>::string_t(slice<C> s) : data_(empty_buffer()) {
  add_ref(data_);
  // Empty or over-long input leaves the string on the shared empty buffer.
  if (s.length == 0 || s.length > size_t(INT32_MAX / 2)) return;
  buffer* b = allocate(int(s.length), true);
  if (b == empty_buffer()) return;
  std::memcpy(b->units, s.start, s.length * sizeof(C));
  install(b);
}

template <typename C>
string_t<C>::string_t(slice<C> a, slice<C> b) : data_(empty_buffer()) {
  add_ref(data_);
  size_t n = a.length + b.length;
  if (n == 0 || n > size_t(INT32_MAX / 2)) return;
  buffer* nb = allocate(int(n), true);
  if (nb == empty_buffer()) return;
  if (a.length) std::memcpy(nb->units, a.start, a.length * sizeof(C));
  if (b.length) std::memcpy(nb->units + a.length, b.start, b.length * sizeof(C));
  install(nb);
}

template <typename C>
string_t<C> string_t<C>::filled(C unit, size_t count) {
  string_t s;
  if (s.set_length(int(count), false))
    for (size_t i = 0; i < count; ++i) s.data_->units[i] = unit;
  return s;
}

template <typename C>
string_t<C> string_t<C>::concat(const string_t& a, const string_t& b) {
  // When one side is empty the other string is answered, sharing its buffer without a copy.
  if (a.is_empty()) return b;
  if (b.is_empty()) return a;
  return string_t(a.to_slice(), b.to_slice());
}

template <typename C>
string_t<C> string_t<C>::concat(slice<C> prefix, string_t&& s) {
  if (prefix.length == 0) return std::move(s);
  string_t result(prefix, s.to_slice());
  s.clear();
  return result;
}

template <typename C>
void string_t<C>::assign(const string_t& other) {
  if (data_ == other.data_) return;
  add_ref(other.data_);
  install(other.data_);
}

template <typename C>
void string_t<C>::move_assign(string_t& other) {
  if (this == &other) return;
  // The buffer moves over with the reference other held, so its count is unchanged; other is left
  // holding its own reference to the empty buffer.
  buffer* taken = other.data_;
  other.data_ = empty_buffer();
  add_ref(other.data_);
  install(taken);
}

template <typename C>
string_t<C>& string_t<C>::assign_n(slice<C> s) {
  if (s.length == 0) {
    clear();
    return *this;
  }
  const C* own = data_->units;
  // When the source lies inside this string's buffer, an unshared buffer is rewritten with memmove
  // because the ranges may overlap, and a shared one is copied into a fresh buffer before install
  // so that the other owners keep their text.
  bool inside = s.start >= own && s.start < own + data_->length;
  if (!inside) {
    if (set_length(int(s.length), false)) std::memcpy(data_->units, s.start, s.length * sizeof(C));
  } else if (data_->count.load(std::memory_order_acquire) <= 1) {
    std::memmove(data_->units, s.start, s.length * sizeof(C));
    set_length(int(s.length), true);
  } else {
    buffer* b = allocate(int(s.length), true);
    if (b == empty_buffer()) return *this;
    std::memcpy(b->units, s.start, s.length * sizeof(C));
    install(b);
  }
  return *this;
}

template <typename C>
string_t<C>& string_t<C>::append(slice<C> s) {
  if (s.length == 0) return *this;
  int old = length();
  // An append that would pass INT32_MAX / 2 units leaves the string unchanged.
  if (int64_t(old) + int64_t(s.length) > INT32_MAX / 2) return *this;
  if (set_length(old + int(s.length), true)) std::memcpy(data_->units + old, s.start, s.length * sizeof(C));
  return *this;
}

template <typename C>
void string_t<C>::clear() {
  if (data_ == empty_buffer()) return;
  buffer* e = empty_buffer();
  add_ref(e);
  install(e);
}

template <typename C>
void string_t<C>::wipe_and_clear() {
  buffer* old = data_;
  data_ = empty_buffer();
  add_ref(data_);
  release_data(old, true);
}

template <typename C>
bool string_t<C>::set_length(int n, bool keep) {
  // A length of 0 or less empties the string and answers false, as a failed allocation also does.
  if (n <= 0) {
    clear();
    return false;
  }
  // An unshared buffer with room is reused in place; when keep is false its old units stay as they
  // were.
  if (data_ != empty_buffer() && data_->count.load(std::memory_order_acquire) <= 1 && data_->capacity >= n) {
    data_->length = n;
    data_->units[n] = 0;
    return true;
  }
  // Growing from the empty buffer allocates exactly and growing a real one leaves spare room; keep
  // copies the shorter of the old and new lengths.
  buffer* b = allocate(n, data_ == empty_buffer());
  if (b == empty_buffer()) return false;
  if (keep) {
    int k = data_->length < n ? data_->length : n;
    if (k) std::memcpy(b->units, data_->units, size_t(k) * sizeof(C));
  }
  install(b);
  return true;
}

template <typename C>
bool string_t<C>::make_unique() {
  if (data_ == empty_buffer() || data_->count.load(std::memory_order_acquire) < 2) return true;
  buffer* b = allocate(data_->length, true);
  if (b == empty_buffer()) return false;
  std::memcpy(b->units, data_->units, size_t(data_->length) * sizeof(C));
  // Only this string's count on the old buffer is given up here, without release_data, since the
  // count seen was 2 or more.
  data_->count.fetch_sub(1, std::memory_order_acq_rel);  // other owners remain
  data_ = b;
  return true;
}

template <typename C>
C* string_t<C>::at_writable(int index) {
  // A negative index counts from the end, so -1 is the last unit; nullptr is answered for an index
  // out of range or a failed copy.
  if (index < 0) index += length();
  if (index < 0 || index >= length() || !make_unique()) return nullptr;
  return data_->units + index;
}

template <typename C>
uint32_t string_t<C>::hash() const {
  uint32_t h = 0;
  // The PJW/ELF hash over the units before the first 0; char units are sign-extended first.
  for (const C* p = data_->units; *p; ++p) {
    uint32_t u = sizeof(C) == 1 ? uint32_t(int32_t(static_cast<signed char>(*p))) : uint32_t(*p);
    h = (h << 4) + u;
    uint32_t g = h & 0xF0000000u;
    if (g) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

template <typename C>
int string_t<C>::match(const C* pattern) const {
  return wildcard_match(data_->units, size_t(data_->length), pattern);
}

template <typename C>
void string_t<C>::to_lower() {
  if (is_empty() || !make_unique()) return;
  // char strings are lowered byte by byte with std::tolower in the current C locale; char16_t
  // units go through tool::to_lower.
  for (int i = 0; i < length(); ++i)
    if (sizeof(C) == 1) data_->units[i] = C(std::tolower(static_cast<unsigned char>(data_->units[i])));
    else data_->units[i] = C(tool::to_lower(uint32_t(data_->units[i])));
}

template <typename C>
void string_t<C>::to_upper() {
  if (is_empty() || !make_unique()) return;
  for (int i = 0; i < length(); ++i)
    if (sizeof(C) == 1) data_->units[i] = C(std::toupper(static_cast<unsigned char>(data_->units[i])));
    else data_->units[i] = C(tool::to_upper(uint32_t(data_->units[i])));
}

template <typename C>
int string_t<C>::replace_char(C from, C to) {
  if (is_empty() || !make_unique()) return 0;
  int n = 0;
  // Stops at the first 0 unit and answers the number of units replaced.
  for (C* p = data_->units; *p; ++p)
    if (*p == from) {
      *p = to;
      ++n;
    }
  return n;
}

// Only these two unit types are instantiated.
template class string_t<char>;
template class string_t<char16_t>;

void capitalize(char16_t* units, size_t count) {
  bool word_start = true;
  for (size_t i = 0; i < count; ++i) {
    switch (char_class(units[i])) {
      // Units of classes 0, 3, 4, 5 and 6 end a word; the first unit of any other class after them
      // is upper-cased.
      case 0: case 3: case 4: case 5: case 6:
        word_start = true;
        break;
      default:
        if (word_start) units[i] = char16_t(to_upper(units[i]));
        word_start = false;
    }
  }
}

string make_unique_id() {
  std::random_device random;
  string id;
  // Four random 32-bit values are each written in base 36 with 0-9 then A-Z, most significant
  // digit first and unpadded, so the id is 4 to 28 characters long; 7 digits cover any 32-bit
  // value, so digits[8] is enough.
  for (int part = 0; part < 4; ++part) {
    uint32_t v = random();
    char digits[8];
    int n = 0;
    do {
      uint32_t d = v % 36;
      digits[n++] = char(d < 10 ? '0' + d : 'A' + d - 10);
      v /= 36;
    } while (v);
    while (n) id.append(digits[--n]);
  }
  return id;
}

}  // namespace tool
