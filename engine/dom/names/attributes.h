// Attribute atoms: attribute names are symbols of the process-wide symbol table, and the
// built-in names are its first 125 symbols, so their atoms are fixed numbers.
#pragma once

#include "engine/foundation/slice.h"
#include "engine/foundation/string.h"

namespace html::attr {

enum atom : int {
#define PV_ATTR(ident, name) ident,
#include "engine/dom/names/attributes.def"
#undef PV_ATTR
  builtin_count
};

// The atom of a name (case-insensitive); a new name becomes the next symbol.
int atom_of(tool::chars name);
inline int atom_of(const char* name) { return atom_of(tool::chars::from_cstr(name)); }
int atom_of(tool::wchars name);
// The name of an atom; -1 and -2 read as 0 ("UNKNOWN").
tool::string name_of(int atom);
// The built-in spelling of an atom below builtin_count, without taking the name lock.
const char* builtin_name(int atom);

// Interns the built-in names; false when other symbols were interned before them, in
// which case the fixed atoms do not hold and the engine must not run.
bool intern_builtin_names();

}  // namespace html::attr
