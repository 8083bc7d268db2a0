/*
 * Maps attribute names to atoms through the process-wide symbol table. The built-in names must be
 * interned first, so that the symbol number of each one equals its enum value. atom_of and name_of
 * set up the names before they touch the table. builtin_name reads the static array directly,
 * without touching the table.
 */
#include "engine/dom/names/attributes.h"

#include "engine/dom/names/names_init.h"
#include "engine/foundation/symbol.h"

namespace html::attr {
namespace {

// The list is expanded from the same definition file, in the same order, as the atom enum, so an
// index into this array is the atom of that name.
constexpr const char* builtin_names[] = {
#define PV_ATTR(ident, name) name,
#include "engine/dom/names/attributes.def"
#undef PV_ATTR
};
// The list and the enum must stay the same length, or the fixed atoms would not hold.
static_assert(sizeof(builtin_names) / sizeof(builtin_names[0]) == builtin_count);

}  // namespace

bool intern_builtin_names() {
  for (int i = 0; i < builtin_count; ++i)
    if (tool::symbol_table::intern(tool::chars::from_cstr(builtin_names[i])) != i) return false;
  return true;
}

int atom_of(tool::chars name) {
  // The names are set up before the first intern, so that a new name can never take a built-in
  // number.
  html::names_init(true);
  return tool::symbol_table::intern(name);
}

int atom_of(tool::wchars name) {
  tool::string narrow = tool::to_utf8(name);
  return atom_of(narrow.to_slice());
}

tool::string name_of(int atom) {
  html::names_init(true);
  return tool::symbol_table::name_of(atom);
}

const char* builtin_name(int atom) {
  // Atoms -1 and -2, and any other atom outside the built-in range, give the spelling of atom 0.
  if (atom == -1 || atom == -2) atom = 0;
  return atom >= 0 && atom < builtin_count ? builtin_names[atom] : builtin_names[0];
}

}  // namespace html::attr
