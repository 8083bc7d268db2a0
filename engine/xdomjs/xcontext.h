// The handle to a script context that bindings receive: built on the stack from the
// script core's context, it reaches the view and the document through the context's
// record, and converts and moves values for the bindings.
#pragma once

#include <cstdint>

#include "engine/foundation/value.h"
#include "engine/xdomjs/hvalue.h"

struct JSContext;

namespace html {
class view;
class document;
}  // namespace html

namespace qjs {

class xcontext {
public:
  explicit xcontext(JSContext* ctx) : ctx_(ctx) {}

  JSContext* js_context() const { return ctx_; }
  // Null when the context belongs to no view or document, or when they are gone.
  html::view* view() const;
  html::document* document() const;

  // A new script value for an engine value. A kind with no script form yet raises a
  // TypeError in the context and answers the exception value, never undefined.
  hvalue to_js(tool::value v) const;
  // to_js of the value, which is cleared afterwards.
  hvalue value_to_js(tool::value v) const;

  // Reads a named property of an object into `out`: a new reference, or the exception
  // value when reading raised (the exception stays pending for the caller).
  hvalue& get_property_str(hvalue& out, const char* name, const hvalue& object) const;
  // Sets a property by atom; a failed assignment raises. The value's reference passes
  // to the runtime; the runtime's answer (negative on an exception) is returned.
  int set_property(uint32_t atom, const hvalue& object, hvalue value) const;

private:
  JSContext* ctx_;
};

}  // namespace qjs
