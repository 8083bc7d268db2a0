// CSS property names with their fixed ids and change classes. Names are case-sensitive;
// unknown names are added at run time with change class 0.
#pragma once

#include "engine/foundation/slice.h"
#include "engine/foundation/string.h"

namespace html::style_prop {

enum id : int {
#define PV_CSS_PROPERTY(ident, name, change_class) ident,
#include "engine/dom/names/css_properties.def"
#undef PV_CSS_PROPERTY
  builtin_count
};

// The id of a name, added with change class 0 when unknown.
int id_by_name(const tool::string& name);
// The id of a known name; -1 when unknown. Adds nothing.
int lookup(const tool::string& name);
// The update kind a run-time change of the property asks for; 0 outside the table.
int change_class(int id);
// The name of an id; ids outside the table give "direction".
tool::string name_of(int id);
int count();
// The longhand ids a shorthand stands for in a transition; empty for any other id.
tool::slice<int> longhands(int id);

}  // namespace html::style_prop

namespace html {
// Finds or adds the name, stores its change class and answers its id.
int register_css_name(const tool::string& name, int change_class);
}  // namespace html
