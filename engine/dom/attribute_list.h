// An element's attributes: (atom, UTF-16 value) pairs in insertion order, with the tokens
// of the "class" value and the count of names that begin with '@' kept beside them.
#pragma once

#include <cstdint>

#include "engine/dom/length.h"
#include "engine/foundation/array.h"
#include "engine/foundation/string.h"

namespace html {

struct attribute_pair {
  int atom = 0;
  tool::ustring value;
};

// Results of the boolean reader.
constexpr uint8_t bool_undefined = 255;

class attribute_list {
public:
  attribute_list() = default;
  attribute_list(const attribute_list& other);
  attribute_list& operator=(const attribute_list& other) { assign(other); return *this; }

  bool get(int atom, tool::ustring& out) const;
  tool::ustring value_or(int atom, const char* fallback) const;
  bool exists(int atom) const { return find(atom) >= 0; }
  // False, with nothing changed, when the stored value equals the new one.
  bool set(int atom, const tool::ustring& value);
  bool remove(int atom);
  void clear();
  int count() const { return pairs_.length(); }
  // The pair at an index, or a shared empty pair (atom 0) outside the list.
  const attribute_pair& at(int index) const;
  tool::string name_at(int index) const;
  void get_at(int index, int& atom, tool::ustring& value) const;
  void assign(const attribute_list& other);
  bool differs(const attribute_list& other) const;
  bool pairs_differ(const attribute_list& other) const;
  void merge(const attribute_list& other);

  const tool::array<tool::wchars>& class_tokens() const { return class_tokens_; }
  int at_count() const { return at_count_; }
  const void* cached_identity() const { return cached_identity_; }
  void set_cached_identity(const void* identity) { cached_identity_ = identity; }

  // Typed readers.
  uint8_t get_bool(int atom) const;
  bool get_bool_default(int atom, bool fallback) const;
  int get_int(int atom, int fallback) const;
  int get_border(int empty_value) const;
  int get_cellspacing() const;
  // A negative answer is a percentage; 2147483647 when absent.
  int get_width_int() const { return leading_int_or_percent(8); }
  int get_height_int() const { return leading_int_or_percent(9); }
  length get_width_length() const { return length_of(8); }
  length get_height_length() const { return length_of(9); }

private:
  int find(int atom) const;
  void rebuild_class_tokens();
  int leading_int_or_percent(int atom) const;
  length length_of(int atom) const;

  tool::array<attribute_pair> pairs_;
  const void* cached_identity_ = nullptr;
  tool::array<tool::wchars> class_tokens_;
  int at_count_ = 0;
};

// -1 and -2 (the empty and deleted sentinels) read as atom 0.
inline int normalized_atom(int atom) { return atom == -1 || atom == -2 ? 0 : atom; }

}  // namespace html
