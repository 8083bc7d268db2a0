// The attributes of the start tag being read: (atom, value) pairs in the order first set.
// The tree builder copies them into the element's attribute list.
#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/string.h"

namespace html {

struct markup_attribute {
  int atom = 0;
  tool::ustring value;
  friend bool operator==(const markup_attribute& a, const markup_attribute& b) {
    return a.atom == b.atom && a.value == b.value;
  }
};

class markup_attributes {
public:
  // Replaces the value of the atom, else appends a pair.
  void set(int atom, const tool::ustring& value);
  bool get(int atom, tool::ustring& out) const;
  void clear() { pairs_.clear(); }
  int count() const { return pairs_.length(); }
  const markup_attribute& at(int index) const { return pairs_.at(index); }

private:
  tool::array<markup_attribute> pairs_;
};

}  // namespace html
