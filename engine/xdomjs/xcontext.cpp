/*
 * Implements the script-context handle: the view and document come from the context record found
 * for the raw context, and the property calls pass references between hvalue and the runtime
 * through adopt and release.
 */
#include "engine/xdomjs/xcontext.h"

#include "engine/xdomjs/context.h"
#include "engine/xdomjs/js_value.h"

namespace qjs {

html::view* xcontext::view() const {
  context* c = context::of(ctx_);
  return c ? c->view() : nullptr;
}

html::document* xcontext::document() const {
  context* c = context::of(ctx_);
  return c ? c->document() : nullptr;
}

hvalue xcontext::value_to_js(tool::value v) const {
  hvalue out = to_js(v);
  // Empties the by-value copy once its script form exists.
  v.clear();
  return out;
}

hvalue& xcontext::get_property_str(hvalue& out, const char* name, const hvalue& object) const {
  out = adopt(JS_GetPropertyStr(ctx_, js(object), name));
  return out;
}

int xcontext::set_property(uint32_t atom, const hvalue& object, hvalue value) const {
  return JS_SetProperty(ctx_, js(object), atom, release(value));
}

}  // namespace qjs
