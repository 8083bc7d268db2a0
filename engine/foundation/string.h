// Copy-on-write strings: an 8-bit twin (UTF-8 text) and a UTF-16 twin. A string is one
// pointer to a counted buffer; copies share it, writers detach first.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/array.h"
#include "engine/foundation/slice.h"

namespace tool {

template <typename C>
class string_t {
public:
  struct buffer {
    std::atomic<int32_t> count;
    int32_t capacity;
    int32_t length;
    C units[1];
  };

  string_t() : data_(empty_buffer()) { add_ref(data_); }
  string_t(const C* cstr) : string_t(slice<C>::from_cstr(cstr)) {}
  string_t(const C* units, size_t count) : string_t(slice<C>(units, count)) {}
  string_t(slice<C> s);
  // One allocation holding both parts.
  string_t(slice<C> a, slice<C> b);
  string_t(const std::basic_string<C>& s) : string_t(slice<C>(s.data(), s.size())) {}
  string_t(const string_t& other) : data_(other.data_) { add_ref(data_); }
  string_t(string_t&& other) noexcept : data_(other.data_) {
    other.data_ = empty_buffer();
    add_ref(other.data_);
  }
  ~string_t() { release_data(data_, false); }

  static string_t filled(C unit, size_t count);
  static string_t concat(const string_t& a, const string_t& b);
  // The slice followed by `s`; `s` is taken over (its buffer moves when the slice is empty).
  static string_t concat(slice<C> prefix, string_t&& s);

  string_t& operator=(const string_t& other) { assign(other); return *this; }
  string_t& operator=(string_t&& other) noexcept { move_assign(other); return *this; }
  string_t& operator=(const C* cstr) { return assign_n(slice<C>::from_cstr(cstr)); }
  string_t& operator=(slice<C> s) { return assign_n(s); }

  void assign(const string_t& other);
  void move_assign(string_t& other);
  // Safe when the source lies inside this string's own buffer.
  string_t& assign_n(slice<C> s);
  // The source must not lie inside this string's buffer (a resize may move it).
  string_t& append(slice<C> s);
  string_t& append(C unit) { return append(slice<C>(&unit, 1)); }
  string_t& operator+=(slice<C> s) { return append(s); }
  string_t& operator+=(const string_t& s) { return append(s.to_slice()); }
  string_t& operator+=(C unit) { return append(unit); }
  friend string_t operator+(const string_t& a, const string_t& b) { return concat(a, b); }
  void clear();

  int length() const { return data_->length; }
  size_t size() const { return size_t(data_->length); }
  bool is_empty() const { return data_->length == 0; }
  const C* c_str() const { return data_->units; }
  operator slice<C>() const { return to_slice(); }
  slice<C> to_slice() const { return {data_->units, size_t(data_->length)}; }
  slice<C> slice_from(int index) const { return {data_->units + index, size_t(data_->length - index)}; }
  std::basic_string_view<C> view() const { return {data_->units, size_t(data_->length)}; }
  // Writable view for filling right after a resize (the buffer must be unique).
  C* target() { return data_->units; }
  // Detaches first; a negative index counts from the end. Null when detaching failed.
  C* at_writable(int index);
  C operator[](int index) const { return index >= 0 && index < length() ? data_->units[index] : C(0); }
  C last_char() const { return data_->length ? data_->units[data_->length - 1] : C(0); }

  bool set_length(int n, bool keep);
  bool make_unique();
  int capacity() const { return data_->capacity; }
  int share_count() const { return data_->count.load(std::memory_order_relaxed); }
  bool shares_buffer_with(const string_t& other) const { return data_ == other.data_; }
  // Releases this string's reference, zero-filling the text when it frees the buffer.
  void wipe_and_clear();

  bool equal(const string_t& other) const {
    return data_ == other.data_ || to_slice().equal(other.to_slice());
  }
  bool not_equal(const string_t& other) const { return !equal(other); }
  friend bool operator==(const string_t& a, const string_t& b) { return a.equal(b); }
  friend bool operator==(const string_t& a, slice<C> b) { return a.to_slice().equal(b); }
  friend bool operator==(const string_t& a, const C* b) { return a.to_slice().equal(slice<C>::from_cstr(b)); }
  uint32_t hash() const;
  // 0 when the whole string matches the wildcard pattern, -1 otherwise.
  int match(const C* pattern) const;

  void to_lower();
  void to_upper();
  int replace_char(C from, C to);

  static void release_data(buffer* b, bool wipe);
  static buffer* empty_buffer();
  // Raw buffer access for holders that keep the buffer outside a string (values).
  buffer* raw_buffer() const { return data_; }
  static void add_ref_buffer(buffer* b) { add_ref(b); }
  static string_t from_raw_buffer(buffer* b) {
    string_t s;
    if (b && b != empty_buffer()) {
      add_ref(b);
      s.install(b);
    }
    return s;
  }

private:
  static void add_ref(buffer* b) { b->count.fetch_add(1, std::memory_order_relaxed); }
  static buffer* allocate(int n, bool exact);
  void install(buffer* b) {
    release_data(data_, false);
    data_ = b;
  }

  buffer* data_;
};

using string = string_t<char>;
using ustring = string_t<char16_t>;

extern template class string_t<char>;
extern template class string_t<char16_t>;

inline uint32_t hash_of(const string& s) { return s.hash(); }
inline uint32_t hash_of(const ustring& s) { return s.hash(); }

// UTF-8 (the "ANSI" code page of this port) to UTF-16 and back. Malformed input becomes
// U+FFFD, as the system conversion does.
ustring from_ansi(slice<char> text);
string to_ansi(slice<char16_t> text);

// Tolerant UTF-8 decoder: a BOM while the output is still empty is dropped; bad
// sequences set the error result (and stop it when asked).
bool utf8_decode(slice<char> bytes, array<char16_t>& out, bool stop_on_error = false);
void utf8_encode(slice<char16_t> units, array<char>& out, bool with_bom = false);
ustring from_utf8(slice<char> bytes);
string to_utf8(const ustring& s, bool with_bom = false);
inline string to_utf8(slice<char16_t> s) { return to_utf8(ustring(s)); }
// One unit below U+10000, a surrogate pair up to U+10FFFE; 0 beyond.
int encode_utf16(uint32_t code_point, char16_t out[2]);

// Through the code page of a character-set name; false when the name is not known.
bool decode_charset(slice<char> bytes, ustring& out, const string& charset);
bool encode_charset(slice<char16_t> units, array<char>& out, const string& charset);

// Upper-cases the first unit of every word in place.
void capitalize(char16_t* units, size_t count);
// Base-36 text of a new random identifier.
string make_unique_id();

}  // namespace tool
