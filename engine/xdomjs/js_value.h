// Between the script core's value and the engine's holder. Only the script host's own
// sources include this header: it brings in the script core's declarations.
#pragma once

#include <quickjs/quickjs.h>

#include <cstring>

#include "engine/xdomjs/hvalue.h"

namespace qjs {

static_assert(sizeof(JSValue) == 16, "the script core is built with 16-byte values");

// The tag word of a holder is the value's tag with the top bit flipped: the script
// core's tags are small numbers, so no marked tag is 0 and an empty holder (both words
// 0) differs from every value, the integer 0 included.
constexpr uint64_t tag_mark = uint64_t(1) << 63;

inline uint64_t js_payload_word(JSValueConst v) {
  uint64_t word = 0;
  static_assert(sizeof(v.u) == sizeof(word));
  std::memcpy(&word, &v.u, sizeof(word));
  return word;
}

inline uint64_t js_tag_word(JSValueConst v) { return uint64_t(v.tag) ^ tag_mark; }

// The held value, borrowed: no reference is taken. An empty holder reads as undefined.
inline JSValue js(const hvalue& h) {
  if (h.is_empty()) return JS_UNDEFINED;
  JSValue v;
  uint64_t word = h.payload_word();
  std::memcpy(&v.u, &word, sizeof(word));
  v.tag = int64_t(h.tag_word() ^ tag_mark);
  return v;
}

// Takes the value's reference as it is.
inline hvalue adopt(JSValue v) { return hvalue::from_words(js_payload_word(v), js_tag_word(v)); }

// Adds a reference for the holder.
inline hvalue dup(JSContext* ctx, JSValueConst v) { return adopt(JS_DupValue(ctx, v)); }

// Hands the held reference to the caller and leaves the holder empty; an empty holder
// gives undefined.
inline JSValue release(hvalue& h) {
  JSValue v = js(h);
  h.forget();
  return v;
}

}  // namespace qjs
