/*
 * Keeps CSS property names in one hash table, whose positions are the property ids. The table is
 * filled with the built-in rows the first time it is used. Names not yet known are added after
 * those rows, with change class 0 unless register_css_name sets one. Every access to the table
 * holds the recursive name lock. Built-in ids are answered straight from the static rows, without
 * the lock.
 */
#include "engine/dom/names/css_properties.h"

#include <mutex>

#include "engine/foundation/hash_table.h"
#include "engine/foundation/name_lock.h"

namespace html::style_prop {
namespace {

// One built-in property: its spelling and the change class it starts with.
struct builtin_row {
  const char* name;
  int change_class;
};

// The rows are expanded from the same definition file as the id enum, so the position of a row is
// its id.
constexpr builtin_row builtin_rows[] = {
#define PV_CSS_PROPERTY(ident, name, change_class) {name, change_class},
#include "engine/dom/names/css_properties.def"
#undef PV_CSS_PROPERTY
};
static_assert(sizeof(builtin_rows) / sizeof(builtin_rows[0]) == builtin_count);

struct name_record {
  tool::string name;
  int change_class = 0;
};
using name_table = tool::hash_table<tool::string, name_record>;

name_table* make_table() {
  auto* t = new name_table(256);
  for (const builtin_row& row : builtin_rows) {
    // The rows are added in enum order, so each built-in name gets the position that equals its
    // id.
    name_record* r = t->get_or_add(tool::string(row.name));
    r->name = row.name;
    r->change_class = row.change_class;
  }
  return t;
}

// Filled with the built-in names when first used, so that their ids always hold; lives
// until exit. Callers hold the name lock.
name_table& table() {
  static name_table* t = make_table();
  return *t;
}

int find_or_add(const tool::string& name) {
  name_table& t = table();
  bool added = false;
  name_record* r = t.get_or_add(name, &added);
  // A null record from get_or_add is answered as -1.
  if (!r) return -1;
  // Only a newly added record needs its name stored. An existing record keeps its name and its
  // change class.
  if (added) r->name = name;
  // The id is the position of the record, which is found again by name.
  return t.find(name);
}

}  // namespace

int id_by_name(const tool::string& name) {
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  return find_or_add(name);
}

int lookup(const tool::string& name) {
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  return table().find(name);
}

int change_class(int id) {
  // Built-in ids are answered from the static rows without taking the lock. For those ids, a class
  // stored later by register_css_name is not what this function returns.
  if (id >= 0 && id < builtin_count) return builtin_rows[id].change_class;
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  name_table& t = table();
  return id >= 0 && id < t.size() ? t.item_at(id).change_class : 0;
}

tool::string name_of(int id) {
  if (id >= 0 && id < builtin_count) return builtin_rows[id].name;
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  name_table& t = table();
  // An id outside the table gives the name at position 0.
  return id >= 0 && id < t.size() ? t.item_at(id).name : t.item_at(0).name;
}

int count() {
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  return table().size();
}

}  // namespace html::style_prop

namespace html {

int register_css_name(const tool::string& name, int change_class) {
  // The lock is held across both the lookup and the store, so no other thread can use the table in
  // between. The mutex is recursive, so find_or_add can take it again inside.
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  int id = style_prop::find_or_add(name);
  // A refused name (-1) stores nothing. A name that already existed has its change class replaced.
  if (id >= 0) style_prop::table().item_at(id).change_class = change_class;
  return id;
}

}  // namespace html
