// Engine values to script values.
#include "engine/foundation/value_bodies.h"
#include "engine/foundation/value_text.h"
#include "engine/dom/element.h"
#include "engine/xdomjs/dom_objects.h"
#include "engine/xdomjs/js_value.h"
#include "engine/xdomjs/xcontext.h"

namespace qjs {
namespace {

// Milliseconds from 1601-01-01 (the engine's date origin) to 1970-01-01.
constexpr int64_t ms_1601_to_1970 = 11644473600000;

// The engine's text is turned into UTF-8 first, and the script string is made from those bytes
// with their explicit length.
JSValue string_to_js(JSContext* ctx, const tool::ustring& s) {
  tool::string utf8 = tool::to_utf8(s);
  return JS_NewStringLen(ctx, utf8.c_str(), size_t(utf8.length()));
}

// Raises a TypeError in the context and answers the exception marker, so callers see the failure
// as an exception value and not as undefined.
JSValue refuse(JSContext* ctx, const tool::value& v) {
  return JS_ThrowTypeError(ctx, "qjs: a value of kind %u has no script form", unsigned(v.type()));
}

JSValue convert(const xcontext& xc, const tool::value& v);

// Items are converted in order, and each one is stored at its index.
JSValue array_to_js(const xcontext& xc, const tool::value& v) {
  JSContext* ctx = xc.js_context();
  hvalue out = adopt(JS_NewArray(ctx));
  // When making the array fails, the exception marker is passed on as it is.
  if (out.is_exception()) return release(out);
  tool::slice<tool::value> items = v.array_items();
  for (size_t i = 0; i < items.length; ++i) {
    JSValue item = convert(xc, items.start[i]);
    // On a failed item, out still holds the half-built array, and that holder lets go of it on
    // return.
    if (JS_IsException(item)) return item;
    // The script core takes the item's reference even when the store fails, so the item is not
    // freed here.
    if (JS_SetPropertyUint32(ctx, js(out), uint32_t(i), item) < 0) return JS_EXCEPTION;
  }
  return release(out);
}

// Names become property keys through their text, in the map's order.
JSValue map_to_js(const xcontext& xc, const tool::value& v) {
  JSContext* ctx = xc.js_context();
  hvalue out = adopt(JS_NewObject(ctx));
  if (out.is_exception()) return release(out);
  bool failed = false;
  // Any failure sets failed and makes the callback answer false; the final answer rests on that
  // flag.
  v.enumerate([&](const tool::value& key, const tool::value& item) {
    JSValue converted = convert(xc, item);
    if (JS_IsException(converted)) {
      failed = true;
      return false;
    }
    // The key's text is used as the property name, whatever the key's own kind.
    tool::string name = tool::to_utf8(tool::to_string(key));
    if (JS_SetPropertyStr(ctx, js(out), name.c_str(), converted) < 0) {
      failed = true;
      return false;
    }
    return true;
  });
  // On failure the partly filled object stays in out and is let go of with it.
  return failed ? JS_EXCEPTION : release(out);
}

JSValue resource_to_js(const xcontext& xc, const tool::value& v) {
  tool::resource* r = v.get_resource_ptr();
  // A value with no resource pointer becomes the script null.
  if (!r) return JS_NULL;
  if (r->is_of_type(html::element::type_tag())) {
    // An element answers its shared object; release hands that reference to the caller.
    hvalue object = element_object(xc, static_cast<html::element*>(r));
    return release(object);
  }
  return refuse(xc.js_context(), v);
}

JSValue convert(const xcontext& xc, const tool::value& v) {
  JSContext* ctx = xc.js_context();
  switch (v.type()) {
    case tool::vk_undefined: return JS_UNDEFINED;
    case tool::vk_null: return JS_NULL;
    case tool::vk_bool: return JS_NewBool(ctx, v.payload() != 0);
    // Only the low 32 bits of the payload are taken.
    case tool::vk_int: return JS_NewInt32(ctx, int32_t(v.payload()));
    // A float that is exactly a 32-bit integer (bit for bit, so -0 stays a float)
    // becomes an integer: the script core's own rule for new numbers.
    case tool::vk_float: return JS_NewFloat64(ctx, v.get_double());
    case tool::vk_string: return string_to_js(ctx, v.get_string());
    case tool::vk_date:
      // Engine dates count 100-nanosecond ticks from 1601: dividing by 10000 gives milliseconds,
      // and subtracting the offset moves them to the 1970 origin that JS_NewDate expects.
      return JS_NewDate(ctx, double(v.get_datetime() / 10000 - ms_1601_to_1970));
    case tool::vk_array: return array_to_js(xc, v);
    case tool::vk_map: return map_to_js(xc, v);
    case tool::vk_bytes: {
      tool::slice<unsigned char> bytes = v.get_bytes();
      // The script buffer gets its own copy of the bytes.
      return JS_NewArrayBufferCopy(ctx, bytes.start, bytes.length);
    }
    case tool::vk_resource: return resource_to_js(xc, v);
    // Kinds whose script form is their text.
    case tool::vk_length:
    case tool::vk_function:
    case tool::vk_duration:
    case tool::vk_angle:
    // Each of these five kinds becomes a string holding its text form.
    case tool::vk_enum: return string_to_js(ctx, tool::to_string(v));
    // Any other kind raises a TypeError instead of becoming undefined.
    default: return refuse(ctx, v);
  }
}

}  // namespace

// The holder adopts the converted value's reference; a failed conversion gives a holder whose
// value is the exception marker, with the error left pending in the context.
hvalue xcontext::to_js(tool::value v) const { return adopt(convert(*this, v)); }

}  // namespace qjs
