/*
 * Fills the name tables under the name lock in a fixed order: tag rows, then attribute atoms, then
 * property names. The atoms are interned at most once per process, so a fill after a shutdown
 * skips them and answers the result stored the first time.
 */
#include "engine/dom/names/names_init.h"

#include <cstdio>
#include <mutex>

#include "engine/dom/names/attributes.h"
#include "engine/dom/names/css_properties.h"
#include "engine/dom/names/tags.h"
#include "engine/foundation/name_lock.h"

namespace html {
namespace {

bool filled = false;
bool atoms_fixed = false;
bool atoms_checked = false;

}  // namespace

bool names_init(bool on) {
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  if (!on) {
    // Styles are dropped only after a fill, so a shutdown with no earlier start just clears the
    // flag.
    if (filled) tag::drop_default_styles();
    filled = false;
    return true;
  }
  if (filled) return atoms_fixed;
  filled = true;
  tag::count();          // the tag rows
  if (!atoms_checked) {  // then the attribute atoms, once per process
    atoms_checked = true;
    atoms_fixed = attr::intern_builtin_names();
    if (!atoms_fixed)
      std::fprintf(stderr, "engine: attribute names were interned after other symbols; "
                           "attribute atoms are wrong\n");
  }
  style_prop::count();  // then the property names
  return atoms_fixed;
}

}  // namespace html
