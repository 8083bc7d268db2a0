// Process-wide interned names: case-insensitive for ASCII letters, keeping the spelling
// of the first interning; ids are dense and 0-based.
#pragma once

#include "engine/foundation/string.h"

namespace tool {

class symbol {
public:
  symbol() = default;
  explicit symbol(chars name);
  explicit symbol(const char* name) : symbol(chars::from_cstr(name)) {}
  int id() const { return id_; }
  string name() const;
  friend bool operator==(symbol a, symbol b) { return a.id_ == b.id_; }

private:
  int id_ = -1;
};

namespace symbol_table {

int intern(chars name);
// 1-based number of the name, added when absent (callers hold the name lock).
int find_or_add(chars name);
// The name of an id; -1 and -2 read as 0, an id never issued reads as the first name.
string name_of(int id);
int count();

}  // namespace symbol_table
}  // namespace tool
