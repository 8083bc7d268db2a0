#include "engine/foundation/symbol.h"

#include <cctype>
#include <cstdint>

#include "engine/foundation/array.h"
#include "engine/foundation/name_lock.h"

namespace tool {

std::recursive_mutex& name_lock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

// A ternary search tree over lower-cased bytes. Links are 32-bit so the table cannot
// overflow at 65535 nodes.
constexpr uint32_t none = 0xFFFFFFFFu;
struct node {
  int16_t character;  // a lower-cased byte as a signed value, 0 at the end of a name
  uint32_t less, equal, greater;  // `equal` of an end node holds the symbol number
};

struct table {
  array<node> nodes;
  array<string> names;
};

table& the_table() {
  static table* t = new table();  // lives until exit; symbols are used by statics
  return *t;
}

int16_t fold(const chars& name, size_t i) {
  char c = i < name.length ? name.start[i] : 0;
  return int16_t(static_cast<signed char>(std::tolower(static_cast<unsigned char>(c))));
}

}  // namespace

namespace symbol_table {

int find_or_add(chars name) {
  table& t = the_table();
  uint32_t count = uint32_t(t.nodes.length());
  // The link that ended the walk, as (node, which): the array may move while growing.
  uint32_t link_node = none;
  uint32_t node::*link_field = nullptr;
  uint32_t at = count ? 0 : none;
  size_t i = 0;
  while (at < count) {
    const node& n = t.nodes[int(at)];
    int16_t b = fold(name, i);
    link_node = at;
    if (b < n.character) {
      link_field = &node::less;
    } else if (b > n.character) {
      link_field = &node::greater;
    } else {
      if (b == 0) return int(n.equal);
      link_field = &node::equal;
      ++i;
    }
    at = t.nodes[int(link_node)].*link_field;
  }
  uint32_t first = uint32_t(t.nodes.length());
  for (;; ++i) {
    int16_t b = fold(name, i);
    uint32_t self = uint32_t(t.nodes.length());
    t.nodes.push(node{b, none, b ? self + 1 : 0, none});
    if (!b) break;
  }
  if (link_node != none) t.nodes[int(link_node)].*link_field = first;
  t.names.push(string(name));
  t.nodes[t.nodes.length() - 1].equal = uint32_t(t.names.length());
  return t.names.length();
}

int intern(chars name) {
  std::lock_guard<std::recursive_mutex> guard(name_lock());
  return find_or_add(name) - 1;
}

string name_of(int id) {
  std::lock_guard<std::recursive_mutex> guard(name_lock());
  table& t = the_table();
  if (id == -1 || id == -2) id = 0;
  if (id < 0 || id >= t.names.length()) id = 0;
  return t.names.at(id);
}

int count() {
  std::lock_guard<std::recursive_mutex> guard(name_lock());
  return the_table().names.length();
}

}  // namespace symbol_table

symbol::symbol(chars name) : id_(symbol_table::intern(name)) {}

string symbol::name() const { return symbol_table::name_of(id_); }

}  // namespace tool
