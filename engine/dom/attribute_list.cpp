/*
 * Keeps an element's attributes as an ordered array of pairs, found by a linear scan. Any change
 * that can alter the list clears the cached identity, so `differs` falls back to comparing pairs.
 * Any change to the class value rebuilds the class tokens, which are slices into that value's
 * buffer. The count of '@' names follows each insertion and removal. The typed readers parse the
 * stored text on each call and answer fixed fallbacks when an attribute is absent or malformed.
 */
#include "engine/dom/attribute_list.h"

#include <cstdlib>

#include "engine/dom/names/attributes.h"

namespace html {
namespace {

bool starts_with_at(int atom) {
  tool::string name = attr::name_of(atom);
  return name.length() > 0 && name[0] == '@';
}

bool is_false_word(const tool::ustring& v) {
  return v == u"false" || v == u"no" || v == u"off";
}

// A decimal integer that takes the whole text.
bool whole_int(const tool::ustring& v, int& out) {
  // Converts to UTF-8 and lets strtol parse it; strtol skips leading whitespace, but any trailing
  // character fails: "12" gives 12, "12px" gives false.
  tool::string narrow = tool::to_utf8(v);
  const char* s = narrow.c_str();
  if (!*s) return false;
  char* end = nullptr;
  long n = std::strtol(s, &end, 10);
  if (*end || end == s) return false;
  out = int(n);
  return true;
}

}  // namespace

attribute_list::attribute_list(const attribute_list& other)
    : pairs_(other.pairs_), cached_identity_(nullptr), at_count_(other.at_count_) {
  rebuild_class_tokens();  // the tokens point into our own copy of the value
}

void attribute_list::assign(const attribute_list& other) {
  if (this == &other) return;
  pairs_ = other.pairs_;
  cached_identity_ = other.cached_identity_;
  at_count_ = other.at_count_;
  rebuild_class_tokens();
}

// Both the argument and each stored atom are normalized, so asking for -1 finds a stored 0, and
// asking for 0 finds a stored -1.
int attribute_list::find(int atom) const {
  atom = normalized_atom(atom);
  for (int i = 0; i < pairs_.length(); ++i)
    if (normalized_atom(pairs_[i].atom) == atom) return i;
  return -1;
}

bool attribute_list::get(int atom, tool::ustring& out) const {
  int i = find(atom);
  if (i < 0) return false;
  out = pairs_[i].value;
  return true;
}

tool::ustring attribute_list::value_or(int atom, const char* fallback) const {
  int i = find(atom);
  if (i >= 0) return pairs_[i].value;
  return fallback ? tool::from_utf8(tool::chars::from_cstr(fallback)) : tool::ustring();
}

bool attribute_list::set(int atom, const tool::ustring& value) {
  atom = normalized_atom(atom);
  int i = find(atom);
  if (i >= 0) {
    if (pairs_[i].value == value) return false;
    pairs_[i].value = value;
  } else {
    pairs_.push(attribute_pair{atom, value});
    if (starts_with_at(atom)) ++at_count_;
  }
  cached_identity_ = nullptr;
  // The class tokens point into the old value's buffer, so they are rebuilt whenever the class
  // value changes.
  if (atom == attr::a_class) rebuild_class_tokens();
  return true;
}

bool attribute_list::remove(int atom) {
  int i = find(atom);
  if (i < 0) return false;
  cached_identity_ = nullptr;
  int removed = pairs_[i].atom;
  pairs_.remove(i, 1);
  if (removed == attr::a_class) class_tokens_.clear();
  if (starts_with_at(removed)) --at_count_;
  return true;
}

void attribute_list::clear() {
  pairs_.clear();
  class_tokens_.clear();
  at_count_ = 0;
  cached_identity_ = nullptr;
}

const attribute_pair& attribute_list::at(int index) const {
  static const attribute_pair empty_pair{};
  return index >= 0 && index < pairs_.length() ? pairs_[index] : empty_pair;
}

tool::string attribute_list::name_at(int index) const { return attr::name_of(at(index).atom); }

void attribute_list::get_at(int index, int& atom, tool::ustring& value) const {
  const attribute_pair& p = at(index);
  atom = normalized_atom(p.atom);
  value = p.value;
}

bool attribute_list::differs(const attribute_list& other) const {
  // With both identities cached, only the identities are compared; otherwise the pairs are
  // compared in order, so the same pairs in another order count as different.
  if (cached_identity_ && other.cached_identity_) return cached_identity_ != other.cached_identity_;
  return pairs_differ(other);
}

bool attribute_list::pairs_differ(const attribute_list& other) const {
  if (pairs_.length() != other.pairs_.length()) return true;
  for (int i = 0; i < pairs_.length(); ++i)
    if (pairs_[i].atom != other.pairs_[i].atom || pairs_[i].value != other.pairs_[i].value)
      return true;
  return false;
}

void attribute_list::merge(const attribute_list& other) {
  // Walks the other list from its end. Existing names take the other value unless they already
  // share its buffer, and missing ones are appended, so new pairs a, b from the other list arrive
  // as b, a.
  for (int k = other.pairs_.length() - 1; k >= 0; --k) {
    const attribute_pair& p = other.pairs_[k];
    int i = find(p.atom);
    if (i >= 0) {
      if (!pairs_[i].value.shares_buffer_with(p.value)) pairs_[i].value = p.value;
    } else {
      pairs_.push(p);
      if (starts_with_at(p.atom)) ++at_count_;
    }
    if (normalized_atom(p.atom) == attr::a_class) rebuild_class_tokens();
  }
  cached_identity_ = nullptr;
}

void attribute_list::rebuild_class_tokens() {
  class_tokens_.clear();
  int i = find(attr::a_class);
  if (i < 0) return;
  tool::wchars v = pairs_[i].value.to_slice();
  size_t start = 0;
  // Splits on U+0020 only. k runs one past the end to close the last token, and runs of spaces
  // give no empty tokens: "a  b" yields "a" and "b".
  for (size_t k = 0; k <= v.length; ++k) {
    if (k == v.length || v.start[k] == u' ') {
      if (k > start) class_tokens_.push(tool::wchars(v.start + start, k - start));
      start = k + 1;
    }
  }
}

uint8_t attribute_list::get_bool(int atom) const {
  int i = find(atom);
  // Absent reads as bool_undefined; any present value, the empty one included, is 1 unless it is
  // exactly "false", "no" or "off".
  if (i < 0) return bool_undefined;
  return is_false_word(pairs_[i].value) ? 0 : 1;
}

bool attribute_list::get_bool_default(int atom, bool fallback) const {
  uint8_t b = get_bool(atom);
  return b == bool_undefined ? fallback : b == 1;
}

int attribute_list::get_int(int atom, int fallback) const {
  int i = find(atom);
  int n = 0;
  return i >= 0 && whole_int(pairs_[i].value, n) ? n : fallback;
}

int attribute_list::get_border(int empty_value) const {
  int i = find(attr::a_border);
  // -32768 when absent or not numeric, `empty_value` for an empty value such as border="".
  if (i < 0) return -32768;
  if (pairs_[i].value.is_empty()) return empty_value;
  int n = 0;
  return whole_int(pairs_[i].value, n) ? n : -32768;
}

int attribute_list::get_cellspacing() const {
  int i = find(attr::a_cellspacing);
  int n = 0;
  return i >= 0 && whole_int(pairs_[i].value, n) ? n : -32768;
}

int attribute_list::leading_int_or_percent(int atom) const {
  int i = find(atom);
  if (i < 0) return 2147483647;
  tool::wchars v = pairs_[i].value.to_slice();
  size_t k = 0;
  bool negative = false;
  // A leading sign, then digits until the first non-digit or until n reaches 2147483647; a '%'
  // right after the digits negates the result: "120px" gives 120, "50%" gives -50.
  if (k < v.length && (v.start[k] == u'-' || v.start[k] == u'+')) negative = v.start[k++] == u'-';
  long long n = 0;
  while (k < v.length && v.start[k] >= u'0' && v.start[k] <= u'9' && n < 2147483647)
    n = n * 10 + (v.start[k++] - u'0');
  if (negative) n = -n;
  if (k < v.length && v.start[k] == u'%') n = -n;
  return int(n);
}

length attribute_list::length_of(int atom) const {
  length out;
  int i = find(atom);
  if (i >= 0) out.parse(pairs_[i].value.to_slice(), default_dip);
  return out;
}

}  // namespace html
